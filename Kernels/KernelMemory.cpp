#include "Kernels/KernelMemory.h"

#include "Kernels/KernelDispatchTesting.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zyn {

namespace {

// The kernels' allocator entries; only allocate and release are used.
struct KernelAllocator
{
    void* (*allocate)(size_t);
    void* (*allocateZeroed)(size_t, size_t);
    void* (*resize)(void*, size_t);
    void (*release)(void*);
};

const KernelAllocator kAllocator = {&std::malloc, &std::calloc, &std::realloc, &std::free};

constexpr size_t kAlignSlack = 40;

// Lets tests see that a transform given a work area allocates nothing.
std::atomic<int64_t> g_allocations{0};

} // namespace

void* kernelAlignedAlloc(int32_t size)
{
    if (size <= 0)
        return nullptr;
    // Widened before the slack is added, so the largest sizes cannot wrap.
    unsigned char* raw = static_cast<unsigned char*>(kAllocator.allocate(size_t(size) + kAlignSlack));
    if (!raw)
        return nullptr;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 39) & ~uintptr_t(31);
    unsigned char* block = reinterpret_cast<unsigned char*>(aligned);
    std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void kernelAlignedFree(void* block) noexcept
{
    if (!block)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
    kAllocator.release(raw);
}

int64_t kernelAllocationCountForTesting()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace zyn
