/*
 * Reads a compiled definition as little-endian values and can walk its nodes without building
 * anything. Fixed-size reads and skips ask need() before they move m_pos, so running short leaves
 * the position where it was. checkNode and checkTemplateBody call each other, because a node may
 * carry a template body whose root is again a node. m_depth counts the open nodes through that
 * recursion and so bounds it.
 */
#include "Core/CDefCursor.h"

#include "Core/CDecimalText.h"
#include "Core/CDefStringTable.h"
#include "Core/CError.h"

namespace zyn {

// The table is kept by reference and the bytes by pointer, so both must outlive the cursor.
CDefCursor::CDefCursor(const uint8_t* begin, const uint8_t* end, const CDefStringTable& table, uint64_t base)
    : m_begin(begin)
    , m_pos(begin)
    , m_end(end)
    , m_table(table)
    , m_base(base)
{
}

CError* CDefCursor::need(uint32_t count) const
{
    // Comparing with the bytes left, rather than adding count to m_pos, keeps a huge count from
    // forming a pointer beyond the range.
    if (count <= remaining())
        return nullptr;
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_CDefCursor_read_UnexpectedEnd Definition '%1' ends early: %2 bytes needed at "
                       "offset %3, %4 left.",
                       m_table.documentName(), decimal(count), decimal(offset()), decimal(remaining()));
}

CError* CDefCursor::readU8(uint8_t& value)
{
    if (CError* e = need(1))
        return e;
    value = m_pos[0];
    m_pos += 1;
    return nullptr;
}

CError* CDefCursor::readU16(uint16_t& value)
{
    if (CError* e = need(2))
        return e;
    // Low byte first: 34 12 in hexadecimal reads as 0x1234.
    value = uint16_t(m_pos[0] | m_pos[1] << 8);
    m_pos += 2;
    return nullptr;
}

CError* CDefCursor::readU32(uint32_t& value)
{
    if (CError* e = need(4))
        return e;
    value = uint32_t(m_pos[0]) | uint32_t(m_pos[1]) << 8 | uint32_t(m_pos[2]) << 16 | uint32_t(m_pos[3]) << 24;
    m_pos += 4;
    return nullptr;
}

CError* CDefCursor::skip(uint32_t count)
{
    if (CError* e = need(count))
        return e;
    m_pos += count;
    return nullptr;
}

CError* CDefCursor::readString(const CString*& text)
{
    // Taken before readU16 moves on by two, so the message points at the index itself.
    const uint64_t at = offset();
    uint16_t index = 0;
    if (CError* e = readU16(index))
        return e;
    if (index >= m_table.count())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CDefCursor_readString_BadIndex Definition '%1': string index %2 at offset %3 "
                           "is beyond its %4 strings.",
                           m_table.documentName(), decimal(index), decimal(at), decimal(uint64_t(m_table.count())));
    text = &m_table.string(index);
    return nullptr;
}

CError* CDefCursor::enter()
{
    if (m_depth >= kMaxDepth)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CDefCursor_enter_TooDeep Definition '%1': elements nest deeper than %2 levels "
                           "at offset %3.",
                           m_table.documentName(), decimal(kMaxDepth), decimal(offset()));
    ++m_depth;
    return nullptr;
}

CError* CDefCursor::trailingBytes(const char* what) const
{
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_CDefCursor_TrailingBytes Definition '%1': %2 bytes follow %3 at offset %4.",
                       m_table.documentName(), decimal(remaining()), CString(what), decimal(offset()));
}

CError* CDefCursor::checkNode()
{
    if (CError* e = enter())
        return e;
    // A non-zero kind is followed by a string index, a 32-bit length and a template body of that
    // length. Kind zero is followed by a count of string pairs, then a count of children, each two
    // string indexes and a node.
    CError* error = nullptr;
    const CString* text = nullptr;
    uint8_t kind = 0;
    uint16_t count = 0;
    if ((error = readU8(kind)))
        return error;
    if (kind != 0) {
        uint32_t length = 0;
        if ((error = readString(text)) || (error = readU32(length)) || (error = need(length)))
            return error;
        // The body gets its own end, so nothing inside can read into the bytes after it. Passing
        // offset() as base keeps message offsets relative to the document, and copying the depth
        // makes nested templates share one limit.
        CDefCursor body(m_pos, m_pos + length, m_table, offset());
        body.m_depth = m_depth;
        if ((error = body.checkTemplateBody()))
            return error;
        // The inner cursor moved only its own position, so this one still has to step over the
        // body.
        m_pos += length;
    } else {
        if ((error = readU16(count)))
            return error;
        // Two strings per entry; the unsigned product reaches at most 131070 and cannot wrap.
        for (uint32_t i = 0; i < count * 2u && !error; ++i)
            error = readString(text);
        if (!error)
            error = readU16(count);
        for (uint32_t i = 0; i < count && !error; ++i) {
            if (!(error = readString(text)) && !(error = readString(text)))
                error = checkNode();
        }
    }
    leave();
    return error;
}

CError* CDefCursor::checkTemplateBody()
{
    if (CError* e = skip(4))
        return e;
    if (CError* e = checkNode())
        return e;
    // A body must be used up exactly, so leftover bytes are an error.
    return remaining() ? trailingBytes("the root element of a template body") : nullptr;
}

} // namespace zyn
