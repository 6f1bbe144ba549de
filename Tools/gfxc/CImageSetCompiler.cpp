/*
 * Turns a text description of images into a CImageSetFile in two passes: the lines are first
 * parsed into image and layer specs, then the specs are built once for each scale key. Parsing
 * remembers the last image for 'layer' and the open literal layer for 'row', so the order of
 * entries matters. Building cuts cells from the rendered drawing, makes procedural pictures or
 * takes the literal rows, then encodes the pixels as one variant per key. A separate probe reads a
 * fill ramp position back out of an encoded block.
 */
#include "CImageSetCompiler.h"

#include "CProceduralArt.h"
#include "CRgbaImage.h"
#include "CSourceText.h"
#include "CSvgRenderer.h"

#include "../common/CToolError.h"
#include "../gfxcommon/CRunLengthEncoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <set>
#include <vector>

namespace zyn {
namespace {

// The source also decides the scaling in variant(): sheet cells and procedural pictures follow the
// key, literal pixels do not. Sheet is the default that rect= and nine-patch layers rely on, since
// neither sets the field.
enum class Source
{
    Sheet,
    Pixels,
    Procedural,
};

// One layer as written, in unscaled units. It is kept whole until the parse is done, because every
// key builds its own variant from the same numbers.
struct LayerSpec
{
    int line = 0;
    uint32_t color = 0;
    uint32_t bytesPerPixel = 2;
    Source source = Source::Sheet;
    double x = 0, y = 0, w = 0, h = 0; // sheet cell, or procedural size
    // A flag of its own, because size=0,0 is accepted and must not look like a missing option.
    bool hasSize = false;
    double sizeW = 0, sizeH = 0;
    double offsetX = 0, offsetY = 0;
    bool shiftX = false, shiftY = false;
    double advance = 0;
    // -1 stands for "no check"; the option itself admits 0 to 255.
    int fill = -1;
    std::string kind;
    CRgbaImage pixels;
    // Index of the next literal row to fill; the layer is complete when it equals the height of
    // the pixels.
    uint32_t rowsRead = 0;
    // A nine-patch piece: 0..7, cut from the rectangle with the corner size.
    int piece = -1;
    // Unscaled; cell() rounds it at each key.
    double corner = 0;
};

struct ImageSpec
{
    int line = 0;
    std::vector<LayerSpec> layers;
};

// Rounds to the nearest whole pixel, halves away from zero: 10 at 1.25 is 12.5 and gives 13, -10
// gives -13.
long scaled(double value, double scale)
{
    return std::lround(value * scale);
}

// Gives 0 to 15 for either letter case and -1 for anything else, which addRow reports as a bad
// pixel.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Carries the state of a single compilation. m_images and m_set are never cleared, so an object
// serves for one run() only.
class CCompilation
{
public:
    explicit CCompilation(const std::string& path) : m_text(path) {}

    CImageSetFile run()
    {
        for (const CSourceText::Line& line : m_text.lines())
            parse(line);
        // The last literal layer has no later entry that would trigger this check, so a
        // description ending short of rows is caught here.
        checkLiteralRows();
        // Ranges alone are enough for a valid set; only a description with neither images nor
        // ranges is refused.
        if (m_images.empty() && m_set.ranges.empty())
            m_text.fail("describes no image");
        // Building waits until all lines are read, so 'drawing' may stand below the images that
        // use it. The keys ascend, and so do the variants that build() appends to each layer.
        for (const double key : m_keys)
            build(key);
        return m_set;
    }

private:
    void parse(const CSourceText::Line& line)
    {
        const std::vector<std::string>& w = line.words;
        // Rows are handled before the completeness check below; otherwise the first row would find
        // its own layer unfinished.
        if (w[0] == "row")
            return addRow(line);
        checkLiteralRows();
        if (w[0] == "keys")
        {
            // Only images bar the way, so a second 'keys' line before them replaces the first.
            if (!m_images.empty() || w.size() < 2)
                m_text.fail(line, "'keys' takes at least one scale and stands before the images");
            // The default scales must go first: with 1.25 still at the back, a line such as "keys
            // 1.0" would fail the ascending test.
            m_keys.clear();
            for (size_t i = 1; i < w.size(); ++i)
            {
                const double key = m_text.number(line, w[i]);
                if (key <= 0 || (!m_keys.empty() && key <= m_keys.back()))
                    m_text.fail(line, "scale keys are above 0 and ascend");
                m_keys.push_back(key);
            }
        }
        else if (w[0] == "drawing")
        {
            if (w.size() != 2 || !m_drawing.empty())
                m_text.fail(line, "one 'drawing' with one file");
            // A relative file name is resolved against the folder of the description, not the
            // working directory.
            m_drawing = (std::filesystem::path(m_text.path()).parent_path() / w[1]).string();
        }
        else if (w[0] == "range")
        {
            if (w.size() != 4)
                m_text.fail(line, "'range' takes a name, the first and the last index");
            CImageSetFile::Range range;
            range.first = index(line, w[2]);
            range.last = index(line, w[3]);
            if (range.last < range.first)
                m_text.fail(line, "the range ends before it starts");
            if (!m_set.ranges.emplace(w[1], range).second)
                m_text.fail(line, "range '" + w[1] + "' is given twice");
        }
        else if (w[0] == "image")
        {
            if (w.size() < 2)
                m_text.fail(line, "'image' takes an index and the options of its first layer");
            const uint32_t at = index(line, w[1]);
            // The reference stays good while the layer is parsed and added, since map elements do
            // not move.
            ImageSpec& image = newImage(line, at);
            image.layers.push_back(layer(line, 2));
            m_lastImage = at;
            openRows(at, image);
        }
        else if (w[0] == "layer")
        {
            // m_lastImage is empty before the first image and again after a nine-patch, so a layer
            // cannot be added to a frame piece this way.
            if (!m_lastImage)
                m_text.fail(line, "'layer' needs an image above it");
            ImageSpec& image = m_images[*m_lastImage];
            image.layers.push_back(layer(line, 1));
            openRows(*m_lastImage, image);
        }
        else if (w[0] == "nine-patch")
            addNinePatch(line);
        else
            m_text.fail(line, "unknown entry '" + w[0] + "'");
    }

    uint32_t index(const CSourceText::Line& line, const std::string& word) const
    {
        return static_cast<uint32_t>(m_text.integer(line, word, 0, 65535));
    }

    ImageSpec& newImage(const CSourceText::Line& line, uint32_t at)
    {
        // Tested before the access below, because operator[] would create the entry and hide the
        // duplicate.
        if (m_images.count(at))
            m_text.fail(line, "image " + std::to_string(at) + " is given twice");
        ImageSpec& image = m_images[at];
        image.line = line.number;
        return image;
    }

    // Parses the options from word `from` on: 2 after 'image' and its index, 1 after 'layer'. A
    // literal layer comes back with its pixels sized but unfilled; addRow fills them later.
    LayerSpec layer(const CSourceText::Line& line, size_t from)
    {
        const auto options = m_text.options(line, from, {"color", "bpp", "rect", "pixels", "procedural", "size",
                                                          "offset", "halfshift", "advance", "fill"});
        LayerSpec spec;
        spec.line = line.number;
        // Has to precede the choice of source, because the procedural branch needs hasSize and the
        // size already read.
        readCommon(line, options, spec);
        const int sources = static_cast<int>(options.count("rect") + options.count("pixels") +
                                             options.count("procedural"));
        if (sources != 1)
            m_text.fail(line, "a layer takes one of rect=, pixels= and procedural=");
        if (options.count("rect"))
        {
            const std::vector<double> r = m_text.numbers(line, options.at("rect"), 4);
            spec.x = r[0], spec.y = r[1], spec.w = r[2], spec.h = r[3];
            if (spec.w <= 0 || spec.h <= 0)
                m_text.fail(line, "a cell has a width and a height");
            // Makes build() render the drawing; a set made only of literal and procedural layers
            // needs none.
            m_usesDrawing = true;
        }
        else if (options.count("pixels"))
        {
            const std::string& size = options.at("pixels");
            const size_t cross = size.find('x');
            if (cross == std::string::npos)
                m_text.fail(line, "pixels= takes <width>x<height>");
            const uint32_t width = static_cast<uint32_t>(m_text.integer(line, size.substr(0, cross), 0, 4096));
            const uint32_t height = static_cast<uint32_t>(m_text.integer(line, size.substr(cross + 1), 0, 4096));
            // 0x0 is a legal empty layer that takes no rows, while 0x5 is refused.
            if ((width == 0) != (height == 0))
                m_text.fail(line, "a literal layer is empty in both directions or in neither");
            spec.source = Source::Pixels;
            spec.pixels = CRgbaImage(width, height);
        }
        else
        {
            spec.source = Source::Procedural;
            spec.kind = options.at("procedural");
            if (!CProceduralArt::isKnown(spec.kind))
                m_text.fail(line, "unknown procedural picture '" + spec.kind + "'");
            if (!spec.hasSize)
                m_text.fail(line, "a procedural layer needs size=");
            spec.w = spec.sizeW, spec.h = spec.sizeH;
        }
        return spec;
    }

    // Reads the options shared by 'image', 'layer' and 'nine-patch'. Absent options leave the
    // defaults of the spec; a nine-patch does not accept size, offset, halfshift or advance, so
    // those blocks are skipped for it.
    void readCommon(const CSourceText::Line& line, const std::map<std::string, std::string>& options, LayerSpec& spec)
    {
        if (options.count("color"))
            spec.color = static_cast<uint32_t>(m_text.integer(line, options.at("color"), 0, 15));
        if (options.count("bpp"))
        {
            spec.bytesPerPixel = static_cast<uint32_t>(m_text.integer(line, options.at("bpp"), 1, 4));
            // The integer range 1 to 4 lets 3 through, so it is excluded separately.
            if (spec.bytesPerPixel == 3)
                m_text.fail(line, "bytes per pixel are 1, 2 or 4");
        }
        if (options.count("size"))
        {
            const std::vector<double> s = m_text.numbers(line, options.at("size"), 2);
            if (s[0] < 0 || s[1] < 0)
                m_text.fail(line, "a size is not negative");
            spec.hasSize = true;
            spec.sizeW = s[0], spec.sizeH = s[1];
        }
        if (options.count("offset"))
        {
            const std::vector<double> o = m_text.numbers(line, options.at("offset"), 2);
            spec.offsetX = o[0], spec.offsetY = o[1];
        }
        if (options.count("halfshift"))
        {
            const std::vector<double> s = m_text.numbers(line, options.at("halfshift"), 2);
            for (const double v : s)
                if (v != 0 && v != 1)
                    m_text.fail(line, "halfshift= takes 0 or 1 for each direction");
            spec.shiftX = s[0] == 1, spec.shiftY = s[1] == 1;
        }
        if (options.count("advance"))
            spec.advance = m_text.number(line, options.at("advance"));
        if (options.count("fill"))
            spec.fill = static_cast<int>(m_text.integer(line, options.at("fill"), 0, 255));
    }

    // Expands one line into up to eight single-layer images that share the rectangle and the
    // corner size and differ in their piece number. The cutting itself is left to cell(), once per
    // key.
    void addNinePatch(const CSourceText::Line& line)
    {
        const std::vector<std::string>& w = line.words;
        if (w.size() < 4)
            m_text.fail(line, "'nine-patch' takes the first index, rect= and corner=");
        const uint32_t first = index(line, w[1]);
        const auto options = m_text.options(line, 2, {"rect", "corner", "color", "bpp", "fill", "pieces"});
        if (!options.count("rect") || !options.count("corner"))
            m_text.fail(line, "'nine-patch' needs rect= and corner=");
        LayerSpec spec;
        spec.line = line.number;
        readCommon(line, options, spec);
        const std::vector<double> r = m_text.numbers(line, options.at("rect"), 4);
        spec.x = r[0], spec.y = r[1], spec.w = r[2], spec.h = r[3];
        spec.corner = m_text.number(line, options.at("corner"));
        // Tested on unscaled numbers, so rounding may still close the gap: a width of 3 with
        // corner 1.25 passes, but at 0.8 it becomes 2 with corners of 1 and no middle. variant()
        // then reports the empty cell.
        if (spec.corner <= 0 || 2 * spec.corner >= spec.w || 2 * spec.corner >= spec.h)
            m_text.fail(line, "the corners leave no edge between them");
        m_usesDrawing = true;
        const int fill = spec.fill;
        std::set<int> pieces{0, 1, 2, 3, 4, 5, 6, 7};
        if (options.count("pieces"))
        {
            pieces.clear();
            // The expected number of values is the commas plus one, so "3,6,7" asks for three. The
            // set drops repeats, which would otherwise fail as an image given twice.
            for (const double piece : m_text.numbers(line, options.at("pieces"), std::count(options.at("pieces").begin(),
                                                                                     options.at("pieces").end(), ',') + 1))
            {
                if (piece < 0 || piece > 7 || piece != std::floor(piece))
                    m_text.fail(line, "pieces are numbered 0 to 7");
                pieces.insert(static_cast<int>(piece));
            }
        }
        for (const int piece : pieces)
        {
            LayerSpec pieceSpec = spec;
            pieceSpec.piece = piece;
            // Frames take their fill from the first layer of the bottom-right corner.
            pieceSpec.fill = piece == 5 ? fill : -1;
            // The index depends on the piece number, not on how many pieces are kept: first 100
            // with pieces=3,6,7 yields images 103, 106 and 107.
            newImage(line, first + static_cast<uint32_t>(piece)).layers.push_back(pieceSpec);
        }
        m_lastImage.reset();
    }

    // Marks the layer just added as the target of the following 'row' entries if it is literal. It
    // must be called after the push_back, as it looks at the last layer.
    void openRows(uint32_t at, const ImageSpec& image)
    {
        if (image.layers.back().source == Source::Pixels)
            m_open = std::make_pair(at, image.layers.size() - 1);
    }

    void addRow(const CSourceText::Line& line)
    {
        if (!m_open)
            m_text.fail(line, "'row' belongs to a layer with pixels=");
        LayerSpec& spec = m_images[m_open->first].layers[m_open->second];
        if (spec.rowsRead == spec.pixels.height())
            m_text.fail(line, "more rows than the layer's height");
        // The first word is 'row' itself, so a row three pixels wide has four words.
        if (line.words.size() - 1 != spec.pixels.width())
            m_text.fail(line, "a row of " + std::to_string(spec.pixels.width()) + " pixels expected");
        // Two hex digits per stored byte: 2, 4 or 8 digits for 1, 2 or 4 bytes per pixel.
        const size_t digits = spec.bytesPerPixel == 1 ? 2 : spec.bytesPerPixel == 2 ? 4 : 8;
        for (uint32_t x = 0; x < spec.pixels.width(); ++x)
        {
            const std::string& word = line.words[x + 1];
            uint8_t* p = spec.pixels.pixel(x, spec.rowsRead);
            // The pixel keeps the value the image was created with.
            if (word == ".")
                continue;
            if (word.size() != digits)
                m_text.fail(line, "pixel '" + word + "' needs " + std::to_string(digits) + " hex digits or '.'");
            uint8_t bytes[4];
            for (size_t i = 0; i < digits / 2; ++i)
            {
                const int high = hexDigit(word[2 * i]), low = hexDigit(word[2 * i + 1]);
                if (high < 0 || low < 0)
                    m_text.fail(line, "pixel '" + word + "' is not hex");
                bytes[i] = static_cast<uint8_t>(high * 16 + low);
            }
            // Literal bytes are spread over four channels so that they take the same path through
            // variant() as drawn pixels. One byte becomes the alpha over 255 in the other
            // channels; with two, the first fills three channels and the second is the alpha. With
            // four, the first and third change places: 11223344 is stored as 33, 22, 11, 44.
            if (spec.bytesPerPixel == 1)
                p[0] = p[1] = p[2] = 255, p[3] = bytes[0];
            else if (spec.bytesPerPixel == 2)
                p[0] = p[1] = p[2] = bytes[0], p[3] = bytes[1];
            else
                p[0] = bytes[2], p[1] = bytes[1], p[2] = bytes[0], p[3] = bytes[3];
        }
        ++spec.rowsRead;
    }

    // The literal layer above must have all its rows before anything else follows.
    void checkLiteralRows()
    {
        if (!m_open)
            return;
        const LayerSpec& spec = m_images[m_open->first].layers[m_open->second];
        // Closed before the count is tested; the layer is finished either way, and a later 'row'
        // without a new pixels= layer fails.
        m_open.reset();
        if (spec.rowsRead != spec.pixels.height())
            throw CToolError(m_text.path(), spec.line,
                             "the layer has " + std::to_string(spec.rowsRead) + " of its " +
                                 std::to_string(spec.pixels.height()) + " rows");
    }

    // Adds one variant to each layer, so it must run exactly once per key. The sheet is rendered
    // once here and shared by all cells of that key.
    void build(double key)
    {
        CRgbaImage sheet;
        if (m_usesDrawing)
        {
            if (m_drawing.empty())
                m_text.fail("cells are cut from a drawing, but no 'drawing' is named");
            sheet = CSvgRenderer::render(m_drawing, key);
        }
        for (auto& [at, image] : m_images)
        {
            std::vector<CImageSetFile::Layer>& layers = m_set.images[at];
            // Sizes the list at the first key; at later keys the size already fits and the
            // variants gathered so far stay in place.
            layers.resize(image.layers.size());
            for (size_t i = 0; i < image.layers.size(); ++i)
            {
                const LayerSpec& spec = image.layers[i];
                CImageSetFile::Layer& layer = layers[i];
                layer.colorIndex = spec.color;
                layer.bytesPerPixel = spec.bytesPerPixel;
                layer.variants.push_back(variant(spec, sheet, key, at));
            }
        }
    }

    // Makes the pixels, shifts them, converts them for two-byte layers, measures and encodes them,
    // in that order. The image index `at` serves only the error message.
    CImageSetFile::Variant variant(const LayerSpec& spec, const CRgbaImage& sheet, double key, uint32_t at) const
    {
        CRgbaImage pixels;
        CImageSetFile::Variant out;
        out.key = key;
        if (spec.source == Source::Pixels)
        {
            pixels = spec.pixels;
            // Literal layers ignore the key: an offset is just rounded, and an advance of 8.75
            // stays 8.75. In the other branch an advance of 7 at 1.25 becomes 9.
            out.offsetX = static_cast<int32_t>(std::lround(spec.offsetX));
            out.offsetY = static_cast<int32_t>(std::lround(spec.offsetY));
            out.advance = spec.advance;
        }
        else
        {
            if (spec.source == Source::Procedural)
                pixels = CProceduralArt::make(spec.kind, static_cast<uint32_t>(scaled(spec.w, key)),
                                              static_cast<uint32_t>(scaled(spec.h, key)), key);
            else
            {
                long x, y, w, h;
                cell(spec, key, x, y, w, h);
                // A small cell can round to nothing at a low key though its written size is above
                // 0: at 0.8 a width of 0.5 from x=0 gives 0.4 and so 0.
                if (w <= 0 || h <= 0)
                    throw CToolError(m_text.path(), spec.line, "the cell is empty at scale " + std::to_string(key));
                pixels = sheet.crop(x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
            }
            out.offsetX = static_cast<int32_t>(scaled(spec.offsetX, key));
            out.offsetY = static_cast<int32_t>(scaled(spec.offsetY, key));
            out.advance = static_cast<double>(scaled(spec.advance, key));
        }
        // Measured before the half shift, because the shift's extra pixel is added to the nominal
        // size further down and would otherwise count twice.
        const uint32_t baseWidth = pixels.width(), baseHeight = pixels.height();
        if (spec.shiftX || spec.shiftY)
            pixels = pixels.halfShift(spec.shiftX, spec.shiftY);
        if (spec.bytesPerPixel == 2)
            pixels.colorsToRampPositions();
        // The nominal size comes from size= where given, scaled except for literal layers. For a
        // procedural layer size= already set the size of the picture, so the picture is measured
        // instead.
        const uint32_t nominalW = spec.hasSize && spec.source != Source::Procedural
                                      ? static_cast<uint32_t>(spec.source == Source::Pixels ? std::lround(spec.sizeW)
                                                                                            : scaled(spec.sizeW, key))
                                      : baseWidth;
        const uint32_t nominalH = spec.hasSize && spec.source != Source::Procedural
                                      ? static_cast<uint32_t>(spec.source == Source::Pixels ? std::lround(spec.sizeH)
                                                                                            : scaled(spec.sizeH, key))
                                      : baseHeight;
        out.width = nominalW + (spec.shiftX ? 1 : 0);
        out.height = nominalH + (spec.shiftY ? 1 : 0);
        // The stored size is that of the pixels actually encoded and may differ from the nominal
        // size above when size= is given.
        out.storedWidth = pixels.width();
        out.storedHeight = pixels.height();
        out.block = CRunLengthEncoder::encode(pixels.data(), pixels.width(), pixels.height(), 32, spec.bytesPerPixel);
        // Probes the finished block rather than the pixels, so the check sees what a reader of the
        // block would get. It repeats at each key, since scaling can change the first row.
        if (spec.fill >= 0)
        {
            const int probed = CImageSetCompiler::probeFillRampPosition(out.block);
            if (probed != spec.fill)
                throw CToolError(m_text.path(), spec.line,
                                 "image " + std::to_string(at) + " at scale " + std::to_string(key) +
                                     " gives the fill ramp position " + std::to_string(probed) + ", not " +
                                     std::to_string(spec.fill) + ": its first row must start with two or more "
                                     "opaque pixels of the fill");
        }
        return out;
    }

    // The cell of a layer in the sheet rendered at the key.
    static void cell(const LayerSpec& spec, double key, long& x, long& y, long& w, long& h)
    {
        // Both edges are rounded and the size is their difference, so neighbouring cells meet
        // without gap or overlap. At 1.25 a cell with x=2, w=2 runs from 3 to 5 and is 2 wide;
        // rounding the width alone would give 3 and reach into the cell starting at 5.
        x = scaled(spec.x, key), y = scaled(spec.y, key);
        w = scaled(spec.x + spec.w, key) - x, h = scaled(spec.y + spec.h, key) - y;
        if (spec.piece < 0)
            return;
        const long c = scaled(spec.corner, key);
        // The middle takes whatever the two rounded corners leave, so the pieces always add up to
        // the whole: a width of 20 with corner 4 gives 4, 12 and 4.
        const long midW = w - 2 * c, midH = h - 2 * c;
        // bottom, left, right, top edge; bottom-left, bottom-right, top-left, top-right corner
        const long px[8] = {c, 0, w - c, c, 0, w - c, 0, w - c};
        const long py[8] = {h - c, c, c, 0, h - c, h - c, 0, 0};
        const long pw[8] = {midW, c, c, midW, c, c, c, c};
        const long ph[8] = {c, midH, midH, c, c, c, c, c};
        x += px[spec.piece], y += py[spec.piece], w = pw[spec.piece], h = ph[spec.piece];
    }

    CSourceText m_text;
    // Used when the description has no 'keys' line.
    std::vector<double> m_keys{0.8, 1.0, 1.25};
    std::string m_drawing;
    bool m_usesDrawing = false;
    std::map<uint32_t, ImageSpec> m_images;
    std::optional<uint32_t> m_lastImage;
    // Image index and layer position of the literal layer that still takes rows; empty when none
    // is open.
    std::optional<std::pair<uint32_t, size_t>> m_open;
    CImageSetFile m_set;
};

} // namespace

CImageSetFile CImageSetCompiler::compile(const std::string& path)
{
    return CCompilation(path).run();
}

// Walks the start of the block's first row and returns the byte found there, 255 for a block of no
// rows, 128 when ten steps find nothing, and -1 when the block is too short. As fill= is at least
// 0, -1 always fails the check in variant().
int CImageSetCompiler::probeFillRampPosition(const std::string& block)
{
    // Gives -1 past the end, so no read leaves the block. The cast keeps bytes of 128 and more
    // from turning negative and passing for the end.
    auto byte = [&](size_t at) { return at < block.size() ? static_cast<unsigned char>(block[at]) : -1; };
    if (block.size() < 2)
        return -1;
    const unsigned rows = static_cast<unsigned>(byte(0) | (byte(1) << 8));
    if (rows == 0)
        return 255;
    if (block.size() < 6)
        return -1;
    // Bytes 2 to 5 hold the offset of the first row from the start of the block, lowest byte
    // first; the loop therefore starts at the highest.
    uint32_t first = 0;
    for (int i = 3; i >= 0; --i)
        first = (first << 8) | static_cast<uint32_t>(byte(2 + static_cast<size_t>(i)));
    // Looks at every second byte from the row's start. With the row at offset 6 and a low bit pair
    // of 1 in byte 6, the result is byte 8.
    for (size_t i = 0; i < 10; ++i)
    {
        const int b = byte(first + 2 * i);
        if (b < 0)
            return -1;
        if ((b & 3) == 1 || (b & 3) == 2)
            return byte(first + 2 * i + 2);
    }
    return 128;
}

} // namespace zyn
