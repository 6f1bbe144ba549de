/*
 * Tests a growing memory buffer that stores its bytes in a list of blocks. Byte patterns are
 * written in different portions, and the tests then look at the block lengths, the total size and
 * the joined content. Further tests cover seeking back and beyond the end, copying to another
 * stream, the 2 GB limit and the checksum, which is compared with zlib's.
 */
#include "Tests/Core/CStreamTestSupport.h"

#include "Core/CMemoryWriteBuffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>

namespace zyn {
namespace {

// These are the allocated lengths, not the bytes in use: 3000 written bytes can show up as 2048
// and 2048.
std::vector<int32_t> blocks(const CMemoryWriteBuffer& buffer)
{
    std::vector<int32_t> lengths;
    for (int32_t i = 0; i < buffer.blockCount(); ++i)
        lengths.push_back(buffer.blockLength(i));
    return lengths;
}

// As 7 is odd, any 256 neighbouring bytes are all different, so a shifted or swapped piece of less
// than that shows up in a comparison.
Bytes pattern(int32_t n, uint8_t seed = 0)
{
    Bytes b(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        b[size_t(i)] = uint8_t(i * 7 + seed);
    return b;
}

TEST(CMemoryWriteBufferTest, SmallWritesFillBlocksOfTheGrowthSize)
{
    CMemoryWriteBuffer buffer;
    const Bytes data = pattern(3000);
    // The first 2048 bytes fill one block and the other 952 go into a second of the same length.
    for (uint8_t b : data)
        ASSERT_EQ(buffer.write(&b, 1), nullptr);
    EXPECT_EQ(blocks(buffer), (std::vector<int32_t>{2048, 2048}));
    EXPECT_EQ(buffer.size(), 3000);
    EXPECT_EQ(bytesOf(buffer), data);
}

TEST(CMemoryWriteBufferTest, ALargeWriteGetsItsOwnBlockAndDoublesTheGrowth)
{
    CMemoryWriteBuffer buffer;
    const Bytes data = pattern(5000);
    // 5000 is more than the first growth size of 2048, so the block is made to fit and the growth
    // size doubles to 4096. That block is full, so one more byte opens a new block of 4096.
    ASSERT_EQ(buffer.write(data.data(), 5000), nullptr);
    EXPECT_EQ(blocks(buffer), (std::vector<int32_t>{5000}));
    EXPECT_EQ(buffer.growthSize(), 4096);
    const uint8_t one = 0xAB;
    ASSERT_EQ(buffer.write(&one, 1), nullptr);
    EXPECT_EQ(blocks(buffer), (std::vector<int32_t>{5000, 4096}));
    EXPECT_EQ(buffer.size(), 5001);
}

TEST(CMemoryWriteBufferTest, RewritingAcrossBlocksKeepsTheSize)
{
    CMemoryWriteBuffer buffer;
    Bytes data = pattern(3000);
    ASSERT_EQ(buffer.write(data.data(), 3000), nullptr);
    const Bytes patch = pattern(20, 100);
    // Replaces bytes 2040 to 2059, which all lie within the 3000 written. The size must stay,
    // while the position ends at 2060.
    ASSERT_EQ(buffer.setPosition(2040), nullptr);
    ASSERT_EQ(buffer.write(patch.data(), 20), nullptr);
    std::copy(patch.begin(), patch.end(), data.begin() + 2040);
    EXPECT_EQ(buffer.size(), 3000);
    EXPECT_EQ(bytesOf(buffer), data);
    uint64_t position = 0;
    ASSERT_EQ(buffer.getPosition(position), nullptr);
    EXPECT_EQ(position, 2060u);
}

TEST(CMemoryWriteBufferTest, CopyToWritesOnePiecePerBlockAndPassesFailuresOn)
{
    CMemoryWriteBuffer buffer;
    const Bytes data = pattern(5000);
    // The five portions fill blocks of 2048 and 2048 and leave 904 bytes for a third, hence three
    // writes when the buffer is copied out.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(buffer.write(data.data() + i * 1000, 1000), nullptr);
    CCollectingStream out;
    ASSERT_EQ(buffer.copyTo(out), nullptr);
    EXPECT_EQ(out.writes, 3);
    EXPECT_EQ(out.bytes, data);

    // The first piece of 2048 fits into the limit of 3000, the second would bring the total to
    // 4096. It is refused as a whole, so exactly 2048 bytes have arrived.
    CCollectingStream full(3000);
    const std::vector<std::string> lines = takeLines(buffer.copyTo(full));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Test stream full.");
    EXPECT_EQ(lines[2].rfind("Sources/Core/CMemoryWriteBuffer( ", 0), 0u);
    EXPECT_EQ(full.bytes.size(), 2048u);
}

TEST(CMemoryWriteBufferTest, SkippedBytesReadAsZeros)
{
    CMemoryWriteBuffer buffer;
    // Seeking past the end does not change the size. The write does: it brings the size to 3001,
    // and the gap before it must read as zeros.
    ASSERT_EQ(buffer.setPosition(3000), nullptr);
    const uint8_t one = 1;
    ASSERT_EQ(buffer.write(&one, 1), nullptr);
    Bytes expected(3001, 0);
    expected[3000] = 1;
    EXPECT_EQ(bytesOf(buffer), expected);
}

TEST(CMemoryWriteBufferTest, RefusesNegativeCountsAndPositionsBeyondTheRange)
{
    CMemoryWriteBuffer buffer;
    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_EQ(buffer.write(data, 4), nullptr);
    EXPECT_EQ(takeMessage(buffer.write(data, -1)), "Invalid count -1 while writing to memory buffer (pos 4).");
    EXPECT_EQ(takeMessage(buffer.setPosition(uint64_t(INT32_MAX) + 1)),
              "Positioning beyond memory buffer limit (newpos 2147483648, size 4).");
    // This position is still allowed, but 2147483645 + 4 exceeds the largest int32_t. The write
    // must fail before it allocates anything, so size and block count stay as they were.
    ASSERT_EQ(buffer.setPosition(INT32_MAX - 2), nullptr);
    EXPECT_EQ(takeMessage(buffer.write(data, 4)), "Memory buffer cannot grow beyond 2 GB (pos 2147483645, count 4).");
    EXPECT_EQ(buffer.size(), 4);
    EXPECT_EQ(buffer.blockCount(), 1);
}

TEST(CMemoryWriteBufferTest, Adler32MatchesZlibOverAllBlocks)
{
    CMemoryWriteBuffer empty;
    EXPECT_EQ(empty.adler32(), 1u);

    CMemoryWriteBuffer size;
    const uint8_t sizeBytes[4] = {0xB2, 0x31, 0x00, 0x00};
    // Worked by hand: the low sum is 1 + 178 + 49 = 228, or 0xE4, and the high sum is 179 + 228 +
    // 228 + 228 = 863, or 0x35F.
    ASSERT_EQ(size.write(sizeBytes, 4), nullptr);
    EXPECT_EQ(size.adler32(), 0x035F00E4u);

    CMemoryWriteBuffer large;
    // 7000 bytes need several blocks, so the sums have to be carried on from one block to the
    // next.
    const Bytes data = pattern(7000);
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(large.write(data.data() + i * 1000, 1000), nullptr);
    EXPECT_EQ(large.adler32(), uint32_t(adler32(1, data.data(), uInt(data.size()))));
}

} // namespace
} // namespace zyn
