#pragma once

#include <cstdint>

namespace zyn {

// Owned byte block: up to 32 bytes in place, larger ones on the heap.
class CMemoryBlock
{
public:
    static constexpr int32_t kInlineBytes = 32;

    CMemoryBlock() = default;
    CMemoryBlock(const CMemoryBlock& other);
    CMemoryBlock& operator=(const CMemoryBlock& other);
    ~CMemoryBlock();

    // Copies size bytes; data may point into this block. Null data gives
    // zeroed bytes; a size of 0 or below empties the block.
    void set(const void* data, int32_t size);
    void clear();

    const uint8_t* data() const { return m_data; } // null while empty
    uint8_t* data() { return m_data; }
    int32_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    bool onHeap() const { return m_data && m_data != m_inline; }

    uint8_t m_inline[kInlineBytes];
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
};

} // namespace zyn
