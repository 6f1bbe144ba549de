/*
 * Finds out from an XML definition file how a registry's parameters are named, limited and
 * converted. The constructor reads the file once, and the lookups walk that tree by the elements'
 * name attributes. findRegistry() comes first: its result gives findLayout() the hierarchy and
 * remappings that turn a key into a definition's path. The layout filled there then tells
 * parseValue() how to turn a text into the stored number. Definitions that cannot be used are
 * reported as CToolError with the caller's source and line.
 */
#include "CParamDefinitions.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"
#include "../defc/CXmlReader.h"

#include <charconv>
#include <cmath>

namespace zyn {
namespace {

// The gain converter's stored value is an amplitude factor: e^(dB / this).
constexpr double kGainDecibelsPerNeper = 8.685889638065037;

const std::string* attributeOf(const CXmlElement& element, const std::string& name)
{
    return element.findAttribute(name);
}

// A missing attribute and an empty one read the same, so callers test for the empty string only.
std::string attributeText(const CXmlElement& element, const std::string& name)
{
    const std::string* value = attributeOf(element, name);
    return value ? *value : std::string();
}

// As the definition loader reads booleans: only "true" is set.
bool attributeFlag(const CXmlElement& element, const std::string& name)
{
    return attributeText(element, name) == "true";
}

// The first child of that name wins, whatever its tag; callers that need a certain tag check it
// themselves.
const CXmlElement* childNamed(const CXmlElement& parent, const std::string& name)
{
    for (const auto& child : parent.children)
        if (attributeText(*child, "name") == name)
            return child.get();
    return nullptr;
}

// "[-]digits[.digits]": stricter than the library's reader, which also takes
// a comma, so that a bank never depends on a lenient reading.
bool parseDecimal(const std::string& text, double& value)
{
    // "-0.5" and "12" pass; "+1", "-.5", "5.", "1e3" and "1,5" are refused.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point && digits > 0)
            point = true;
        else
            return false;
    }
    // The digit count is tested first because it also catches the empty text, on which back() must
    // not be called.
    if (digits == 0 || text.back() == '.')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Gives the first entry of a blank-separated list: " 0.5 1.0" yields "0.5". A text of blanks alone
// yields an empty string, which the number parsers refuse.
std::string firstWord(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

CParamDefinitions::CParamDefinitions(const std::string& fileName) : m_fileName(fileName)
{
    CXmlReader reader(fileName, CToolFile::read(fileName));
    m_root = reader.readDocument();
}

// Descends one level per dotted segment, starting at the root's children: "osc.freq" looks for
// "osc" there, then for "freq" among the children of that element. A missing segment ends the walk
// with null.
const CXmlElement* CParamDefinitions::findPath(const std::string& path) const
{
    const CXmlElement* at = m_root.get();
    size_t from = 0;
    while (at) {
        const size_t dot = path.find('.', from);
        at = childNamed(*at, path.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos)
            return at;
        from = dot + 1;
    }
    return nullptr;
}

CRegistryInfo CParamDefinitions::findRegistry(const std::string& name, const std::string& source, int line) const
{
    const CXmlElement* instance = nullptr;
    // Only a "plugin" template with exactly one child element counts, and the last such template
    // wins, as the loop does not stop at a match.
    for (const auto& child : m_root->children)
        if (child->tag == "template" && attributeText(*child, "name") == "plugin" && child->children.size() == 1)
            instance = child->children.front().get();
    const CXmlElement* registry = instance ? childNamed(*instance, name) : nullptr;
    if (!registry || registry->tag != "audio:param-registry")
        throw CToolError(source, line,
                         "the \"plugin\" template of " + m_fileName + " has no parameter registry '" + name + "'");
    CRegistryInfo info;
    info.hierarchy = attributeText(*registry, "hierarchy");
    info.id = attributeText(*registry, "id");
    if (info.hierarchy.empty() || info.id.empty())
        throw CToolError(source, line, "registry '" + name + "' has no hierarchy or no id");
    // Pairs "from=to" separated by blanks, as the registry splits them.
    const std::string remap = attributeText(*registry, "def-name-remap");
    // Repeated blanks give empty parts, which are skipped: "a=b  c=d" is cut at 0 to 3, 4 to 4 and
    // 5 to 8. The last part has no blank after it, so its end is clipped to the text's size and
    // pos passes it, ending the loop.
    for (size_t pos = 0; pos < remap.size();) {
        const size_t end = std::min(remap.find(' ', pos), remap.size());
        const std::string part = remap.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        const size_t equals = part.find('=');
        // Both sides must be non-empty. Only the first equals sign splits, so "a=b=c" maps "a" to
        // "b=c".
        if (equals == std::string::npos || equals == 0 || equals + 1 == part.size())
            throw CToolError(source, line, "registry '" + name + "' has an unreadable remapping '" + remap + "'");
        info.remaps.emplace_back(part.substr(0, equals), part.substr(equals + 1));
    }
    return info;
}

bool CParamDefinitions::findLayout(const CRegistryInfo& registry, const std::string& key, CParamLayout& layout,
                                   std::string& statePath, const std::string& source, int line) const
{
    const std::string fullName = registry.hierarchy + "." + key;
    const CXmlElement* definition = nullptr;
    statePath.clear();
    // Each pair replaces a leading part of the full name: with "eng=core.main", "eng.vol" becomes
    // "core.main.vol". Pairs are tried in order until one leads to an audio:param element. If none
    // does, statePath keeps the first path that was formed, so the caller still has a name.
    for (const auto& [from, to] : registry.remaps) {
        if (fullName.compare(0, from.size(), from) != 0)
            continue;
        const std::string path = to + fullName.substr(from.size());
        if (statePath.empty())
            statePath = path;
        const CXmlElement* found = findPath(path);
        if (found && found->tag == "audio:param") {
            definition = found;
            statePath = path;
            break;
        }
    }
    if (statePath.empty())
        statePath = fullName;
    // A key that no pair leads to a definition is no error: layout stays untouched and statePath
    // holds the name to use. The unmapped full name itself is not looked up among the definitions.
    if (!definition)
        return false;

    // Throws, so the code after a failed check does not run and later steps can rely on the
    // earlier ones.
    const auto fail = [&](const std::string& message) {
        throw CToolError(source, line, "'" + key + "' (" + statePath + "): " + message);
    };
    // A missing element-size fails as well, since it reads as an empty text.
    if (attributeText(*definition, "element-size") != "1")
        fail("only parameters of element size 1 have a readable form");
    const std::string dataType = attributeText(*definition, "data-type");
    if (dataType != "" && dataType != "string")
        fail("data type '" + dataType + "' has no readable form");
    layout.stateName = statePath;
    layout.isString = dataType == "string";
    // Persistence overrides storability: a definition with both flags set is not storable.
    layout.isStorable = !attributeFlag(*definition, "is-persistent") && attributeFlag(*definition, "is-storable");
    layout.singleGroup = attributeFlag(*definition, "is-single-group");
    layout.singleElement = attributeFlag(*definition, "is-single-element");
    layout.defValues = attributeText(*definition, "def-values");

    std::string converterPath = attributeText(*definition, "converter");
    if (converterPath.compare(0, 8, "shared::") == 0)
        converterPath.erase(0, 8);
    // A path that leads nowhere leaves the tag empty and ends in the failure below, so converter
    // is not null once a kind has been set.
    const CXmlElement* converter = findPath(converterPath);
    const std::string tag = converter ? converter->tag : std::string();
    if (tag == "audio:cvt-enum")
        layout.kind = CParamLayout::Kind::kEnum;
    else if (tag == "audio:cvt-real")
        layout.kind = CParamLayout::Kind::kReal;
    else if (tag == "audio:cvt-gain")
        layout.kind = CParamLayout::Kind::kGain;
    else if (tag == "audio:cvt-freq")
        layout.kind = CParamLayout::Kind::kFreq;
    else if (tag == "audio:cvt-time")
        layout.kind = CParamLayout::Kind::kTime;
    else if (tag == "audio:cvt-text")
        layout.kind = CParamLayout::Kind::kText;
    else
        fail("its converter '" + attributeText(*definition, "converter") + "' is not one the compiler knows");
    // Refuses both mismatches, a string with a numeric converter and a number with the text
    // converter.
    if (layout.isString != (layout.kind == CParamLayout::Kind::kText))
        fail("a string parameter needs the text converter, and only a string parameter takes it");
    // Must come before the limits are read, because parseValue() multiplies times by this scale.
    if (layout.kind == CParamLayout::Kind::kTime) {
        if (!parseDecimal(attributeText(*converter, "scale"), layout.timeScale) || !(layout.timeScale > 0.0))
            fail("its time converter has no valid scale");
    }
    if (!layout.isString) {
        // The limits go through the same conversion as values, so both compare in stored units: a
        // gain limit of "0" becomes the factor 1. Only the first entry of each list is used, and a
        // missing limit fails.
        if (!parseValue(layout, firstWord(attributeText(*definition, "min-values")), layout.minValue) ||
            !parseValue(layout, firstWord(attributeText(*definition, "max-values")), layout.maxValue))
            fail("its limits do not read");
        // The conversions keep the order of numbers, so a swap happens only where the definition
        // itself gives the limits reversed.
        if (layout.minValue > layout.maxValue)
            std::swap(layout.minValue, layout.maxValue);
    }
    return true;
}

bool CParamDefinitions::parseValue(const CParamLayout& layout, const std::string& text, double& value)
{
    switch (layout.kind) {
    case CParamLayout::Kind::kEnum: {
        int32_t whole = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        // The end check refuses trailing text such as the ".5" of "1.5"; numbers beyond 32 bits
        // come back as an error.
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return false;
        value = double(whole);
        return true;
    }
    case CParamLayout::Kind::kReal: return parseDecimal(text, value);
    case CParamLayout::Kind::kGain:
        if (!parseDecimal(text, value))
            return false;
        // Decibels become an amplitude factor: 0 gives 1, 20 gives about 10 and -6 about 0.501.
        value = std::exp(value / kGainDecibelsPerNeper);
        return true;
    case CParamLayout::Kind::kFreq: {
        // The suffix is cut off before parsing: "1.5k" is read as 1.5 and becomes 1500, while "k"
        // alone leaves an empty text and is refused.
        const bool kilo = !text.empty() && (text.back() == 'k' || text.back() == 'K');
        if (!parseDecimal(kilo ? text.substr(0, text.size() - 1) : text, value))
            return false;
        if (kilo)
            value *= 1000.0;
        return true;
    }
    case CParamLayout::Kind::kTime:
        if (!parseDecimal(text, value))
            return false;
        // With a scale of 0.001, "250" is stored as 0.25.
        value *= layout.timeScale;
        return true;
    // Texts have no numeric form, which is why findLayout() reads no limits for them.
    case CParamLayout::Kind::kText: return false;
    }
    return false;
}

} // namespace zyn
