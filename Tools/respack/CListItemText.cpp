/*
 * Compiles a line-based text of banks, presets and items into one binary block. The first pass
 * checks the encoding, then parses the text line by line into a tree, with typed values turned
 * into bytes as they are read. The second pass writes that tree with counts ahead of their
 * elements, which is why nothing can be emitted while lines are still coming in. Syntax errors
 * carry the line number; errors found while writing name just the file.
 */
#include "CListItemText.h"

#include "CStreamString.h"

#include "../common/CByteBuffer.h"
#include "../common/CToolError.h"
#include "../common/CUtf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace zyn {
namespace {

// Items sit in a map, so they are written sorted by key whatever their order in the text; presets
// and banks keep the order of the text.
struct Preset
{
    std::string name;
    std::map<std::string, std::string> items; // ordinal key order, as written
};

struct Bank
{
    std::string name;
    std::vector<Preset> presets;
};

// Builds the text by appending: "'" + std::string(...) trips a false -Wrestrict
// warning of GCC 12 at -O3.
std::string quoted(std::string_view text)
{
    std::string out = "'";
    out.append(text);
    out += '\'';
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A cursor over one line that moves forward as values are taken. It keeps a reference to the file
// name and a view of the line, so both must outlive it.
class CLineParser
{
public:
    CLineParser(const std::string& fileName, int line, std::string_view text)
        : m_fileName(fileName), m_line(line), m_text(text)
    {
    }

    [[noreturn]] void fail(const std::string& message) const { throw CToolError(m_fileName, m_line, message); }

    // Not a pure test: it also skips blanks, and word and appendString call it for that effect
    // alone.
    bool atEnd()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos == m_text.size();
    }

    // Returns an empty view at the end of the line, which callers have to check for.
    std::string_view word()
    {
        atEnd();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // Reads type and value pairs up to the end of the line. The values collect in a local buffer
    // and are added to the item's bytes at the end, so a continuation line extends what earlier
    // lines wrote. For example, u32 1 i32 -1 adds 01 00 00 00 FF FF FF FF.
    void appendValues(std::string& bytes)
    {
        CByteBuffer out;
        while (!atEnd())
        {
            const std::string_view type = word();
            if (type == "str")
                appendString(out);
            else if (type == "u32")
                out.appendU32(number<uint32_t>(type));
            else if (type == "i32")
                out.appendU32(static_cast<uint32_t>(number<int32_t>(type)));
            else if (type == "f64")
                appendDouble(out);
            else if (type == "hex")
                appendHex(out);
            else
                fail("unknown value type " + quoted(type) + " (u32, i32, f64, str or hex)");
        }
        bytes += out.bytes();
    }

private:
    std::string_view operand(std::string_view type)
    {
        const std::string_view text = word();
        if (text.empty())
            fail(quoted(type) + " needs a value");
        return text;
    }

    template <typename T> T number(std::string_view type)
    {
        const std::string_view text = operand(type);
        T value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole word must be consumed, so 12x is refused instead of read as 12. Numbers out of
        // range fail too, such as 4294967296 for u32, and so does a minus sign on an unsigned
        // type.
        if (error != std::errc() || end != text.data() + text.size())
            fail(quoted(text) + " is not a valid " + std::string(type));
        return value;
    }

    void appendDouble(CByteBuffer& out)
    {
        const double value = number<double>("f64");
        // from_chars accepts inf and nan as doubles, so they have to be turned away here.
        if (!std::isfinite(value))
            fail("f64 values must be finite");
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Low half first, which gives the eight bytes in little-endian order: 1.0 ends in F0 3F.
        out.appendU32(static_cast<uint32_t>(bits));
        out.appendU32(static_cast<uint32_t>(bits >> 32));
    }

    void appendHex(CByteBuffer& out)
    {
        const std::string_view text = operand("hex");
        if (text.size() % 2 != 0)
            fail("hex needs two digits per byte");
        for (size_t i = 0; i < text.size(); i += 2)
        {
            uint8_t byte = 0;
            const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
            // The end check catches a pair whose second character is no digit: 1g would otherwise
            // parse as 1.
            if (error != std::errc() || end != text.data() + i + 2)
                fail(quoted(text) + " is not a hex byte string");
            out.appendU8(byte);
        }
    }

    // Scans character by character because a quoted text may hold blanks, at which word would
    // stop. Escapes are resolved here, so the length limit applies to the resulting bytes and not
    // to the text as typed.
    void appendString(CByteBuffer& out)
    {
        atEnd();
        if (m_pos == m_text.size() || m_text[m_pos] != '"')
            fail("str needs a text in double quotes");
        ++m_pos;
        std::string text;
        for (;;)
        {
            if (m_pos == m_text.size())
                fail("the quoted text is not closed");
            const char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                text.push_back(c);
                continue;
            }
            // A backslash at the very end of the line yields a zero character, which falls into
            // the default case and is reported as an unknown escape.
            const char escaped = m_pos < m_text.size() ? m_text[m_pos++] : '\0';
            switch (escaped)
            {
            case '"': text.push_back('"'); break;
            case '\\': text.push_back('\\'); break;
            case 'n': text.push_back('\n'); break;
            case 't': text.push_back('\t'); break;
            default: fail("unknown escape in a quoted text (\\\" \\\\ \\n \\t)");
            }
        }
        // Without this, a type name glued to the closing quote would be taken as the next value.
        if (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            fail("expected a blank after the quoted text");
        if (!CStreamString::append(out, text))
            fail("string longer than " + std::to_string(CStreamString::kMaxLength) + " bytes");
    }

    const std::string& m_fileName;
    int m_line;
    std::string_view m_text;
    size_t m_pos = 0;
};

void appendName(CByteBuffer& out, const std::string& name, const std::string& fileName)
{
    if (!CStreamString::append(out, name))
        throw CToolError(fileName, "name longer than " + std::to_string(CStreamString::kMaxLength) + " bytes");
}

} // namespace

std::string CListItemText::encode(std::string_view text, const std::string& fileName)
{
    // Checked over the whole text before it is split, so names and strings taken from it further
    // down need no check of their own.
    const size_t bad = CUtf8::findInvalid(text);
    if (bad != std::string_view::npos)
        throw CToolError::atOffset(fileName, text, bad, "the file is not valid UTF-8");

    std::vector<Bank> banks;
    std::string* item = nullptr; // the item an indented line continues
    int lineNumber = 0;
    for (size_t pos = 0; pos < text.size();)
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines and comments are skipped before the indentation is looked at, so an indented
        // comment does not count as a continuation and does not end the current item.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        CLineParser parser(fileName, lineNumber, line);

        if (isBlank(line.front()))
        {
            if (!item)
                parser.fail("an indented line continues an item, but no item stands above it");
            parser.appendValues(*item);
            continue;
        }
        const std::string_view keyword = parser.word();
        // Drops exactly one separator after the keyword; further blanks belong to the name. A bare
        // keyword gives an empty name.
        const std::string rest(line.size() > keyword.size() ? line.substr(keyword.size() + 1) : std::string_view());
        // Cleared for every unindented entry, so an indented line below a bank or preset fails
        // instead of extending an older item. It also means the pointer is not kept while the
        // vectors grow and move their elements.
        item = nullptr;
        if (keyword == "bank")
            banks.push_back(Bank{rest, {}});
        else if (keyword == "preset")
        {
            if (banks.empty())
                parser.fail("'preset' before any 'bank'");
            banks.back().presets.push_back(Preset{rest, {}});
        }
        else if (keyword == "item")
        {
            if (banks.empty() || banks.back().presets.empty())
                parser.fail("'item' before any 'preset'");
            const std::string key(parser.word());
            if (key.empty())
                parser.fail("'item' needs a key");
            const auto [it, inserted] = banks.back().presets.back().items.emplace(key, std::string());
            if (!inserted)
                parser.fail("item '" + key + "' appears twice in this preset");
            // Map entries stay where they are when others are added, so the pointer holds for the
            // continuation lines that follow.
            item = &it->second;
            parser.appendValues(*item);
        }
        else
            parser.fail("unknown entry " + quoted(keyword) + " (bank, preset or item)");
    }

    // The layout is nested: bank count, then per bank its name and preset count, per preset its
    // name and item count, and per item its key, byte length and bytes. An empty text gives just a
    // count of 0.
    CByteBuffer out;
    out.appendU32(static_cast<uint32_t>(banks.size()));
    for (const Bank& bank : banks)
    {
        appendName(out, bank.name, fileName);
        out.appendU32(static_cast<uint32_t>(bank.presets.size()));
        for (const Preset& preset : bank.presets)
        {
            appendName(out, preset.name, fileName);
            out.appendU32(static_cast<uint32_t>(preset.items.size()));
            for (const auto& [key, value] : preset.items)
            {
                appendName(out, key, fileName);
                if (value.size() > INT32_MAX)
                    throw CToolError(fileName, "item '" + key + "' is larger than 2 GiB");
                out.appendU32(static_cast<uint32_t>(value.size()));
                out.appendBytes(value);
            }
        }
    }
    return out.bytes();
}

} // namespace zyn
