// gfxpreview: draws built graphics into PNG files so that a person can look
// at them.
//
//   gfxpreview palette <in.pal> <out.png> [<label font.fnt>]
//       every colour's ramp with its name, and a strip of colour pairs
//       (panel and its text, button and its text, ...) as the editor uses them
//   gfxpreview imageset <in.is> <out prefix> [<label font.fnt>]
//       every image at each scale, one file per scale: <prefix>-<scale>.png;
//       colour index 0 draws grey, 1 to 3 in tints
//   gfxpreview font <in.fnt> <out prefix> [<label font.fnt>]
//       sample lines and the glyph table at each scale
//
// Errors go to stderr as "<file>: error: <message>", with exit code 1.

#include "CPngWriter.h"
#include "CPreviewCanvas.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"
#include "../gfxcommon/CFontFile.h"
#include "../gfxcommon/CGfxReader.h"
#include "../gfxcommon/CPaletteFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <set>
#include <string>

namespace zyn {
namespace {

// Colours are written as 0xRRGGBB, the form the canvas takes.
const uint32_t kBackground = 0x303236;
const uint32_t kLabel = 0xe8e8e8;

// Gives a scale without trailing zeros for labels and file names: 1.0 becomes 1, and 1.5 stays
// 1.5.
std::string keyText(double key)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", key);
    return text;
}

void save(const std::string& path, const CPreviewCanvas& canvas)
{
    // The PNG is complete before the file is touched, so a failed encoding writes nothing.
    CToolFile::writeAtomically(path, CPngWriter::encode(canvas.width(), canvas.height(), canvas.rgba()));
}

std::unique_ptr<CFontFile> readFont(const std::string& path)
{
    // The reader only views these bytes, so they have to live until the font is built. The font
    // keeps its own copies of the blocks and can outlive them.
    const std::string bytes = CToolFile::read(path);
    CGfxReader in(path, bytes);
    return std::make_unique<CFontFile>(CFontFile::read(in));
}

uint32_t rampColor(const CPaletteFile::Color& color, int entry)
{
    // Gathers one entry from the three colour planes: entry 128 comes from bytes 128, 384 and 640.
    return (uint32_t{color.ramp[static_cast<size_t>(entry)]} << 16) |
           (uint32_t{color.ramp[static_cast<size_t>(256 + entry)]} << 8) | color.ramp[static_cast<size_t>(512 + entry)];
}

// Draws the colour pairs at the top and every colour's ramp below them. The canvas height is
// worked out from both counts before anything is painted. The font may be null, which leaves out
// the texts.
void previewPalette(const std::string& input, const std::string& output, const CFontFile* font)
{
    const std::string bytes = CToolFile::read(input);
    CGfxReader in(input, bytes);
    const CPaletteFile palette = CPaletteFile::read(in);

    // Pairs as the editor draws them: a fill at ramp position 128, its text at 255.
    const char* const pairs[][2] = {
        {"Background", "BackgroundText"},     {"Panel", "PanelText"},
        {"RealisticPanel", "RealisticPanelText"}, {"TitleFrame", "TitleFrameText"},
        {"WindowTitle", "WindowTitleText"},   {"Button", "ButtonText"},
        {"Button_Hover", "ButtonText_Hover"}, {"Button_Active", "ButtonText_Active"},
        {"Button_Error", "ButtonText_Error"}, {"Action", "ActionText"},
        {"ActionError", "ActionErrorText"},   {"Selection", "SelectionText"},
        {"CSBackground", "CSReadoutsText"},   {"CSBackground", "CSSegment"},
        {"CSBackground", "GraphCurrentAltLines"}, {"Disabled", "DisabledText"},
        {"Bypass", "BypassText"},             {"Custom3", "Custom3Text"},
        {"Custom3_Active", "Custom3Text_Active"}, {"Default", "PanelText"},
    };
    const int columns = 4, columnWidth = 300, rowHeight = 15, pairWidth = 150, pairHeight = 28;
    // Two pairs fit in each 300-pixel column, so a line holds 8 and the 20 pairs round up to 3
    // lines.
    const int pairRows = (static_cast<int>(std::size(pairs)) + columns * 2 - 1) / (columns * 2);
    // With 3 lines of pairs the ramps start at 8 + 3 * 32 + 8 = 112.
    const int top = 8 + pairRows * (pairHeight + 4) + 8;
    const int rows = (static_cast<int>(palette.colors.size()) + columns - 1) / columns;
    CPreviewCanvas canvas(columns * columnWidth, static_cast<uint32_t>(top + rows * rowHeight + 8), kBackground);

    for (size_t i = 0; i < std::size(pairs); ++i)
    {
        const int x = 8 + static_cast<int>(i % (columns * 2)) * pairWidth;
        const int y = 8 + static_cast<int>(i / (columns * 2)) * (pairHeight + 4);
        const auto fill = palette.colors.find(pairs[i][0]);
        const auto ink = palette.colors.find(pairs[i][1]);
        // If the palette lacks either colour, the pair's place stays blank and the others do not
        // move up.
        if (fill == palette.colors.end() || ink == palette.colors.end())
            continue;
        canvas.fill(x, y, pairWidth - 6, pairHeight, rampColor(fill->second, 128));
        canvas.text(font, x + 4, y + 19, pairs[i][1], rampColor(ink->second, 255));
    }
    int n = 0;
    for (const auto& [name, color] : palette.colors)
    {
        // Fills column by column: with 10 colours there are 3 rows, and the fifth colour (n = 4)
        // lands in column 1, row 1. An empty palette makes rows 0, but then this loop never runs
        // and nothing is divided by it.
        const int x = 8 + (n / rows) * columnWidth, y = top + (n % rows) * rowHeight;
        // Shows 256 entries in 128 pixels by taking the odd ones, so the strip ends on entry 255.
        for (int i = 0; i < 128; ++i)
            canvas.fill(x + i, y, 1, rowHeight - 3, rampColor(color, i * 2 + 1));
        // A solid swatch of entry 128, the position used for the fills above.
        canvas.fill(x + 130, y, 14, rowHeight - 3, rampColor(color, 128));
        std::string label = name;
        if (color.opacity != 1.0)
            label += " (" + keyText(color.opacity) + ")";
        canvas.text(font, x + 150, y + 11, label, kLabel);
        ++n;
    }
    save(output, canvas);
}

const CPreviewCanvas::Ramp& layerRamp(uint32_t colorIndex)
{
    // Built on the first call and kept, so the returned reference stays valid. Higher colour
    // indexes wrap round: 5 uses the ramp of 1.
    static const CPreviewCanvas::Ramp ramps[4] = {CPreviewCanvas::greyRamp(), CPreviewCanvas::tintRamp(0xd08a3a),
                                                  CPreviewCanvas::tintRamp(0x4a8ad0), CPreviewCanvas::tintRamp(0x5ab86a)};
    return ramps[colorIndex % 4];
}

// Collects the scales found in the set and writes one picture for each. A picture takes three
// passes: measure a cell for every image, place the cells in rows, then paint them, since the
// canvas size is known only after placing.
void previewImageSet(const std::string& input, const std::string& prefix, const CFontFile* font)
{
    const std::string bytes = CToolFile::read(input);
    CGfxReader in(input, bytes);
    const CImageSetFile set = CImageSetFile::read(in);
    // The shared set reader allows bytes after the last image, so a plain image set is checked for
    // its end here.
    if (!in.atEnd())
        in.fail("bytes after the last image");
    // A set drops repeated scales and sorts them. If no layer has a variant, no file is written.
    std::set<double> keys;
    for (const auto& [index, layers] : set.images)
        for (const CImageSetFile::Layer& layer : layers)
            for (const CImageSetFile::Variant& variant : layer.variants)
                keys.insert(variant.key);

    for (const double key : keys)
    {
        // A flow of cells, each the union of the nominal box and every stored
        // rectangle, with the index below.
        struct Cell
        {
            uint32_t index;
            int left, top, right, bottom;
            int zoom;
        };
        std::vector<Cell> cells;
        for (const auto& [index, layers] : set.images)
        {
            // Starts at 1 x 1 so that the zoom below never divides by 0. An image without a
            // variant at this scale still gets a cell and its label.
            Cell cell{index, 0, 0, 1, 1, 1};
            for (const CImageSetFile::Layer& layer : layers)
                for (const CImageSetFile::Variant& v : layer.variants)
                    if (v.key == key)
                    {
                        cell.right = std::max(cell.right, static_cast<int>(v.width));
                        cell.bottom = std::max(cell.bottom, static_cast<int>(v.height));
                        cell.left = std::min(cell.left, v.offsetX);
                        cell.top = std::min(cell.top, v.offsetY);
                        // Stored pixels can reach beyond the nominal box. With width 20, offset -3
                        // and stored width 26, the cell runs from -3 to 23.
                        cell.right = std::max(cell.right, v.offsetX + static_cast<int>(v.storedWidth));
                        cell.bottom = std::max(cell.bottom, v.offsetY + static_cast<int>(v.storedHeight));
                    }
            // Small pictures are shown enlarged, so their pixels can be seen.
            cell.zoom = std::clamp(64 / std::max(cell.right - cell.left, cell.bottom - cell.top), 1, 4);
            cells.push_back(cell);
        }
        const int maxWidth = 1000, gap = 10, labelHeight = 16;
        int x = gap, y = gap, rowBottom = 0, width = 0;
        std::vector<std::pair<int, int>> places;
        for (const Cell& cell : cells)
        {
            // At least 24 wide, to leave room for the index below a tiny image.
            const int w = std::max((cell.right - cell.left) * cell.zoom, 24);
            const int h = (cell.bottom - cell.top) * cell.zoom + labelHeight;
            // The first cell of a row is never wrapped, so a cell wider than the limit gets a row
            // of its own and widens the canvas.
            if (x > gap && x + w > maxWidth)
                x = gap, y = rowBottom + gap;
            // Kept in step with cells: entry i is the place of cell i.
            places.emplace_back(x, y);
            x += w + gap;
            width = std::max(width, x);
            rowBottom = std::max(rowBottom, y + h);
        }
        CPreviewCanvas canvas(static_cast<uint32_t>(width), static_cast<uint32_t>(rowBottom + gap), kBackground);
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const Cell& cell = cells[i];
            const int z = cell.zoom;
            // This is where the image's own origin falls. With left at -3 and zoom 3 it lies 9
            // pixels right of the cell's edge, so pixels with negative offsets stay inside.
            const int ox = places[i].first - cell.left * z, oy = places[i].second - cell.top * z;
            const std::vector<CImageSetFile::Layer>& layers = set.images.at(cell.index);
            // The checkerboard has to be finished before any layer is drawn, or it would cover
            // them. It spans the nominal box of the first layer only, which shows which pixels lie
            // outside that box.
            for (const CImageSetFile::Layer& layer : layers)
                for (const CImageSetFile::Variant& v : layer.variants)
                    if (v.key == key && &layer == &layers.front())
                        canvas.checkerboard(ox, oy, static_cast<int>(v.width) * z, static_cast<int>(v.height) * z, 4 * z);
            // Layers are painted in stored order, so later ones lie on top.
            for (const CImageSetFile::Layer& layer : layers)
                for (const CImageSetFile::Variant& v : layer.variants)
                    if (v.key == key)
                        canvas.drawLayer(v, layer.bytesPerPixel, ox + v.offsetX * z, oy + v.offsetY * z,
                                         layerRamp(layer.colorIndex), z);
            canvas.text(font, places[i].first, oy + cell.bottom * z + 12,
                        std::to_string(cell.index) + (z > 1 ? " x" + std::to_string(z) : ""), kLabel);
        }
        save(prefix + "-" + keyText(key) + ".png", canvas);
    }
}

// Writes one picture for each scale in the font, with three sample lines above a table of all
// glyphs. Glyphs are drawn from their first layer as 1-byte alpha. The font under test and the
// label font are separate, and only the latter may be null.
void previewFont(const std::string& input, const std::string& prefix, const CFontFile* labels)
{
    const std::unique_ptr<CFontFile> font = readFont(input);
    std::set<double> keys;
    for (const auto& [code, layers] : font->glyphs.images)
        for (const CImageSetFile::Variant& v : layers.at(0).variants)
            keys.insert(v.key);
    // The last line is spelled as byte escapes because each byte is looked up as one character
    // code, so the source file's encoding must not change it.
    const char* const samples[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "Gain -12.0 dB  Freq 1.25 kHz  Q 0.71  [Band 16]  {A|B} ~ @ # % & *",
        "\xC0\xC9\xCE\xD5\xDC \xE0\xE9\xEE\xF5\xFC \xDF\xF1\xE7 \xBF\xA1",
    };
    for (const double key : keys)
    {
        // The metrics are stored for scale 1 and scaled here. Height 12 and gap 3 at scale 1.5
        // give a pitch of 23, rounded from 22.5, and an ascent of 18.
        const int pitch = static_cast<int>(std::lround((font->lineHeight + font->lineGap) * key));
        const int ascent = static_cast<int>(std::lround(font->lineHeight * key));
        const int cell = std::max(pitch, 8) + 10;
        const int gridTop = 12 + 3 * pitch + 16;
        const int columns = 20;
        // Rounds up to whole rows: 45 glyphs in 20 columns need 3.
        const int rows = (static_cast<int>(font->glyphs.images.size()) + columns - 1) / columns;
        // At least 800 wide, because the sample boxes reach to pixel 790 even when the table is
        // narrower.
        CPreviewCanvas canvas(static_cast<uint32_t>(std::max(columns * cell + 20, 800)),
                              static_cast<uint32_t>(gridTop + rows * (cell + 14) + 10), kBackground);
        // Sample lines: the font's own pitch, each line box shaded.
        for (int line = 0; line < 3; ++line)
        {
            const int top = 12 + line * pitch, baseline = top + ascent;
            canvas.fill(10, top, 780, pitch, line % 2 ? 0x3a3d42 : 0x44474d);
            int x = 12;
            for (const char c : std::string(samples[line]))
            {
                const auto found = font->glyphs.images.find(static_cast<unsigned char>(c));
                // Characters the font lacks are left out without a gap.
                if (found == font->glyphs.images.end())
                    continue;
                const CImageSetFile::Layer& layer = found->second.at(0);
                for (const CImageSetFile::Variant& v : layer.variants)
                    if (v.key == key)
                    {
                        canvas.drawLayer(v, 1, x + v.offsetX, baseline + v.offsetY, CPreviewCanvas::flatRamp(0xf4f4f0));
                        // The pen moves by whole pixels, dropping any fraction of the advance for
                        // each glyph.
                        x += static_cast<int>(v.advance);
                    }
            }
        }
        int n = 0;
        for (const auto& [code, layers] : font->glyphs.images)
        {
            // Fills row by row: the glyph with n = 23 lands in column 3, row 1. The extra 14
            // pixels in height hold the code below the cell.
            const int x = 10 + (n % columns) * cell, y = gridTop + (n / columns) * (cell + 14);
            const int baseline = y + 4 + ascent;
            canvas.fill(x, y, cell - 2, cell - 2, 0x44474d);
            // Marks the baseline. The glyph is painted later, so it stays visible on top of the
            // line.
            canvas.fill(x, baseline, cell - 2, 1, 0x5a6e8a);
            for (const CImageSetFile::Variant& v : layers.at(0).variants)
                if (v.key == key)
                {
                    // Marks where the pen would stand after the glyph, which starts 4 pixels
                    // inside the cell.
                    canvas.fill(x + 4 + static_cast<int>(v.advance), y, 1, cell - 2, 0x8a5a5a);
                    canvas.drawLayer(v, 1, x + 4 + v.offsetX, baseline + v.offsetY, CPreviewCanvas::flatRamp(0xffffff));
                }
            canvas.text(labels, x, y + cell + 9, std::to_string(code), kLabel);
            ++n;
        }
        save(prefix + "-" + keyText(key) + ".png", canvas);
    }
}

// Returns 2, so that a wrong command line can be told from a failed run, which gives 1.
int usage()
{
    std::cerr << "usage: gfxpreview palette <in.pal> <out.png> [<label font.fnt>]\n"
                 "       gfxpreview imageset <in.is> <out prefix> [<label font.fnt>]\n"
                 "       gfxpreview font <in.fnt> <out prefix> [<label font.fnt>]\n";
    return 2;
}

} // namespace
} // namespace zyn

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return zyn::usage();
    const std::string mode = argv[1], input = argv[2], output = argv[3];
    try
    {
        // Stays null without a fifth argument, and the previews then draw no labels. The label
        // font is read before the mode is looked at, so a bad one stops the run first.
        std::unique_ptr<zyn::CFontFile> labels;
        if (argc == 5)
            labels = zyn::readFont(argv[4]);
        if (mode == "palette")
            zyn::previewPalette(input, output, labels.get());
        else if (mode == "imageset")
            zyn::previewImageSet(input, output, labels.get());
        else if (mode == "font")
            zyn::previewFont(input, output, labels.get());
        else
            return zyn::usage();
        return 0;
    }
    catch (const zyn::CToolError& error)
    {
        // This error already names its file, which may be the label font and not the input, so
        // nothing is put in front.
        std::cerr << error.what() << '\n';
    }
    catch (const std::exception& error)
    {
        // Other errors, such as those from zlib or the decoder, know no file, so the input's name
        // is added here.
        std::cerr << input << ": error: " << error.what() << '\n';
    }
    return 1;
}
