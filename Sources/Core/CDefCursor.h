#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CDefStringTable;
class CError;
class CString;

// The read position in one byte range of a compiled definition: the node
// part of a loaded document, or the body of a run-time template. Every read
// is checked against the end of the range and every string index against
// the table, so a damaged document fails with a message and is never read
// beyond its end.
class CDefCursor
{
public:
    // Nesting of elements allowed below the start of a range.
    static constexpr int32_t kMaxDepth = 256;

    // base: the offset of begin in the whole document, for messages.
    CDefCursor(const uint8_t* begin, const uint8_t* end, const CDefStringTable& table, uint64_t base);

    const uint8_t* position() const { return m_pos; }
    uint32_t remaining() const { return uint32_t(m_end - m_pos); }
    // Offset of the read position in the document.
    uint64_t offset() const { return m_base + uint64_t(m_pos - m_begin); }

    ZYN_MUST_CHECK CError* readU8(uint8_t& value);
    ZYN_MUST_CHECK CError* readU16(uint16_t& value);
    ZYN_MUST_CHECK CError* readU32(uint32_t& value);
    ZYN_MUST_CHECK CError* skip(uint32_t count);
    // A u16 string index and its string.
    ZYN_MUST_CHECK CError* readString(const CString*& text);

    // Nesting: enter() fails once kMaxDepth elements are open.
    ZYN_MUST_CHECK CError* enter();
    void leave() { --m_depth; }

    // Walks one node without building anything, checking every count,
    // length and index in it; template bodies are checked as well.
    ZYN_MUST_CHECK CError* checkNode();
    // A template body: its tag index, then exactly one element node.
    ZYN_MUST_CHECK CError* checkTemplateBody();

    // "The template body ends early" and the like: an error that names the
    // document and the current offset.
    ZYN_MUST_CHECK CError* trailingBytes(const char* what) const;

private:
    ZYN_MUST_CHECK CError* need(uint32_t count) const;

    const uint8_t* m_begin;
    const uint8_t* m_pos;
    const uint8_t* m_end;
    const CDefStringTable& m_table;
    uint64_t m_base;
    int32_t m_depth = 0;
};

} // namespace zyn
