/*
 * Combines a theme, which gives roles their colours, with a list of names, which says what role
 * each palette colour plays, into a CPaletteFile. The theme and its includes are read completely
 * first; the names are then worked through line by line, so a role must be declared above the
 * colours and series that use it. Each colour starts from its role, is altered by the states in
 * its name and is spread into a ramp of 256 steps. At the end the theme is checked against the
 * names, and its opacities replace those given in the list.
 */
#include "CPaletteCompiler.h"

#include "CColorValue.h"
#include "CSourceText.h"

#include "../common/CToolError.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace zyn {
namespace {

// With a single colour `to` equals `from`, so the flag is what tells a gradient apart, even one
// written with two equal colours.
struct RoleColors
{
    CColorValue from;
    CColorValue to;
    bool gradient = false;
};

// A state shifts a colour toward the target by the amount, which readTheme keeps within 0 to 1.
struct StateRule
{
    CColorValue target;
    double amount = 0.0;
};

struct Theme
{
    std::map<std::string, RoleColors> roles;    // "panel", also "button.active"
    std::map<std::string, int> roleLines;        // where each was given, for errors
    std::map<std::string, StateRule> states;     // "hover", "active", ...
    std::map<std::string, double> opacities;     // per colour name
    std::map<std::string, int> opacityLines;
};

CColorValue parseColor(const CSourceText& text, const CSourceText::Line& line, const std::string& word)
{
    CColorValue color;
    if (!CColorValue::parse(word, color))
        text.fail(line, "'" + word + "' is not a colour (#rrggbb, white or black)");
    return color;
}

// Serves theme and names list alike; `text` is the file the error message should point to.
double parseOpacity(const CSourceText& text, const CSourceText::Line& line, const std::string& word)
{
    const double value = text.number(line, word);
    if (value < 0.0 || value > 1.0)
        text.fail(line, "opacity " + word + " lies outside 0 to 1");
    return value;
}

// Adds one file, and the files it includes, to the same theme. The caller passes an empty
// `visited`, which the recursion then shares.
void readTheme(const std::string& path, Theme& theme, std::set<std::string>& visited)
{
    const std::string canonical = std::filesystem::weakly_canonical(path).string();
    const CSourceText text(path);
    // The path is noted before any line is read, so a file that includes itself, directly or
    // through another, ends in an error instead of endless recursion. The canonical form makes
    // different spellings of a path count as one file.
    if (!visited.insert(canonical).second)
        text.fail("is included twice");
    for (const CSourceText::Line& line : text.lines())
    {
        const std::vector<std::string>& w = line.words;
        if (w[0] == "include")
        {
            if (w.size() != 2)
                text.fail(line, "'include' takes one file");
            // Resolved against the including file's folder and read on the spot. Since entries are
            // never replaced, a theme cannot override a role, state or opacity of a file it
            // includes; that fails as given twice.
            readTheme((std::filesystem::path(path).parent_path() / w[1]).string(), theme, visited);
        }
        else if (w[0] == "state")
        {
            if (w.size() != 4)
                text.fail(line, "'state' takes a state, a colour and an amount");
            StateRule rule;
            rule.target = parseColor(text, line, w[2]);
            rule.amount = text.number(line, w[3]);
            if (rule.amount < 0.0 || rule.amount > 1.0)
                text.fail(line, "the amount lies outside 0 to 1");
            if (!theme.states.emplace(w[1], rule).second)
                text.fail(line, "state '" + w[1] + "' is given twice");
        }
        else if (w[0] == "opacity")
        {
            if (w.size() != 3)
                text.fail(line, "'opacity' takes a colour name and a value");
            if (!theme.opacities.emplace(w[1], parseOpacity(text, line, w[2])).second)
                text.fail(line, "the opacity of '" + w[1] + "' is given twice");
            theme.opacityLines[w[1]] = line.number;
        }
        else
        {
            if (w.size() != 2 && w.size() != 3)
                text.fail(line, "a role takes one colour, or two for a gradient");
            RoleColors colors;
            colors.from = parseColor(text, line, w[1]);
            colors.gradient = w.size() == 3;
            colors.to = colors.gradient ? parseColor(text, line, w[2]) : colors.from;
            if (!theme.roles.emplace(w[0], colors).second)
                text.fail(line, "role '" + w[0] + "' is given twice");
            theme.roleLines[w[0]] = line.number;
        }
    }
}

// "ActiveHoverHover" -> active, hover, hover.
std::vector<std::string> statesOf(const std::string& name)
{
    std::vector<std::string> out;
    // Only what follows the first underscore names states: "Button_ActiveHover" gives active and
    // hover, while "Button" or "Button_" gives none.
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return out;
    for (size_t i = underscore + 1; i < name.size(); ++i)
    {
        const char c = name[i];
        // A capital starts a new state. The test for an empty list lets the first state begin with
        // a small letter and keeps back() below from being called on an empty list.
        if (std::isupper(static_cast<unsigned char>(c)) || out.empty())
            out.emplace_back();
        out.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// A role as written in the names list: "panel" alone, or "panel@1/4" with position 0.25 along its
// gradient.
struct RoleRef
{
    std::string role;
    bool positioned = false;
    double position = 0.0;
};

// Works through the names list against a finished theme. It holds references to both, so they must
// outlive it.
class CCompilation
{
public:
    CCompilation(const CSourceText& names, const Theme& theme, const std::string& themePath)
        : m_names(names), m_theme(theme), m_themePath(themePath)
    {
    }

    CPaletteFile run()
    {
        for (const CSourceText::Line& line : m_names.lines())
        {
            const std::vector<std::string>& w = line.words;
            if (w[0] == "role")
                declareRole(line);
            else if (w[0] == "color")
                addColor(line);
            else if (w[0] == "series")
                addSeries(line);
            else
                m_names.fail(line, "unknown entry '" + w[0] + "'");
        }
        // Catches theme roles that no 'role' line declares, such as misspelt ones. A state variant
        // like "button.active" is checked by the part before the dot.
        for (const auto& [role, line] : m_theme.roleLines)
        {
            const std::string base = role.substr(0, role.find('.'));
            if (!m_kinds.count(base))
                failTheme(line, "role '" + base + "' is not declared in " + m_names.path());
        }
        // Only entries of the finished colour map count. The bare name of a series is not among
        // them, as its colours are stored as "name|0", "name|1" and so on.
        for (const auto& [name, line] : m_theme.opacityLines)
            if (!m_palette.colors.count(name))
                failTheme(line, "'" + name + "' is not a colour name");
        // Comes last so that the theme's opacity wins over the one from the names list. The check
        // above ensures that operator[] finds an entry and creates none.
        for (const auto& [name, opacity] : m_theme.opacities)
            m_palette.colors[name].opacity = opacity;
        return m_palette;
    }

private:
    [[noreturn]] void failTheme(int line, const std::string& message) const
    {
        throw CToolError(m_themePath, line, message);
    }

    // Makes sure that a declared role has a colour in the theme. The later lookups with at()
    // depend on this, as parseRole lets only declared roles through.
    void declareRole(const CSourceText::Line& line)
    {
        const std::vector<std::string>& w = line.words;
        if (w.size() != 3 || (w[2] != "shaded" && w[2] != "flat"))
            m_names.fail(line, "'role' takes a name and 'shaded' or 'flat'");
        if (!m_kinds.emplace(w[1], w[2] == "shaded").second)
            m_names.fail(line, "role '" + w[1] + "' is declared twice");
        if (!m_theme.roles.count(w[1]))
            throw CToolError(m_themePath, "role '" + w[1] + "' has no colour");
    }

    RoleRef parseRole(const CSourceText::Line& line, const std::string& word) const
    {
        RoleRef ref;
        const size_t at = word.find('@');
        ref.role = word.substr(0, at);
        if (!m_kinds.count(ref.role))
            m_names.fail(line, "role '" + ref.role + "' is not declared");
        if (at != std::string::npos)
        {
            const std::string fraction = word.substr(at + 1);
            const size_t slash = fraction.find('/');
            if (slash == std::string::npos)
                m_names.fail(line, "a position is written <i>/<n>");
            // A lower bound of 1 for n rules out a division by zero below; with i at most n the
            // position stays within 0 to 1.
            const int64_t i = m_names.integer(line, fraction.substr(0, slash), 0, 1 << 20);
            const int64_t n = m_names.integer(line, fraction.substr(slash + 1), 1, 1 << 20);
            if (i > n)
                m_names.fail(line, "position " + fraction + " lies beyond the gradient's end");
            ref.positioned = true;
            ref.position = static_cast<double>(i) / static_cast<double>(n);
            requireGradient(line, ref.role);
        }
        return ref;
    }

    void requireGradient(const CSourceText::Line& line, const std::string& role) const
    {
        if (!m_theme.roles.at(role).gradient)
            m_names.fail(line, "role '" + role + "' is used along a gradient, but the theme gives it one colour");
    }

    CColorValue stateColor(const CSourceText::Line& line, const std::string& name, const std::string& role,
                           CColorValue color) const
    {
        const std::vector<std::string> states = statesOf(name);
        // The longest run of leading states the theme names for this role
        // replaces the colour; the states after it are applied as rules.
        size_t applied = 0;
        // The key grows with each state: for "Button_ActiveHover" with role button it is
        // "button.active", then "button.active-hover". The loop goes on after a miss, so a longer
        // match counts even if the shorter one is absent. If only "button.active" exists, its
        // colour is taken and hover is left to the rules.
        std::string key = role;
        for (size_t i = 0; i < states.size(); ++i)
        {
            key += (i == 0 ? "." : "-") + states[i];
            const auto found = m_theme.roles.find(key);
            if (found != m_theme.roles.end())
            {
                color = found->second.from;
                applied = i + 1;
            }
        }
        for (size_t i = applied; i < states.size(); ++i)
        {
            // A rule for the role's own state wins over the palette-wide one.
            auto rule = m_theme.states.find(role + "." + states[i]);
            if (rule == m_theme.states.end())
                rule = m_theme.states.find(states[i]);
            if (rule == m_theme.states.end())
                m_names.fail(line, "the theme has no rule for the state '" + states[i] + "' of '" + name + "'");
            // Each rule works on the result of the one before, so the order of states matters and
            // a repeated state is applied twice.
            color = color.mix(rule->second.target, rule->second.amount);
        }
        return color;
    }

    // Fills three tables of 256 bytes in a row: red from 0, green from 256, blue from 512. A flat
    // role repeats one colour throughout; a shaded one runs from dark over the base to light.
    CPaletteFile::Color ramp(const CColorValue& base, bool shaded, double opacity) const
    {
        CPaletteFile::Color out;
        out.opacity = opacity;
        const CColorValue dark = base.mix(CColorValue{0, 0, 0}, 0.7);
        const CColorValue light = base.mix(CColorValue{255, 255, 255}, 0.6);
        for (int i = 0; i < 256; ++i)
        {
            CColorValue c = base;
            // Position 128 is the base itself, with 128 steps below and 127 above it, so both
            // halves end exactly: 0 is fully dark, 64 halfway to the base, 255 fully light.
            if (shaded)
                c = i <= 128 ? dark.mix(base, i / 128.0) : base.mix(light, (i - 128) / 127.0);
            out.ramp[static_cast<size_t>(i)] = c.redByte();
            out.ramp[static_cast<size_t>(256 + i)] = c.greenByte();
            out.ramp[static_cast<size_t>(512 + i)] = c.blueByte();
        }
        return out;
    }

    // The one place where colours enter the palette, for plain names and series entries alike, so
    // a clash with a series or an earlier colour is caught here.
    void insert(const CSourceText::Line& line, const std::string& name, const CPaletteFile::Color& color)
    {
        if (m_palette.series.count(name))
            m_names.fail(line, "'" + name + "' is also a series");
        if (!m_palette.colors.emplace(name, color).second)
            m_names.fail(line, "colour '" + name + "' is listed twice");
    }

    void addColor(const CSourceText::Line& line)
    {
        const std::vector<std::string>& w = line.words;
        if (w.size() != 3 && w.size() != 4)
            m_names.fail(line, "'color' takes a name, a role and an optional opacity");
        // The bar is kept for series entries; a plain colour named "x|0" could otherwise collide
        // with the first entry of series x.
        if (w[1].empty() || w[1].find('|') != std::string::npos)
            m_names.fail(line, "a colour name is not empty and holds no '|'");
        const RoleRef ref = parseRole(line, w[2]);
        const double opacity = w.size() == 4 ? parseOpacity(m_names, line, w[3]) : 1.0;
        const RoleColors& colors = m_theme.roles.at(ref.role);
        // Without a position a gradient role gives its first colour.
        const CColorValue base = ref.positioned ? colors.from.blendHsl(colors.to, ref.position) : colors.from;
        insert(line, w[1], ramp(stateColor(line, w[1], ref.role, base), m_kinds.at(ref.role), opacity));
    }

    void addSeries(const CSourceText::Line& line)
    {
        const std::vector<std::string>& w = line.words;
        if (w.size() != 4)
            m_names.fail(line, "'series' takes a name, a count and a role");
        const std::string& name = w[1];
        const uint32_t count = static_cast<uint32_t>(m_names.integer(line, w[2], 1, 4096));
        const RoleRef ref = parseRole(line, w[3]);
        // parseRole demands a gradient only when a position is written, so a series has to ask for
        // it itself.
        requireGradient(line, ref.role);
        if (m_palette.colors.count(name))
            m_names.fail(line, "'" + name + "' is also a plain colour");
        if (!m_palette.series.emplace(name, count).second)
            m_names.fail(line, "series '" + name + "' is listed twice");
        const RoleColors& colors = m_theme.roles.at(ref.role);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Spreads the entries evenly with both ends included: five entries lie at 0, 0.25,
            // 0.5, 0.75 and 1. A single entry takes the start, which avoids dividing 0 by 0.
            const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
            const CColorValue base = stateColor(line, name, ref.role, colors.from.blendHsl(colors.to, t));
            insert(line, name + "|" + std::to_string(i), ramp(base, m_kinds.at(ref.role), 1.0));
        }
    }

    const CSourceText& m_names;
    const Theme& m_theme;
    std::string m_themePath;
    std::map<std::string, bool> m_kinds; // role -> shaded
    CPaletteFile m_palette;
};

} // namespace

// The theme is read before the names list, so its mistakes are reported first.
CPaletteFile CPaletteCompiler::compile(const std::string& namesPath, const std::string& themePath)
{
    Theme theme;
    std::set<std::string> visited;
    readTheme(themePath, theme, visited);
    const CSourceText names(namesPath);
    return CCompilation(names, theme, themePath).run();
}

} // namespace zyn
