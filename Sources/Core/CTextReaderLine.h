#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CString;

// Reads a text file line by line through a 32 KiB buffer. Lines end at a
// line feed; carriage returns are dropped wherever they stand. The same
// bytes held in memory read the same lines.
class CTextReaderLine : public CCheckedObject
{
public:
    // How the file's bytes form characters; UTF-8 is the only one.
    static constexpr int32_t kUtf8 = 0;
    static constexpr int32_t kBufferBytes = 32768;

    ZYN_MUST_CHECK CError* open(const CString& name, int32_t unitMode);
    // Reads the bytes of a file's content in memory instead; they must stay
    // while lines are read.
    void openMemory(const void* data, int32_t size, int32_t unitMode);

    // The next line, without its line feed: 8-bit unless a character above
    // 255 occurs (a character above U+FFFF keeps its low 16 bits). lastChar
    // is 10 when a line feed ended the line and 0 at the end of the data (or
    // at a zero character); read until it is 0. On failure the line is empty.
    ZYN_MUST_CHECK CError* readLine(CString& line, int32_t& lastChar);

private:
    void startBuffer();
    // Moves the unread bytes to the front and reads behind them.
    ZYN_MUST_CHECK CError* refill();
    // The next character, 0 at the end of the data. Bytes that cannot start
    // a character are skipped; continuation bytes are taken unexamined.
    ZYN_MUST_CHECK CError* readChar(int32_t& ch);

    int32_t m_unitMode = kUtf8;
    CFileReader m_reader;
    CMemoryReader m_memory{nullptr, 0};
    // The file or the memory.
    CInputStream* m_source = &m_reader;
    CMemoryBlock m_buffer;
    uint8_t* m_readPos = nullptr;
    int32_t m_available = 0;
};

} // namespace zyn
