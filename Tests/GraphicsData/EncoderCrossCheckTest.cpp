/*
 * Generates pixel sets, encodes each with the tool's encoder and with the library's, and compares
 * the two blocks byte for byte. The sets are built first by one helper; a second loop then runs
 * them at 1, 2 and 4 bytes per pixel where the source allows it.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tools/gfxcommon/CRunLengthEncoder.h"

#include "Other/CImageLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The graphics compiler encodes layers with its own encoder; the library's
// CImageLayer::encode must give the same bytes for the same pixels.
std::string libraryBlock(const std::vector<uint8_t>& pixels, int32_t width, int32_t rows, int32_t sourceBits,
                         int32_t bytesPerPixel)
{
    CImageLayer layer;
    CError* error = layer.encode(1.0, 0, pixels.data(), width, rows, sourceBits, 0, 0, 0, 0, 0.0, bytesPerPixel, false);
    EXPECT_EQ(takeMessage(error), "");
    // The length is passed because a block contains zero bytes, and the string copies it before
    // the layer goes out of scope.
    return std::string(reinterpret_cast<const char*>(layer.block()), size_t(layer.blockSize()));
}

std::string toolBlock(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t rows, uint32_t sourceBits,
                      uint32_t bytesPerPixel)
{
    return CRunLengthEncoder::encode(pixels.data(), width, rows, sourceBits, bytesPerPixel);
}

TEST(EncoderCrossCheckTest, ToolAndLibraryEncodeTheSamePixelsToTheSameBytes)
{
    // The fixed seed makes the random pixels the same in each run, so a mismatch can be
    // reproduced.
    std::mt19937 random(18);
    struct Case
    {
        std::string what;
        uint32_t width, rows, sourceBits;
        std::vector<uint8_t> pixels;
    };
    std::vector<Case> cases;
    // Calls value row by row, pixel by pixel and byte by byte. The random-run case keeps state
    // between calls and depends on this order.
    auto make = [&](const std::string& what, uint32_t width, uint32_t rows, uint32_t sourceBits,
                    const std::function<uint8_t(uint32_t x, uint32_t y, uint32_t byte)>& value) {
        Case c{what, width, rows, sourceBits, {}};
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t b = 0; b < sourceBits / 8; ++b)
                    c.pixels.push_back(value(x, y, b));
        cases.push_back(std::move(c));
    };
    // Alphas drawn from the edges of the classes, in runs of random length.
    const uint8_t alphas[] = {0, 3, 4, 128, 248, 249, 255};
    make("thresholds in random runs", 97, 9, 32, [&](uint32_t, uint32_t, uint32_t byte) {
        // Alpha and the remaining run length survive between calls. Alpha is asked for once per
        // pixel, as byte 3, so a drawn left of 0 gives a run of 1 pixel and 39 gives 40; runs
        // carry on across row ends.
        static uint8_t alpha = 0;
        static int left = 0;
        if (byte != 3)
            return uint8_t(random());
        if (left-- <= 0)
        {
            alpha = alphas[random() % 7];
            left = int(random() % 40);
        }
        return alpha;
    });
    make("transparent rows between full ones", 40, 6, 32,
         [](uint32_t x, uint32_t y, uint32_t byte) { return uint8_t(byte == 3 ? (y % 2 ? 0 : 255) : x + y); });
    // A run holds at most 8191 pixels, so each row of 8200 has to split into 8191 and 9.
    make("a row longer than one run", 8200, 2, 32,
         [](uint32_t x, uint32_t, uint32_t byte) { return uint8_t(byte == 3 ? 255 : x); });
    make("source without alpha", 33, 3, 24, [](uint32_t x, uint32_t y, uint32_t byte) { return uint8_t(x * 7 + y + byte); });
    make("one-byte source", 5, 2, 8, [](uint32_t x, uint32_t, uint32_t) { return uint8_t(x * 50); });
    make("one pixel", 1, 1, 32, [](uint32_t, uint32_t, uint32_t byte) { return uint8_t(byte == 3 ? 77 : 9); });
    make("no rows", 4, 0, 32, [](uint32_t, uint32_t, uint32_t) { return uint8_t(0); });

    for (const Case& c : cases)
        for (const uint32_t bytesPerPixel : {1u, 2u, 4u})
        {
            // Four bytes per pixel need colour bytes in the source; the tool's encoder throws for
            // an 8-bit source, so that pair is left out.
            if (bytesPerPixel == 4 && c.sourceBits < 24)
                continue;
            SCOPED_TRACE(c.what + ", " + std::to_string(bytesPerPixel) + " bytes per pixel");
            EXPECT_EQ(toolBlock(c.pixels, c.width, c.rows, c.sourceBits, bytesPerPixel),
                      libraryBlock(c.pixels, int32_t(c.width), int32_t(c.rows), int32_t(c.sourceBits),
                                   int32_t(bytesPerPixel)));
        }
}

} // namespace
} // namespace zyn
