/*
 * Builds one named font from a table, either from an image-set description or by rendering a face
 * with FreeType. The table is read whole before its entries are checked against each other, so
 * codes, keys, lifts, marks and fonts may come in any order. Then, key by key, each character is
 * rendered to an ink box, given its mark if it has one, lifted if allowed, checked against the
 * rows of the text line and stored as a run-length encoded variant. The renderer holds one current
 * size, which must be set before the glyphs of a key are drawn.
 */
#include "CFontCompiler.h"

#include "CGlyphInk.h"
#include "CGlyphMark.h"
#include "CImageSetCompiler.h"
#include "CRgbaImage.h"
#include "CSourceText.h"

#include "../common/CToolError.h"
#include "../gfxcommon/CRunLengthEncoder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace zyn {
namespace {

// The wanted font's entry, still as text because size and hinting may be lists with one value per
// key. A null line means the font was not found yet.
struct FontLine
{
    const CSourceText::Line* line = nullptr;
    std::string face;
    std::string size;
    std::string hinting;
    std::string glyphs;
};

// The rows of a text line a glyph may fill at one scale: `above` rows over
// the baseline (row -1 is the first) and `below` rows from the baseline down
// (row 0 is the first).
struct Rows
{
    long above = 0;
    long below = 0;
};

// A mark line of the table: at one key, the capitals it stands over, each
// with its base letter.
struct MarkLine
{
    const CSourceText::Line* line = nullptr;
    double key = 0;
    std::string name;
    CGlyphMark mark;
    std::vector<std::pair<uint32_t, uint32_t>> capitals;
};

// Owns one FreeType library and one face. Rendering uses the size set last and copies the pixels
// out, since FreeType reuses the face's glyph slot at the next load.
class CFaceRenderer
{
public:
    CFaceRenderer(const std::string& path)
    {
        if (FT_Init_FreeType(&m_library))
            throw CToolError(path, "FreeType does not start");
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face))
        {
            // The destructor does not run when a constructor throws, so the library is released
            // here by hand.
            FT_Done_FreeType(m_library);
            throw CToolError(path, "FreeType cannot read the face");
        }
        m_path = path;
    }
    ~CFaceRenderer()
    {
        // The face goes first: closing the library also destroys the faces it still holds.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    // A copy would release the same two handles a second time.
    CFaceRenderer(const CFaceRenderer&) = delete;
    CFaceRenderer& operator=(const CFaceRenderer&) = delete;

    void setSize(double pixels)
    {
        // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 pixels become
        // 800. The 0 makes the width follow the height.
        if (FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72))
            throw CToolError(m_path, "cannot set the size " + std::to_string(pixels));
    }

    // Light hinting snaps only heights to the pixel grid; full hinting runs
    // the face's own instructions, which also fit accents and descenders to it.
    CGlyphInk render(uint32_t code, bool fullHinting)
    {
        const FT_UInt index = FT_Get_Char_Index(m_face, code);
        if (index == 0)
            throw CToolError(m_path, "the face has no glyph for U+" + hex(code));
        const FT_Int32 load = fullHinting ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_LIGHT;
        const FT_Render_Mode mode = fullHinting ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_LIGHT;
        if (FT_Load_Glyph(m_face, index, load) || FT_Render_Glyph(m_face->glyph, mode))
            throw CToolError(m_path, "cannot render U+" + hex(code));
        const FT_GlyphSlot slot = m_face->glyph;
        // The advance comes in 1/64 pixel: 709 is 11.08 and becomes 11.
        const long advance = std::lround(slot->advance.x / 64.0);
        // The ink box: pixels that the encoder would not drop as transparent.
        const FT_Bitmap& bitmap = slot->bitmap;
        // The limits start crossed over, so left stays above right when no pixel counts as ink.
        // That case yields a box without ink that still moves the pen, as a space does.
        long left = LONG_MAX, right = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                if (bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x] > 3)
                {
                    left = std::min<long>(left, x), right = std::max<long>(right, x);
                    top = std::min<long>(top, y), bottom = std::max<long>(bottom, y);
                }
        if (left > right)
            return CGlyphInk(advance, 0, 0, 0, 0);
        // The slot's bitmap_top counts up from the baseline while rows here count down: ink
        // starting in bitmap row 1 with a bitmap_top of 12 begins at row -11.
        CGlyphInk out(advance, slot->bitmap_left + left, top - slot->bitmap_top,
                      static_cast<uint32_t>(right - left + 1), static_cast<uint32_t>(bottom - top + 1));
        // Faint pixels inside the box are copied too; the threshold above only sets its edges.
        for (long y = top; y <= bottom; ++y)
            for (long x = left; x <= right; ++x)
                out.setAlpha(out.left() + x - left, out.top() + y - top, bitmap.buffer[y * bitmap.pitch + x]);
        return out;
    }

    // Four digits are enough, as the table accepts codes up to 65535 only.
    static std::string hex(uint32_t code)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(digits[(code >> shift) & 15]);
        return out;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_path;
};

// The glyph's ink as a layer variant, raised by `lift` rows. Ink left of the
// pen moves right and the advance grows to hold the ink.
CImageSetFile::Variant toVariant(const CGlyphInk& glyph, double key, long lift)
{
    CImageSetFile::Variant out;
    out.key = key;
    long advance = glyph.advance();
    if (!glyph.hasInk())
    {
        // A glyph without ink keeps its advance and gets an encoded block of 0 x 0 pixels, so each
        // code still has a variant at this key.
        out.advance = static_cast<double>(advance);
        out.block = CRunLengthEncoder::encode(nullptr, 0, 0, 32, 1);
        return out;
    }
    // Ink at -2, 10 wide, with advance 9 is stored at offset 0 with advance 11. Ink at 3, 10 wide,
    // with advance 9 keeps its offset and gets advance 13.
    long offsetX = glyph.left();
    if (offsetX < 0)
    {
        advance -= offsetX;
        offsetX = 0;
    }
    const uint32_t width = glyph.width();
    const uint32_t height = glyph.height();
    advance = std::max<long>(advance, offsetX + static_cast<long>(width));
    CRgbaImage pixels(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* p = pixels.pixel(x, y);
            // The colour is the same white everywhere; the shape is in the alpha alone.
            p[0] = p[1] = p[2] = 255;
            p[3] = glyph.alpha(glyph.left() + static_cast<long>(x), glyph.top() + static_cast<long>(y));
        }
    out.width = out.storedWidth = width;
    out.height = out.storedHeight = height;
    out.offsetX = static_cast<int32_t>(offsetX);
    // Rows grow downward, so raising the glyph means subtracting the lift.
    out.offsetY = static_cast<int32_t>(glyph.top() - lift);
    out.advance = static_cast<double>(advance);
    out.block = CRunLengthEncoder::encode(pixels.data(), width, height, 32, 1);
    return out;
}

std::string keyText(double key)
{
    std::ostringstream out;
    out << key;
    return out.str();
}

std::string glyphName(uint32_t code)
{
    std::string out = "U+" + CFaceRenderer::hex(code);
    if (code > 32 && code < 127)
        out += std::string(" '") + static_cast<char>(code) + "'";
    return out;
}

// Halves go away from zero: a line height of 18 at key 1.25 is 22.5 and gives 23 rows.
long roundHalfAway(double value)
{
    return std::lround(value);
}

// "a,b,c" split at the commas; one word, or one per key.
std::vector<std::string> perKey(const CSourceText& text, const CSourceText::Line& line, const std::string& option,
                                const std::string& value, size_t keys)
{
    // An empty piece counts as a value: "12," splits into two words, the second empty. With three
    // keys, one or three words pass and two fail.
    std::vector<std::string> out;
    size_t pos = 0;
    while (true)
    {
        const size_t comma = value.find(',', pos);
        out.push_back(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    if (out.size() != 1 && out.size() != keys)
        text.fail(line, option + "= takes one value, or one per scale key (" + std::to_string(keys) + ")");
    return out;
}

} // namespace

CFontFile CFontCompiler::compile(const std::string& tablePath, const std::string& name, const std::string& faceFolder)
{
    const CSourceText text(tablePath);
    std::vector<uint32_t> codes;
    // These scales hold when the table has no 'keys' entry; an entry replaces them all.
    std::vector<double> keys{0.8, 1.0, 1.25};
    std::set<uint32_t> liftable;
    std::vector<MarkLine> marks;
    CFontFile font;
    FontLine found;
    for (const CSourceText::Line& line : text.lines())
    {
        const std::vector<std::string>& w = line.words;
        if (w[0] == "codes")
        {
            for (size_t i = 1; i < w.size(); ++i)
            {
                // Without a dash the first substr takes the whole word, and the range is that
                // single code.
                const size_t dash = w[i].find('-');
                const uint32_t first = static_cast<uint32_t>(text.integer(line, w[i].substr(0, dash), 32, 65535));
                const uint32_t last = dash == std::string::npos
                                          ? first
                                          : static_cast<uint32_t>(text.integer(line, w[i].substr(dash + 1), 32, 65535));
                // The rule reaches across words and lines, so codes stays sorted, which the binary
                // searches below depend on.
                if (last < first || (!codes.empty() && first <= codes.back()))
                    text.fail(line, "codes ascend without repeats");
                for (uint32_t c = first; c <= last; ++c)
                    codes.push_back(c);
            }
        }
        else if (w[0] == "keys")
        {
            keys.clear();
            for (size_t i = 1; i < w.size(); ++i)
            {
                const double key = text.number(line, w[i]);
                if (key <= 0 || (!keys.empty() && key <= keys.back()))
                    text.fail(line, "scale keys are above 0 and ascend");
                keys.push_back(key);
            }
            if (keys.empty())
                text.fail(line, "'keys' takes at least one scale");
        }
        else if (w[0] == "lift")
        {
            if (w.size() < 2)
                text.fail(line, "'lift' takes at least one code");
            for (size_t i = 1; i < w.size(); ++i)
                liftable.insert(static_cast<uint32_t>(text.integer(line, w[i], 32, 65535)));
        }
        else if (w[0] == "mark")
        {
            if (w.size() < 5)
                text.fail(line, "'mark' takes a scale key, a name, its forms and at least one <code>:<base letter>");
            MarkLine mark;
            // The pointer stays good because text outlives the marks; it lets later checks name
            // the mark's own line.
            mark.line = &line;
            mark.key = text.number(line, w[1]);
            mark.name = w[2];
            std::string reason;
            if (!CGlyphMark::parse(w[3], mark.mark, reason))
                text.fail(line, reason);
            for (size_t i = 4; i < w.size(); ++i)
            {
                const size_t colon = w[i].find(':');
                if (colon == std::string::npos)
                    text.fail(line, "'" + w[i] + "' is not <code>:<base letter>");
                mark.capitals.emplace_back(static_cast<uint32_t>(text.integer(line, w[i].substr(0, colon), 32, 65535)),
                                           static_cast<uint32_t>(
                                               text.integer(line, w[i].substr(colon + 1), 32, 65535)));
            }
            marks.push_back(std::move(mark));
        }
        else if (w[0] == "font")
        {
            if (w.size() < 6 || w.size() > 8)
                text.fail(line, "'font' takes a name, lineHeight, lineGap, capTop and face= size= [hinting=], or "
                                "glyphs=");
            // Entries of other fonts are passed over after the word count, so their numbers and
            // options are not checked in this run.
            if (w[1] != name)
                continue;
            // The line pointer doubles as the sign that the font was found, here and after the
            // loop.
            if (found.line)
                text.fail(line, "font '" + name + "' is given twice");
            found.line = &line;
            font.lineHeight = static_cast<int32_t>(text.integer(line, w[2], 0, 1000));
            font.lineGap = static_cast<int32_t>(text.integer(line, w[3], 0, 1000));
            font.capTop = static_cast<int32_t>(text.integer(line, w[4], 0, font.lineHeight));
            const auto options = text.options(line, 5, {"face", "size", "hinting", "glyphs"});
            if (options.count("glyphs"))
            {
                if (options.size() != 1)
                    text.fail(line, "glyphs= stands alone");
                found.glyphs = options.at("glyphs");
            }
            else
            {
                if (!options.count("face") || !options.count("size"))
                    text.fail(line, "a rendered font needs face= and size=");
                found.face = options.at("face");
                found.size = options.at("size");
                found.hinting = options.count("hinting") ? options.at("hinting") : "light";
            }
        }
        else
            text.fail(line, "unknown entry '" + w[0] + "'");
    }
    if (!found.line)
        text.fail("names no font '" + name + "'");
    // Literal glyphs need no codes, keys or face, so the checks below are skipped. The
    // description's path is taken from the table's own folder.
    if (!found.glyphs.empty())
    {
        font.glyphs = CImageSetCompiler::compile(
            (std::filesystem::path(tablePath).parent_path() / found.glyphs).string());
        return font;
    }
    if (codes.empty())
        text.fail("lists no 'codes'");
    // Checked only now, because a 'lift' line may stand before the 'codes' it refers to.
    for (const uint32_t code : liftable)
        if (!std::binary_search(codes.begin(), codes.end(), code))
            text.fail("'lift' names " + std::to_string(code) + ", which 'codes' does not list");
    // Per key, the marked capitals with their mark and base letter.
    std::vector<std::map<uint32_t, std::pair<const MarkLine*, uint32_t>>> marked(keys.size());
    // Keys are compared exactly, so a mark must name a key with the very value listed. The map
    // keeps pointers into marks, which must not grow from here on.
    for (const MarkLine& mark : marks)
    {
        const auto key = std::find(keys.begin(), keys.end(), mark.key);
        if (key == keys.end())
            text.fail(*mark.line, "'mark' names the key " + keyText(mark.key) + ", which 'keys' does not list");
        for (const auto& [code, base] : mark.capitals)
        {
            // The base letter has to be a character of the font as well, not just the capital.
            for (const uint32_t listed : {code, base})
                if (!std::binary_search(codes.begin(), codes.end(), listed))
                    text.fail(*mark.line, "'mark' names " + std::to_string(listed) + ", which 'codes' does not list");
            if (!marked[static_cast<size_t>(key - keys.begin())].emplace(code, std::make_pair(&mark, base)).second)
                text.fail(*mark.line, std::to_string(code) + " has a mark already at key " + keyText(mark.key));
        }
    }

    // One size at scale 1, multiplied by each key, or each key's own size.
    const CSourceText::Line& line = *found.line;
    const std::vector<std::string> sizeWords = perKey(text, line, "size", found.size, keys.size());
    const std::vector<std::string> hintingWords = perKey(text, line, "hinting", found.hinting, keys.size());
    std::vector<double> sizes;
    std::vector<bool> fullHinting;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        // A single size scales with the key, so 16 at key 1.25 renders at 20 pixels; listed sizes
        // are used as they stand. The limits apply to the resulting pixels.
        const double size = sizeWords.size() == 1 ? text.number(line, sizeWords[0]) * keys[k]
                                                  : text.number(line, sizeWords[k]);
        if (size < 4 || size > 200)
            text.fail(line, "a size lies between 4 and 200 pixels");
        sizes.push_back(size);
        const std::string& hinting = hintingWords[hintingWords.size() == 1 ? 0 : k];
        if (hinting != "light" && hinting != "full")
            text.fail(line, "hinting is 'light' or 'full', not '" + hinting + "'");
        fullHinting.push_back(hinting == "full");
    }

    CFaceRenderer renderer((std::filesystem::path(faceFolder) / found.face).string());
    // Each code gets its one layer up front, so the loop over the keys only has to append
    // variants.
    for (const uint32_t code : codes)
    {
        std::vector<CImageSetFile::Layer>& layers = font.glyphs.images[code];
        layers.resize(1);
        layers[0].colorIndex = 0;
        layers[0].bytesPerPixel = 1;
    }
    // Keys are the outer loop because the size is set once per key. As they ascend, each layer's
    // variants end up in ascending order too.
    for (size_t k = 0; k < keys.size(); ++k)
    {
        const double key = keys[k];
        renderer.setSize(sizes[k]);
        // With lineHeight 18, lineGap 5 and key 1.25 this gives 22.5 and 6.25, rounded to 23 rows
        // above and 6 below.
        const Rows rows{roundHalfAway(font.lineHeight * key), roundHalfAway(font.lineGap * key)};
        for (const uint32_t code : codes)
        {
            CGlyphInk glyph = renderer.render(code, fullHinting[k]);
            const std::string where = "font '" + name + "' at key " + keyText(key) + ": " + glyphName(code);
            if (const auto marking = marked[k].find(code); marking != marked[k].end())
            {
                const MarkLine& mark = *marking->second.first;
                // The base letter is rendered at the same size and hinting as the capital. The
                // capital's own ink is handed over with it when the mark is placed.
                const CGlyphInk base = renderer.render(marking->second.second, fullHinting[k]);
                if (!base.hasInk())
                    text.fail(*mark.line, where + ": its base letter " + glyphName(marking->second.second) +
                                              " has no ink to set the mark '" + mark.name + "' over");
                CGlyphInk composed;
                // The room reported is the line's rows less the letter's: 18 rows above and a
                // letter top at -14 leave 4.
                if (!mark.mark.placeOver(base, glyph, rows.above, composed))
                    text.fail(*mark.line, where + " has no room for the mark '" + mark.name +
                                              "': its lowest form takes " + std::to_string(mark.mark.leastRows()) +
                                              " rows over the letter, where the line leaves " +
                                              std::to_string(rows.above + base.top()) + " (lineHeight " +
                                              std::to_string(font.lineHeight) + " x " + keyText(key) + ")");
                glyph = std::move(composed);
            }
            // With 4 rows below, ink down to row 5 gets a lift of 5 - 4 + 1 = 2 and ends at row 3,
            // the last one allowed. Other glyphs keep 0 and fail the next check instead.
            long lift = 0;
            if (glyph.hasInk())
            {
                // A lifted character has no fixed height on the line: it rises
                // just clear of the rows below.
                if (liftable.count(code) && glyph.bottom() >= rows.below)
                    lift = glyph.bottom() - rows.below + 1;
                if (glyph.bottom() - lift >= rows.below)
                    text.fail(line, where + " reaches " + std::to_string(glyph.bottom() + 1) +
                                        " rows below the baseline, where the line leaves " +
                                        std::to_string(rows.below) + " (lineGap " + std::to_string(font.lineGap) +
                                        " x " + keyText(key) + "); render it smaller or hinted otherwise");
                // Tested with the lift included, since rising clear of the bottom can push ink out
                // at the top. With 18 rows above, row -18 still fits and -19 fails.
                if (glyph.top() - lift < -rows.above)
                    text.fail(line, where + " reaches " + std::to_string(lift - glyph.top()) +
                                        " rows above the baseline, where the line leaves " +
                                        std::to_string(rows.above) + " (lineHeight " + std::to_string(font.lineHeight) +
                                        " x " + keyText(key) + "); render it smaller or hinted otherwise");
            }
            font.glyphs.images[code][0].variants.push_back(toVariant(glyph, key, lift));
        }
    }
    return font;
}

} // namespace zyn
