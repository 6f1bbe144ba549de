#pragma once

#include "Core/CPosOutputStream.h"
#include "Core/MustCheck.h"

namespace zyn {

// A growable output buffer made of a chain of blocks that are never moved:
// small writes fill blocks of the growth size (2048 bytes at first), a write
// larger than that gets a block of exactly its size and doubles the growth
// size for later blocks. Positions are 32-bit.
class CMemoryWriteBuffer : public CPosOutputStream
{
public:
    static constexpr int32_t kInitialGrowth = 2048;

    CMemoryWriteBuffer() = default;
    ~CMemoryWriteBuffer() override;
    CMemoryWriteBuffer(const CMemoryWriteBuffer&) = delete;
    CMemoryWriteBuffer& operator=(const CMemoryWriteBuffer&) = delete;

    // Fails only for a negative count or an end beyond the 32-bit range.
    // Bytes skipped by writing beyond the size read as zeros.
    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override;
    ZYN_MUST_CHECK CError* getPosition(uint64_t& position) override;
    // Any position in the 32-bit range; the size is unchanged until a write.
    ZYN_MUST_CHECK CError* setPosition(uint64_t position) override;
    ZYN_MUST_CHECK CError* getSize(uint64_t& size) override;

    int32_t size() const { return m_size; }
    // Writes bytes 0 .. size-1 to the other stream, one write per block.
    ZYN_MUST_CHECK CError* copyTo(COutputStream& target) const;
    // Adler-32 (starting value 1) of bytes 0 .. size-1.
    uint32_t adler32() const;
    // Moves (when the whole content lies in the first block and is longer
    // than the block's inline room) or copies the content into the block.
    // With release the buffer is emptied and can be written again; without
    // it, a buffer whose first block was handed over must only be destroyed.
    void getData(CMemoryBlock& block, bool release);

    // The block chain, for tests and diagnostics.
    int32_t blockCount() const;
    int32_t blockLength(int32_t index) const;
    int32_t growthSize() const { return m_growth; }

private:
    struct Block
    {
        uint8_t* data;
        int32_t start;
        int32_t length;
        Block* next;

        bool holds(int32_t offset) const { return offset >= start && offset - start < length; }
    };

    Block* findBlock(int32_t offset) const;
    Block* appendBlockFor(int32_t offset);
    Block* blockFor(int32_t offset);
    // Copies n bytes to the offset, or zeros when data is null; the chain
    // covers the range already.
    void copyAt(int32_t offset, const uint8_t* data, int32_t n);
    void freeBlocks();

    Block* m_first = nullptr;
    int32_t m_size = 0;
    int32_t m_growth = kInitialGrowth;
    int32_t m_position = 0;
    Block* m_current = nullptr;
};

} // namespace zyn
