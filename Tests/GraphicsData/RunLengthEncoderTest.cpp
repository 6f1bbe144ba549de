/*
 * Pins the run-length block format with blocks written out by hand, then checks the decoder
 * against the encoder and against broken blocks. A block is a two-byte row count, a four-byte
 * offset per row counted from the block's start, and the runs, all low byte first. A run header
 * holds the kind in bits 0 and 1 (0 transparent, 1 blended, 2 opaque), a flag for a second header
 * byte in bit 2, and the length above that.
 */
#include "Tools/gfxcommon/CRunLengthDecoder.h"
#include "Tools/gfxcommon/CRunLengthEncoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Pixels b0, b1, b2, alpha.
std::vector<uint8_t> row(size_t count, uint8_t b0, uint8_t alpha)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), {b0, static_cast<uint8_t>(b0 + 1), static_cast<uint8_t>(b0 + 2), alpha});
    return out;
}

// Built byte by byte because the blocks contain zeros, at which a string made from a plain literal
// would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

std::string encode(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t rows, uint32_t bytesPerPixel)
{
    return CRunLengthEncoder::encode(pixels.data(), width, rows, 32, bytesPerPixel);
}

TEST(RunLengthEncoderTest, RunsHeadersAndRowOffsets)
{
    std::vector<uint8_t> thresholds;
    // Both sides of each class boundary: 3 and 4, then 248 and 249. The two blended pixels share
    // one run, giving headers 1 << 3 | 0 = 0x08, 2 << 3 | 1 = 0x11 and 1 << 3 | 2 = 0x0A.
    for (const uint8_t alpha : {3, 4, 248, 249})
        thresholds.insert(thresholds.end(), {0x50, 0x51, 0x52, alpha});
    std::vector<uint8_t> mixed = row(1, 0x40, 0);
    for (const auto& part : {row(2, 0x41, 255), row(1, 0x43, 0x80)})
        mixed.insert(mixed.end(), part.begin(), part.end());
    const struct
    {
        const char* what;
        std::vector<uint8_t> pixels;
        uint32_t width, rows, bytesPerPixel;
        // Worked header: 40 opaque pixels give 40 << 3 | 4 | 2 = 0x146, stored as 0x46, 0x01. At
        // one byte per pixel an opaque run has no pixel bytes; at two it stores the ramp position,
        // and blended pixels add their alpha. With two rows the first offset is 2 + 2 * 4 = 10.
        std::string block;
    } cases[] = {
        {"40 opaque pixels: a two-byte header, then the ramp positions", row(40, 0x10, 255), 40, 1, 2,
         bytes({1, 0, 6, 0, 0, 0, 0x46, 0x01}) + std::string(40, '\x10')},
        {"a transparent row: offset 0, its run still stored", row(10, 0, 0), 10, 1, 2, bytes({1, 0, 0, 0, 0, 0, 0x50})},
        {"alpha 3 is transparent, 4 and 248 blended, 249 opaque", thresholds, 4, 1, 2,
         bytes({1, 0, 6, 0, 0, 0, 0x08, 0x11, 0x50, 4, 0x50, 248, 0x0A, 0x50})},
        {"31 pixels still fit a one-byte header", row(31, 7, 255), 31, 1, 1, bytes({1, 0, 6, 0, 0, 0, 0xFA})},
        {"32 pixels take two bytes", row(32, 7, 255), 32, 1, 1, bytes({1, 0, 6, 0, 0, 0, 0x06, 0x01})},
        {"colour pixels keep blue, green, red (and alpha when blended)", mixed, 4, 1, 4,
         bytes({1, 0, 6, 0, 0, 0, 0x08, 0x12, 0x41, 0x42, 0x43, 0x41, 0x42, 0x43, 0x09, 0x43, 0x44, 0x45, 0x80})},
        {"rows follow each other; each has its offset", row(2, 9, 255), 1, 2, 2,
         bytes({2, 0, 10, 0, 0, 0, 12, 0, 0, 0, 0x0A, 9, 0x0A, 9})},
        {"no rows", {}, 0, 0, 2, bytes({0, 0})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encode(c.pixels, c.width, c.rows, c.bytesPerPixel), c.block);
    }
}

TEST(RunLengthEncoderTest, RunsEndAt8191PixelsAndTheDecoderGivesThePixelsBack)
{
    const std::vector<uint8_t> pixels = row(8192, 0x33, 255);
    const std::string block = encode(pixels, 8192, 1, 1);
    // 8191 << 3 | 4 | 2 = 0xFFFE: low byte 0xFE, high byte 8191 >> 5 = 0xFF; then a run of one.
    EXPECT_EQ(block, bytes({1, 0, 6, 0, 0, 0, 0xFE, 0xFF, 0x0A}));
    const std::vector<uint8_t> decoded = CRunLengthDecoder::decode(block, 8192, 1, 1);
    ASSERT_EQ(decoded.size(), 8192u * 4);
    // One byte per pixel keeps no colour, so only alpha can be checked. The last pixel comes from
    // the second run, which proves that the decoder continued past the first.
    EXPECT_EQ(decoded[4 * 8191 + 3], 255);

    // The source pixels are 0x60, 0x61, 0x62, but two bytes per pixel keep just the first as ramp
    // position. The decoder repeats it in all three colour bytes, so this round trip is not an
    // identity.
    const std::vector<uint8_t> grey = row(3, 0x60, 0x90);
    const std::vector<uint8_t> back = CRunLengthDecoder::decode(encode(grey, 3, 1, 2), 3, 1, 2);
    EXPECT_EQ(back, (std::vector<uint8_t>{0x60, 0x60, 0x60, 0x90, 0x60, 0x60, 0x60, 0x90, 0x60, 0x60, 0x60, 0x90}));
}

TEST(RunLengthEncoderTest, DecoderRefusesBlocksThatBreakTheRules)
{
    // Each block breaks one rule. For a row of 2, 0x08 covers one pixel and 0x18 covers three;
    // 0x11 announces two blended pixels, which need four bytes where one follows.
    const struct
    {
        const char* what;
        std::string block;
        uint32_t width, height, bytesPerPixel;
        const char* message;
    } cases[] = {
        {"row count is not the stored height", bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1, 3, 2, "holds 2 rows"},
        {"offset table cut short", bytes({2, 0, 0, 0, 0, 0}), 1, 2, 2, "shorter than its row offset table"},
        {"runs shorter than the row", bytes({1, 0, 6, 0, 0, 0, 0x08}), 2, 1, 2, "runs leave the block"},
        {"runs longer than the row", bytes({1, 0, 6, 0, 0, 0, 0x18}), 2, 1, 2, "runs are longer than the row"},
        {"run of kind 3", bytes({1, 0, 6, 0, 0, 0, 0x0B}), 1, 1, 2, "kind 3"},
        {"pixel bytes past the end", bytes({1, 0, 6, 0, 0, 0, 0x11, 0x40}), 2, 1, 2, "pixel bytes leave the block"},
        {"offset past the end", bytes({1, 0, 99, 0, 0, 0}), 1, 1, 2, "runs leave the block"},
        {"three bytes per pixel", bytes({0, 0}), 0, 0, 3, "is not 1, 2 or 4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            CRunLengthDecoder::decode(c.block, c.width, c.height, c.bytesPerPixel);
            // Reached only when decode returns. The message is then matched by part, so that a
            // refusal for a different reason does not pass.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(RunLengthEncoderTest, RefusesWhatNoLayerCanHold)
{
    const std::vector<uint8_t> pixels = row(1, 0, 255);
    EXPECT_THROW(encode(pixels, 1, 1, 3), std::invalid_argument);
    // Width 0 is refused here because there is a row to encode; 0 by 0 is valid and gives the
    // block {0, 0} above.
    EXPECT_THROW(encode(pixels, 0, 1, 2), std::invalid_argument);
    EXPECT_THROW(CRunLengthEncoder::encode(pixels.data(), 1, 1, 8, 4), std::invalid_argument);
}

} // namespace
} // namespace zyn
