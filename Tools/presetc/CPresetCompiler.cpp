/*
 * Turns the readable preset text into binary bank records. A reader takes the text line by line,
 * finds each item's layout in the parameter definitions or in the source's own layout lines, and
 * keeps the current item open while indented group lines add to it. The next unindented line, or
 * the end of the text, closes the item: its values are checked, encoded and stored under the
 * preset being read. Once the whole text is read, the banks are written with counts and lengths
 * ahead of their contents. The first problem found throws, so no partial record is returned.
 */
#include "CPresetCompiler.h"

#include "../common/CByteBuffer.h"
#include "../common/CToolError.h"
#include "../common/CUtf8.h"
#include "../respack/CStreamString.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zyn {
namespace {

// Version of the parameter storage stream the library reads.
constexpr uint32_t kStorageStreamVersion = 1;
// Tags written into each item's stream: the first two tell which of the two body forms encodeItem
// wrote, the third marks each entry of a string table.
constexpr uint32_t kRealDataType = 0;
constexpr uint32_t kStringDataType = 1;
constexpr uint32_t kStringItemType = 1;

// One word of a line. The quoted flag outlives the quotes because it changes the meaning: a quoted
// "default" is a plain value, and a real parameter refuses quoted numbers.
struct SourceToken
{
    std::string text;
    bool quoted = false;
};

struct SourcePreset
{
    // Already carries the registry's id, as "<id>:<name>".
    std::string name;
    // Item key to its finished state block, as encodeItem returns it.
    std::map<std::string, std::string> items; // ordinal key order, as written
};

struct SourceBank
{
    std::string name;
    std::vector<SourcePreset> presets;
};

// An item while its group lines are read.
struct OpenItem
{
    std::string key;
    CParamLayout layout;
    std::vector<std::vector<SourceToken>> groups;
    // The line of the item itself. Encoding waits until the item closes, so errors in its group
    // lines are reported here too.
    int line = 0;
};

// Splits a line at blanks and tabs into bare words and quoted texts. A line of blanks gives no
// tokens, so a caller that uses the first token must skip such lines beforehand.
std::vector<SourceToken> tokenize(std::string_view text, const std::string& fileName, int line)
{
    std::vector<SourceToken> tokens;
    size_t pos = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos == text.size())
            return tokens;
        SourceToken token;
        if (text[pos] != '"') {
            const size_t start = pos;
            while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
                ++pos;
            token.text = std::string(text.substr(start, pos - start));
            // A word that starts with a quote takes the other branch, so this catches input such
            // as ab"c.
            if (token.text.find('"') != std::string::npos)
                throw CToolError(fileName, line, "a quote inside the word '" + token.text + "'");
        } else {
            token.quoted = true;
            for (++pos;; ++pos) {
                if (pos == text.size())
                    throw CToolError(fileName, line, "the quoted text is not closed");
                if (text[pos] == '"')
                    break;
                // Steps over the backslash so that the character after it is stored as plain text;
                // an escaped quote therefore does not end the token.
                if (text[pos] == '\\') {
                    ++pos;
                    if (pos == text.size() || (text[pos] != '"' && text[pos] != '\\'))
                        throw CToolError(fileName, line, "unknown escape in a quoted text (\\\" or \\\\)");
                }
                token.text.push_back(text[pos]);
            }
            // Steps past the closing quote. Text glued to it, as in "a"b, is refused rather than
            // read as two tokens.
            ++pos;
            if (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
                throw CToolError(fileName, line, "expected a blank after the quoted text");
        }
        tokens.push_back(std::move(token));
    }
}

// The shortest text that reads back as the same double, for error messages; 32 characters hold any
// such result.
std::string numberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Writes a string or throws when it exceeds the stream's length limit. A line of 0 means no source
// line is known, and the message then names the file alone.
void appendStreamString(CByteBuffer& out, const std::string& text, const std::string& fileName, int line)
{
    if (CStreamString::append(out, text))
        return;
    const std::string message = "text longer than " + std::to_string(CStreamString::kMaxLength) + " bytes";
    if (line > 0)
        throw CToolError(fileName, line, message);
    throw CToolError(fileName, message);
}

// The definition's default values as groups of tokens: ';' ends a group, ','
// an element, as the definition loader splits them.
std::vector<std::vector<SourceToken>> defaultGroups(const CParamLayout& layout)
{
    std::vector<std::vector<SourceToken>> groups(1);
    std::string token;
    // Runs one step past the end with a made-up ';' so that the last element is stored too.
    // "1,2;3" gives the groups {1, 2} and {3}; an empty text gives one group with one empty
    // element.
    for (size_t i = 0; i <= layout.defValues.size(); ++i) {
        const char c = i < layout.defValues.size() ? layout.defValues[i] : ';';
        if (c != ',' && c != ';') {
            token.push_back(c);
            continue;
        }
        // Elements of a string parameter count as quoted and those of a real one as bare, because
        // realValue refuses quoted tokens.
        groups.back().push_back(SourceToken{token, layout.isString});
        token.clear();
        if (c == ';' && i < layout.defValues.size())
            groups.emplace_back();
    }
    return groups;
}

// Reads one source text. The line handlers share the banks, the declared layouts and the open
// item, and new entries go to the last preset of the last bank. Use a reader for one text: read()
// moves the banks out.
class CSourceReader
{
public:
    CSourceReader(const CParamDefinitions& definitions, const std::string& fileName)
        : m_definitions(definitions), m_fileName(fileName)
    {
    }

    std::vector<SourceBank> read(std::string_view text)
    {
        // Checked over the whole text first, so the names, keys and strings cut from it at ASCII
        // characters remain valid UTF-8.
        const size_t bad = CUtf8::findInvalid(text);
        if (bad != std::string_view::npos)
            throw CToolError::atOffset(m_fileName, text, bad, "the file is not valid UTF-8");
        int lineNumber = 0;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            // When the last line has no newline, end is the text size and this goes one past it,
            // which ends the loop.
            pos = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Blank and comment lines are skipped before readLine, so they may stand between an
            // item and its groups without closing it.
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#')
                continue;
            readLine(line, first, lineNumber);
        }
        // The last item has no later line to close it.
        closeItem();
        return std::move(m_banks);
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const { throw CToolError(m_fileName, line, message); }

    // Handles one line that holds at least one token. Indentation decides first: an indented line
    // extends the open item, any other closes it and starts a new entry.
    void readLine(std::string_view line, size_t first, int number)
    {
        const std::vector<SourceToken> tokens = tokenize(line, m_fileName, number);
        const std::string& keyword = tokens.front().text;
        if (first > 0) {
            if (keyword != "group" || tokens.front().quoted)
                fail(number, "an indented line must be a 'group' of the item above");
            if (!m_item)
                fail(number, "'group' without an item above it");
            m_item->groups.emplace_back(tokens.begin() + 1, tokens.end());
            return;
        }
        // Must come before the entry is handled: closeItem stores into the last preset, which a
        // 'bank' or 'preset' line is about to change.
        closeItem();
        // The rest of the line after the keyword, for names that hold blanks.
        const size_t restAt = line.find_first_not_of(" \t", keyword.size());
        // Cut from the raw line, not joined from tokens, so runs of blanks inside a name survive.
        // Quotes stay part of the name.
        const std::string rest(restAt == std::string_view::npos ? std::string_view() : line.substr(restAt));
        if (keyword == "registry") {
            if (m_haveRegistry)
                fail(number, "a second 'registry'");
            if (tokens.size() != 2)
                fail(number, "'registry' takes the name of one registry of the \"plugin\" template");
            m_registry = m_definitions.findRegistry(tokens[1].text, m_fileName, number);
            m_haveRegistry = true;
            return;
        }
        if (!m_haveRegistry)
            fail(number, "the first entry must be 'registry'");
        if (keyword == "layout")
            readLayout(tokens, number);
        else if (keyword == "bank")
            m_banks.push_back(SourceBank{rest, {}});
        else if (keyword == "preset")
            startPreset(rest, number);
        else if (keyword == "item")
            startItem(tokens, number);
        else
            fail(number, "unknown entry '" + keyword + "' (registry, layout, bank, preset, item or group)");
    }

    // Declares a layout for a key that the definitions do not answer to. Such layouts are kept by
    // key and apply to the whole source, which is why they must precede the first bank.
    void readLayout(const std::vector<SourceToken>& tokens, int line)
    {
        if (!m_banks.empty())
            fail(line, "'layout' after the first 'bank'");
        if (tokens.size() < 3)
            fail(line, "'layout' takes a key, 'real <min> <max>' or 'string', and flags");
        const std::string& key = tokens[1].text;
        CParamLayout layout;
        std::string path;
        // The lookup is expected to fail here; what is wanted from it is the path it looked for,
        // which becomes the state name below.
        if (m_definitions.findLayout(m_registry, key, layout, path, m_fileName, line))
            fail(line, "'" + key + "' has a definition (" + path + "): its layout comes from there");
        if (m_layouts.count(key))
            fail(line, "a second layout for '" + key + "'");
        // Starts again from the defaults, dropping anything the failed lookup may have written.
        layout = CParamLayout();
        layout.stateName = path;
        layout.isStorable = true;
        // Index of the first flag: 3 after 'string', 5 after 'real' and its two limits.
        size_t next = 3;
        if (tokens[2].text == "string") {
            layout.isString = true;
            layout.kind = CParamLayout::Kind::kText;
        } else if (tokens[2].text == "real") {
            layout.kind = CParamLayout::Kind::kReal;
            if (tokens.size() < 5 || !CParamDefinitions::parseValue(layout, tokens[3].text, layout.minValue) ||
                !CParamDefinitions::parseValue(layout, tokens[4].text, layout.maxValue) ||
                layout.minValue >= layout.maxValue)
                fail(line, "a real layout needs two limits, the smaller first");
            next = 5;
        } else {
            fail(line, "unknown data type '" + tokens[2].text + "' (real or string)");
        }
        for (; next < tokens.size(); ++next) {
            if (tokens[next].text == "single-group")
                layout.singleGroup = true;
            else if (tokens[next].text == "single-element")
                layout.singleElement = true;
            else
                fail(line, "unknown layout flag '" + tokens[next].text + "' (single-group or single-element)");
        }
        m_layouts.emplace(key, layout);
    }

    // Adds a preset to the current bank. Names are compared with the id prefix included and within
    // this bank, so two banks may hold presets of the same name.
    void startPreset(const std::string& name, int line)
    {
        if (m_banks.empty())
            fail(line, "'preset' before any 'bank'");
        if (name.empty())
            fail(line, "'preset' needs a name");
        const std::string full = m_registry.id + ":" + name;
        for (const SourcePreset& preset : m_banks.back().presets)
            if (preset.name == full)
                fail(line, "a second preset '" + name + "' in this bank");
        m_banks.back().presets.push_back(SourcePreset{full, {}});
    }

    // Opens an item after finding its layout; the values are not checked until closeItem. Layouts
    // declared in the source are tried before the definitions.
    void startItem(const std::vector<SourceToken>& tokens, int line)
    {
        if (m_banks.empty() || m_banks.back().presets.empty())
            fail(line, "'item' before any 'preset'");
        if (tokens.size() < 2)
            fail(line, "'item' needs a key");
        OpenItem item;
        item.key = tokens[1].text;
        item.line = line;
        // The previous item is already closed and stored by now, so this sees every earlier item
        // of the preset.
        if (m_banks.back().presets.back().items.count(item.key))
            fail(line, "item '" + item.key + "' appears twice in this preset");
        const auto declared = m_layouts.find(item.key);
        std::string path;
        if (declared != m_layouts.end())
            item.layout = declared->second;
        else if (!m_definitions.findLayout(m_registry, item.key, item.layout, path, m_fileName, line))
            fail(line, "'" + item.key + "' names no parameter definition (looked for " + path + ")");
        if (!item.layout.isStorable)
            fail(line, "'" + item.key + "' (" + item.layout.stateName + ") is not storable: presets never apply it");
        // The bare word 'default' means the defaults when it stands alone; "default" in quotes is
        // an ordinary string value.
        if (tokens.size() == 3 && tokens[2].text == "default" && !tokens[2].quoted) {
            if (declared != m_layouts.end())
                fail(line, "'" + item.key + "' has no definition, so no default values");
            item.groups = defaultGroups(item.layout);
        } else if (tokens.size() > 2) {
            // With no values on the item line the groups stay empty, and the first 'group' line
            // supplies the first group. An item that still has none when it closes is refused.
            item.groups.emplace_back(tokens.begin() + 2, tokens.end());
        }
        m_item = std::make_unique<OpenItem>(std::move(item));
    }

    // Encodes the open item into the last preset, or does nothing when none is open. Moving it out
    // first leaves m_item null, so a later 'group' line cannot attach to it.
    void closeItem()
    {
        if (!m_item)
            return;
        std::unique_ptr<OpenItem> item = std::move(m_item);
        m_banks.back().presets.back().items.emplace(item->key, encodeItem(*item));
    }

    // Builds the state block: path, version, element size, data type and group count, then the
    // values. For real values each group is its element count followed by its doubles, so groups
    // {1, 2} and {3} give 2, 1.0, 2.0, 1, 3.0 when values are stored unscaled. String groups hold
    // ids into a table written ahead of them.
    std::string encodeItem(const OpenItem& item) const
    {
        const CParamLayout& layout = item.layout;
        const std::string what = "'" + item.key + "'";
        if (item.groups.empty())
            fail(item.line, what + " has no values");
        if (layout.singleGroup && item.groups.size() > 1)
            fail(item.line, what + " has one group only, not " + std::to_string(item.groups.size()));
        CByteBuffer out;
        appendStreamString(out, layout.stateName, m_fileName, item.line);
        out.appendU32(kStorageStreamVersion);
        out.appendU32(1); // element size
        out.appendU32(layout.isString ? kStringDataType : kRealDataType);
        out.appendU32(static_cast<uint32_t>(item.groups.size()));
        for (const auto& group : item.groups)
            if (layout.singleElement && group.size() > 1)
                fail(item.line, what + " has one element per group only");

        if (!layout.isString) {
            for (const auto& group : item.groups) {
                out.appendU32(static_cast<uint32_t>(group.size()));
                for (const SourceToken& token : group)
                    out.appendF64(realValue(item, token));
            }
            checkElementCounts(item);
            return out.bytes();
        }
        checkElementCounts(item);
        // The string table (ids from 1 in order of appearance), then each
        // group's ids.
        size_t total = 0;
        for (const auto& group : item.groups)
            total += group.size();
        out.appendU32(static_cast<uint32_t>(total));
        // Both passes walk the tokens in the same order, so counting again from 1 gives matching
        // ids. Groups {a, b} and {c} give table ids 1, 2, 3, then the groups 2: 1, 2 and 1: 3. A
        // repeated text gets an entry of its own.
        uint32_t id = 0;
        for (const auto& group : item.groups) {
            for (const SourceToken& token : group) {
                out.appendU32(++id);
                out.appendU32(kStringItemType);
                appendStreamString(out, token.text, m_fileName, item.line);
            }
        }
        id = 0;
        for (const auto& group : item.groups) {
            out.appendU32(static_cast<uint32_t>(group.size()));
            for (size_t i = 0; i < group.size(); ++i)
                out.appendU32(++id);
        }
        return out.bytes();
    }

    // Each group gives every element of the definition's defaults, so that
    // the compiled state says what each element is rather than leaving the
    // elements it lacks to the definition's defaults.
    void checkElementCounts(const OpenItem& item) const
    {
        // The first default group sets the count for every group: with "1,2;3" each needs at least
        // 2 elements. Empty defaults are tested separately because defaultGroups would report one
        // element for them; parameters declared by 'layout' therefore have no minimum.
        const size_t full = item.layout.defValues.empty() ? 0 : defaultGroups(item.layout).front().size();
        for (const auto& group : item.groups)
            if (group.size() < full)
                fail(item.line, "'" + item.key + "' gives " + std::to_string(group.size()) + " of the " +
                                    std::to_string(full) + " elements of its definition's defaults");
    }

    // Converts a token to stored units and checks it there, since the limits are stored values as
    // well. Both limits are allowed.
    double realValue(const OpenItem& item, const SourceToken& token) const
    {
        const CParamLayout& layout = item.layout;
        double value = 0.0;
        if (token.quoted || !CParamDefinitions::parseValue(layout, token.text, value))
            fail(item.line, "'" + item.key + "': '" + token.text + "' is not a value its converter reads" +
                                (layout.kind == CParamLayout::Kind::kEnum ? " (whole numbers)" : ""));
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(value >= layout.minValue && value <= layout.maxValue))
            fail(item.line, "'" + item.key + "': " + token.text + " lies outside the limits of " + layout.stateName +
                                " (stored " + numberText(value) + ", limits " + numberText(layout.minValue) + " to " +
                                numberText(layout.maxValue) + ")");
        return value;
    }

    // Both references must outlive the reader.
    const CParamDefinitions& m_definitions;
    const std::string& m_fileName;
    bool m_haveRegistry = false;
    CRegistryInfo m_registry;
    // Layouts declared in the source, by item key.
    std::map<std::string, CParamLayout> m_layouts;
    std::vector<SourceBank> m_banks;
    // The item still taking groups; null between items.
    std::unique_ptr<OpenItem> m_item;
};

// Writes a bank as its name and preset count, then each preset as its name, item count and items.
// Items follow the map's key order, so their order in the source does not affect the output.
// Source lines are no longer known here, hence the 0.
void appendBank(CByteBuffer& out, const SourceBank& bank, const std::string& fileName)
{
    appendStreamString(out, bank.name, fileName, 0);
    out.appendU32(static_cast<uint32_t>(bank.presets.size()));
    for (const SourcePreset& preset : bank.presets) {
        appendStreamString(out, preset.name, fileName, 0);
        out.appendU32(static_cast<uint32_t>(preset.items.size()));
        for (const auto& [key, value] : preset.items) {
            appendStreamString(out, key, fileName, 0);
            out.appendU32(static_cast<uint32_t>(value.size()));
            out.appendBytes(value);
        }
    }
}

} // namespace

// Writes the bank without a count in front, so a text with no bank or several is refused instead
// of being cut down to one.
std::string CPresetCompiler::compileBank(std::string_view text, const std::string& fileName) const
{
    const std::vector<SourceBank> banks = CSourceReader(m_definitions, fileName).read(text);
    if (banks.size() != 1)
        throw CToolError(fileName, "a bank file holds exactly one 'bank', not " + std::to_string(banks.size()));
    CByteBuffer out;
    appendBank(out, banks.front(), fileName);
    return out.bytes();
}

// Puts the bank count first. A text without banks is accepted and gives a count of 0.
std::string CPresetCompiler::compileList(std::string_view text, const std::string& fileName) const
{
    const std::vector<SourceBank> banks = CSourceReader(m_definitions, fileName).read(text);
    CByteBuffer out;
    out.appendU32(static_cast<uint32_t>(banks.size()));
    for (const SourceBank& bank : banks)
        appendBank(out, bank, fileName);
    return out.bytes();
}

} // namespace zyn
