/*
 * Checks the palette's byte format and its lookups. Streams come either from hand-laid records,
 * which also pin down what the writer gives, or from fixturePalette, which writes a real palette.
 * Each test ramp starts with its colour's tag, so a single byte tells which colour a lookup gave.
 * A series is stored as a name and a member count, and its members are plain colours called
 * name|index. findColor answers a miss with the default colour, which the tests recognise by its
 * address.
 */
#include "Other/CPalette.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Other/CGfxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A ramp whose every byte tells the colour it belongs to.
std::vector<uint8_t> rampOf(uint8_t tag)
{
    std::vector<uint8_t> ramp(CColor::kRampBytes);
    for (int i = 0; i < CColor::kRampBytes; ++i)
        ramp[size_t(i)] = uint8_t(tag ^ i);
    return ramp;
}

// The ramp vector dies with the setRamp statement, so this helper relies on the colour taking its
// own copy.
CColor colorOf(uint8_t tag, double opacity)
{
    CColor color;
    color.setOpacity(opacity);
    color.setRamp(rampOf(tag).data());
    return color;
}

// The colour record as the format lays it out.
void addColorRecord(CByteBuilder& b, const std::string& name, double opacity, uint8_t tag)
{
    const std::vector<uint8_t> ramp = rampOf(tag);
    b.str(name).f64(opacity).raw(Bytes(ramp.begin(), ramp.end()));
}

// "Alarm" 32 members tagged 100 + i, "Panel", "Default" and an empty series.
Bytes fixturePalette()
{
    CPalette palette;
    // Members are "Alarm|0" to "Alarm|31" with tags 100 to 131, so a tag minus 100 is the member's
    // index.
    for (int i = 0; i < 32; ++i)
        palette.setColor(CString(("Alarm|" + std::to_string(i)).c_str()), colorOf(uint8_t(100 + i), 1.0));
    palette.setColor("Panel", colorOf(1, 1.0));
    palette.setColor("Default", colorOf(2, 0.5));
    palette.setSeries("Alarm", 32);
    palette.setSeries("Empty", 0);
    return writtenBytes(palette);
}

// Byte 0 of a test ramp is tag ^ 0, the tag itself.
uint8_t tagOf(const CColor* color)
{
    return color->ramp()[0];
}

TEST(CPaletteTest, WritesColoursAndSeriesInAscendingNameOrder)
{
    CPalette palette;
    // Names go in out of order; byte order puts "B" (66) before "b" (98), so the sorting is
    // case-sensitive.
    palette.setColor("b", colorOf(2, 0.25));
    palette.setColor("B", colorOf(1, 1.0));
    palette.setSeries("z", 3);
    palette.setSeries("a", 7);

    CByteBuilder expected;
    expected.u32(1).u32(2);
    addColorRecord(expected, "B", 1.0, 1);
    addColorRecord(expected, "b", 0.25, 2);
    expected.u32(2).str("a").u32(7).str("z").u32(3);
    EXPECT_EQ(writtenBytes(palette), expected.bytes);
}

TEST(CPaletteTest, EmbeddedRampsAreBorrowedAndFileRampsCopied)
{
    // The bytes are declared outside the loop because lent ramps point into them and must not
    // outlive them.
    const Bytes bytes = fixturePalette();
    for (bool lend : {true, false}) {
        SCOPED_TRACE(lend ? "lent" : "copied");
        CPalette palette;
        ASSERT_EQ(readInto(palette, bytes, lend), "");
        const CColor* panel = palette.findPlainColor("Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ownsRamp(), !lend);
        EXPECT_EQ(pointsInto(panel->ramp(), bytes), lend);
        EXPECT_EQ(tagOf(panel), 1);
        // The default colour is "Default" again, sharing a borrowed ramp.
        EXPECT_EQ(palette.defaultColor().opacity(), 0.5);
        EXPECT_EQ(tagOf(&palette.defaultColor()), 2);
        // When lent, both colours point at the same stream bytes; when copied, each has a ramp of
        // its own, so the addresses differ.
        EXPECT_EQ(palette.defaultColor().ramp() == palette.findPlainColor("Default")->ramp(), lend);
        // What was read writes back byte for byte.
        EXPECT_EQ(writtenBytes(palette), bytes);
    }
}

// The member index is position * (count - 1), rounded: for 32 members, 0.5 gives 15.5 and so
// "Alarm|16", tag 116. The index is not clamped, so 1.02 gives 31.62 and asks for "Alarm|32",
// which does not exist. NaN and an empty series form no index, and the trace names the series
// alone.
TEST(CPaletteTest, SeriesPositionsRoundHalfAwayAndOutOfRangeMembersGiveTheDefault)
{
    const Bytes bytes = fixturePalette();
    CPalette palette;
    ASSERT_EQ(readInto(palette, bytes, true), "");

    struct Case
    {
        const char* name;
        double position;
        int expectedTag; // -1: the default colour
        const char* traced;
    };
    const Case cases[] = {
        {"Alarm", 0.0, 100, nullptr},
        {"Alarm", 1.0, 131, nullptr},
        {"Alarm", 0.5, 116, nullptr}, // 15.5 rounds to 16
        {"Alarm", 0.48, 115, nullptr}, // 14.88
        {"Alarm", -0.02, -1, "Color not found: 'Alarm|-1'"}, // -0.62 rounds to -1
        {"Alarm", 1.02, -1, "Color not found: 'Alarm|32'"},
        {"Alarm", std::nan(""), -1, "Color not found: 'Alarm'"},
        {"Alarm|7", 0.9, 107, nullptr}, // members are ordinary colours
        {"Empty", 0.5, -1, "Color not found: 'Empty'"}, // no member to round to
        {"Panel", 0.7, 1, nullptr},
        {"panel", 0.0, -1, "Color not found: 'panel'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.position));
        CTraceCapture trace;
        const CColor* color = palette.findColor(c.name, c.position);
        ASSERT_NE(color, nullptr);
        // The address is compared, since the plain "Default" carries the same tag and would pass a
        // check by tag.
        if (c.expectedTag < 0)
            EXPECT_EQ(color, &palette.defaultColor());
        else
            EXPECT_EQ(tagOf(color), c.expectedTag);
        EXPECT_EQ(trace.lines, c.traced ? std::vector<std::string>{c.traced} : std::vector<std::string>{});
    }
}

// Position 0.0 in the series would lead to "Alarm|0" with tag 10; tag 9 shows that the plain name
// wins.
TEST(CPaletteTest, PlainColourShadowsASeriesOfTheSameName)
{
    CPalette palette;
    palette.setColor("Alarm", colorOf(9, 1.0));
    palette.setColor("Alarm|0", colorOf(10, 1.0));
    palette.setSeries("Alarm", 2);
    EXPECT_EQ(tagOf(palette.findColor("Alarm", 0.0)), 9);
}

TEST(CPaletteTest, RepeatedRecordsKeepTheLaterOne)
{
    CByteBuilder b;
    b.u32(1).u32(2);
    addColorRecord(b, "Default", 1.0, 5);
    addColorRecord(b, "Default", 0.75, 6);
    b.u32(2).str("S").u32(4).str("S").u32(9);
    CPalette palette;
    ASSERT_EQ(readInto(palette, b.bytes, false), "");
    EXPECT_EQ(palette.colorCount(), 1);
    EXPECT_EQ(tagOf(palette.findPlainColor("Default")), 6);
    EXPECT_EQ(palette.defaultColor().opacity(), 0.75);
    uint32_t count = 0;
    EXPECT_TRUE(palette.findSeries("S", count));
    EXPECT_EQ(count, 9u);
}

// Every caller expects a colour: a palette that never read a "Default" still
// answers with an owned neutral one.
TEST(CPaletteTest, PalettesWithoutDefaultAnswerWithANeutralOwnedColour)
{
    CByteBuilder noDefault;
    noDefault.u32(1).u32(0).u32(0);
    CByteBuilder otherVersion;
    otherVersion.u32(2).u32(0);

    struct Case
    {
        const char* label;
        const Bytes* bytes; // null: never read
        std::vector<std::string> traced;
    };
    // Only the version 1 read looks for "Default" and traces that it is missing; the other two
    // trace nothing.
    const Case cases[] = {
        {"never read", nullptr, {}},
        {"version 1 without Default", &noDefault.bytes, {"Color not found: 'Default'"}},
        {"version 2", &otherVersion.bytes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CPalette palette;
        CTraceCapture trace;
        if (c.bytes) {
            ASSERT_EQ(readInto(palette, *c.bytes, true), "");
        }
        // Compared before findColor below, which may trace a miss of its own.
        EXPECT_EQ(trace.lines, c.traced);
        const CColor* color = palette.findColor("Panel", 0.0);
        ASSERT_EQ(color, &palette.defaultColor());
        EXPECT_TRUE(color->ownsRamp());
        EXPECT_EQ(color->opacity(), 1.0);
        // The neutral ramp is an identity grey: shade 77 gives red, green and blue 77.
        for (int shade : {0, 77, 255}) {
            EXPECT_EQ(color->red(shade), shade);
            EXPECT_EQ(color->green(shade), shade);
            EXPECT_EQ(color->blue(shade), shade);
        }
        EXPECT_EQ(palette.colorCount(), 0);
    }
}

// A palette object read again holds only what the second stream says: none
// of the first one's colours, series or default colour.
TEST(CPaletteTest, ASecondReadReplacesColoursSeriesAndDefault)
{
    CByteBuilder other;
    other.u32(1).u32(1);
    addColorRecord(other, "Other|0", 1.0, 40);
    // The series claims 3 members though one exists; the count is kept as stored and not checked
    // against the colours.
    other.u32(1).str("Other").u32(3);
    CByteBuilder otherVersion;
    otherVersion.u32(2).u32(0);

    struct Case
    {
        const char* label;
        Bytes second;
        int colours;
        uint32_t otherMembers; // 0: no series "Other"
    };
    const Case cases[] = {
        {"another palette", other.bytes, 1, 3},
        {"another version", otherVersion.bytes, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CPalette palette;
        // The fixture is a temporary that is gone after this statement, so it is read as a copy;
        // lent ramps would be left dangling.
        ASSERT_EQ(readInto(palette, fixturePalette(), false), "");
        CTraceCapture trace;
        ASSERT_EQ(readInto(palette, c.second, false), "");
        EXPECT_EQ(palette.colorCount(), c.colours);
        EXPECT_EQ(palette.seriesCount(), c.otherMembers ? 1 : 0);
        // Starts at 0 and must stay so through failed searches, since the version 2 case expects 0
        // at the end.
        uint32_t count = 0;
        EXPECT_FALSE(palette.findSeries("Alarm", count));
        EXPECT_FALSE(palette.findSeries("Empty", count));
        EXPECT_EQ(palette.findSeries("Other", count), c.otherMembers != 0);
        EXPECT_EQ(count, c.otherMembers);
        // The first palette's "Alarm" resolves to nothing now.
        EXPECT_EQ(palette.findColor("Alarm", 0.0), &palette.defaultColor());
        // Neither stream has a "Default": the neutral colour again.
        EXPECT_EQ(palette.defaultColor().opacity(), 1.0);
        EXPECT_TRUE(palette.defaultColor().ownsRamp());
        EXPECT_EQ(palette.defaultColor().red(77), 77);
    }
}

TEST(CPaletteTest, OtherVersionReadsAsSuccessAndRecordsTheVersion)
{
    CByteBuilder b;
    // Taken as a count, the filler would be 0xEEEEEEEE, so success shows that nothing after the
    // version is interpreted.
    b.u32(2).fill(100, 0xEE);
    CPalette palette;
    EXPECT_EQ(readInto(palette, b.bytes, true), "");
    EXPECT_EQ(palette.readVersion(), 2u);
    EXPECT_EQ(palette.colorCount(), 0);
}

TEST(CPaletteTest, CountsBeyondTheDataAndCutRecordsFail)
{
    const Bytes good = fixturePalette();
    CByteBuilder hugeColours;
    // The largest 32-bit count has to be refused as unsigned; taken as signed it would be -1 and
    // could slip under an upper limit.
    hugeColours.u32(1).u32(0xFFFFFFFF);
    addColorRecord(hugeColours, "Default", 1.0, 1);
    CByteBuilder hugeSeries;
    hugeSeries.u32(1).u32(0).u32(0x10000000).str("S").u32(1);
    // "Empty" sorts last and its record ends in a 4-byte count; cutting 3 bytes leaves 1 of them.
    const Bytes cutInLastSeries(good.begin(), good.end() - 3);

    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        {"colour count", hugeColours.bytes, "Invalid colour count 4294967295"},
        {"series count", hugeSeries.bytes, "Invalid series count 268435456"},
        {"last series cut short", cutInLastSeries, "Premature end"},
    };
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (lend ? " lent" : " copied"));
            CPalette palette;
            CTraceCapture trace;
            // A part of the text is enough here; an empty result, meaning success, fails the check
            // too.
            EXPECT_NE(readInto(palette, c.bytes, lend).find(c.message), std::string::npos);
        }
    }
}

} // namespace
} // namespace zyn
