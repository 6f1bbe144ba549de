#pragma once

#include "Platform/CCriticalSection.h"
#include "Platform/CLockFreeStack.h"

#include <cstddef>
#include <cstdint>

namespace zyn {

// One size class of the small-block allocator: equal blocks of 16 x (k + 1)
// payload bytes on a lock-free list. The list is refilled from the C heap in
// chunks that double in size up to a limit; blocks never leave their class and
// the chunks go back to the C heap only when the class is destroyed.
//
// Every payload starts on a 16-byte boundary with the class number in the byte
// just before it, so a release needs nothing but the pointer.
class CSizeClass
{
public:
    static constexpr int kClassCount = 255;
    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxPayload = kClassCount * kGranule; // 4080
    // Room in front of every payload (its tag and the alignment rounding).
    static constexpr size_t kHeaderBytes = 16;
    // A chunk's first payload sits on the highest 16-byte boundary at most this
    // far past the chunk start, which always leaves room for the chunk link.
    static constexpr size_t kChunkSlack = 25;
    static constexpr int32_t kMaxRefillCount = 128;
    static constexpr int32_t kMaxRefillCountBigStride = 64;
    static constexpr int32_t kBigStride = 2048;

    explicit CSizeClass(uint8_t classNumber);
    ~CSizeClass();
    CSizeClass(const CSizeClass&) = delete;
    CSizeClass& operator=(const CSizeClass&) = delete;

    // Class of a request of n bytes, n at most kMaxPayload: 0 and 1..16 give 0,
    // 17..32 give 1, ..., 4065..4080 give 254.
    static int classOf(size_t n) { return n == 0 ? 0 : static_cast<int>((n + kGranule - 1) / kGranule - 1); }

    size_t payloadSize() const { return kGranule * (static_cast<size_t>(m_classNumber) + 1); }
    uint8_t classNumber() const { return m_classNumber; }

    // A block of the class; null only when a refill found the C heap exhausted.
    void* alloc()
    {
        void* block = m_freeList.pop();
        return block ? block : refill();
    }

    void release(void* block) { m_freeList.push(block); }

    // Blocks the next refill will request.
    int32_t currentRefillCount() const { return m_refillCount; }
    // Chunks taken from the C heap so far. Only meaningful while no other
    // thread refills this class.
    int32_t chunkCount() const;

private:
    void* refill();

    CCriticalSection m_lock;
    int32_t m_largestRefillCount;
    int32_t m_stride;
    uint8_t m_classNumber;
    CLockFreeStack m_freeList;
    int32_t m_refillCount;
    void* m_chunks; // most recent chunk; each chunk's first 8 bytes link to the previous one
};

} // namespace zyn
