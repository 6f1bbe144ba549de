/*
 * Parses definition XML in one forward pass and builds a tree of CXmlElement. The constructor
 * first cleans the text into m_text: valid UTF-8, '\n' line ends, no stray control characters.
 * readDocument() then looks at what stands at m_pos and hands over to a helper, which moves m_pos
 * past the part it consumed. A stack of open elements ties start tags to end tags. Errors go
 * through fail(), which turns an offset in m_text into a line number and throws, so a failed parse
 * returns no partial tree.
 */
#include "CXmlReader.h"

#include "../common/CToolError.h"
#include "../common/CUtf8.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zyn {
namespace {

// '\r' is missing because the constructor has already turned it into '\n'.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are accepted without decoding. All bytes of a multi-byte UTF-8 character
    // lie in that range, so a name cannot end in the middle of one.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The characters XML allows in a document, also through a character reference.
bool isXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string describe(uint32_t c)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "U+";
    // Prints four hex digits up to U+FFFF and six above: 0xB gives U+000B, 0x1F600 gives U+01F600.
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        text.push_back(digits[(c >> shift) & 0xF]);
    return text;
}

} // namespace

CXmlReader::CXmlReader(std::string fileName, std::string_view text)
    : m_fileName(std::move(fileName))
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Checked before the line ends change, because the offset found refers to this text and not to
    // m_text.
    const size_t bad = CUtf8::findInvalid(text);
    if (bad != std::string_view::npos)
        throw CToolError::atOffset(m_fileName, text, bad, "the file is not valid UTF-8");
    // XML reads CR LF and a lone CR as one '\n'; line numbers stay those an editor shows.
    m_text.reserve(text.size());
    // "a\r\nb\rc" becomes "a\nb\nc": the pair is consumed together, so it counts as one line.
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\r')
        {
            m_text.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        else
            m_text.push_back(c);
    }
    // A separate pass over the finished m_text, since fail() works out the line from an offset in
    // it.
    for (size_t i = 0; i < m_text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(m_text[i]);
        if (c < 0x20 && c != '\t' && c != '\n')
            fail(i, "control character " + describe(c) + " is not allowed in XML");
    }
}

void CXmlReader::fail(size_t offset, const std::string& message)
{
    throw CToolError(m_fileName, lineAt(offset), message);
}

int CXmlReader::lineAt(size_t offset)
{
    if (offset > m_text.size())
        offset = m_text.size();
    if (offset < m_linePos)
    {
        m_linePos = 0;
        m_line = 1;
    }
    for (; m_linePos < offset; ++m_linePos)
        if (m_text[m_linePos] == '\n')
            ++m_line;
    return m_line;
}

bool CXmlReader::lookingAt(std::string_view prefix) const
{
    // substr() shortens at the end of the text, so a prefix that no longer fits simply does not
    // match.
    return std::string_view(m_text).substr(m_pos, prefix.size()) == prefix;
}

bool CXmlReader::skipSpace()
{
    const size_t start = m_pos;
    while (!atEnd() && isSpace(m_text[m_pos]))
        ++m_pos;
    return m_pos != start;
}

// Consumes at least one character or fails; the argument says in the message what was expected.
std::string CXmlReader::readName(const char* what)
{
    if (atEnd() || !isNameStart(m_text[m_pos]))
        fail(m_pos, std::string("expected ") + what);
    const size_t start = m_pos;
    while (!atEnd() && isNameChar(m_text[m_pos]))
        ++m_pos;
    return m_text.substr(start, m_pos - start);
}

std::unique_ptr<CXmlElement> CXmlReader::readDocument()
{
    // The character after "<?xml" is tested so that a longer name such as "<?xml-stylesheet" is
    // not taken for the declaration; it falls to the refusal of processing instructions.
    if (lookingAt("<?xml") && m_pos + 5 < m_text.size() && (isSpace(m_text[m_pos + 5]) || m_text[m_pos + 5] == '?'))
        readDeclaration();

    std::unique_ptr<CXmlElement> root;
    // These pointers do not own. The elements belong to root or to their parent's children, and
    // moving a unique_ptr leaves its element in place, so they stay valid as the tree grows.
    // openOffsets runs in step with this stack.
    std::vector<CXmlElement*> open;
    std::vector<size_t> openOffsets;
    while (!atEnd())
    {
        if (m_text[m_pos] != '<')
        {
            readCharacterData(open.empty() ? nullptr : open.back());
            continue;
        }
        // The longer prefixes must be tested before "<!" and "<?", or the general messages would
        // hide the specific ones.
        if (lookingAt("<!--"))
            readComment();
        else if (lookingAt("<![CDATA["))
            fail(m_pos, "CDATA sections are not supported; put texts in attributes");
        else if (lookingAt("<!DOCTYPE"))
            fail(m_pos, "document type declarations are not supported");
        else if (lookingAt("<!"))
            fail(m_pos, "unexpected markup '<!'");
        else if (lookingAt("<?xml") && m_pos + 5 < m_text.size() &&
                 (isSpace(m_text[m_pos + 5]) || m_text[m_pos + 5] == '?'))
            fail(m_pos, "the XML declaration must stand at the very start of the file");
        else if (lookingAt("<?"))
            fail(m_pos, "processing instructions are not supported");
        else if (lookingAt("</"))
            readEndTag(open, openOffsets);
        else
        {
            const size_t start = m_pos;
            if (open.empty() && root)
            {
                // Steps over '<' so that readName() can fetch the name for the message; the error
                // is still reported at the start of the tag.
                ++m_pos;
                fail(start, "second root element <" + readName("an element name") +
                                ">: a document has exactly one root element");
            }
            bool selfClosing = false;
            std::unique_ptr<CXmlElement> element = readStartTag(selfClosing);
            CXmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->children.push_back(std::move(element));
            if (!selfClosing)
            {
                open.push_back(raw);
                openOffsets.push_back(start);
            }
        }
    }
    // The innermost open element is reported, at the line of its start tag.
    if (!open.empty())
        fail(openOffsets.back(), "element <" + open.back()->tag + "> is not closed");
    if (!root)
        fail(m_pos, "the document has no root element");
    return root;
}

void CXmlReader::readDeclaration()
{
    const size_t start = m_pos;
    m_pos += 5;
    bool sawVersion = false;
    for (;;)
    {
        // Blanks are optional before "?>" but required before each item, so
        // version="1.0"encoding="UTF-8" is refused.
        const bool hadSpace = skipSpace();
        if (atEnd())
            fail(start, "the XML declaration is not closed with '?>'");
        if (lookingAt("?>"))
        {
            m_pos += 2;
            break;
        }
        if (!hadSpace)
            fail(m_pos, "expected whitespace in the XML declaration");
        const std::string name = readName("a name in the XML declaration");
        skipSpace();
        if (atEnd() || m_text[m_pos] != '=')
            fail(m_pos, "expected '=' after '" + name + "' in the XML declaration");
        ++m_pos;
        skipSpace();
        if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
            fail(m_pos, "expected a quoted value for '" + name + "' in the XML declaration");
        const char quote = m_text[m_pos++];
        const size_t end = m_text.find(quote, m_pos);
        if (end == std::string::npos)
            fail(start, "the XML declaration is not closed with '?>'");
        std::string value = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (name == "version")
        {
            // Takes "1." with at least one more character: "1.0" and "1.1" pass, a bare "1." does
            // not.
            if (value.size() < 3 || value.compare(0, 2, "1.") != 0)
                fail(start, "unsupported XML version '" + value + "'");
            sawVersion = true;
        }
        else if (name == "encoding")
        {
            // Raising ASCII letters to upper case lets "utf-8" pass as well.
            for (char& c : value)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            if (value != "UTF-8")
                fail(start, "only UTF-8 documents are supported");
        }
        else if (name == "standalone")
        {
            if (value != "yes" && value != "no")
                fail(start, "'standalone' must be \"yes\" or \"no\"");
        }
        else
            fail(start, "unknown item '" + name + "' in the XML declaration");
    }
    if (!sawVersion)
        fail(start, "the XML declaration has no version");
}

void CXmlReader::readComment()
{
    const size_t start = m_pos;
    // Skipping the opening first keeps its dashes from counting as the end, so "<!-->" does not
    // close itself.
    m_pos += 4;
    const size_t dashes = m_text.find("--", m_pos);
    if (dashes == std::string::npos)
        fail(start, "comment is not closed with '-->'");
    // The first "--" has to be the one in "-->". A comment that ends in "--->" fails too, because
    // a dash follows the first two.
    if (dashes + 2 >= m_text.size() || m_text[dashes + 2] != '>')
        fail(dashes, "'--' is not allowed inside a comment");
    m_pos = dashes + 3;
}

void CXmlReader::readEndTag(std::vector<CXmlElement*>& open, std::vector<size_t>& openOffsets)
{
    const size_t start = m_pos;
    m_pos += 2;
    const std::string name = readName("an element name after '</'");
    skipSpace();
    if (atEnd() || m_text[m_pos] != '>')
        fail(m_pos, "expected '>' to close the end tag </" + name + ">");
    ++m_pos;
    // The empty stack must be ruled out before back() is used below.
    if (open.empty())
        fail(start, "end tag </" + name + "> has no matching start tag");
    if (open.back()->tag != name)
        fail(start, "end tag </" + name + "> does not match <" + open.back()->tag + "> opened on line " +
                        std::to_string(open.back()->line));
    open.pop_back();
    openOffsets.pop_back();
}

// Starts with m_pos on '<' and leaves it just behind '>' or "/>". With selfClosing set, the caller
// does not push the element, so no end tag is expected for it.
std::unique_ptr<CXmlElement> CXmlReader::readStartTag(bool& selfClosing)
{
    const size_t start = m_pos;
    auto element = std::make_unique<CXmlElement>();
    element->line = lineAt(start);
    element->file = m_fileName;
    ++m_pos;
    element->tag = readName("an element name after '<'");
    for (;;)
    {
        // Blanks may be missing before '>' or "/>", but not between attributes: a="1"b="2" is
        // refused.
        const bool hadSpace = skipSpace();
        if (atEnd())
            fail(start, "start tag <" + element->tag + "> is not closed with '>'");
        const char c = m_text[m_pos];
        if (c == '>')
        {
            ++m_pos;
            selfClosing = false;
            return element;
        }
        if (c == '/')
        {
            if (!lookingAt("/>"))
                fail(m_pos, "expected '/>'");
            m_pos += 2;
            selfClosing = true;
            return element;
        }
        if (!hadSpace)
            fail(m_pos, "expected whitespace before the next attribute of <" + element->tag + ">");
        const size_t attributeStart = m_pos;
        CXmlElement::Attribute attribute;
        attribute.name = readName("an attribute name or the end of the tag");
        skipSpace();
        if (atEnd() || m_text[m_pos] != '=')
            fail(m_pos, "attribute '" + attribute.name + "' has no '=' and value");
        ++m_pos;
        skipSpace();
        attribute.value = readAttributeValue();
        // Tested before the attribute is added, or it would find itself. The saved offset gives
        // the attribute's own line when a tag spans several.
        if (element->findAttribute(attribute.name))
            fail(attributeStart, "duplicate attribute '" + attribute.name + "' on <" + element->tag + ">");
        element->attributes.push_back(std::move(attribute));
    }
}

std::string CXmlReader::readAttributeValue()
{
    if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
        fail(m_pos, "attribute value must be in double or single quotes");
    const size_t start = m_pos;
    const char quote = m_text[m_pos++];
    std::string value;
    for (;;)
    {
        if (atEnd())
            fail(start, "attribute value is not closed");
        const char c = m_text[m_pos];
        if (c == quote)
        {
            ++m_pos;
            return value;
        }
        if (c == '<')
            fail(m_pos, "'<' is not allowed in an attribute value (write &lt;)");
        // The decoded character goes straight into the value and is not looked at again, so &quot;
        // does not end the value and &lt; does not trip the check above.
        if (c == '&')
            readReference(value);
        else
        {
            // Line breaks and tabs written literally read as blanks, as in any XML
            // reader; a character reference keeps them.
            value.push_back(c == '\n' || c == '\t' ? ' ' : c);
            ++m_pos;
        }
    }
}

void CXmlReader::readReference(std::string& out)
{
    const size_t start = m_pos;
    ++m_pos;
    if (!atEnd() && m_text[m_pos] == '#')
    {
        ++m_pos;
        // Only a lower-case 'x' marks hexadecimal; with "&#X41;" no digit is read and the
        // reference is malformed.
        const bool hex = !atEnd() && m_text[m_pos] == 'x';
        if (hex)
            ++m_pos;
        uint32_t value = 0;
        size_t digits = 0;
        for (; !atEnd(); ++m_pos, ++digits)
        {
            const char c = m_text[m_pos];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                break;
            // "&#x41;" runs 4, then 4 * 16 + 1 = 65, which is 'A'. Testing the limit after each
            // digit keeps the value from overflowing: the largest step is 0x10FFFF * 16 + 15, well
            // within 32 bits.
            value = value * (hex ? 16 : 10) + digit;
            if (value > 0x10FFFF)
                fail(start, "character reference beyond U+10FFFF");
        }
        // Catches "&#;" and "&#x;", which have no digits, as well as a missing ';'.
        if (digits == 0 || atEnd() || m_text[m_pos] != ';')
            fail(start, "malformed character reference");
        ++m_pos;
        // Being in range is not enough: zero, surrogates such as U+D800 and most control
        // characters are refused here, before they are encoded.
        if (!isXmlChar(value))
            fail(start, "character reference to " + describe(value) + ", which XML does not allow");
        CUtf8::append(out, value);
        return;
    }
    static const struct
    {
        const char* name;
        char value;
    } entities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    if (atEnd() || !isNameStart(m_text[m_pos]))
        fail(start, "'&' must start an entity such as &amp;");
    // The name stops by itself at ';', which is no name character. The comparison below is exact,
    // so "&LT;" is unknown.
    const std::string name = readName("an entity name");
    if (atEnd() || m_text[m_pos] != ';')
        fail(start, "entity reference '&" + name + "' is not closed with ';'");
    ++m_pos;
    for (const auto& entity : entities)
        if (name == entity.name)
        {
            out.push_back(entity.value);
            return;
        }
    fail(start, "unknown entity '&" + name + ";' (only &lt; &gt; &amp; &apos; &quot; and character references)");
}

// Consumes the run up to the next '<' or the end of the text. Blanks between tags are dropped
// without entering the tree; the first other character fails at its own line. A null parent means
// that no element is open.
void CXmlReader::readCharacterData(const CXmlElement* parent)
{
    const size_t end = m_text.find('<', m_pos);
    const size_t stop = end == std::string::npos ? m_text.size() : end;
    for (; m_pos < stop; ++m_pos)
    {
        if (isSpace(m_text[m_pos]))
            continue;
        if (parent)
            fail(m_pos, "text inside <" + parent->tag + "> is not supported; put texts in attributes");
        fail(m_pos, "text outside the root element");
    }
}

} // namespace zyn
