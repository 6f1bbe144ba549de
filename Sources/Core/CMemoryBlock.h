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
    // A move hands the heap storage over, or copies the inline bytes; the
    // source is left empty (no data, size 0).
    CMemoryBlock(CMemoryBlock&& other) noexcept;
    CMemoryBlock& operator=(CMemoryBlock&& other) noexcept;
    ~CMemoryBlock();

    // Copies size bytes; data may point into this block. Null data gives
    // zeroed bytes; a size of 0 or below empties the block.
    void set(const void* data, int32_t size);
    void clear();

    // Exchanges the two blocks' contents without allocating: heap storage
    // changes owner, inline bytes are copied.
    void swap(CMemoryBlock& other) noexcept;
    // Storage for at least capacity bytes; the content is kept. Never
    // shrinks, so a block that is written again and again reuses its storage.
    void reserve(int32_t capacity);
    // The new size, growing the storage when it is too small; bytes beyond
    // the old size are unspecified. A size of 0 or below keeps the storage.
    void resize(int32_t size);
    // Bytes the storage holds without growing.
    int32_t capacity() const { return onHeap() ? m_capacity : kInlineBytes; }

    const uint8_t* data() const { return m_size ? m_data : nullptr; } // null while empty
    uint8_t* data() { return m_size ? m_data : nullptr; }
    int32_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    bool onHeap() const { return m_data && m_data != m_inline; }
    void takeFrom(CMemoryBlock& other) noexcept;

    uint8_t m_inline[kInlineBytes];
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0; // of the heap storage
};

} // namespace zyn
