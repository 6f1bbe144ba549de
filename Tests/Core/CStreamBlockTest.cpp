// Byte blocks through the streams; active once the byte block is in the tree.

#include "Tests/Core/CStreamTestSupport.h"

#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

constexpr uint32_t kList = 0x74736C61; // "alst"

Bytes contentOf(const CMemoryBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

// Since 13 is odd, the values repeat only after 256 bytes, so a 10-byte piece that is lost or
// misplaced shows up in the comparison.
Bytes pattern(int32_t n)
{
    Bytes b(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        b[size_t(i)] = uint8_t(i * 13 + 1);
    return b;
}

TEST(CStreamBlockTest, ReadBlockChecksTheCountAgainstWhatRemains)
{
    // The count is little-endian and comes first: 40 with its 40 bytes, then a second record that
    // announces 100 bytes but has 3.
    Bytes bytes = {40, 0, 0, 0};
    const Bytes payload = pattern(40);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), {100, 0, 0, 0, 1, 2, 3});
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    CMemoryBlock block;
    ASSERT_EQ(reader.readBlock(block), nullptr);
    EXPECT_EQ(contentOf(block), payload);
    EXPECT_EQ(takeMessage(reader.readBlock(block)), "Invalid block size 100 (3 bytes left in the stream).");
    // A refused count also empties the target, which still held the 40 bytes of the first read.
    EXPECT_EQ(block.size(), 0);

    const Bytes negative = {0xFE, 0xFF, 0xFF, 0xFF};
    CMemoryReader second(negative.data(), 4);
    EXPECT_EQ(takeMessage(second.readBlock(block)), "Invalid block size -2 (0 bytes left in the stream).");
}

TEST(CStreamBlockTest, GetDataMovesOrCopiesTheContent)
{
    // The sizes must be multiples of 10, because the loop below copies 10 bytes per step and would
    // otherwise read past the end of data.
    for (int32_t size : {0, 20, 100, 3000}) {
        const Bytes data = pattern(size);
        CMemoryWriteBuffer buffer;
        for (int32_t i = 0; i < size; i += 10)
            ASSERT_EQ(buffer.write(data.data() + i, 10), nullptr);
        CMemoryBlock block;
        // With true the buffer gives up its content and drops to size 0. The later call with false
        // replaces what the block held and does not append to it.
        buffer.getData(block, true);
        EXPECT_EQ(contentOf(block), data) << size;
        EXPECT_EQ(buffer.size(), 0) << size;

        // A released buffer takes the next record from offset 0.
        ASSERT_EQ(buffer.writeInt(7), nullptr);
        buffer.getData(block, false);
        EXPECT_EQ(contentOf(block), (Bytes{7, 0, 0, 0})) << size;
    }
}

TEST(CStreamBlockTest, CompressedRecordsOfBlocks)
{
    CMemoryBlock content;
    const Bytes data = pattern(5000);
    content.set(data.data(), int32_t(data.size()));
    CMemoryWriteBuffer buffer;
    ASSERT_EQ(buffer.writeCompressedData(content, kList), nullptr);
    CMemoryBlock record;
    buffer.getData(record, true);

    CMemoryReader reader(record.data(), record.size());
    CMemoryBlock back;
    ASSERT_EQ(reader.readCompressedData(back, kList), nullptr);
    EXPECT_EQ(contentOf(back), data);

    // One missing byte fails the read, and the block loses the 5000 bytes it had from the read
    // before.
    CMemoryReader cut(record.data(), record.size() - 1);
    EXPECT_EQ(takeMessage(cut.readCompressedData(back, kList)), "Premature end of file.");
    EXPECT_EQ(back.size(), 0);
}

} // namespace
} // namespace zyn

