// The ruler's scale on its own: tick positions and label texts for the
// ranges the editor labels, and the ranges a definition or a parameter can
// make degenerate (none of which may hang or produce positions that are not
// numbers).

#include "UI/Controls/CRulerScale.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A copy of a label with plain text, so that a test can keep and compare labels without pointing
// into the scale.
struct ScaleLabel
{
    double position;
    std::string text;
};

// Keeps the scale's own order, which the tests rely on: the edge labels come first, then those of
// the major and the minor steps.
std::vector<ScaleLabel> labelsOf(const CRulerScale& scale)
{
    std::vector<ScaleLabel> out;
    for (const CRulerLabel* label : scale.labels())
        out.push_back({label->position, narrowText(label->text)});
    return out;
}

std::vector<std::string> textsOf(const CRulerScale& scale)
{
    std::vector<std::string> out;
    for (const CRulerLabel* label : scale.labels())
        out.push_back(narrowText(label->text));
    return out;
}

// A kind without ticks may have no array at all; it then reads as an empty vector, so tests
// compare both situations in the same way.
std::vector<double> ticksOf(const CRulerScale& scale, int32_t kind)
{
    std::vector<double> out;
    if (const CArray<double>* ticks = scale.ticksOf(kind))
        for (double position : *ticks)
            out.push_back(position);
    return out;
}

// Every tick and label position of the scale, of every kind.
std::vector<double> allPositions(const CRulerScale& scale)
{
    // Walks the tick map itself instead of asking for known kinds, so a position under any key is
    // covered.
    std::vector<double> out;
    for (const auto* kind = scale.ticks().begin(); kind; kind = scale.ticks().next(kind))
        for (double position : kind->value)
            out.push_back(position);
    for (const CRulerLabel* label : scale.labels())
        out.push_back(label->position);
    return out;
}

// The gain ruler of the equaliser: a vertical axis of 300 pixels over
// -12 to 12 dB, labels 17 pixels apart.
void setUpGainScale(CRulerScale& scale)
{
    scale.setEnds(0.0, 299.0);
    scale.setRange(-12.0, 12.0, false, 1.0);
    // A failing ASSERT leaves just this helper, not the test that called it. ASSERT macros also
    // need a function returning void, which is why the scale is filled through a reference.
    ASSERT_TRUE(scale.parseStepping(CString("1/3 3/6 6/12")));
    scale.setLabelFormat(CString("%.1f"));
    scale.setLabelSize(17.0);
    // 20.4 pixels, the distance the steps of a stepping item have to reach before that item is
    // used.
    scale.setMinStepSpacing(1.2 * 17.0);
}

// One dB takes 299 / 24 = 12.46 pixels. Item 1/3 is too tight for the 20.4 required, while 3/6
// puts its minor steps 37.375 pixels apart and is chosen. The maximum sits at the start, so a
// value v lands at (12 - v) * 12.46: 6 at 74.75 and -6 at 224.25.
TEST(CRulerScaleTest, GainRangePicksTheStepThatKeepsLabelsApart)
{
    CRulerScale scale;
    setUpGainScale(scale);
    scale.recompute(true);

    EXPECT_EQ(ticksOf(scale, CRulerScale::kEdge), (std::vector<double>{0.0, 299.0, 149.5}));
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMajor), (std::vector<double>{74.75, 224.25}));
    // 6 and -6 have their major ticks: the minor pass leaves them out.
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMinor), (std::vector<double>{37.375, 112.125, 186.875, 261.625}));
    const std::vector<ScaleLabel> labels = labelsOf(scale);
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, "12.0"},   {299.0, "-12.0"}, {149.5, "0.0"},    {74.75, "6.0"},    {224.25, "-6.0"},
        {37.375, "9.0"}, {112.125, "3.0"}, {186.875, "-3.0"}, {261.625, "-9.0"},
    };
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(labels[i].position, expected[i].first) << i;
        EXPECT_EQ(labels[i].text, expected[i].second) << i;
    }
    // The stepping item is chosen per pass: the attribute steps come back.
    EXPECT_EQ(scale.stepMinor(), 0.0);
    // Both steps were never set here, so 0 shows that recompute did not leave the chosen 3/6
    // behind as if it were an attribute.
    EXPECT_EQ(scale.stepMajor(), 0.0);
}

// With the start at 399 and the end at 0, a value v lands at v * 99.75, so 3 is at 299.25. The
// minimum is 0 itself, so there is no third edge tick for zero.
TEST(CRulerScaleTest, HorizontalAxisPutsTheMaximumAtStart)
{
    // A horizontal ruler counts from its right end (start) to its left (end).
    CRulerScale scale;
    scale.setEnds(399.0, 0.0);
    scale.setRange(0.0, 4.0, false, 1.0);
    scale.setStepMajor(1.0);
    // The minor step equals the major one, so each minor position is already taken; the five texts
    // below show that none is labelled twice.
    scale.setStepMinor(1.0);
    scale.setLabelFormat(CString("%.0f"));
    scale.setLabelSize(20.0);
    scale.recompute(false);
    EXPECT_EQ(scale.minPixel(), 0.0);
    EXPECT_EQ(ticksOf(scale, CRulerScale::kEdge), (std::vector<double>{399.0, 0.0}));
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMajor), (std::vector<double>{299.25, 199.5, 99.75}));
    EXPECT_EQ(textsOf(scale), (std::vector<std::string>{"4", "0", "3", "2", "1"}));
}

// The ends come first in the label order, as on a linear axis, though no edge ticks are drawn for
// them. Inner labels are looked up by text, as their order and number are not fixed here.
TEST(CRulerScaleTest, LogarithmicFrequencyAxisAbbreviatesThousands)
{
    CRulerScale scale;
    scale.setEnds(599.0, 0.0);
    scale.setRange(20.0, 20000.0, true, 1.0);
    ASSERT_TRUE(scale.parseStepping(CString("1/3")));
    scale.setLabelFormat(CString("%.0f"));
    scale.setLabelSize(24.0);
    scale.setMinStepSpacing(1.2 * 24.0);
    scale.recompute(false);

    const std::vector<std::string> texts = textsOf(scale);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "20k");
    EXPECT_EQ(texts[1], "20");
    for (const char* expected : {"100", "1k", "10k"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    // Every hairline of a logarithmic axis is a minor one, decades included
    // (those beyond the ends are for the ruler to clip); labels stay on it.
    EXPECT_TRUE(ticksOf(scale, CRulerScale::kMajor).empty());
    EXPECT_TRUE(ticksOf(scale, CRulerScale::kEdge).empty());
    EXPECT_GT(ticksOf(scale, CRulerScale::kMinor).size(), texts.size());
    for (const CRulerLabel* label : scale.labels()) {
        EXPECT_GE(label->position, 0.0);
        EXPECT_LE(label->position, 599.0);
    }
    // Positions grow with the logarithm: 1k sits where 20 .. 20k puts it.
    for (const CRulerLabel* label : scale.labels()) {
        if (label->text == "1k") {
            // The range spans 20000 / 20 = 1000, which is the divisor's logarithm. For 1k this
            // gives 599 * ln 50 / ln 1000, about 339.2 pixels from the left.
            EXPECT_NEAR(label->position, 599.0 * std::log(1000.0 / 20.0) / std::log(1000.0), 1e-9);
        }
    }
}

// Covers the formatter alone, without a scale object or a parameter.
TEST(CRulerScaleTest, LabelTexts)
{
    struct Case
    {
        double value;
        bool isLog;
        const char* format;
        const char* text;
    };
    // Thousands are shortened on a logarithmic axis alone, and from 1000 up: 999 stays as it is.
    // The value is a double, so a format passes only with a single floating-point conversion;
    // handing a double to %s, %d or %n would be undefined behaviour, and such formats give an
    // empty text instead.
    const Case cases[] = {
        {1000.0, true, "%.0f", "1k"},
        {999.0, true, "%.0f", "999"},
        {20000.0, true, "%.0f", "20k"},
        {1000.0, false, "%.0f", "1000"},
        {-0.2, false, "%.0f", "0"},     // "-0" reads as 0
        {-0.04, false, "%.1f", "-0.0"}, // only a bare "-0" changes
        {3.0, false, "%.1f dB", "3.0 dB"},
        {3.0, false, "%s", ""},        // not a number conversion
        {3.0, false, "%.1f %.1f", ""}, // two conversions
        {3.0, false, "%d", ""},
        {3.0, false, "%n", ""},
        {3.0, false, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowText(CRulerScale::formatRulerLabel(c.value, c.isLog, CString(c.format), nullptr, 0.0, 1.0)),
                  c.text)
            << c.value << " " << c.format;
}

// Checks both parsers by their return value and by what they leave in the output, since a failure
// does not mean that the output is untouched.
TEST(CRulerScaleTest, SteppingListsAndDecimals)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<std::pair<double, double>> steps;
    };
    // Items are separated by spaces and read as minor/major. Items before a bad one are kept ("1/3
    // x" fails but leaves 1/3), empty parts are skipped ("1//3"), and a number that cannot be read
    // inside a pair becomes 0 without failing the list ("a/3").
    const std::vector<Case> cases = {
        {"1/3 3/6 6/12", true, {{1, 3}, {3, 6}, {6, 12}}},
        {"1/3 x", false, {{1, 3}}},
        {"1//3", true, {{1, 3}}},
        {"1/3/6", false, {}},
        {"  0.5/1,5  ", true, {{0.5, 1.5}}},
        {"a/3", true, {{0, 3}}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        CRulerScale scale;
        EXPECT_EQ(scale.parseStepping(CString(c.text)), c.ok) << c.text;
        std::vector<std::pair<double, double>> steps;
        for (const CRulerStep* step : scale.stepping())
            steps.emplace_back(step->minor, step->major);
        EXPECT_EQ(steps, c.steps) << c.text;
    }

    // A comma works as the decimal point. An empty text and a lone minus both count as 0 and
    // succeed.
    const std::vector<std::pair<const char*, double>> good = {{"12", 12.0}, {"-1.5", -1.5}, {"1,25", 1.25},
                                                              {"", 0.0},    {"-", 0.0},     {"7.", 7.0}};
    for (const auto& [text, value] : good) {
        double read = -1.0;
        EXPECT_TRUE(CRulerScale::parseDecimal(CString(text), read)) << text;
        EXPECT_EQ(read, value) << text;
    }
    // Signs other than one leading minus, spaces, exponents, hexadecimal and a second point are
    // refused. Starting from -1.0 shows that a refusal still writes 0.0 to the output.
    for (const char* text : {"+1", "1.2.3", " 1", "1e3", "1-", "--1", "0x10"}) {
        double read = -1.0;
        EXPECT_FALSE(CRulerScale::parseDecimal(CString(text), read)) << text;
        EXPECT_EQ(read, 0.0) << text;
    }
}

// The axis has 100 pixels per unit and the steps are multiples of 0.4, so 2.4, 2.0 and 1.6 all
// read "2". The label kept is the one at 2.0, at (3 - 2) * 100 = 100 pixels.
TEST(CRulerScaleTest, WholeNumberFormatsKeepOneLabelPerText)
{
    // Minor steps of 0.4 from -1 to 3 read 3 2 2 2 1 1 0 0 -1 in whole
    // numbers: texts of the edges go, each other text stays once, at the
    // value nearest to what it reads.
    CRulerScale scale;
    scale.setEnds(0.0, 400.0);
    scale.setRange(-1.0, 3.0, false, 1.0);
    scale.setStepMinor(0.4);
    scale.setLabelFormat(CString("%.0f"));
    scale.setLabelSize(5.0);
    scale.recompute(true);
    const std::vector<ScaleLabel> labels = labelsOf(scale);
    std::vector<std::string> texts;
    for (const ScaleLabel& label : labels)
        texts.push_back(label.text);
    // The edges 3 and -1 and the zero come first and win over steps with the same text, such as
    // 2.8 and -0.8.
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "-1", "0", "2", "1"}));
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_NEAR(labels[3].position, 100.0, 1e-9); // the value 2, not 2.4 or 1.6

    // With decimals nothing reads alike and nothing is merged.
    scale.setLabelFormat(CString("%.1f"));
    scale.recompute(true);
    // The three edge labels plus the nine steps from 2.8 down to -0.8, zero not counted again.
    // Each label has an entry in labelValues, so the two lists have to stay equally long.
    EXPECT_EQ(scale.labels().count(), 3 + 9);
    EXPECT_EQ(scale.labelValues().count(), scale.labels().count());
}

// A line count replaces the steps: the axis is divided evenly, and when the view shows just a part
// of it, the grid is halved until the view holds enough lines.
TEST(CRulerScaleTest, LineCountSubdividesTheVisiblePart)
{
    CRulerScale scale;
    scale.setEnds(0.0, 400.0);
    scale.setRange(0.0, 1.0, false, 1.0);
    scale.setLineCount(5);
    scale.setVisible(0.0, 400.0);
    scale.recompute(true);
    // Five lines make four gaps of 100 pixels, listed from the end of the axis back to its start.
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMajor), (std::vector<double>{400.0, 300.0, 200.0, 100.0, 0.0}));
    EXPECT_TRUE(ticksOf(scale, CRulerScale::kMinor).empty());
    // Without a parameter to format them the lines read "?".
    EXPECT_EQ(textsOf(scale), (std::vector<std::string>(5, "?")));

    // Half the axis in view: three lines of the grid, then the midpoints.
    scale.setVisible(200.0, 400.0);
    scale.recompute(true);
    // The view from 200 to 400 holds three of the five grid lines. One halving adds 350 and 250 as
    // minor ticks, which brings the total to five again; recompute has replaced the earlier ticks.
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMajor), (std::vector<double>{400.0, 300.0, 200.0}));
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMinor), (std::vector<double>{350.0, 250.0}));

    // Nothing in view, or more lines than pixels: the subdivision stops at
    // the pixel and nothing is drawn.
    scale.setVisible(1000.0, 1000.5);
    // This view lies outside the axis, so no halving can ever bring a line into it. The loop has
    // to end by itself at the pixel limit.
    scale.recompute(true);
    EXPECT_EQ(scale.labels().count(), 0);
    scale.setVisible(0.0, 400.0);
    // 100000 lines cannot fit into 400 pixels, so the same limit applies with the whole axis in
    // view.
    scale.setLineCount(100000);
    scale.recompute(true);
    EXPECT_EQ(scale.labels().count(), 0);
    // A line count the view can hold after many subdivisions.
    scale.setLineCount(7);
    scale.setVisible(0.0, 3.0);
    scale.recompute(true);
    // Just an upper bound: the test asks that the search ends and does not overshoot the requested
    // count.
    EXPECT_LE(scale.labels().count(), 7);
}

// The range is drawn twice, with 0 in the middle at 200 and the maximum at both ends. A value v
// lands at 200 - v * 200 and at 200 + v * 200, so 0.5 gives 100 and 300.
TEST(CRulerScaleTest, WaveformAxisMirrorsAboutItsMiddle)
{
    CRulerScale scale;
    scale.setEnds(0.0, 400.0);
    scale.setWaveform(true);
    scale.setRange(0.0, 1.0, false, 1.0);
    ASSERT_TRUE(scale.parseStepping(CString("0.25/0.5")));
    scale.setLabelFormat(CString("%.2f"));
    scale.setLabelSize(10.0);
    scale.setMinStepSpacing(12.0);
    scale.recompute(true);
    // The span is half the axis, and spacing is measured against it: a minor step of 0.25 takes 50
    // pixels, well above the 12 required.
    EXPECT_EQ(scale.span(), 200.0);
    EXPECT_EQ(ticksOf(scale, CRulerScale::kEdge), (std::vector<double>{0.0, 400.0, 200.0}));
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMajor), (std::vector<double>{100.0, 300.0}));
    EXPECT_EQ(ticksOf(scale, CRulerScale::kMinor), (std::vector<double>{50.0, 350.0, 150.0, 250.0}));
    std::vector<std::pair<double, std::string>> labels;
    for (const ScaleLabel& label : labelsOf(scale))
        labels.emplace_back(label.position, label.text);
    // Ticks come in mirrored pairs (50, 350), but labels list the whole first half before the
    // second. The mirrored labels share their texts and are both kept.
    EXPECT_EQ(labels, (std::vector<std::pair<double, std::string>>{{0.0, "1.00"},
                                                                   {400.0, "1.00"},
                                                                   {200.0, "0.00"},
                                                                   {100.0, "0.50"},
                                                                   {50.0, "0.75"},
                                                                   {150.0, "0.25"},
                                                                   {300.0, "0.50"},
                                                                   {350.0, "0.75"},
                                                                   {250.0, "0.25"}}));
}

// Reaching the end of the loop is part of the test, as several rows would keep a plain stepping
// loop running forever.
TEST(CRulerScaleTest, DegenerateRangesEndQuietly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double start, end;
        double minValue, maxValue;
        bool isLog;
        double power;
        double stepMinor, stepMajor;
        int32_t labels; // -1: any count
    };
    // Three labels mean the two edges and zero, with no steps between. Near 1e20 neighbouring
    // doubles are 16384 apart, so that row's range spans one representable step and adding 1
    // changes nothing; a loop that waits for the value to grow would not end. NaN compares false
    // with everything, so a check such as "step <= 0" would let it pass.
    const Case cases[] = {
        {"no range at all", 0, 299, 0, 0, false, 1, 1, 3, 0},
        {"zero span: the maximum's text at start", 5, 5, -12, 12, false, 1, 1, 3, 1},
        {"no steps: the edges and zero", 0, 299, -12, 12, false, 1, 0, 0, 3},
        {"equal ends of the range", 0, 299, 5, 5, false, 1, 1, 3, 2},
        {"minimum above the maximum", 0, 299, 12, -12, false, 1, 3, 6, -1},
        {"a step too fine for the range", 0, 299, -12, 12, false, 1, 1e-9, 1e-9, 3},
        {"negative steps", 0, 299, -12, 12, false, 1, -1, -3, 3},
        {"steps that are not numbers", 0, 299, -12, 12, false, 1, nan, nan, 3},
        {"a minimum that is not a number", 0, 299, nan, 12, false, 1, 1, 3, 0},
        {"an infinite maximum", 0, 299, 0, inf, false, 1, 1, 3, 0},
        {"huge ends", 0, 299, -1e300, 1e300, false, 1, 1, 3, 3},
        {"a step below the ends' resolution", 0, 299, 1e20, 1e20 + 16384.0, false, 1, 1, 1, -1},
        {"a logarithmic range from zero is drawn linear", 0, 599, 0, 20000, true, 1, 1000, 5000, -1},
        {"a logarithmic range below zero", 0, 599, -20, 20000, true, 1, 1000, 5000, -1},
        {"an exponent of zero: every value at the maximum", 0, 299, -12, 12, false, 0, 3, 6, 2},
        {"a span that is not a number", 0, nan, -12, 12, false, 1, 3, 6, 0},
    };
    for (const Case& c : cases) {
        CRulerScale scale;
        scale.setEnds(c.start, c.end);
        scale.setRange(c.minValue, c.maxValue, c.isLog, c.power);
        scale.setStepMinor(c.stepMinor);
        scale.setStepMajor(c.stepMajor);
        scale.setLabelFormat(CString("%.1f"));
        scale.setLabelSize(17.0);
        scale.setMinStepSpacing(20.4);
        scale.recompute(true);
        // Rows with -1 leave the count open but still go through the checks on finite positions
        // and on labelValues.
        if (c.labels >= 0) {
            EXPECT_EQ(scale.labels().count(), c.labels) << c.what;
        }
        for (double position : allPositions(scale))
            EXPECT_TRUE(std::isfinite(position)) << c.what;
        // The zero span case writes the maximum's text without recording a value for it, so its
        // one label has no partner in labelValues. In the other rows both counts agree.
        EXPECT_EQ(scale.labelValues().count(), c.labels == 1 ? 0 : scale.labels().count()) << c.what;
    }
}

// Uses the gain set-up with the range turned round, keeping its steps, format and spacing.
TEST(CRulerScaleTest, DescendingRangeLabelsOnlyValuesInside)
{
    CRulerScale scale;
    setUpGainScale(scale);
    scale.setRange(12.0, -12.0, false, 1.0);
    scale.recompute(true);
    // Mirrored: the maximum (-12) now sits at the start.
    const std::vector<std::string> texts = textsOf(scale);
    // Compared with the ascending gain scale each text has the opposite sign at the same place in
    // the order, so the same 3/6 steps were picked.
    EXPECT_EQ(texts, (std::vector<std::string>{"-12.0", "12.0", "0.0", "-6.0", "6.0", "-9.0", "-3.0", "3.0", "9.0"}));
    // The bounds are the numeric ones, although the range was given from 12 down to -12; a step
    // beyond either end would show up here.
    for (double value : scale.labelValues()) {
        EXPECT_GE(value, -12.0);
        EXPECT_LE(value, 12.0);
    }
}

} // namespace
} // namespace zyn
