/*
 * Reads a list of brushes and renders each as square stamps of disc coverage, one byte per pixel.
 * The compile step checks the words of a line in order, then has one disc sampled for every pair
 * of horizontal and vertical sub-pixel phases. Results nest as set, brush and one variant per
 * scale key, whose stamps are joined in a single string.
 */
#include "CBrushCompiler.h"

#include "CSourceText.h"

#include <cmath>

namespace zyn {

std::string CBrushCompiler::disc(uint32_t size, double diameter, double cx, double cy)
{
    const int samples = 16;
    // Squared radius, which lets the sample test do without a square root.
    const double r2 = diameter * diameter / 4;
    std::string out(static_cast<size_t>(size) * size, '\0');
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            int inside = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                {
                    // Samples sit at the centres of a 16 x 16 grid, from 1/32 to 31/32 of the
                    // pixel.
                    const double px = x + (sx + 0.5) / samples - cx;
                    const double py = y + (sy + 0.5) / samples - cy;
                    inside += px * px + py * py <= r2;
                }
            // The share of samples inside becomes the byte: 128 of 256 gives 127.5, stored as 128.
            out[static_cast<size_t>(y) * size + x] =
                static_cast<char>(std::lround(255.0 * inside / (samples * samples)));
        }
    return out;
}

CBrushSetFile CBrushCompiler::compile(const std::string& path)
{
    const CSourceText text(path);
    CBrushSetFile set;
    for (const CSourceText::Line& line : text.lines())
    {
        const std::vector<std::string>& w = line.words;
        if (w[0] != "brush")
            text.fail(line, "unknown entry '" + w[0] + "'");
        if (w.size() < 3)
            text.fail(line, "'brush' takes a width, the sub-pixel bits and key:size:hotspot per scale");
        CBrushSetFile::Brush brush;
        brush.width = text.number(line, w[1]);
        if (brush.width < 0)
            text.fail(line, "a width is not negative");
        brush.subpixelBits = static_cast<uint32_t>(text.integer(line, w[2], 0, 6));
        const uint32_t phases = 1u << brush.subpixelBits;
        for (size_t i = 3; i < w.size(); ++i)
        {
            // Colons become commas so that one key:size:hotspot item reads as a list of three
            // numbers.
            std::string item = w[i];
            for (char& c : item)
                c = c == ':' ? ',' : c;
            const std::vector<double> v = text.numbers(line, item, 3);
            CBrushSetFile::Variant variant;
            variant.key = v[0];
            if (variant.key <= 0)
                text.fail(line, "a scale key is above 0");
            if (!brush.variants.empty() && variant.key <= brush.variants.back().key)
                text.fail(line, "scale keys must ascend");
            if (v[1] < 1 || v[1] > 64 || v[1] != std::floor(v[1]))
                text.fail(line, "a stamp size is a whole number from 1 to 64");
            variant.stampSize = static_cast<uint32_t>(v[1]);
            variant.hotSpot = v[2];
            const double diameter = brush.width * variant.key;
            // Phase 0 puts the disc's left edge at hot spot - radius; the last
            // phase moves it almost a pixel on: both must stay inside.
            const double lowest = variant.hotSpot - diameter / 2;
            // Width 4 at key 1.25 is a 5 pixel disc; with hot spot 3 and 4 phases it spans 0.5 to
            // 3 + 0.75 + 2.5 = 6.25, so size 7 holds it and 6 does not.
            const double highest = variant.hotSpot + (phases - 1.0) / phases + diameter / 2;
            if (brush.width > 0 && (lowest < -1e-9 || highest > variant.stampSize + 1e-9))
                text.fail(line, "a disc of " + std::to_string(diameter) + " pixels leaves the stamp of size " +
                                    std::to_string(variant.stampSize));
            // The column phase runs fastest, so stamp (px, py) starts at byte (py x phases + px) x
            // size x size.
            for (uint32_t py = 0; py < phases; ++py)
                for (uint32_t px = 0; px < phases; ++px)
                    variant.stamps += disc(variant.stampSize, diameter,
                                           variant.hotSpot + static_cast<double>(px) / phases,
                                           variant.hotSpot + static_cast<double>(py) / phases);
            brush.variants.push_back(std::move(variant));
        }
        set.brushes.push_back(std::move(brush));
    }
    return set;
}

} // namespace zyn
