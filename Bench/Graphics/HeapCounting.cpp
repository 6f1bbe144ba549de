// Global allocation functions that add up the bytes asked of the heap. In a
// file of their own, so the compiler never sees a matching new and delete
// inlined into one function.

#include "Bench/Graphics/HeapCounting.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_heapBytes{0};

void* countedNew(size_t size) noexcept
{
    g_heapBytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void countedDelete(void* p) noexcept
{
    std::free(p);
}

} // namespace

void* operator new(size_t size)
{
    if (void* p = countedNew(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return countedNew(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return countedNew(size);
}
void operator delete(void* p) noexcept
{
    countedDelete(p);
}
void operator delete[](void* p) noexcept
{
    countedDelete(p);
}
void operator delete(void* p, size_t) noexcept
{
    countedDelete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    countedDelete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}

uint64_t heapBytesTaken()
{
    return g_heapBytes.load(std::memory_order_relaxed);
}
