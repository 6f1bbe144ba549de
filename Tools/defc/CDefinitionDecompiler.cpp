#include "CDefinitionDecompiler.h"

#include "../common/CToolError.h"

namespace zyn {
namespace {

// Nesting deeper than this is taken for damaged bytes rather than a document.
const int kMaxDecompileDepth = 256;

std::string escapedXml(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

CDefinitionDecompiler::CDefinitionDecompiler(std::string fileName, std::string_view bytes)
    : m_fileName(std::move(fileName))
    , m_bytes(bytes)
{
}

void CDefinitionDecompiler::fail(const std::string& message) const
{
    throw CToolError(m_fileName, "not a compiled definition document: " + message + " (byte " +
                                     std::to_string(m_pos) + ")");
}

uint8_t CDefinitionDecompiler::readU8()
{
    if (m_bytes.size() - m_pos < 1)
        fail("it ends early");
    return uint8_t(m_bytes[m_pos++]);
}

uint16_t CDefinitionDecompiler::readU16()
{
    const uint16_t low = readU8();
    return uint16_t(low | (readU8() << 8));
}

uint32_t CDefinitionDecompiler::readU32()
{
    const uint32_t low = readU16();
    return low | (uint32_t(readU16()) << 16);
}

const std::string& CDefinitionDecompiler::string(uint32_t index)
{
    if (index >= m_strings.size())
        fail("string " + std::to_string(index) + " of " + std::to_string(m_strings.size()));
    return m_strings[index];
}

std::string CDefinitionDecompiler::decompile()
{
    const uint32_t count = readU32();
    const uint32_t poolSize = readU32();
    if (poolSize > m_bytes.size() - 8 || count > poolSize / 4)
        fail("the string pool is larger than the file");
    const std::string_view pool = m_bytes.substr(8, poolSize);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = readU32();
        const size_t end = offset < pool.size() ? pool.find('\0', offset) : std::string_view::npos;
        if (offset < count * 4u || end == std::string_view::npos)
            fail("string " + std::to_string(i) + " lies outside the pool");
        m_strings.emplace_back(pool.substr(offset, end - offset));
    }
    m_pos = 8 + size_t(poolSize);
    const std::string& rootTag = string(readU32());
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    writeElement(out, rootTag.empty() ? "document" : rootTag, std::string(), 0);
    if (m_pos != m_bytes.size())
        fail(std::to_string(m_bytes.size() - m_pos) + " bytes follow the root element");
    return out;
}

void CDefinitionDecompiler::writeElement(std::string& out, const std::string& tag, const std::string& name, int depth)
{
    if (depth > kMaxDecompileDepth)
        fail("elements nest deeper than " + std::to_string(kMaxDecompileDepth));
    if (readU8() != 0)
        fail("an element node does not start with kind 0");
    const std::string indent(size_t(depth) * 2, ' ');
    out += indent + "<" + tag;
    if (!name.empty())
        out += " name=\"" + escapedXml(name) + "\"";
    const uint16_t attributes = readU16();
    for (uint16_t i = 0; i < attributes; ++i)
    {
        const std::string& attribute = string(readU16());
        if (attribute == "name" || attribute.empty())
            fail("attribute '" + attribute + "' cannot be written as readable XML");
        out += " " + attribute + "=\"" + escapedXml(string(readU16())) + "\"";
    }
    const uint16_t children = readU16();
    if (children == 0)
    {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (uint16_t i = 0; i < children; ++i)
    {
        const std::string& childTag = string(readU16());
        const std::string& childName = string(readU16());
        if (childTag.empty())
            fail("a child has an empty tag");
        if (childTag == "template")
            writeTemplate(out, childName, depth + 1);
        else
            writeElement(out, childTag, childName, depth + 1);
    }
    out += indent + "</" + tag + ">\n";
}

void CDefinitionDecompiler::writeTemplate(std::string& out, const std::string& name, int depth)
{
    if (readU8() != 1)
        fail("the node of a template entry is no template record");
    const uint32_t rootTag = readU16();
    const uint32_t length = readU32();
    if (length > m_bytes.size() - m_pos)
        fail("a template body is longer than the file");
    const size_t end = m_pos + length;
    if (readU32() != rootTag)
        fail("a template body does not repeat its root tag");
    if (string(rootTag).empty())
        fail("a template root has an empty tag");
    const std::string indent(size_t(depth) * 2, ' ');
    out += indent + "<template name=\"" + escapedXml(name) + "\">\n";
    writeElement(out, string(rootTag), std::string(), depth + 1);
    if (m_pos != end)
        fail("a template body's length does not match its element");
    out += indent + "</template>\n";
}

} // namespace zyn
