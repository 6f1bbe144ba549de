/*
 * Decodes UTF-8 from a stream or from memory into lines of text. open or openMemory chooses
 * m_source and must come before any reading; readLine then takes characters from readChar, which
 * calls refill when no whole character is buffered. m_readPos and m_available describe the unread
 * bytes and must change together. Character 0 stands for the end of the data, so a zero byte in
 * the text also ends a line.
 */
#include "Core/CTextReaderLine.h"

#include "Core/CError.h"
#include "Core/CString.h"

#include <cstring>

namespace zyn {

namespace {

// Room a line gains each time it fills up.
constexpr int32_t kLineStep = 40;

// Continuation bytes after a lead byte; -1 for a byte that starts nothing.
int32_t continuationCount(uint8_t lead)
{
    if (lead < 0x80)
        return 0;
    // 0x80 to 0xBF only continue a character, and 0xF8 upwards is no lead byte.
    if (lead < 0xC0 || lead >= 0xF8)
        return -1;
    return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
}

} // namespace

CError* CTextReaderLine::open(const CString& name, int32_t unitMode)
{
    m_unitMode = unitMode;
    if (CError* error = m_reader.open(name, 0))
        return CError::add(error, ZYN_HERE);
    m_source = &m_reader;
    startBuffer();
    return nullptr;
}

void CTextReaderLine::openMemory(const void* data, int32_t size, int32_t unitMode)
{
    m_unitMode = unitMode;
    m_memory = CMemoryReader(data, size);
    m_source = &m_memory;
    startBuffer();
}

void CTextReaderLine::startBuffer()
{
    if (m_buffer.size() < kBufferBytes)
        m_buffer.set(nullptr, kBufferBytes);
    m_readPos = m_buffer.data();
    // Nothing buffered makes the first readChar refill.
    m_available = 0;
}

CError* CTextReaderLine::refill()
{
    uint8_t* start = m_buffer.data();
    // Moves the unread bytes, perhaps part of a character, to the front to make room behind them;
    // the ranges may overlap.
    if (m_available > 0 && m_readPos != start)
        std::memmove(start, m_readPos, size_t(m_available));
    m_readPos = start;
    int32_t count = kBufferBytes - m_available;
    if (count <= 0)
        return nullptr;
    if (CError* error = m_source->readStreamed(start + m_available, count))
        return CError::add(error, ZYN_HERE);
    // A count of 0 leaves m_available unchanged, which readChar takes as the end of the data.
    if (count > 0)
        m_available += count;
    return nullptr;
}

CError* CTextReaderLine::readChar(int32_t& ch)
{
    for (;;) {
        if (m_available == 0) {
            if (CError* error = refill())
                return CError::add(error, ZYN_HERE);
            if (m_available == 0) {
                ch = 0;
                return nullptr;
            }
        }
        const uint8_t lead = *m_readPos;
        const int32_t extra = continuationCount(lead);
        if (extra < 0) {
            ++m_readPos;
            --m_available;
            continue;
        }
        // A character needs extra + 1 bytes: lead 0xE2 has extra 2, so two buffered bytes are too
        // few.
        if (m_available <= extra) {
            // Cut by the end of what is buffered: read on behind it and
            // decode it whole, unless the data ends inside it.
            const int32_t before = m_available;
            if (CError* error = refill())
                return CError::add(error, ZYN_HERE);
            if (m_available == before) {
                m_readPos += m_available;
                m_available = 0;
                ch = 0;
                return nullptr;
            }
            continue;
        }
        // The mask keeps the lead's payload bits. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
        // gives 0xE9.
        int32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int32_t i = 1; i <= extra; ++i)
            value = (value << 6) | (m_readPos[i] & 0x3F);
        m_readPos += extra + 1;
        m_available -= extra + 1;
        ch = value;
        return nullptr;
    }
}

CError* CTextReaderLine::readLine(CString& line, int32_t& lastChar)
{
    line.resize(0, false);
    line.narrow();
    // The length serves as room while reading, and written counts the real characters. Narrowing
    // the emptied line first lets each line start as 8-bit, even after a wide one.
    line.resize(kLineStep, false);
    int32_t written = 0;
    for (;;) {
        int32_t ch = 0;
        if (CError* error = readChar(ch)) {
            line.resize(0, false);
            return CError::add(error, ZYN_HERE);
        }
        // Tells the caller why the line ended: '\n' for a line feed, 0 for the end of the data.
        lastChar = ch;
        if (ch == 0 || ch == '\n')
            break;
        if (ch == '\r')
            continue;
        if (written == line.length())
            line.resize(written + kLineStep, true);
        // Characters already written are converted too, and the rest of the line is stored as
        // 16-bit.
        if (ch > 0xFF && !line.isWide())
            line.widen();
        if (line.isWide())
            line.wchars()[written] = char16_t(ch);
        else
            line.chars()[written] = char(ch);
        ++written;
    }
    // Cuts the unused room off: 45 characters leave a length of 80, reduced here to 45.
    line.resize(written, true);
    return nullptr;
}

} // namespace zyn
