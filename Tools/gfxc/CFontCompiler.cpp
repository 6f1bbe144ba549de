#include "CFontCompiler.h"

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
#include <vector>

namespace zyn {
namespace {

struct FontLine
{
    const CSourceText::Line* line = nullptr;
    std::string face;
    double size = 0;
    std::string glyphs;
};

class CFaceRenderer
{
public:
    CFaceRenderer(const std::string& path)
    {
        if (FT_Init_FreeType(&m_library))
            throw CToolError(path, "FreeType does not start");
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face))
        {
            FT_Done_FreeType(m_library);
            throw CToolError(path, "FreeType cannot read the face");
        }
        m_path = path;
    }
    ~CFaceRenderer()
    {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    CFaceRenderer(const CFaceRenderer&) = delete;
    CFaceRenderer& operator=(const CFaceRenderer&) = delete;

    void setSize(double pixels)
    {
        if (FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72))
            throw CToolError(m_path, "cannot set the size " + std::to_string(pixels));
    }

    // The glyph of a code as a layer variant, kept inside rows
    // [-above, below) around the baseline.
    CImageSetFile::Variant glyph(uint32_t code, double key, long above, long below)
    {
        const FT_UInt index = FT_Get_Char_Index(m_face, code);
        if (index == 0)
            throw CToolError(m_path, "the face has no glyph for U+" + hex(code));
        if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_LIGHT) ||
            FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_LIGHT))
            throw CToolError(m_path, "cannot render U+" + hex(code));
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;

        // The ink box: pixels that the encoder would not drop as transparent.
        long left = LONG_MAX, right = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
            {
                const long row = static_cast<long>(y) - slot->bitmap_top;
                if (row < -above || row >= below)
                    continue;
                if (bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x] > 3)
                {
                    left = std::min<long>(left, x), right = std::max<long>(right, x);
                    top = std::min<long>(top, y), bottom = std::max<long>(bottom, y);
                }
            }
        CImageSetFile::Variant out;
        out.key = key;
        long advance = std::lround(slot->advance.x / 64.0);
        if (left > right)
        {
            out.advance = static_cast<double>(advance);
            out.block = CRunLengthEncoder::encode(nullptr, 0, 0, 32, 1);
            return out;
        }
        long offsetX = slot->bitmap_left + left;
        if (offsetX < 0)
        {
            advance -= offsetX;
            offsetX = 0;
        }
        const uint32_t width = static_cast<uint32_t>(right - left + 1), height = static_cast<uint32_t>(bottom - top + 1);
        advance = std::max<long>(advance, offsetX + static_cast<long>(width));
        CRgbaImage pixels(width, height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                uint8_t* p = pixels.pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = bitmap.buffer[(top + y) * bitmap.pitch + left + x];
            }
        out.width = out.storedWidth = width;
        out.height = out.storedHeight = height;
        out.offsetX = static_cast<int32_t>(offsetX);
        out.offsetY = static_cast<int32_t>(top - slot->bitmap_top);
        out.advance = static_cast<double>(advance);
        out.block = CRunLengthEncoder::encode(pixels.data(), width, height, 32, 1);
        return out;
    }

private:
    static std::string hex(uint32_t code)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(digits[(code >> shift) & 15]);
        return out;
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_path;
};

long roundHalfAway(double value)
{
    return std::lround(value);
}

} // namespace

CFontFile CFontCompiler::compile(const std::string& tablePath, const std::string& name, const std::string& faceFolder)
{
    const CSourceText text(tablePath);
    std::vector<uint32_t> codes;
    std::vector<double> keys{0.8, 1.0, 1.25};
    CFontFile font;
    FontLine found;
    for (const CSourceText::Line& line : text.lines())
    {
        const std::vector<std::string>& w = line.words;
        if (w[0] == "codes")
        {
            for (size_t i = 1; i < w.size(); ++i)
            {
                const size_t dash = w[i].find('-');
                const uint32_t first = static_cast<uint32_t>(text.integer(line, w[i].substr(0, dash), 32, 65535));
                const uint32_t last = dash == std::string::npos
                                          ? first
                                          : static_cast<uint32_t>(text.integer(line, w[i].substr(dash + 1), 32, 65535));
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
        else if (w[0] == "font")
        {
            if (w.size() != 6 && w.size() != 7)
                text.fail(line, "'font' takes a name, lineHeight, lineGap, capTop and face= size=, or glyphs=");
            if (w[1] != name)
                continue;
            if (found.line)
                text.fail(line, "font '" + name + "' is given twice");
            found.line = &line;
            font.lineHeight = static_cast<int32_t>(text.integer(line, w[2], 0, 1000));
            font.lineGap = static_cast<int32_t>(text.integer(line, w[3], 0, 1000));
            font.capTop = static_cast<int32_t>(text.integer(line, w[4], 0, font.lineHeight));
            const auto options = text.options(line, 5, {"face", "size", "glyphs"});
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
                found.size = text.number(line, options.at("size"));
                if (found.size < 4 || found.size > 200)
                    text.fail(line, "a size lies between 4 and 200 pixels");
            }
        }
        else
            text.fail(line, "unknown entry '" + w[0] + "'");
    }
    if (!found.line)
        text.fail("names no font '" + name + "'");
    if (!found.glyphs.empty())
    {
        font.glyphs = CImageSetCompiler::compile(
            (std::filesystem::path(tablePath).parent_path() / found.glyphs).string());
        return font;
    }
    if (codes.empty())
        text.fail("lists no 'codes'");

    CFaceRenderer renderer((std::filesystem::path(faceFolder) / found.face).string());
    for (const uint32_t code : codes)
    {
        std::vector<CImageSetFile::Layer>& layers = font.glyphs.images[code];
        layers.resize(1);
        layers[0].colorIndex = 0;
        layers[0].bytesPerPixel = 1;
    }
    for (const double key : keys)
    {
        renderer.setSize(found.size * key);
        const long above = roundHalfAway(font.lineHeight * key), below = roundHalfAway(font.lineGap * key);
        for (const uint32_t code : codes)
            font.glyphs.images[code][0].variants.push_back(renderer.glyph(code, key, above, below));
    }
    return font;
}

} // namespace zyn
