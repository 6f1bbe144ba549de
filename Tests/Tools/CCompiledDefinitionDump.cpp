/*
 * Decodes a compiled definition document into a string pool, a root tag and indented text, and
 * throws at the first inconsistency. The constructor fills the pool first, because the tree refers
 * to its strings by index. It then hands its cursor to a walker that recurses through the nodes
 * and appends to the text. Both use the same cursor, so its position after the walk shows whether
 * bytes are left over.
 */
#include "Tests/Tools/CCompiledDefinitionDump.h"

#include "Tests/Tools/CByteCursor.h"

#include <cstring>
#include <stdexcept>

namespace zyn {
namespace {

class CNodeWalker
{
public:
    CNodeWalker(CByteCursor& cursor, const std::vector<std::string>& strings, std::string& out)
        : m_cursor(cursor), m_strings(strings), m_out(out)
    {
    }

    // Kind 0 is an element, kind 1 a template record that wraps one. A child's node goes two
    // levels deeper because its "child" line already takes the level between.
    void node(int depth)
    {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        const uint8_t kind = m_cursor.u8();
        if (kind == 0)
        {
            m_out += indent + "element\n";
            const uint16_t attributes = m_cursor.u16();
            for (uint16_t i = 0; i < attributes; ++i)
            {
                // The name needs a statement of its own: each read moves the cursor, and the
                // operands of + have no fixed order of evaluation.
                const std::string& name = string();
                m_out += indent + "  attr " + name + " = \"" + escape(string()) + "\"\n";
            }
            const uint16_t children = m_cursor.u16();
            for (uint16_t i = 0; i < children; ++i)
            {
                const std::string& tag = string();
                m_out += indent + "  child " + tag + " \"" + escape(string()) + "\"\n";
                node(depth + 2);
            }
            return;
        }
        if (kind != 1)
            throw std::runtime_error("unknown node kind " + std::to_string(kind));
        const uint16_t rootTag = m_cursor.u16();
        const std::string& tag = stringAt(rootTag);
        const uint32_t length = m_cursor.u32();
        if (length > m_cursor.remaining())
            throw std::runtime_error("template body of " + std::to_string(length) + " bytes runs past the end");
        const size_t bodyEnd = m_cursor.position() + length;
        // The length counts from here, so it includes this 32-bit repeat of the root tag: 4 bytes
        // plus a 9-byte element make 13.
        if (m_cursor.u32() != rootTag)
            throw std::runtime_error("template body does not start with its root tag");
        m_out += indent + "template " + tag + "\n";
        node(depth + 1);
        // The nested walk is not confined to the stated length, so a mismatch shows only once it
        // returns.
        if (m_cursor.position() != bodyEnd)
            throw std::runtime_error("template body length " + std::to_string(length) +
                                     " does not match its content");
    }

private:
    const std::string& string() { return stringAt(m_cursor.u16()); }

    const std::string& stringAt(uint32_t index)
    {
        if (index >= m_strings.size())
            throw std::runtime_error("string index " + std::to_string(index) + " beyond the pool");
        return m_strings[index];
    }

    static std::string escape(const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else
                out.push_back(c);
        }
        return out;
    }

    CByteCursor& m_cursor;
    const std::vector<std::string>& m_strings;
    std::string& m_out;
};

} // namespace

CCompiledDefinitionDump::CCompiledDefinitionDump(const unsigned char* data, size_t size)
{
    CByteCursor cursor(data, size);
    const uint32_t count = cursor.u32();
    const uint32_t poolSize = cursor.u32();
    // Dividing the pool size avoids an overflow in 4 * count. A pool of 42 bytes admits at most 10
    // offsets.
    if (poolSize > cursor.remaining() || count > poolSize / 4)
        throw std::runtime_error("string pool larger than the document");
    const unsigned char* table = data + 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = CByteCursor(table + 4 * i, 4).u32();
        // Offsets count from the table's start, so with 6 strings the first text can lie no
        // earlier than 24.
        if (offset < 4 * count || offset >= poolSize)
            throw std::runtime_error("string " + std::to_string(i) + " lies outside the string bytes");
        const unsigned char* text = table + offset;
        const void* end = std::memchr(text, 0, poolSize - offset);
        if (!end)
            throw std::runtime_error("string " + std::to_string(i) + " has no terminator inside the pool");
        m_strings.emplace_back(reinterpret_cast<const char*>(text), static_cast<const unsigned char*>(end) - text);
    }
    // The strings were read through the table pointer, so the cursor still stands before the pool
    // and must skip it.
    cursor.bytes(poolSize);
    m_rootTag = cursor.u32();
    CNodeWalker(cursor, m_strings, m_text).node(0);
    if (!cursor.atEnd())
        throw std::runtime_error(std::to_string(cursor.remaining()) + " bytes follow the root element");
}

} // namespace zyn
