/*
 * Checks the embedded fonts of kFonts at the scales 0.8, 1.0 and 1.25: their glyph set, metrics,
 * ink boxes and the accents of their capitals. The tests load each font through readEmbeddedFont
 * and mostly work on the stored variants, whose rows count downward from the baseline at 0. For
 * the accents, variantAt picks one scale, and accentOf and markOf decode the pixels above the base
 * letter's top. accentOf keeps only strong ink and drops its position, to compare shapes; markOf
 * keeps all ink and its position, to compare spacing. The last test uses only the line metrics.
 */
#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tools/gfxcommon/CFontFile.h"
#include "Tools/gfxcommon/CGfxReader.h"
#include "Tools/gfxcommon/CRunLengthDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Builds the list in ascending order, because the test compares it element by element with the
// stored codes. The four groups hold 95 + 6 + 62 + 26 = 189 codes.
std::vector<uint32_t> expectedCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (const uint32_t c : {161u, 170u, 181u, 183u, 186u, 191u})
        codes.push_back(c);
    // 215 and 247 are the multiplication and division signs, the two characters in this range that
    // are not letters.
    for (uint32_t c = 192; c <= 255; ++c)
        if (c != 215 && c != 247)
            codes.push_back(c);
    for (const uint32_t c : {305u, 321u, 322u, 338u, 339u, 352u, 353u, 376u, 381u, 382u, 402u, 731u, 915u, 920u, 931u,
                             934u, 937u, 945u, 948u, 949u, 956u, 960u, 963u, 964u, 966u, 8710u})
        codes.push_back(c);
    return codes;
}

struct Metrics
{
    int32_t lineHeight, lineGap, capTop;
};

// Keyed by the resource's file name without its extension; the values are pixels at scale 1.0.
const std::map<std::string, Metrics> kFonts = {
    {"base", {14, 3, 3}},     {"base_b", {14, 3, 3}},     {"micro", {14, 3, 2}},  {"micro_b", {14, 3, 2}},
    {"micro-sm", {11, 3, 2}}, {"micro-sm_b", {11, 3, 2}}, {"small", {10, 3, 3}},  {"small_b", {10, 3, 3}},
    {"title", {16, 5, 4}},    {"title_b", {17, 5, 5}},
};

CFontFile readEmbeddedFont(const std::string& font)
{
    const std::string name = "../../../Gfx/Fonts/" + font + ".fnt";
    std::string_view payload;
    // A fatal ASSERT needs a function that returns void, so a missing resource is recorded here as
    // a failure and the reader still runs.
    EXPECT_TRUE(CEmbeddedResource::find(name, payload)) << name;
    CGfxReader in(name, payload);
    return CFontFile::read(in);
}

long roundHalfAway(double value)
{
    // Halves move away from zero whatever the current rounding mode: 14 * 1.25 = 17.5 becomes 18,
    // and 10 * 1.25 = 12.5 becomes 13.
    return std::lround(value);
}

TEST(AuthoredFontTest, EveryFontHoldsTheGlyphsWithWholeAdvancesAndItsMetricsAndKeepsInkInsideTheLine)
{
    const std::vector<uint32_t> codes = expectedCodes();
    // Guards the expected list itself, so that an edit to it shows up here and not as a mismatch
    // in every font.
    ASSERT_EQ(codes.size(), 189u);
    for (const auto& [font, metrics] : kFonts)
    {
        SCOPED_TRACE(font);
        const CFontFile file = readEmbeddedFont(font);
        EXPECT_EQ(file.lineHeight, metrics.lineHeight);
        EXPECT_EQ(file.lineGap, metrics.lineGap);
        EXPECT_EQ(file.capTop, metrics.capTop);
        // Only images is walked below, so a glyph held in ranges would escape the checks.
        EXPECT_TRUE(file.glyphs.ranges.empty());
        std::vector<uint32_t> stored;
        for (const auto& [code, layers] : file.glyphs.images)
        {
            stored.push_back(code);
            SCOPED_TRACE("code " + std::to_string(code));
            ASSERT_EQ(layers.size(), 1u);
            EXPECT_EQ(layers[0].colorIndex, 0u);
            EXPECT_EQ(layers[0].bytesPerPixel, 1u);
            std::vector<double> keys;
            for (const CImageSetFile::Variant& v : layers[0].variants)
            {
                keys.push_back(v.key);
                // The advance is stored as a double but must be a whole number of pixels.
                EXPECT_EQ(v.advance, std::floor(v.advance));
                EXPECT_GT(v.advance, 0.0);
                // A glyph without ink has no box to test, but its key and advance have been
                // checked by now.
                if (v.storedWidth == 0)
                    continue;
                // The rows a glyph may use, rounded as the line metrics are. For title_b at 1.25,
                // 21.25 and 6.25 become 21 and 6, so ink may lie in rows -21 to 5.
                const long above = roundHalfAway(metrics.lineHeight * v.key), below = roundHalfAway(metrics.lineGap * v.key);
                EXPECT_GE(v.offsetX, 0);
                // Together with the check above, this keeps the ink between the pen and the next
                // pen position.
                EXPECT_LE(v.offsetX + static_cast<double>(v.storedWidth), v.advance);
                EXPECT_GE(v.offsetY, -above);
                EXPECT_LE(v.offsetY + static_cast<long>(v.storedHeight), below);
            }
            // Compares order as well as values, so a missing, repeated or swapped scale fails.
            EXPECT_EQ(keys, (std::vector<double>{0.8, 1.0, 1.25}));
        }
        // Fails on a missing glyph, an additional one or one out of order.
        EXPECT_EQ(stored, codes);
    }
}

TEST(AuthoredFontTest, ACharacterInkedAtOneScaleIsInkedAtEvery)
{
    // A glyph the line has no room for must not lose its ink at one scale:
    // the underscore below the rows of a small scale once vanished there.
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        for (const auto& [code, layers] : file.glyphs.images)
        {
            // Counts the scales with ink. None is accepted, for a character that is blank
            // throughout, and so is all of them; a count in between fails.
            size_t inked = 0;
            for (const CImageSetFile::Variant& v : layers.at(0).variants)
                inked += v.storedWidth > 0 && v.storedHeight > 0;
            EXPECT_TRUE(inked == 0 || inked == layers.at(0).variants.size())
                << font << ": code " << code << " has ink at " << inked << " of its scales";
        }
    }
}

TEST(AuthoredFontTest, CapitalsStandOnTheBaselineAboutLineHeightMinusCapTopTall)
{
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        // H and E have flat tops and feet, so their ink boxes show the cap height and the baseline
        // directly.
        for (const uint32_t code : {uint32_t{'H'}, uint32_t{'E'}})
            for (const CImageSetFile::Variant& v : file.glyphs.images.at(code).at(0).variants)
                if (v.key == 1.0)
                {
                    // offsetY plus the height is the first row below the ink; 0 means the letter's
                    // last row sits directly on the baseline.
                    EXPECT_EQ(v.offsetY + static_cast<int32_t>(v.storedHeight), 0) << font;
                    // offsetY is negative above the baseline, so its negation is the letter's
                    // height. For base, 14 - 3 = 11, and 10 to 12 rows pass.
                    EXPECT_NEAR(-v.offsetY, metrics.lineHeight - metrics.capTop, 1) << font;
                }
    }
}

// Returns a reference into file, which must outlive it. A code that is not stored throws from
// at(), and a key that is not stored throws below; either one fails the calling test. Keys are
// compared exactly, which works for the literals 0.8, 1.0 and 1.25 that the first test requires.
const CImageSetFile::Variant& variantAt(const CFontFile& file, uint32_t code, double key)
{
    for (const CImageSetFile::Variant& v : file.glyphs.images.at(code).at(0).variants)
        if (v.key == key)
            return v;
    throw std::out_of_range("no variant at the key");
}

// The accent of a capital: its ink of at least half strength in the rows
// above its base letter's ink, cut to the box of that ink, one string a row.
std::vector<std::string> accentOf(const CFontFile& file, uint32_t code, uint32_t base, double key)
{
    const CImageSetFile::Variant& v = variantAt(file, code, key);
    // The plain letter's top row at the same scale marks where the accent ends. This relies on the
    // accented capital keeping its base letter at the same height.
    const int32_t baseTop = variantAt(file, base, key).offsetY;
    const std::vector<uint8_t> pixels = CRunLengthDecoder::decode(v.block, v.storedWidth, v.storedHeight, 1);
    std::vector<std::string> rows;
    // The starting values are the reverse of a real box, so the first inked row replaces both.
    size_t left = std::string::npos, right = 0;
    // Stops at the base letter's top: with offsetY -11 and baseTop -9, only rows 0 and 1 are read.
    for (int32_t y = 0; y < static_cast<int32_t>(v.storedHeight) && v.offsetY + y < baseTop; ++y)
    {
        std::string row;
        // The decoded data is read as four bytes a pixel, with the ink's strength in the fourth;
        // 128 and above counts as strong.
        for (uint32_t x = 0; x < v.storedWidth; ++x)
            row.push_back(pixels[(static_cast<size_t>(y) * v.storedWidth + x) * 4 + 3] >= 128 ? '#' : '.');
        // Drops blank rows only before the first ink. A later blank row is kept, because a gap
        // inside an accent is part of its shape.
        if (row.find('#') == std::string::npos && rows.empty())
            continue;
        // A blank row leaves both bounds alone: find gives npos, the largest size_t, which min
        // ignores, and rfind's npos + 1 wraps to 0, which max ignores.
        left = std::min(left, row.find('#')), right = std::max(right, row.rfind('#') + 1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().find('#') == std::string::npos)
        rows.pop_back();
    // All rows are cut at the same columns, so their alignment to each other survives. If there
    // are no rows, the npos still in left is never used.
    for (std::string& row : rows)
        row = row.substr(left, right - left);
    return rows;
}

std::string picture(const std::vector<std::string>& rows)
{
    std::string out;
    for (const std::string& row : rows)
        out += "  " + row + "\n";
    return out;
}

// base is the letter whose top bounds the accent, and accent is a label: two entries with the same
// label may look alike.
struct AccentedCapital
{
    uint32_t code;
    uint32_t base;
    const char* accent;
};

const AccentedCapital kAccentedCapitals[] = {
    {0xC0, 'A', "grave"}, {0xC1, 'A', "acute"}, {0xC2, 'A', "circumflex"},
    {0xC3, 'A', "tilde"}, {0xC4, 'A', "diaeresis"}, {0xC5, 'A', "ring"},
    {0xC8, 'E', "grave"}, {0xC9, 'E', "acute"}, {0xCA, 'E', "circumflex"}, {0xCB, 'E', "diaeresis"},
    {0xCC, 'I', "grave"}, {0xCD, 'I', "acute"}, {0xCE, 'I', "circumflex"}, {0xCF, 'I', "diaeresis"},
    {0xD1, 'N', "tilde"},
    {0xD2, 'O', "grave"}, {0xD3, 'O', "acute"}, {0xD4, 'O', "circumflex"},
    {0xD5, 'O', "tilde"}, {0xD6, 'O', "diaeresis"},
    {0xD9, 'U', "grave"}, {0xDA, 'U', "acute"}, {0xDB, 'U', "circumflex"}, {0xDC, 'U', "diaeresis"},
    {0xDD, 'Y', "acute"}, {0x178, 'Y', "diaeresis"},
    {0x160, 'S', "caron"}, {0x17D, 'Z', "caron"},
};

TEST(AuthoredFontTest, AccentsOverTheCapitalsDifferInShapeAtTheSmallestScale)
{
    // At the smallest scale the faces' accents once blurred into a grey pixel
    // or two: the acute could not be told from the grave, nor the tilde from
    // the circumflex. A reader tells them apart by the shape of the strong
    // ink above the letter, wherever it sits.
    const auto& capitals = kAccentedCapitals;
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        std::vector<std::vector<std::string>> accents;
        std::string faults;
        for (const auto& c : capitals)
        {
            // An accent too faint to reach half strength comes back empty and is reported by its
            // code.
            accents.push_back(accentOf(file, c.code, c.base, 0.8));
            if (accents.back().empty())
                faults += "code " + std::to_string(c.code) + " has no strong ink over its letter\n";
        }
        // Visits each pair once and skips pairs with the same label. Testing accents[i] for
        // emptiness is enough, since equality then rules out an empty accents[j].
        for (size_t i = 0; i < accents.size(); ++i)
            for (size_t j = i + 1; j < accents.size(); ++j)
                if (std::string(capitals[i].accent) != capitals[j].accent && !accents[i].empty() &&
                    accents[i] == accents[j])
                    faults += std::string("the ") + capitals[i].accent + " of code " + std::to_string(capitals[i].code) +
                              " looks like the " + capitals[j].accent + " of code " + std::to_string(capitals[j].code) +
                              ":\n" + picture(accents[i]);
        // The faults of a font are gathered first, so one failure shows every confusable pair with
        // its picture.
        EXPECT_EQ(faults, "") << font << " at 0.8";
    }
}

// The mark of a capital: every inked pixel above its base letter's ink, by
// row from the baseline and column from the pen, with the capital's advance.
struct Mark
{
    // left and right are inclusive columns; the defaults describe an empty mark, whose right lies
    // before its left.
    long advance = 0;
    long left = 0;
    long right = -1;
    // Keyed by row, then column. Only inked pixels are entered, so callers test whether a key
    // exists.
    std::map<std::pair<long, long>, bool> ink;
};

Mark markOf(const CFontFile& file, uint32_t code, uint32_t base, double key)
{
    const CImageSetFile::Variant& v = variantAt(file, code, key);
    const int32_t baseTop = variantAt(file, base, key).offsetY;
    const std::vector<uint8_t> pixels = CRunLengthDecoder::decode(v.block, v.storedWidth, v.storedHeight, 1);
    Mark out;
    out.advance = static_cast<long>(v.advance);
    // Any ink above zero counts here, unlike in accentOf, because even a faint pixel can close the
    // gap to the next mark.
    for (int32_t y = 0; y < static_cast<int32_t>(v.storedHeight) && v.offsetY + y < baseTop; ++y)
        for (uint32_t x = 0; x < v.storedWidth; ++x)
            if (pixels[(static_cast<size_t>(y) * v.storedWidth + x) * 4 + 3] != 0)
            {
                const long column = v.offsetX + static_cast<long>(x);
                // ink must still be empty when the first pixel sets left and right, so the pixel
                // is entered only after both lines.
                out.left = out.ink.empty() ? column : std::min(out.left, column);
                out.right = out.ink.empty() ? column : std::max(out.right, column);
                out.ink[{v.offsetY + y, column}] = true;
            }
    return out;
}

// Two marks as the text engine sets them, the second one advance further.
std::string pairPicture(const Mark& first, const Mark& second)
{
    // The bounds start reversed; if neither mark has ink, the row loop does not run and the
    // picture is empty.
    long top = LONG_MAX, bottom = LONG_MIN;
    for (const Mark* m : {&first, &second})
        for (const auto& [at, inked] : m->ink)
            top = std::min(top, at.first), bottom = std::max(bottom, at.first);
    std::string out;
    for (long row = top; row <= bottom; ++row)
    {
        out += "  ";
        for (long column = 0; column < first.advance + second.advance; ++column)
        {
            // The second mark is looked up in its own columns: with a first advance of 5, column 6
            // of the picture is its column 1.
            const bool inked = first.ink.count({row, column}) || second.ink.count({row, column - first.advance});
            out.push_back(inked ? '#' : '.');
        }
        out += "\n";
    }
    return out;
}

TEST(AuthoredFontTest, MarksOfAccentedCapitalsSetSideBySideKeepAClearColumnBetweenThemAtTheSmallestScale)
{
    // The text engine moves the pen by each glyph's advance and nothing else.
    // Over the narrow I a circumflex once reached into the next glyph's
    // first column, and a circumflexed I before a diaeresised one read as
    // one long mark.
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        std::vector<Mark> marks;
        for (const AccentedCapital& c : kAccentedCapitals)
        {
            marks.push_back(markOf(file, c.code, c.base, 0.8));
            // An empty mark, with right -1 and left 0, would pass the spacing test below
            // unnoticed, so it stops the test here.
            ASSERT_FALSE(marks.back().ink.empty()) << font << ": code " << c.code << " has no mark";
        }
        std::string faults;
        // Every ordered pair counts, a capital beside itself included, because swapping the two
        // changes the gap. The next mark begins at advance + left, and one column before it must
        // be clear. With advance 4 and left 0, a right of 2 leaves column 3 free, while a right of
        // 3 gives 4 >= 4 and is a fault.
        for (size_t i = 0; i < marks.size(); ++i)
            for (size_t j = 0; j < marks.size(); ++j)
                if (marks[i].right + 1 >= marks[i].advance + marks[j].left)
                    faults += "codes " + std::to_string(kAccentedCapitals[i].code) + " and " +
                              std::to_string(kAccentedCapitals[j].code) + ":\n" + pairPicture(marks[i], marks[j]);
        EXPECT_EQ(faults, "") << font << " at 0.8";
    }
}

TEST(AuthoredFontTest, LineMetricsOfTheFontObjectsAtEachScale)
{
    // Per font object its styles (missing ones take the regular font); the
    // text line takes the largest rounded lineHeight and lineGap and the
    // largest rounded lineHeight minus rounded capTop over them.
    const std::map<std::string, std::vector<std::string>> objects = {
        {"base", {"base", "base_b", "small"}}, {"micro", {"micro", "micro_b"}}, {"micro-sm", {"micro-sm", "micro-sm_b"}},
        {"small", {"small", "small_b"}},       {"title", {"title", "title_b"}},
    };
    const struct
    {
        const char* object;
        double scale;
        long lineHeight, lineGap, ascent;
    } cases[] = {
        {"base", 0.8, 11, 2, 9},      {"base", 1.0, 14, 3, 11},      {"base", 1.25, 18, 4, 14},
        {"micro", 0.8, 11, 2, 9},     {"micro", 1.0, 14, 3, 12},     {"micro", 1.25, 18, 4, 15},
        {"micro-sm", 0.8, 9, 2, 7},   {"micro-sm", 1.0, 11, 3, 9},   {"micro-sm", 1.25, 14, 4, 11},
        {"small", 0.8, 8, 2, 6},      {"small", 1.0, 10, 3, 7},      {"small", 1.25, 13, 4, 9},
        {"title", 0.8, 14, 4, 10},    {"title", 1.0, 17, 5, 12},     {"title", 1.25, 21, 6, 15},
    };
    // Each font is read once and shared by all the cases; a style named in objects must also be a
    // key of kFonts, or at() throws.
    std::map<std::string, CFontFile> files;
    for (const auto& [font, metrics] : kFonts)
        files.emplace(font, readEmbeddedFont(font));
    for (const auto& c : cases)
    {
        long lineHeight = 0, lineGap = 0, ascent = 0;
        for (const std::string& style : objects.at(c.object))
        {
            const CFontFile& f = files.at(style);
            // The three maxima are taken separately, so they may come from different styles. For
            // title at 1.0, the bold gives the line height 17, while both styles give the ascent
            // 12.
            lineHeight = std::max(lineHeight, roundHalfAway(f.lineHeight * c.scale));
            lineGap = std::max(lineGap, roundHalfAway(f.lineGap * c.scale));
            // Both terms are rounded before the subtraction, and the order matters: micro at 0.8
            // gives 11 - 2 = 9, where rounding 12 * 0.8 = 9.6 would give 10.
            ascent = std::max(ascent, roundHalfAway(f.lineHeight * c.scale) - roundHalfAway(f.capTop * c.scale));
        }
        EXPECT_EQ(lineHeight, c.lineHeight) << c.object << " at " << c.scale;
        EXPECT_EQ(lineGap, c.lineGap) << c.object << " at " << c.scale;
        EXPECT_EQ(ascent, c.ascent) << c.object << " at " << c.scale;
    }
}

} // namespace
} // namespace zyn
