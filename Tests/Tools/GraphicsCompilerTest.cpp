/*
 * Runs the graphics compiler on small source texts and checks the binary it writes, in its four
 * modes palette, brushes, imageset and font. Sources go into a scratch folder, compile() names
 * them on the command line, and out.bin is read back through CByteCursor, directly or by
 * readPalette and readImages. A font is an image set wrapped in a 4-byte version and 12 bytes of
 * metrics, so font tests strip those and share readImages. Faulty sources go through
 * expectFailure, which relies on compile() having removed the previous output. Tests that render a
 * typeface are built only where ZYN_DEJAVU_DIR is defined.
 */
#include "Tests/Tools/CByteCursor.h"
#include "Tests/Tools/CScratchFolder.h"
#include "Tests/Tools/CToolProcess.h"
#include "Tools/gfxcommon/CRunLengthDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Looked up once, when the program starts, and null where the compiler cannot be run; SetUp tests
// it for the whole fixture.
const char* const kGfxc = CToolProcess::graphicsCompiler();

// A view into the string, not a copy. The string must outlive the cursor built on it, so the
// callers keep the bytes in a named variable and never pass a temporary.
const unsigned char* bytesOf(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Each test gets a new fixture and so a new scratch folder. Cases within one test share the folder
// and overwrite each other's sources, and compile() clears the output between them.
class GraphicsCompilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // After a skip here gtest does not run the body, so the tests use kGfxc without testing
        // it.
        if (!kGfxc)
            GTEST_SKIP() << "the graphics compiler runs on the build machine; a cross-built test cannot start it";
    }

    // Builds the command line as mode, inputs in the given order, output. The order of the inputs
    // carries meaning: names before theme for a palette; table, font name and face folder for a
    // font.
    CToolProcess::Result compile(const std::string& mode, const std::vector<std::string>& inputs)
    {
        std::vector<std::string> arguments{mode};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        arguments.push_back(scratch.path("out.bin"));
        // Without this, the output of an earlier run in the same test would still lie there, and a
        // failed run could be taken for a good one or trip the check in expectFailure. A missing
        // file is no problem, as the result of remove is ignored.
        std::remove(scratch.path("out.bin").c_str());
        return CToolProcess::run(kGfxc, arguments, scratch);
    }

    // Expects a failure that names the file (and line) with the message, and no output.
    void expectFailure(const CToolProcess::Result& result, const std::string& file, int line, const std::string& message)
    {
        // The result is passed in, but the existence checks look at the folder, so this must
        // follow the run it judges before another compile starts.
        EXPECT_EQ(result.exitCode, 1);
        const std::string location = scratch.path(file) + (line ? ":" + std::to_string(line) : std::string()) + ": error: ";
        // rfind from position 0 matches only at the start, so the location must open the text,
        // while the message below may stand anywhere in it.
        EXPECT_EQ(result.errorText.rfind(location, 0), 0u) << result.errorText;
        EXPECT_NE(result.errorText.find(message), std::string::npos) << result.errorText;
        EXPECT_FALSE(scratch.exists("out.bin"));
        // A partly written file under the temporary name must not be left behind either.
        EXPECT_FALSE(scratch.exists("out.bin.tmp"));
    }

    CScratchFolder scratch;
};

// --- palettes ---------------------------------------------------------------

struct PaletteColor
{
    double opacity;
    std::string ramp;
    // The ramp is three planes of 256 bytes, red, then green, then blue, not interleaved triples:
    // green at entry 128 is byte 256 + 128 = 384. The cast is needed because char may be signed,
    // which would turn 200 into a negative number.
    uint8_t at(int plane, int entry) const { return static_cast<uint8_t>(ramp[static_cast<size_t>(256 * plane + entry)]); }
};

struct PaletteRead
{
    // Kept beside the map because the map sorts its keys and would hide a wrong order in the file.
    std::vector<std::string> names; // in file order
    std::map<std::string, PaletteColor> colors;
    std::vector<std::pair<std::string, uint32_t>> series;
};

// Reads the layout front to back: version, colour count, then name, opacity and 768 ramp bytes for
// each colour, then the series with their sizes. The cursor moves with each read, so the reads
// must stay in this order and in separate statements where C++ leaves the order of evaluation
// open.
PaletteRead readPalette(const std::string& bytes)
{
    CByteCursor in(bytesOf(bytes), bytes.size());
    PaletteRead out;
    // The version. EXPECT, because a function that returns a value cannot use ASSERT; reading goes
    // on after a mismatch.
    EXPECT_EQ(in.u32(), 1u);
    const uint32_t colors = in.u32();
    for (uint32_t i = 0; i < colors; ++i)
    {
        const std::string name = in.string();
        const double opacity = in.f64();
        out.names.push_back(name);
        out.colors[name] = PaletteColor{opacity, in.bytes(768)};
    }
    const uint32_t series = in.u32();
    for (uint32_t i = 0; i < series; ++i)
    {
        const std::string name = in.string();
        out.series.emplace_back(name, in.u32());
    }
    // Bytes left over would mean that the reader and the format disagree, even if the values so
    // far look right.
    EXPECT_TRUE(in.atEnd());
    return out;
}

// The colours are listed out of order on purpose of the sorting check. The part after the
// underscore is a state, so Ink_Active is the role ink changed by the theme's active rule.
// Fill_Hover brings its own opacity, and the series Wave asks for three colours out of the role
// wave.
const char* const kNames = "# roles and names\n"
                           "role fill shaded\n"
                           "role ink flat\n"
                           "role wave flat\n"
                           "color Ink_Active ink\n"
                           "color Fill_Hover fill 0.25\n"
                           "color Fill fill\n"
                           "color Default ink\n"
                           "series Wave 3 wave\n";
// A state rule names a target colour and how far to go there, 0.5 being half way. wave has two
// colours, the ends of a gradient, which a series needs. The last line sets the opacity of a
// finished colour name, not of a role.
const char* const kTheme = "state hover white 0.5\n"
                           "state active black 1\n"
                           "fill #804020   # a brown\n"
                           "ink #ffffff\n"
                           "wave #101010 #303030\n"
                           "opacity Fill 0.75\n";

// Covers the success path of a palette in one run: the order and names of the entries, the exact
// size, then sampled ramp values that can be worked out by hand from kTheme.
TEST_F(GraphicsCompilerTest, PaletteHoldsEveryNameInByteOrderWithDerivedRampsStatesSeriesAndOpacities)
{
    const std::string names = scratch.write("names.txt", kNames);
    const std::string theme = scratch.write("theme.txt", kTheme);
    const CToolProcess::Result result = compile("palette", {names, theme});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::string bytes = scratch.read("out.bin");
    const PaletteRead palette = readPalette(bytes);

    // A series of 3 appears as the entries Wave|0 to Wave|2 among the colours, sorted along with
    // them. The bar keeps them apart from plain names, which may not contain one.
    EXPECT_EQ(palette.names, (std::vector<std::string>{"Default", "Fill", "Fill_Hover", "Ink_Active", "Wave|0", "Wave|1",
                                                       "Wave|2"}));
    ASSERT_EQ(palette.series.size(), 1u);
    EXPECT_EQ(palette.series[0], std::make_pair(std::string("Wave"), 3u));
    // The size follows from the format alone.
    size_t expected = 4 + 4 + 4 + (4 + 4 + 4);
    // Each colour costs a 4-byte length, its name, an 8-byte opacity and the ramp. The seven names
    // have 49 characters, so the file has 24 + 7 * 780 + 49 = 5533 bytes.
    for (const std::string& name : palette.names)
        expected += 4 + name.size() + 8 + 768;
    EXPECT_EQ(bytes.size(), expected);

    // The fill #804020 is (128, 64, 32). At entry 0, 30 % gives 38.4, 19.2 and 9.6, rounded to 38,
    // 19 and 10. At entry 255, red is 128 + 0.6 * 127 = 204.2, so 204. Wave runs from 16 to 48,
    // which puts the middle one of three at 32. Opacities come from the theme for Fill, from the
    // names file for Fill_Hover, and are 1 otherwise.
    const struct
    {
        const char* name;
        double opacity;
        int entry;
        uint8_t red, green, blue;
    } cases[] = {
        // Shaded: dark (30 % of the colour) at 0, the colour at 128, 60 % towards white at 255.
        {"Fill", 0.75, 0, 38, 19, 10},
        {"Fill", 0.75, 128, 128, 64, 32},
        {"Fill", 0.75, 255, 204, 179, 166},
        // The hover rule moves the colour half way to white: (191.5, 159.5, 143.5) rounds up.
        {"Fill_Hover", 0.25, 128, 192, 160, 144},
        // Flat ramps hold the colour at every entry; the active rule turns white into black.
        {"Default", 1.0, 0, 255, 255, 255},
        {"Default", 1.0, 255, 255, 255, 255},
        {"Ink_Active", 1.0, 200, 0, 0, 0},
        // A series runs evenly along its gradient.
        {"Wave|0", 1.0, 255, 16, 16, 16},
        {"Wave|1", 1.0, 0, 32, 32, 32},
        {"Wave|2", 1.0, 128, 48, 48, 48},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " entry " + std::to_string(c.entry));
        // at() throws for a missing name, which gtest reports as a failure, whereas operator[]
        // would add an empty entry.
        const PaletteColor& color = palette.colors.at(c.name);
        EXPECT_EQ(color.opacity, c.opacity);
        EXPECT_EQ(color.at(0, c.entry), c.red);
        EXPECT_EQ(color.at(1, c.entry), c.green);
        EXPECT_EQ(color.at(2, c.entry), c.blue);
    }
    // The samples above see few entries; this walks the whole red plane to show that a flat ramp
    // has no slope. ASSERT stops at the first wrong entry instead of printing up to 256.
    for (int entry = 0; entry < 256; ++entry)
        ASSERT_EQ(palette.colors.at("Wave|1").at(0, entry), 32) << entry;
}

// Key_Active takes #204060 from key.active as it stands; the active rule would have made it white.
// Key_ActiveHover is read as two states in turn: it starts from that same colour and then the
// hover rule moves it half way to white. Had the replacement been ignored, both would be 255
// throughout.
TEST_F(GraphicsCompilerTest, ThemeColourOfAStateReplacesTheRuleAndLaterStatesApplyOnTop)
{
    const std::string names = scratch.write("names.txt", "role key flat\ncolor Key_ActiveHover key\ncolor Key_Active key\n");
    const std::string theme =
        scratch.write("theme.txt", "state hover white 0.5\nstate active white 1\nkey #000000\nkey.active #204060\n");
    ASSERT_EQ(compile("palette", {names, theme}).exitCode, 0);
    const PaletteRead palette = readPalette(scratch.read("out.bin"));
    const PaletteColor& active = palette.colors.at("Key_Active");
    // The role is flat, so the choice of entry 9 does not matter.
    EXPECT_EQ(std::vector<int>({active.at(0, 9), active.at(1, 9), active.at(2, 9)}), std::vector<int>({32, 64, 96}));
    const PaletteColor& hover = palette.colors.at("Key_ActiveHover");
    // (32 + 255) / 2 = 143.5, (64 + 255) / 2 = 159.5, (96 + 255) / 2 = 175.5: halves round up.
    EXPECT_EQ(std::vector<int>({hover.at(0, 9), hover.at(1, 9), hover.at(2, 9)}), std::vector<int>({144, 160, 176}));
}

// Checks that the blame falls on the right one of the two sources. A role without a colour is the
// theme's fault, not that of the names file which declares it.
TEST_F(GraphicsCompilerTest, MalformedPaletteSourcesFailWithFileAndLine)
{
    const struct
    {
        const char* what;
        std::string names;
        std::string theme;
        const char* file;
        // 0 where the fault has no line of its own: a colour that is absent from the theme, or a
        // theme that includes itself.
        int line;
        // Only a part of the message, enough to tell the fault from others.
        const char* message;
    } cases[] = {
        {"undeclared role", "color A nowhere\n", kTheme, "names.txt", 1, "role 'nowhere' is not declared"},
        {"role without colour", "role lost flat\n", kTheme, "theme.txt", 0, "role 'lost' has no colour"},
        {"colour listed twice", "role ink flat\ncolor A ink\ncolor A ink\n", "ink #ffffff\n", "names.txt", 3,
         "colour 'A' is listed twice"},
        {"state without a rule", "role ink flat\ncolor A_Error ink\n", "ink #ffffff\n", "names.txt", 2,
         "no rule for the state 'error'"},
        {"series over a one-colour role", "role ink flat\nseries S 4 ink\n", "ink #ffffff\n", "names.txt", 2,
         "the theme gives it one colour"},
        {"series named like a colour", "role w flat\ncolor S w@0/1\nseries S 2 w\n", "w #000000 #ffffff\n",
         "names.txt", 3, "'S' is also a plain colour"},
        {"position beyond the gradient", "role w flat\ncolor S w@3/2\n", "w #000000 #ffffff\n", "names.txt", 2,
         "lies beyond the gradient's end"},
        {"opacity above 1", "role ink flat\ncolor A ink 1.5\n", "ink #ffffff\n", "names.txt", 2,
         "opacity 1.5 lies outside 0 to 1"},
        {"colour not hex", "role ink flat\ncolor A ink\n", "ink #ffggff\n", "theme.txt", 1, "is not a colour"},
        {"theme role not declared", "role ink flat\ncolor A ink\n", "ink #ffffff\nextra #000000\n", "theme.txt", 2,
         "role 'extra' is not declared"},
        {"opacity of an unknown name", "role ink flat\ncolor A ink\n", "ink #ffffff\nopacity B 0.5\n", "theme.txt", 2,
         "'B' is not a colour name"},
        {"theme includes itself", "role ink flat\n", "ink #ffffff\ninclude theme.txt\n", "theme.txt", 0,
         "is included twice"},
        {"name with a bar", "role ink flat\ncolor A|1 ink\n", "ink #ffffff\n", "names.txt", 2, "holds no '|'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both files are rewritten for each case, so nothing of the previous case is left in them.
        const std::string names = scratch.write("names.txt", c.names);
        const std::string theme = scratch.write("theme.txt", c.theme);
        expectFailure(compile("palette", {names, theme}), c.file, c.line, c.message);
    }
}

// --- brushes ----------------------------------------------------------------

TEST_F(GraphicsCompilerTest, BrushStampsAreDiscsOfTheWidthAtEverySubPixelPhase)
{
    // An entry gives the width, the number of sub-pixel bits and then key:size:hot spot for each
    // scale. With 2 bits there are 4 phases along each axis, so 16 stamps per variant; with 4 bits
    // it is 16 * 16 = 256.
    const std::string source =
        scratch.write("brushes.txt", "brush 0 4 1.0:2:0.5\nbrush 2 2 0.5:3:1 1.0:4:1.5  # two scales\n");
    const CToolProcess::Result result = compile("brushes", {source});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::string bytes = scratch.read("out.bin");
    // Version, count; per brush width, bits, variant count, keys; per variant size, hot spot, length, stamps.
    EXPECT_EQ(bytes.size(), 8u + (16 + 8 + 16 + 256 * 4) + (16 + 16 + (16 + 16 * 9) + (16 + 16 * 16)));
    // The sum above comes to 8 + 1064 + 464 = 1536 bytes. From here on the reads repeat the layout
    // step by step, with ASSERT on counts and lengths that later reads depend on.
    CByteCursor in(bytesOf(bytes), bytes.size());
    ASSERT_EQ(in.u32(), 1u);
    ASSERT_EQ(in.u32(), 2u);

    // The first brush has width 0 and one variant of size 2: 256 stamps of 4 pixels make the 1024
    // bytes, all of them zero.
    EXPECT_EQ(in.f64(), 0.0);
    EXPECT_EQ(in.u32(), 4u);
    ASSERT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.f64(), 1.0);
    EXPECT_EQ(in.u32(), 2u);
    EXPECT_EQ(in.f64(), 0.5);
    ASSERT_EQ(in.u32(), 1024u);
    EXPECT_EQ(in.bytes(1024), std::string(1024, '\0')) << "a brush of width 0 covers nothing";

    // The second brush has two variants. Its keys 0.5 and 1.0 stand together ahead of the
    // variants, not each beside its own.
    EXPECT_EQ(in.f64(), 2.0);
    EXPECT_EQ(in.u32(), 2u);
    ASSERT_EQ(in.u32(), 2u);
    EXPECT_EQ(in.f64(), 0.5);
    EXPECT_EQ(in.f64(), 1.0);
    EXPECT_EQ(in.u32(), 3u);
    EXPECT_EQ(in.f64(), 1.0);
    ASSERT_EQ(in.u32(), 144u);
    // The stamps of the smaller variant, 16 of 3 x 3 pixels, are skipped; the shape is examined on
    // the larger one below.
    in.bytes(144);
    EXPECT_EQ(in.u32(), 4u);
    EXPECT_EQ(in.f64(), 1.5);
    ASSERT_EQ(in.u32(), 256u);
    const std::string stamps = in.bytes(256);
    EXPECT_TRUE(in.atEnd());

    // Stamps follow each other with the x phase running fastest, and each holds 16 pixels row by
    // row. So at(2, 0, 2, 1) reads byte 2 * 16 + 1 * 4 + 2 = 38.
    auto at = [&](int phaseX, int phaseY, int x, int y) {
        return static_cast<unsigned char>(stamps[static_cast<size_t>((phaseY * 4 + phaseX) * 16 + y * 4 + x)]);
    };
    // Phase 0 centres the disc of diameter 2 on (1.5, 1.5): the pixel under the
    // centre is covered, the ring around it partly, column and row 3 not at all,
    // and pixels at equal distance alike.
    EXPECT_EQ(at(0, 0, 1, 1), 255);
    // Opposite corners of the 3 x 3 block lie at the same distance from the centre, so a
    // difference would reveal an off-centre disc.
    EXPECT_EQ(at(0, 0, 0, 0), at(0, 0, 2, 2));
    EXPECT_EQ(at(0, 0, 0, 2), at(0, 0, 2, 0));
    EXPECT_GT(at(0, 0, 0, 0), 0);
    EXPECT_LT(at(0, 0, 0, 0), 255);
    // The disc reaches from 0.5 to 2.5 on both axes, so column 3 and row 3, which begin at 3, stay
    // empty.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(at(0, 0, 3, i), 0);
        EXPECT_EQ(at(0, 0, i, 3), 0);
    }
    // Half a pixel on (phase 2 of 4) the disc covers more of column 2 and less
    // of column 0, and its area stays pi r^2 at every phase.
    EXPECT_GT(at(2, 0, 2, 1), at(0, 0, 2, 1));
    // At phase 2 the centre lies at 2.0 and the disc spans 1.0 to 3.0, which leaves column 0.
    EXPECT_LT(at(2, 0, 0, 1), at(0, 0, 0, 1));
    // With radius 1 and full coverage counted as 255, the pixels of a stamp should add up to about
    // 801. The 2 % margin, about 16, leaves room for rounding in single pixels, but not for a disc
    // cut off at the edge in some phase.
    for (int phase = 0; phase < 16; ++phase)
    {
        int sum = 0;
        for (int i = 0; i < 16; ++i)
            sum += static_cast<unsigned char>(stamps[static_cast<size_t>(phase * 16 + i)]);
        EXPECT_NEAR(sum, std::numbers::pi * 255, 0.02 * std::numbers::pi * 255) << "phase " << phase;
    }
}

// A stamp has to hold the disc around its hot spot. In the second case the size 4 would be large
// enough, but a disc of radius 1 around 0.5 begins at -0.5.
TEST_F(GraphicsCompilerTest, BrushThatLeavesItsStampOrHasDisorderedKeysFails)
{
    const struct
    {
        const char* what;
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"disc larger than the stamp", "brush 4 4 1.0:2:0.5\n", 1, "leaves the stamp of size 2"},
        {"hot spot too near the edge", "brush 2 4 1.0:4:0.5\n", 1, "leaves the stamp of size 4"},
        {"keys out of order", "brush 1 4 1.0:4:1 0.8:4:1\n", 1, "scale keys must ascend"},
        {"stamp size not whole", "brush 1 4 1.0:3.5:1\n", 1, "a stamp size is a whole number"},
        {"too many sub-pixel bits", "brush 1 7 1.0:4:1\n", 1, "lies outside 0 to 6"},
        {"unknown entry", "\n\npen 1 4 1.0:4:1\n", 3, "unknown entry 'pen'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectFailure(compile("brushes", {scratch.write("brushes.txt", c.text)}), "brushes.txt", c.line, c.message);
    }
}

// --- image sets -------------------------------------------------------------

std::string f64(double value)
{
    // memcpy is the defined way to get at the bits of a double; a cast pointer would break the
    // aliasing rules.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The low half goes first, so the two words together form one 64-bit value in low-to-high
    // order.
    return u32(static_cast<uint32_t>(bits)) + u32(static_cast<uint32_t>(bits >> 32));
}

// A length and then the raw bytes, with no terminator. It serves for names as well as for pixel
// blocks, and an empty name is just the length 0.
std::string str(const std::string& text)
{
    return u32(static_cast<uint32_t>(text.size())) + text;
}

// Takes int so that values above 0x7F can be listed without casts, and appends byte by byte so
// that zeros are kept, where a C string would end at the first one.
std::string hex(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// Compares the whole file with bytes put together by hand, so a change to any field of the format
// shows up here. Literal pixel rows keep the drawing renderer out of it.
TEST_F(GraphicsCompilerTest, LiteralImageSetIsWrittenFieldByFieldWithRangesAndImagesInOrder)
{
    // Image 2 and the range Second are given first, but the output lists image 1 and the unnamed
    // range first. A dot is a transparent pixel; otherwise bpp=1 takes two hex digits of alpha and
    // bpp=2 takes ramp and alpha, so 80ff is opaque at ramp 0x80.
    const std::string source = scratch.write("set.txt", "keys 1.0 2.0\n"
                                                        "range Second 2 2\n"
                                                        "range \"\" 1 1\n"
                                                        "image 2 bpp=1 pixels=2x1 offset=-1,3 advance=5\n"
                                                        "row ff 40\n"
                                                        "image 1 color=3 bpp=2 pixels=3x2 size=4,5\n"
                                                        "row . 80ff 1020\n"
                                                        "row . . .\n");
    const CToolProcess::Result result = compile("imageset", {source});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;

    // Image 1: row 0 is a transparent, an opaque (ramp 0x80) and a blended
    // (ramp 0x10, alpha 0x20) pixel; row 1 is one transparent run, offset 0.
    const std::string block1 = hex({2, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x0A, 0x80, 0x09, 0x10, 0x20, 0x18});
    // Image 2, alpha only: an opaque pixel (no bytes) and a blended one.
    const std::string block2 = hex({1, 0, 6, 0, 0, 0, 0x0A, 0x09, 0x40});
    // Writes the fields of one scale. The key itself is not among them, since an image's keys are
    // written together before its variants.
    auto variant = [](double key, uint32_t w, uint32_t h, double advance, int32_t ox, int32_t oy, uint32_t sw,
                      uint32_t sh, const std::string& block) {
        (void)key;
        // Offsets may be negative and are stored as the same 32 bits: -1 becomes 0xFFFFFFFF.
        return u32(w) + u32(h) + f64(advance) + u32(static_cast<uint32_t>(ox)) + u32(static_cast<uint32_t>(oy)) +
               u32(sw) + u32(sh) + str(block);
    };
    // Each image is its index, the number of layers, then colour index, bytes per pixel, key count
    // and keys. Image 1 has a size of 4 x 5 but stores 3 x 2 pixels, so the two pairs must not be
    // mixed up; image 2 gives no size and takes 2 x 1 from its pixels. Both keys repeat the same
    // block, because literal pixels are not scaled.
    const std::string expected =
        u32(1) + u32(2) + str("") + u32(1) + u32(1) + str("Second") + u32(2) + u32(2) + u32(2) +
        // image 1
        u32(1) + u32(1) + u32(3) + u32(2) + u32(2) + f64(1.0) + f64(2.0) + variant(1.0, 4, 5, 0, 0, 0, 3, 2, block1) +
        variant(2.0, 4, 5, 0, 0, 0, 3, 2, block1) +
        // image 2
        u32(2) + u32(1) + u32(0) + u32(1) + u32(2) + f64(1.0) + f64(2.0) + variant(1.0, 2, 1, 5, -1, 3, 2, 1, block2) +
        variant(2.0, 2, 1, 5, -1, 3, 2, 1, block2);
    EXPECT_EQ(scratch.read("out.bin"), expected);
}

// One layer of an image with its variants kept by scale key. Looking up 0.8 works although the key
// is a double, because the file holds the same bits as the literal.
struct LayerRead
{
    uint32_t colorIndex, bytesPerPixel;
    std::map<double, std::vector<int64_t>> fields; // width, height, advance, offsetX, offsetY, storedW, storedH
    std::map<double, std::string> blocks;
};

// Parses an image set into a map from image index to layers. It expects exactly one image set and
// nothing after it, so the font tests must cut off the font's version and metrics first.
std::map<uint32_t, std::vector<LayerRead>> readImages(const std::string& bytes)
{
    CByteCursor in(bytesOf(bytes), bytes.size());
    std::map<uint32_t, std::vector<LayerRead>> out;
    EXPECT_EQ(in.u32(), 1u);
    // The ranges are skipped: the length of the name, then the name and two 4-byte indices. For
    // Second that is 6 + 8 = 14 bytes.
    for (uint32_t ranges = in.u32(); ranges > 0; --ranges)
        in.bytes(in.u32() + 8);
    for (uint32_t images = in.u32(); images > 0; --images)
    {
        // Index and layer count are read in two statements, since the file has them in this order.
        std::vector<LayerRead>& layers = out[in.u32()];
        layers.resize(in.u32());
        for (LayerRead& layer : layers)
        {
            layer.colorIndex = in.u32();
            layer.bytesPerPixel = in.u32();
            std::vector<double> keys(in.u32());
            // The keys have to be read completely before the first variant, because they are
            // stored as one list.
            for (double& key : keys)
                key = in.f64();
            for (const double key : keys)
            {
                std::vector<int64_t>& f = layer.fields[key];
                f.push_back(in.u32());
                f.push_back(in.u32());
                // The advance is a double in the file. The cast drops a fraction, so this reader
                // suits whole advances.
                f.push_back(static_cast<int64_t>(in.f64()));
                f.push_back(in.i32());
                f.push_back(in.i32());
                f.push_back(in.u32());
                f.push_back(in.u32());
                // The length tells how much to take; the block stays encoded, and the tests look
                // at its bytes or have it decoded.
                layer.blocks[key] = in.bytes(in.u32());
            }
        }
    }
    EXPECT_TRUE(in.atEnd());
    return out;
}

// A drawing of 100 x 100 whose left 20 columns are a grey of 128, the rest a
// grey of 64, all opaque.
const char* const kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">\n"
    "  <rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#404040\"/>\n"
    "  <rect x=\"0\" y=\"0\" width=\"20\" height=\"100\" fill=\"#808080\"/>\n"
    "</svg>\n";

// Uses the default scale keys 0.8, 1.0 and 1.25, as the source has no keys line. The three images
// separate plain scaling, a half pixel shift, and a size that differs from the cell cut out of the
// drawing.
TEST_F(GraphicsCompilerTest, CellsOfADrawingScaleWithTheKeyAndHalfShiftedCopiesGrowByAPixel)
{
    scratch.write("sheet.svg", kDrawing);
    const std::string source = scratch.write("set.txt", "drawing sheet.svg\n"
                                                        "image 1 rect=0,0,20,20 offset=-12.5,-20\n"
                                                        "image 2 rect=0,0,20,20 halfshift=1,0\n"
                                                        "image 3 rect=20,20,40,20 size=30,10 color=2\n");
    const CToolProcess::Result result = compile("imageset", {source});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const auto images = readImages(scratch.read("out.bin"));

    // Offsets scale too: -12.5 * 0.8 = -10 and -12.5 * 1.25 = -15.625, rounded to -16. Image 3
    // cuts out 40 x 20 but claims 30 x 10, so at 0.8 it stores 32 x 16 pixels with a size of 24 x
    // 8. The half shift of image 2 widens it along x alone.
    const struct
    {
        uint32_t image;
        double key;
        std::vector<int64_t> fields; // width, height, advance, offsetX, offsetY, storedW, storedH
    } cases[] = {
        {1, 0.8, {16, 16, 0, -10, -16, 16, 16}},
        {1, 1.0, {20, 20, 0, -13, -20, 20, 20}}, // -12.5 rounds away from zero
        {1, 1.25, {25, 25, 0, -16, -25, 25, 25}},
        {2, 1.0, {21, 20, 0, 0, 0, 21, 20}},
        {3, 0.8, {24, 8, 0, 0, 0, 32, 16}},
        {3, 1.25, {38, 13, 0, 0, 0, 50, 25}}, // 37.5 and 12.5 round up
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("image " + std::to_string(c.image) + " at " + std::to_string(c.key));
        EXPECT_EQ(images.at(c.image).at(0).fields.at(c.key), c.fields);
    }
    EXPECT_EQ(images.at(3).at(0).colorIndex, 2u);
    EXPECT_EQ(images.at(3).at(0).bytesPerPixel, 2u);

    // A solid grey row of 20 is one opaque run: header 2 | 20 << 3, then 20 ramp positions of 128.
    const std::string& solid = images.at(1).at(0).blocks.at(1.0);
    // Byte 82 is where the first row begins: 2 bytes of header and a 4-byte offset for each of 20
    // rows. The run header keeps the kind in the low three bits and the length above them, so 2 |
    // 20 << 3 is 0xA2.
    EXPECT_EQ(solid.substr(82, 21), hex({0xA2}) + std::string(20, '\x80'));
    // Shifted half a pixel right: the first column is half covered (blended,
    // alpha 128), then 19 opaque pixels, then the last column half covered.
    const std::string& shifted = images.at(2).at(0).blocks.at(1.0);
    // Three runs: 3 bytes for the blended pixel, 1 + 19 for the opaque run and 3 for the last
    // blended pixel, 26 in all. 0x9A is 2 | 19 << 3.
    EXPECT_EQ(shifted.substr(82, 26), hex({0x09, 0x80, 0x80, 0x9A}) + std::string(19, '\x80') + hex({0x09, 0x80, 0x80}));
    // The cell of image 3 at scale 1 crosses from grey 64 into nothing: all 64.
    const std::string& dark = images.at(3).at(0).blocks.at(1.0);
    // A run of 40 does not fit into the five length bits of one byte, so a second byte carries the
    // rest: 0x46 holds 8 and the 0x01 after it adds 32. The 0x40 is the first ramp position, 64.
    EXPECT_EQ(dark.substr(82, 3), hex({0x46, 0x01, 0x40}));
}

// A corner of 20 in a square of 100 leaves edges 60 long. The middle is not written as an image;
// the optional fill only checks that the frame's inner colour matches the one expected.
TEST_F(GraphicsCompilerTest, NinePatchGivesEightPiecesAndChecksTheFrameFill)
{
    scratch.write("sheet.svg", kDrawing);
    const std::string source =
        scratch.write("set.txt", "drawing sheet.svg\nrange \"\" 1 8\nnine-patch 1 rect=0,0,100,100 corner=20\n");
    ASSERT_EQ(compile("imageset", {source}).exitCode, 0);
    const auto images = readImages(scratch.read("out.bin"));
    ASSERT_EQ(images.size(), 8u);
    // bottom, left, right and top edge, then bottom-left, bottom-right, top-left, top-right corner
    const int64_t sizes[8][2] = {{60, 20}, {20, 60}, {20, 60}, {60, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}};
    // Image indices start at 1. The factors 4 / 5 and 5 / 4 divide evenly for 60 and 20, so
    // integer arithmetic is exact: 60 gives 48 and 75, 20 gives 16 and 25.
    for (uint32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const LayerRead& layer = images.at(i + 1).at(0);
        EXPECT_EQ(layer.fields.at(1.0)[0], sizes[i][0]);
        EXPECT_EQ(layer.fields.at(1.0)[1], sizes[i][1]);
        EXPECT_EQ(layer.fields.at(0.8)[0], sizes[i][0] * 4 / 5);
        EXPECT_EQ(layer.fields.at(1.25)[1], sizes[i][1] * 5 / 4);
    }
    // The left column of the drawing is grey 128: the bottom-left corner is all 128.
    EXPECT_EQ(images.at(5).at(0).blocks.at(1.0).substr(82, 21), hex({0xA2}) + std::string(20, '\x80'));

    // The bottom-right corner lies in the grey of 64, so a frame filled with 64 passes and one with 128 fails.
    ASSERT_EQ(compile("imageset", {scratch.write("set.txt", "drawing sheet.svg\n"
                                                            "nine-patch 1 rect=0,0,100,100 corner=20 fill=64\n")})
                  .exitCode,
              0);
    expectFailure(compile("imageset", {scratch.write("set.txt", "drawing sheet.svg\n\n"
                                                                "nine-patch 1 rect=0,0,100,100 corner=20 fill=128\n")}),
                  "set.txt", 3, "gives the fill ramp position 64, not 128");
}

// A sound drawing lies ready, so the cases that name it fail for the reason under test and not for
// want of a file.
TEST_F(GraphicsCompilerTest, MalformedImageSetDescriptionsFailWithFileAndLine)
{
    scratch.write("sheet.svg", kDrawing);
    // Ends inside the tag, so it is present but cannot be parsed.
    scratch.write("broken.svg", "<svg");
    const struct
    {
        const char* what;
        const char* text;
        const char* file;
        int line;
        const char* message;
    } cases[] = {
        {"unknown entry", "picture 1\n", "set.txt", 1, "unknown entry 'picture'"},
        {"layer before an image", "layer rect=0,0,1,1\n", "set.txt", 1, "'layer' needs an image above it"},
        {"image twice", "drawing sheet.svg\nimage 1 rect=0,0,2,2\nimage 1 rect=0,0,2,2\n", "set.txt", 3,
         "image 1 is given twice"},
        {"missing rows", "image 1 pixels=2x2\nrow . .\nimage 2 pixels=1x1\nrow .\n", "set.txt", 1,
         "the layer has 1 of its 2 rows"},
        {"row too short", "image 1 pixels=2x1\nrow .\n", "set.txt", 2, "a row of 2 pixels expected"},
        {"pixel of the wrong width", "image 1 bpp=2 pixels=1x1\nrow ff\n", "set.txt", 2, "needs 4 hex digits"},
        {"row without a literal layer", "row ff\n", "set.txt", 1, "'row' belongs to a layer with pixels="},
        {"three bytes per pixel", "image 1 bpp=3 pixels=1x1\nrow .\n", "set.txt", 1, "bytes per pixel are 1, 2 or 4"},
        {"two sources", "image 1 rect=0,0,1,1 pixels=1x1\n", "set.txt", 1, "one of rect=, pixels= and procedural="},
        {"unknown option", "image 1 rect=0,0,1,1 colour=2\n", "set.txt", 1, "unknown option 'colour'"},
        {"keys after images", "image 1 pixels=1x1\nrow .\nkeys 1.0\n", "set.txt", 3, "stands before the images"},
        {"cells without a drawing", "image 1 rect=0,0,1,1\n", "set.txt", 0, "no 'drawing' is named"},
        {"corners that meet", "drawing sheet.svg\nnine-patch 1 rect=0,0,40,40 corner=20\n", "set.txt", 2,
         "the corners leave no edge between them"},
        {"unreadable drawing", "drawing broken.svg\nimage 1 rect=0,0,1,1\n", "broken.svg", 0, "cannot read the drawing"},
        {"index beyond 65535", "image 70000 pixels=1x1\n", "set.txt", 1, "lies outside 0 to 65535"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectFailure(compile("imageset", {scratch.write("set.txt", c.text)}), c.file, c.line, c.message);
    }
}

// --- fonts ------------------------------------------------------------------

TEST_F(GraphicsCompilerTest, FontOfLiteralGlyphsEndsWithItsMetrics)
{
    // Glyphs given as literal pixels need no typeface, so this font test runs on machines without
    // one.
    scratch.write("glyphs.txt", "keys 1.0\nimage 65 bpp=1 pixels=1x1 offset=0,-1 advance=2\nrow ff\n");
    const std::string table = scratch.write("fonts.txt", "font other 9 9 9 glyphs=none.txt\n"
                                                         "font tiny 5 2 1 glyphs=glyphs.txt\n");
    // The table also lists the font other, whose glyph file does not exist. The run must succeed
    // all the same, so just the font that was asked for may be loaded.
    const CToolProcess::Result result = compile("font", {table, "tiny", scratch.path(".")});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::string bytes = scratch.read("out.bin");
    CByteCursor in(bytesOf(bytes), bytes.size());
    EXPECT_EQ(in.u32(), 1u) << "font version";
    EXPECT_EQ(in.u32(), 1u) << "image set version";
    EXPECT_EQ(in.u32(), 0u) << "no ranges";
    EXPECT_EQ(in.u32(), 1u) << "one glyph";
    EXPECT_EQ(in.u32(), 65u);
    // Skips the rest of the glyph, so that the last 12 bytes remain: the three numbers 5, 2 and 1
    // from the table, in the same order.
    in.bytes(bytes.size() - in.position() - 12);
    EXPECT_EQ(in.i32(), 5);
    EXPECT_EQ(in.i32(), 2);
    EXPECT_EQ(in.i32(), 1);
}

#ifdef ZYN_DEJAVU_DIR
// Checks limits that hold for each glyph and scale, not exact pixels. The codes are the space, A,
// g, j, the bar and a capital with a grave accent, which press against different edges of the
// line.
TEST_F(GraphicsCompilerTest, RenderedGlyphsHaveWholeAdvancesAndInkInsideTheLine)
{
    const std::string table = scratch.write("fonts.txt", "codes 32 65 103 106 124 192\n"
                                                         "lift 124\n"
                                                         "font base 14 3 3 face=DejaVuSans.ttf size=11,15,18.75 "
                                                         "hinting=full\n");
    const CToolProcess::Result result = compile("font", {table, "base", ZYN_DEJAVU_DIR});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::string bytes = scratch.read("out.bin");
    // Drops the 4-byte font version in front and the 12 bytes of metrics at the end, 16 together,
    // which leaves a plain image set.
    const auto glyphs = readImages(bytes.substr(4, bytes.size() - 16));
    ASSERT_EQ(glyphs.size(), 6u);
    for (const auto& [code, layers] : glyphs)
    {
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].colorIndex, 0u);
        EXPECT_EQ(layers[0].bytesPerPixel, 1u);
        ASSERT_EQ(layers[0].fields.size(), 3u) << "keys 0.8, 1.0, 1.25";
        for (const auto& [key, f] : layers[0].fields)
        {
            SCOPED_TRACE("code " + std::to_string(code) + " at " + std::to_string(key));
            // The rows the line leaves at this scale: at 0.8 they are 11 above the baseline and 2
            // below, at 1.25 they are 18 and 4.
            const int64_t above = std::lround(14 * key), below = std::lround(3 * key);
            // Width and height here are those of the stored pixels, f[5] and f[6], since the ink
            // matters and not the nominal size.
            const int64_t advance = f[2], offsetX = f[3], offsetY = f[4], width = f[5], height = f[6];
            EXPECT_GT(advance, 0);
            // A glyph without ink, such as the space, has no edges to check, though its advance
            // must still be positive.
            if (width == 0)
                continue;
            EXPECT_GE(offsetX, 0) << "no ink left of the pen";
            EXPECT_LE(offsetX + width, advance) << "no ink beyond the advance";
            EXPECT_GE(offsetY, -above) << "no ink above the line";
            EXPECT_LE(offsetY + height, below) << "no ink below the line gap";
            // offsetY + height is the first row below the ink, counted from the baseline, so more
            // than 1 means at least two rows of descender.
            if (code == 'g' || code == 'j')
            {
                EXPECT_GT(offsetY + height, 1) << "the descender is whole";
            }
            // The bar is named in the lift line: it is moved up until its lower end meets the
            // limit, so equality is expected and not just an upper bound.
            if (code == '|')
            {
                EXPECT_EQ(offsetY + height, below) << "the bar, longer than the line's descent, rises just clear of it";
            }
        }
    }
    // At scale 1 the capital A stands on the baseline, about 11 pixels tall; the g descends below it.
    const std::vector<int64_t>& a = glyphs.at(65)[0].fields.at(1.0);
    // Top offset plus height is 0 when the last row of ink lies directly over the baseline, for
    // example -11 + 11.
    EXPECT_EQ(a[4] + a[6], 0);
    EXPECT_NEAR(-a[4], 11, 1);
    const std::vector<int64_t>& g = glyphs.at(103)[0].fields.at(1.0);
    EXPECT_GT(g[4] + g[6], 0);
    EXPECT_EQ(glyphs.at(32)[0].fields.at(1.0)[5], 0) << "the space has no ink";
}

// A single size is multiplied by the key, so size=15 gives 12 at 0.8. Ink outside the line must
// stop the compile instead of being clipped, and the message must carry the arithmetic that led to
// the limit.
TEST_F(GraphicsCompilerTest, GlyphWhoseInkPassesItsRowsFailsTheFontNamingFontKeyAndCharacter)
{
    // DejaVu at 12 pixels per em (15 at scale 0.8) puts the g three rows below
    // the baseline; the line leaves round(3 x 0.8) = 2.
    const struct
    {
        const char* table;
        const char* font;
        // The line of the font entry in the table, not of the codes entry that lists the glyph.
        int line;
        const char* message;
    } cases[] = {
        {"codes 65 103\nkeys 0.8 1.0\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", "base", 3,
         "font 'base' at key 0.8: U+0067 'g' reaches 3 rows below the baseline, where the line leaves 2 (lineGap 3 x "
         "0.8)"},
        {"codes 192\nkeys 1.0\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", "base", 3,
         "font 'base' at key 1: U+00C0 reaches 15 rows above the baseline, where the line leaves 14 (lineHeight 14 x "
         "1)"},
        // Lifting moves a glyph only upwards: a bar taller than the whole line still fails.
        {"codes 124\nlift 124\nkeys 1.0\n\nfont low 8 1 1 face=DejaVuSans.ttf size=15\n", "low", 5,
         "font 'low' at key 1: U+007C '|' reaches"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        const std::string table = scratch.write("fonts.txt", c.table);
        expectFailure(compile("font", {table, c.font, ZYN_DEJAVU_DIR}), "fonts.txt", c.line, c.message);
    }
}

// The first font scales one size: 12, 15 and 18.75. The second sets 10, 15 and 18.75 with full
// hinting at 1.0. So at 0.8 the size differs, at 1.0 only the hinting, and at 1.25 nothing, where
// both must agree byte for byte.
TEST_F(GraphicsCompilerTest, EachKeyTakesItsOwnSizeAndHinting)
{
    // EXPECT inside the lambda, because it returns a value and ASSERT would not compile there.
    auto compileGlyphs = [&](const std::string& options) {
        const std::string table = scratch.write("fonts.txt", "codes 77 97\nfont base 14 3 3 face=DejaVuSans.ttf " +
                                                                 options + "\n");
        const CToolProcess::Result result = compile("font", {table, "base", ZYN_DEJAVU_DIR});
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::string bytes = scratch.read("out.bin");
        return readImages(bytes.substr(4, bytes.size() - 16));
    };
    const auto scaled = compileGlyphs("size=15");
    const auto own = compileGlyphs("size=10,15,18.75 hinting=light,full,light");
    const LayerRead& scaledM = scaled.at('M')[0];
    const LayerRead& ownM = own.at('M')[0];
    EXPECT_LT(ownM.fields.at(0.8)[2], scaledM.fields.at(0.8)[2]) << "10 pixels per em, not 15 x 0.8";
    EXPECT_EQ(ownM.fields.at(1.25), scaledM.fields.at(1.25));
    EXPECT_EQ(ownM.blocks.at(1.25), scaledM.blocks.at(1.25));
    // Two letters are tried, and one difference in pixels or in measurements is enough, since
    // hinting may leave a single letter as it was.
    bool hintedOtherwise = false;
    for (const uint32_t code : {uint32_t{'M'}, uint32_t{'a'}})
        hintedOtherwise = hintedOtherwise || own.at(code)[0].blocks.at(1.0) != scaled.at(code)[0].blocks.at(1.0) ||
                          own.at(code)[0].fields.at(1.0) != scaled.at(code)[0].fields.at(1.0);
    EXPECT_TRUE(hintedOtherwise) << "full hinting at 1.0 renders other pixels than light hinting";
}

// A glyph's alpha pixels by row from the baseline (negative above it) and
// column from the pen.
std::map<std::pair<int64_t, int64_t>, uint8_t> glyphPixels(const LayerRead& layer, double key)
{
    // The offsets move pixel positions from the stored box to the pen and baseline, so glyphs cut
    // to different boxes can be compared directly.
    const std::vector<int64_t>& f = layer.fields.at(key);
    const int64_t offsetX = f[3], offsetY = f[4], width = f[5], height = f[6];
    // The decoder gives four bytes per pixel with alpha last, hence the * 4 + 3 below.
    const std::vector<uint8_t> rgba =
        CRunLengthDecoder::decode(layer.blocks.at(key), static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1);
    // Holds only pixels with some alpha, so an empty map means no ink. The key is row first, so
    // begin() is a pixel of the top row.
    std::map<std::pair<int64_t, int64_t>, uint8_t> out;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            if (const uint8_t alpha = rgba[static_cast<size_t>((y * width + x) * 4 + 3)])
                out[{offsetY + y, offsetX + x}] = alpha;
    return out;
}

TEST_F(GraphicsCompilerTest, MarkedCapitalIsItsBaseLetterWithTheFirstFormThatFitsOverIt)
{
    // At 13.75 x 0.8 = 11 pixels per em, fully hinted, the A fills the 8 rows
    // over the baseline; a line of 14 x 0.8 leaves 3 rows over it, of 12 x
    // 0.8 two.
    const std::string marks = "mark 0.8 grave #./.# 192:65\n"
                              "mark 0.8 ring .#./#.#/.#.|##/## 197:65\n";
    // Forms of a mark are parted by a bar and its rows by a slash. A 14 line leaves 11 - 8 = 3
    // rows over the A: the two-row grave gets a clear row, and the three-row ring just fits. A 12
    // line leaves 10 - 8 = 2, so the grave sits on the letter and the ring falls back to its
    // two-row form.
    const struct
    {
        int lineHeight;
        uint32_t code;
        std::vector<std::string> mark; // from the line's top row down to the letter
    } cases[] = {
        {14, 192, {"#.", ".#", ".."}},    // one row clear of the letter
        {12, 192, {"#.", ".#"}},          // right on it
        {14, 197, {".#.", "#.#", ".#."}}, // the round ring, right on it
        {12, 197, {"##", "##"}},          // the next form
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("lineHeight " + std::to_string(c.lineHeight) + ", code " + std::to_string(c.code));
        const std::string table = scratch.write("fonts.txt", "codes 65 192 197\nkeys 0.8\n" + marks + "font base " +
                                                                 std::to_string(c.lineHeight) +
                                                                 " 3 3 face=DejaVuSans.ttf size=13.75 hinting=full\n");
        const CToolProcess::Result result = compile("font", {table, "base", ZYN_DEJAVU_DIR});
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
        const std::string bytes = scratch.read("out.bin");
        const auto glyphs = readImages(bytes.substr(4, bytes.size() - 16));
        const auto letter = glyphPixels(glyphs.at('A')[0], 0.8);
        const auto marked = glyphPixels(glyphs.at(c.code)[0], 0.8);
        ASSERT_FALSE(letter.empty());
        // The first key of the map has the smallest row, and the rows count upwards as negative
        // numbers, so this is the top of the letter.
        const int64_t letterTop = letter.begin()->first.first;
        ASSERT_EQ(letterTop, -8);
        // Started at the opposite extremes so that the first pixel sets both.
        int64_t left = INT64_MAX, right = INT64_MIN;
        for (const auto& [at, alpha] : letter)
            left = std::min(left, at.second), right = std::max(right, at.second);

        // Splits the glyph at the letter's top row: whatever lies higher is the mark. This works
        // because a mark stands wholly above the letter.
        std::map<std::pair<int64_t, int64_t>, uint8_t> body, mark;
        for (const auto& [at, alpha] : marked)
            (at.first >= letterTop ? body : mark)[at] = alpha;
        EXPECT_EQ(body, letter) << "the letter's own pixels, unchanged";
        ASSERT_FALSE(mark.empty());
        int64_t markLeft = INT64_MAX, markRight = INT64_MIN;
        for (const auto& [at, alpha] : mark)
        {
            EXPECT_EQ(alpha, 255) << "whole pixels";
            markLeft = std::min(markLeft, at.second), markRight = std::max(markRight, at.second);
        }
        std::vector<std::string> rows;
        // Redraws the rows directly over the letter as text, between the mark's outermost columns,
        // so the result can be compared with the expected pattern, blank rows included.
        for (int64_t row = letterTop - static_cast<int64_t>(c.mark.size()); row < letterTop; ++row)
        {
            rows.emplace_back();
            for (int64_t column = markLeft; column <= markRight; ++column)
                rows.back().push_back(mark.count({row, column}) ? '#' : '.');
        }
        EXPECT_EQ(rows, c.mark);
        EXPECT_GE(mark.begin()->first.first, -std::lround(c.lineHeight * 0.8)) << "inside the line";
        // Positions are whole pixels, so a mark of even width over a letter of odd width cannot be
        // exactly centred; one pixel of play allows for that.
        EXPECT_NEAR((markLeft + markRight) / 2.0, (left + right) / 2.0, 1.0) << "over the middle of the A";
        EXPECT_EQ(glyphs.at(c.code)[0].fields.at(0.8)[2], glyphs.at('A')[0].fields.at(0.8)[2]) << "the advance";
    }
}

// The letters are checked in pairs because the gap depends on two glyphs: how far the left one
// reaches and where the mark of the right one begins.
TEST_F(GraphicsCompilerTest, MarksOverTheNarrowIKeepAColumnClearBeforeTheNextGlyph)
{
    // At 11 pixels per em the I advances 3 pixels; a circumflex or a
    // diaeresis is 3 wide over it, and set side by side two of them joined.
    const std::string table = scratch.write("fonts.txt", "codes 73 204 205 206 207\nkeys 0.8\n"
                                                         "mark 0.8 grave #./.# 204:73\n"
                                                         "mark 0.8 acute .#/#. 205:73\n"
                                                         "mark 0.8 circumflex .#./#.# 206:73\n"
                                                         "mark 0.8 diaeresis #.# 207:73\n"
                                                         "font base 14 3 3 face=DejaVuSans.ttf size=13.75 "
                                                         "hinting=full\n");
    const CToolProcess::Result result = compile("font", {table, "base", ZYN_DEJAVU_DIR});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const std::string bytes = scratch.read("out.bin");
    const auto glyphs = readImages(bytes.substr(4, bytes.size() - 16));
    const auto letter = glyphPixels(glyphs.at('I')[0], 0.8);
    ASSERT_FALSE(letter.empty());
    const int64_t letterTop = letter.begin()->first.first;
    const int64_t letterAdvance = glyphs.at('I')[0].fields.at(0.8)[2];

    // The mark's outermost columns, both inclusive, counted from the pen.
    struct Marked
    {
        uint32_t code;
        int64_t advance, left, right;
    };
    std::vector<Marked> marked;
    for (const uint32_t code : {204u, 205u, 206u, 207u})
    {
        SCOPED_TRACE("code " + std::to_string(code));
        std::map<std::pair<int64_t, int64_t>, uint8_t> body;
        Marked m{code, glyphs.at(code)[0].fields.at(0.8)[2], INT64_MAX, INT64_MIN};
        // Rows from the letter's top downwards belong to the letter, the rows above to the mark.
        // Only the mark's extent is kept, but the letter's pixels are compared in full.
        for (const auto& [at, alpha] : glyphPixels(glyphs.at(code)[0], 0.8))
            if (at.first >= letterTop)
                body[at] = alpha;
            else
                m.left = std::min(m.left, at.second), m.right = std::max(m.right, at.second);
        EXPECT_EQ(body, letter) << "the letter's own pixels, in their place";
        // If no pixel lay above the letter, left would still be the largest and right the smallest
        // value, and the test would go on with nonsense.
        ASSERT_LE(m.left, m.right) << "a mark";
        // A mark that ends in column 2 needs column 3 clear, so the next pen position is 4, that
        // is right + 2. Otherwise the advance of the plain letter must be kept.
        EXPECT_TRUE(m.advance == letterAdvance || m.advance == m.right + 2)
            << "the advance grows only for the clear column: " << m.advance << " over a mark to column " << m.right;
        marked.push_back(m);
    }
    // The next mark begins at first.advance + second.left. With right 2 and left 0, an advance of
    // 4 passes, 3 < 4, while an advance of 3 would let the marks touch.
    for (const Marked& first : marked)
        for (const Marked& second : marked)
            EXPECT_LT(first.right + 1, first.advance + second.left)
                << "codes " << first.code << " and " << second.code << " set side by side";
}

// The same table is compiled with and without the mark line, so a difference can come only from
// the mark.
TEST_F(GraphicsCompilerTest, MarkAppliesAtItsKeyOnlyAndFailsTheFontWhereTheLineHasNoRoomForIt)
{
    // One size and one hinting for each of the two keys 0.8 and 1.25.
    const std::string font = "font base 14 3 3 face=DejaVuSans.ttf size=11,18.4 hinting=full,light\n";
    auto compileGlyphs = [&](const std::string& marks) {
        const std::string table = scratch.write("fonts.txt", "codes 65 193\nkeys 0.8 1.25\n" + marks + font);
        const CToolProcess::Result result = compile("font", {table, "base", ZYN_DEJAVU_DIR});
        EXPECT_EQ(result.exitCode, 0) << result.errorText;
        const std::string bytes = scratch.read("out.bin");
        return readImages(bytes.substr(4, bytes.size() - 16));
    };
    const auto face = compileGlyphs("");
    const auto marked = compileGlyphs("mark 0.8 acute .#/#. 193:65\n");
    // At 0.8 the accented letter must change; at 1.25 its pixels and measurements must stay those
    // of the typeface, and the plain A must be untouched at both keys.
    EXPECT_NE(marked.at(193)[0].blocks.at(0.8), face.at(193)[0].blocks.at(0.8));
    EXPECT_EQ(marked.at(193)[0].blocks.at(1.25), face.at(193)[0].blocks.at(1.25));
    EXPECT_EQ(marked.at(193)[0].fields.at(1.25), face.at(193)[0].fields.at(1.25));
    EXPECT_EQ(marked.at('A')[0].blocks, face.at('A')[0].blocks);

    // A line of 10 x 0.8 rows has none over the 8 rows of the A.
    const std::string table = scratch.write("fonts.txt", "codes 65 193\nkeys 0.8\n\nmark 0.8 acute .#/#. 193:65\n"
                                                         "font low 10 3 3 face=DejaVuSans.ttf size=13.75 hinting=full\n");
    expectFailure(compile("font", {table, "low", ZYN_DEJAVU_DIR}), "fonts.txt", 4,
                  "font 'low' at key 0.8: U+00C1 has no room for the mark 'acute': its lowest form takes 2 rows over "
                  "the letter, where the line leaves 0 (lineHeight 10 x 0.8)");
}

// 19968 is 0x4E00, a character that the message must name in its hexadecimal form.
TEST_F(GraphicsCompilerTest, FontFailsForACodeTheFaceLacksAndForAnUnknownName)
{
    const std::string table = scratch.write("fonts.txt", "codes 65 19968\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n");
    const CToolProcess::Result missing = compile("font", {table, "base", ZYN_DEJAVU_DIR});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errorText.find("has no glyph for U+4E00"), std::string::npos) << missing.errorText;
    // The same table still lists the code that the face lacks, yet the unknown font name is what
    // must be reported, and with no line, since the name comes from the command line.
    expectFailure(compile("font", {table, "title", ZYN_DEJAVU_DIR}), "fonts.txt", 0, "names no font 'title'");
}

TEST_F(GraphicsCompilerTest, MalformedFontTablesFailWithFileAndLine)
{
    const struct
    {
        const char* table;
        int line;
        const char* message;
    } cases[] = {
        {"codes 65\nfont base 14 3 3 face=DejaVuSans.ttf size=10,15\n", 2,
         "size= takes one value, or one per scale key (3)"},
        {"codes 65\nfont base 14 3 3 face=DejaVuSans.ttf size=10,15,x\n", 2, "'x' is not a number"},
        {"codes 65\nfont base 14 3 3 face=DejaVuSans.ttf size=3,15,18\n", 2, "a size lies between 4 and 200 pixels"},
        {"codes 65\nfont base 14 3 3 face=DejaVuSans.ttf size=15 hinting=light,full\n", 2,
         "hinting= takes one value, or one per scale key (3)"},
        {"codes 65\nfont base 14 3 3 face=DejaVuSans.ttf size=15 hinting=strong\n", 2,
         "hinting is 'light' or 'full', not 'strong'"},
        {"codes 65\nlift\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2, "'lift' takes at least one code"},
        {"codes 65\nlift 95\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 0,
         "'lift' names 95, which 'codes' does not list"},
        {"codes 65 193\nmark 0.8 acute .#/#.\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "'mark' takes a scale key, a name, its forms and at least one <code>:<base letter>"},
        {"codes 65 193\nmark 0.8 acute .#/#.. 193:65\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "a mark's form is rows of '#' and '.' of one width, parted by '/', not '.#/#..'"},
        {"codes 65 193\nmark 0.8 acute .#|x 193:65\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "a mark's form is rows of '#' and '.' of one width, parted by '/', not 'x'"},
        {"codes 65 193\nmark 0.8 acute ../.. 193:65\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "the mark's form '../..' has no ink"},
        {"codes 65 193\nmark 0.8 acute .#/#. 193\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "'193' is not <code>:<base letter>"},
        {"codes 65 193\nmark 0.9 acute .#/#. 193:65\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "'mark' names the key 0.9, which 'keys' does not list"},
        {"codes 65\nmark 0.8 acute .#/#. 193:65\nfont base 14 3 3 face=DejaVuSans.ttf size=15\n", 2,
         "'mark' names 193, which 'codes' does not list"},
        {"codes 65 193\nmark 0.8 acute .#/#. 193:65\nmark 0.8 grave #./.# 193:65\n"
         "font base 14 3 3 face=DejaVuSans.ttf size=15\n",
         3, "193 has a mark already at key 0.8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        const std::string table = scratch.write("fonts.txt", c.table);
        expectFailure(compile("font", {table, "base", ZYN_DEJAVU_DIR}), "fonts.txt", c.line, c.message);
    }
}
#endif

} // namespace
} // namespace zyn
