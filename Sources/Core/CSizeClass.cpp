#include "Core/CSizeClass.h"

#include <cstdlib>
#include <cstring>

namespace zyn {

namespace {

unsigned char* alignDown16(unsigned char* p)
{
    return reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(15));
}

void* chunkLink(const void* chunk)
{
    void* previous;
    std::memcpy(&previous, chunk, sizeof previous);
    return previous;
}

} // namespace

CSizeClass::CSizeClass(uint8_t classNumber)
    : m_stride(static_cast<int32_t>(kGranule * classNumber + kGranule + kHeaderBytes))
    , m_classNumber(classNumber)
    , m_refillCount(1)
    , m_chunks(nullptr)
{
    m_largestRefillCount = m_stride >= kBigStride ? kMaxRefillCountBigStride : kMaxRefillCount;
}

CSizeClass::~CSizeClass()
{
    // Every block of the class disappears with its chunk.
    m_freeList.clear();
    while (m_chunks) {
        void* previous = chunkLink(m_chunks);
        std::free(m_chunks);
        m_chunks = previous;
    }
}

int32_t CSizeClass::chunkCount() const
{
    int32_t n = 0;
    for (void* chunk = m_chunks; chunk; chunk = chunkLink(chunk))
        ++n;
    return n;
}

void* CSizeClass::refill()
{
    // Another thread is refilling: its first pushed block is as good as a new
    // chunk, and waiting for its lock would only add a sleep.
    while (!m_lock.tryEnter()) {
        if (void* block = m_freeList.pop())
            return block;
        __builtin_ia32_pause();
    }

    void* first = nullptr;
    const int32_t count = m_refillCount;
    auto* chunk = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(count) * m_stride + kChunkSlack));
    if (chunk) {
        std::memcpy(chunk, &m_chunks, sizeof m_chunks);
        m_chunks = chunk;
        unsigned char* payload = alignDown16(chunk + kChunkSlack);
        first = payload;
        // Pushed from the last block down so that the next pops walk the chunk
        // upwards in address order.
        for (int32_t i = 0; i < count; ++i)
            payload[i * m_stride - 1] = m_classNumber;
        for (int32_t i = count - 1; i >= 1; --i)
            m_freeList.push(payload + i * m_stride);
        if (count < m_largestRefillCount)
            m_refillCount = count * 2;
    }
    m_lock.leave();
    return first;
}

} // namespace zyn
