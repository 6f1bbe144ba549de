/*
 * Reads the five embedded colour palettes and checks two things: that each holds an exact
 * inventory of names, and that text stays readable on the fills behind it. The inventory is built
 * in code from base names and state suffixes plus the numbered entries of each series, and it also
 * yields the byte size a palette must have. The legibility tests pick entries from the colour
 * ramps, blend them where a bar is translucent and require a contrast ratio of at least 4.5. Each
 * test parses the palettes anew through readEmbeddedPalette.
 */
#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tools/gfxcommon/CGfxReader.h"
#include "Tools/gfxcommon/CPaletteFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zyn {
namespace {

// These names form the resource names and are also compared as text in expectedOpacity, so the
// spelling matters in both places.
const char* const kPalettes[] = {"Military", "Default", "Red", "Blue", "Green"};

// Adds each base alone and once per suffix, so n bases with s suffixes give n * (s + 1) names. A
// name that is already present is absorbed by the set, and the total checked later then comes out
// too low.
void addWith(std::set<std::string>& names, const std::vector<std::string>& bases,
             const std::vector<std::string>& suffixes)
{
    for (const std::string& base : bases)
    {
        names.insert(base);
        for (const std::string& suffix : suffixes)
            names.insert(base + suffix);
    }
}

// Both ends are included, and the suffix follows the number: prefix Custom with suffix Text gives
// Custom1Text to Custom9Text, to which addWith then appends the states, as in Custom5Text_Active.
std::vector<std::string> numbered(const std::string& prefix, int first, int last, const std::string& suffix = "")
{
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(prefix + std::to_string(i) + suffix);
    return out;
}

// The 465 plain names: base names with their state suffixes.
std::set<std::string> plainNames()
{
    // The groups below add 200, 104, 114, 16, 16, 7, 3 and 5 names, which makes 465. Moving a base
    // to another group changes the total by the difference in suffixes.
    std::set<std::string> names;
    std::vector<std::string> hover = {
        "Action", "ActionAlt", "ActionAltText", "ActionError", "ActionErrorText", "ActionText", "Background",
        "BackgroundText", "Border", "ButtonAB", "ButtonABText", "ButtonABTextInactive", "Bypass", "CSBackground",
        "CSPoint", "CSPointNum", "CSPointNumText", "CSPointOff", "CSPointUnderlay", "CSReadouts", "CSReadoutsGrey",
        "CSReadoutsGreyText", "CSReadoutsText", "CSSegment", "CSSegmentUnderlay", "CSSelectBG", "CSSelectLine",
        "CSSliderBar", "CSSliderBarPit", "CSSliderBarUnderlay", "CrosshairLine", "Custom10", "Default", "Disabled",
        "DisabledText", "GraphCurrentAltLines", "GraphCurrentLines", "GraphLines", "GraphSummaryAltLines",
        "GraphSummaryLines", "GraphWeightedLines", "HIDIcon", "HIDIcon[2]", "HoveredParagraph", "Indicator", "Knob",
        "KnobCaption", "KnobIndicator", "KnobLabels", "KnobLabelsText", "KnobText", "LevelMeter", "LevelMeterBGLines",
        "LevelMeterGraph", "LevelMeterGraph2", "LevelMeterPeak", "LevelMeterPeakRed", "LevelMeterThreshold",
        "LevelMeterWaveform", "LevelMeterWaveform2", "Line", "ListItemMarker", "OfflineRender", "Panel",
        "PanelGradient", "PanelText", "PanelTexture", "RealisticPanel", "RealisticPanelGradient", "RealisticPanelText",
        "ScrollerBarNeutralBG", "ScrollerButton", "Selection", "SelectionText", "Shadow", "ShadowLight",
        "ShadowLightCS", "SpectrumGroup", "SpectrumMain", "TitleFrame", "TitleFrameText", "WindowBlocker",
        "WindowTitle", "WindowTitleText"};
    for (const std::string& name : numbered("CustomSpec", 1, 16))
        hover.push_back(name);
    // Checked apart from the total so that a slip in the long list above is reported close to its
    // cause.
    EXPECT_EQ(hover.size(), 100u);
    addWith(names, hover, {"_Hover"});
    std::vector<std::string> three = {"AlarmText", "ButtonUnderlayText", "BypassText", "Checkbox", "CheckboxTick",
                                      "OfflineRenderText"};
    // Five palettes with four parts each give 20 bases, which join the six listed above.
    for (const char* palette : {"Blue", "Default", "Green", "Military", "Red"})
        for (const char* part : {"", "Inner", "Outer", "Text"})
            three.push_back(std::string("PalIcon") + palette + part);
    addWith(names, three, {"_Active", "_ActiveHover", "_Hover"});
    // Custom1 to Custom9 have active and error states, whereas Custom10 stands in the first list
    // with a hover state alone.
    std::vector<std::string> five = {"ButtonText"};
    for (const std::string& name : numbered("Custom", 1, 9))
        five.push_back(name);
    for (const std::string& name : numbered("Custom", 1, 9, "Text"))
        five.push_back(name);
    addWith(names, five, {"_Active", "_ActiveHover", "_Error", "_ErrorHover", "_Hover"});
    addWith(names, {"ScrollerBar", "ScrollerBarEdge", "ScrollerBarNeutral", "ScrollerBarNeutralEdge"},
            {"_Hilite", "_HiliteHover", "_Hover"});
    addWith(names, {"ComplexButton", "ComplexButtonText"},
            {"_Active", "_ActiveError", "_ActiveErrorHover", "_ActiveHover", "_Error", "_ErrorHover", "_Hover"});
    addWith(names, {"Button"}, {"_Active", "_ActiveHover", "_ActiveHoverHover", "_Error", "_ErrorHover", "_Hover"});
    addWith(names, {"ButtonABIndicator"}, {"_Hover", "_HoverHover"});
    addWith(names, {"ButtonUnderlay"}, {"_Active", "_ActiveHover", "_ActiveHoverHover", "_Hover"});
    return names;
}

// Series name and number of entries. Each entry is a colour of its own named with a bar and a
// number from zero, so Alarm stands for Alarm|0 to Alarm|31. The map is also compared directly
// with the series list read from the file.
const std::map<std::string, uint32_t> kSeries = {
    {"Alarm", 32},
    {"Alarm_Active", 32},
    {"Alarm_ActiveHover", 32},
    {"Alarm_Hover", 32},
    {"Bypass_Active", 32},
    {"Bypass_ActiveHover", 32},
    {"LevelMeterZoneGradient", 64},
    {"LevelMeterZoneGradient_Hover", 64},
    {"OfflineRender_Active", 32},
    {"OfflineRender_ActiveHover", 32},
};

// Gives the opacity for a plain name, with 1.0 for any name not listed. The caller compares
// without a tolerance, so the literals must match the stored doubles exactly.
double expectedOpacity(const std::string& palette, const std::string& name)
{
    static const std::map<std::string, double> shared = {
        {"CSPointUnderlay", 0},         {"CSSelectBG", 0.25},         {"CrosshairLine", 0.4},
        {"ButtonABTextInactive", 0.5},  {"CSReadoutsGrey", 0.5},      {"CSReadoutsGreyText", 0.5},
        {"GraphWeightedLines", 0.5},    {"WindowBlocker", 0.5},       {"CSPointOff", 0.65},
        {"CSSliderBarUnderlay", 0.7},   {"RealisticPanelGradient", 0.7}, {"CSPoint", 0.75},
        {"LevelMeterWaveform2", 0.75},  {"CSSegmentUnderlay", 0.8},   {"HoveredParagraph", 0.8},
    };
    // A hover colour shares the opacity of its base, so the six characters of _Hover are cut off:
    // PanelTexture_Hover is looked up as PanelTexture. A name ending in _ActiveHover is left
    // whole, since no underscore stands before its Hover.
    const std::string base = name.substr(0, name.size() - (name.size() > 6 && name.ends_with("_Hover") ? 6 : 0));
    // These two names differ between palettes and are settled before the shared table is searched.
    // Military and Red take the final 1.0 here.
    if (base == "PanelGradient")
        return palette == "Default" ? 0.7 : palette == "Blue" || palette == "Green" ? 0.6 : 1.0;
    if (base == "PanelTexture")
        return palette == "Blue" || palette == "Green" ? 0.1 : 0.5;
    const auto found = shared.find(base);
    return found == shared.end() ? 1.0 : found->second;
}

// size receives the length of the whole embedded payload, not the number of bytes the parser
// consumed, so the caller can hold it against the computed size.
CPaletteFile readEmbeddedPalette(const std::string& palette, size_t& size)
{
    const std::string name = "../../../Gfx/Palettes/" + palette + ".pal";
    std::string_view payload;
    EXPECT_TRUE(CEmbeddedResource::find(name, payload)) << name;
    size = payload.size();
    CGfxReader in(name, payload);
    return CPaletteFile::read(in);
}

TEST(AuthoredPaletteTest, EveryPaletteHoldsTheNamesSeriesAndOpacitiesInAFileOfTheFormatsSize)
{
    std::set<std::string> expected = plainNames();
    ASSERT_EQ(expected.size(), 465u);
    // The series add 8 * 32 + 2 * 64 = 384 entries to the 465 plain names, which gives 849.
    for (const auto& [series, count] : kSeries)
        for (uint32_t i = 0; i < count; ++i)
            expected.insert(series + "|" + std::to_string(i));
    ASSERT_EQ(expected.size(), 849u);

    // The file size follows from the names: per colour a name string, the
    // opacity and the ramp; per series a name string and the count.
    size_t formatSize = 4 + 4 + 4;
    // A colour named Default takes 4 + 7 + 8 + 768 = 787 bytes. The entries of a series are in
    // expected by now and are counted here like plain colours; the loop after this adds just the
    // series headers.
    for (const std::string& name : expected)
        formatSize += 4 + name.size() + 8 + 768;
    for (const auto& [series, count] : kSeries)
        formatSize += 4 + series.size() + 4;
    EXPECT_EQ(formatSize, 678750u);

    for (const char* palette : kPalettes)
    {
        SCOPED_TRACE(palette);
        size_t size = 0;
        const CPaletteFile file = readEmbeddedPalette(palette, size);
        EXPECT_EQ(size, 678750u);
        std::set<std::string> names;
        for (const auto& [name, color] : file.colors)
        {
            names.insert(name);
            // A bar marks an entry of a series, and those are fully opaque in every palette.
            const size_t bar = name.find('|');
            const double opacity = bar == std::string::npos ? expectedOpacity(palette, name) : 1.0;
            EXPECT_EQ(color.opacity, opacity) << name;
        }
        EXPECT_EQ(names, expected);
        EXPECT_EQ(file.series, kSeries);
        EXPECT_TRUE(file.colors.count("Default"));
    }
}

// Channel values on the 0 to 255 scale, kept as doubles so that blending and luminance need no
// conversions.
struct Rgb
{
    double red, green, blue;
};

Rgb entryOf(const CPaletteFile::Color& color, int entry)
{
    // The ramp holds three planes of 256 values one after the other, so entry 128 reads positions
    // 128, 384 and 640. An entry above 255 would run into the next plane.
    auto plane = [&](int p) { return double(color.ramp[static_cast<size_t>(256 * p + entry)]); };
    return Rgb{plane(0), plane(1), plane(2)};
}

// A fill of the colour at its opacity over what lies below it.
Rgb over(const Rgb& below, const CPaletteFile::Color& color, int entry)
{
    const Rgb fill = entryOf(color, entry);
    // Opacity 0 keeps the lower colour and 1 gives the fill. At 0.25 a channel of 100 under a fill
    // of 200 becomes 125. The result is rounded to a whole channel value.
    auto mix = [&](double b, double f) { return std::round(b + (f - b) * color.opacity); };
    return Rgb{mix(below.red, fill.red), mix(below.green, fill.green), mix(below.blue, fill.blue)};
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const Rgb& rgb)
{
    double out = 0;
    // The weights add up to 1, so black gives 0 and white gives 1.
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    const double planes[3] = {rgb.red, rgb.green, rgb.blue};
    for (int plane = 0; plane < 3; ++plane)
    {
        const double c = planes[plane] / 255.0;
        out += weights[plane] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return out;
}

double contrast(const Rgb& a, const Rgb& b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance as the numerator makes the order of the arguments irrelevant.
    // Equal colours give 1, and black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(AuthoredPaletteTest, TextStaysLegibleOnTheFillsItIsDrawnOn)
{
    // Fills are drawn at ramp position 128, text at 255.
    const char* const pairs[][2] = {
        {"Background", "BackgroundText"},    {"Panel", "PanelText"},
        {"RealisticPanel", "RealisticPanelText"}, {"TitleFrame", "TitleFrameText"},
        {"WindowTitle", "WindowTitleText"},  {"Button", "ButtonText"},
        {"Button_Hover", "ButtonText_Hover"}, {"Button_Active", "ButtonText_Active"},
        {"Button_Error", "ButtonText_Error"}, {"Action", "ActionText"},
        {"Selection", "SelectionText"},      {"CSBackground", "CSReadoutsText"},
        {"Bypass", "BypassText"},            {"Custom5", "Custom5Text"},
        {"Custom5_Active", "Custom5Text_Active"},
    };
    for (const char* palette : kPalettes)
    {
        size_t size = 0;
        const CPaletteFile file = readEmbeddedPalette(palette, size);
        for (const auto& pair : pairs)
        {
            // Opacity plays no part here: both colours are taken straight from their ramps. A name
            // missing from the palette makes at() throw, which fails the test.
            const double ratio =
                contrast(entryOf(file.colors.at(pair[0]), 128), entryOf(file.colors.at(pair[1]), 255));
            EXPECT_GE(ratio, 4.5) << palette << ": " << pair[1] << " on " << pair[0];
        }
    }
}

TEST(AuthoredPaletteTest, ListRowsReadOverTheirBars)
{
    // The lists (the popup lists, the preset manager's) stand in a frame filled
    // at entry 128 and draw their rows' text at entry 255: "PanelText", the
    // prefix a view without a colour of its own keeps, and "SelectionText" on
    // the selected row. The bars under the hovered and the selected row are
    // filled at entry 255 at their colour's opacity.
    for (const char* palette : kPalettes)
    {
        size_t size = 0;
        const CPaletteFile file = readEmbeddedPalette(palette, size);
        const Rgb text = entryOf(file.colors.at("PanelText"), 255);
        const Rgb selectedText = entryOf(file.colors.at("SelectionText"), 255);
        // Two possible frames and three row states make six checks per palette.
        for (const char* frame : {"Panel", "Background"})
        {
            const Rgb background = entryOf(file.colors.at(frame), 128);
            // Pairs the text of each row state with the colour that ends up behind it. A normal
            // row has no bar and is measured against the bare frame. The hover bar has opacity
            // 0.8, so a fifth of the frame's colour shows through and the result depends on the
            // frame.
            const struct
            {
                const char* row;
                Rgb text, below;
            } rows[] = {
                {"normal", text, background},
                {"hovered", text, over(background, file.colors.at("HoveredParagraph"), 255)},
                {"selected", selectedText, over(background, file.colors.at("Selection"), 255)},
            };
            for (const auto& row : rows)
                EXPECT_GE(contrast(row.text, row.below), 4.5)
                    << palette << ": a " << row.row << " row of a list in a frame of " << frame;
        }
    }
}

} // namespace
} // namespace zyn
