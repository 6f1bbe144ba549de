/*
 * Serves reads from a caller's memory through a position that runs from 0 to m_size. read and
 * consume take the whole count or fail, while readStreamed takes what is left and reports it
 * through count. With 10 bytes and the position at 8, a read of 4 fails, but readStreamed of 4
 * copies 2. The range checks rest on 0 <= m_position <= m_size, which the constructor sets up and
 * the methods that move the position keep.
 */
#include "Core/CMemoryReader.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include <cstring>

namespace zyn {

namespace {

ZYN_MUST_CHECK CError* negativeCount(const char* sourceFile, int32_t line, const char* message, int32_t count,
                                     int32_t position, int32_t size)
{
    return CError::add(nullptr, sourceFile, line, CString(), CString(message), CString::fromInt(count), CString::fromInt(position),
                       CString::fromInt(size));
}

} // namespace

// Null data gets size 0 whatever size was passed, so the reads find nothing left and never touch
// the pointer.
CMemoryReader::CMemoryReader(const void* data, int32_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size > 0 && data ? size : 0)
{
}

const uint8_t* CMemoryReader::getDataPtr()
{
    // At the end there is no byte to point at, so the result is null, as it is for an empty
    // reader.
    return m_position < m_size ? m_data + m_position : nullptr;
}

CError* CMemoryReader::consume(int32_t count)
{
    // Must come before fits: a negative count would pass that comparison and move the position
    // backwards.
    if (count < 0)
        return negativeCount(ZYN_HERE, "@zynstr_CMemoryReader_consume_NegativeCount Invalid count %1 while consuming memory resource (pos %2, size %3).",
                             count, m_position, m_size);
    if (!fits(count))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryReader_consume_EOF Premature end of memory resource while consuming (pos %1, count %2, size %3)."),
                           CString::fromInt(m_position), CString::fromInt(count), CString::fromInt(m_size));
    m_position += count;
    return nullptr;
}

CError* CMemoryReader::read(void* buffer, int32_t count)
{
    if (count < 0)
        return negativeCount(ZYN_HERE, "@zynstr_CMemoryReader_read_NegativeCount Invalid count %1 while reading memory resource (pos %2, size %3).", count,
                             m_position, m_size);
    if (!fits(count))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryReader_read_EOF Premature end of memory resource while reading (pos %1, count %2, size %3)."),
                           CString::fromInt(m_position), CString::fromInt(count), CString::fromInt(m_size));
    // memcpy must not be given a null pointer even for zero bytes, and an empty reader may hold
    // one.
    if (count)
        std::memcpy(buffer, m_data + m_position, size_t(count));
    m_position += count;
    return nullptr;
}

CError* CMemoryReader::readStreamed(void* buffer, int32_t& count)
{
    if (count < 0)
        return negativeCount(ZYN_HERE,
                             "@zynstr_CMemoryReader_readStreamed_NegativeCount Invalid count %1 while reading memory resource (pos %2, size %3).", count,
                             m_position, m_size);
    const int32_t left = m_size - m_position;
    // At the end count becomes 0 with no error, so the caller has to look at count to notice it.
    if (count > left)
        count = left;
    if (count)
        std::memcpy(buffer, m_data + m_position, size_t(count));
    m_position += count;
    return nullptr;
}

CError* CMemoryReader::getPosition(uint64_t& position)
{
    position = uint64_t(m_position);
    return nullptr;
}

CError* CMemoryReader::setPosition(uint64_t position)
{
    // Compared in full width: a position beyond 32 bits is beyond the end too.
    if (position > uint64_t(m_size))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryReader_setPosition_seek Positioning beyond memory resource end (newpos %1, size %2)."),
                           CDecimalText::fromUnsigned(position), CString::fromInt(m_size));
    m_position = int32_t(position);
    return nullptr;
}

CError* CMemoryReader::getSize(uint64_t& size)
{
    size = uint64_t(m_size);
    return nullptr;
}

} // namespace zyn
