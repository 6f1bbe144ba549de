// Routes every form of the global operator new and delete to the framework
// allocator. Linked only into the plug-in module (where the export list keeps
// these symbols inside the module, so the host's own heap is never replaced)
// and into the one test program that checks them; the other test programs keep
// the sanitizer's heap checks.
//
// Heap exhaustion follows the usual contract: the throwing forms run the
// new-handler while one is installed and otherwise throw std::bad_alloc; the
// nothrow forms return null. A failed request is never handed out as a block.
// Alignments above 16 bytes get a C-heap block aligned as asked; every delete
// form reads the block's tag, so sizes and alignments passed to delete are not
// needed.

#include "Core/CAllocator.h"

#include <cstddef>
#include <new>

namespace {

template <typename Alloc>
void* allocOrThrow(Alloc tryAlloc)
{
    for (;;) {
        if (void* p = tryAlloc())
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* plainNew(std::size_t n)
{
    return allocOrThrow([n] { return zyn::allocMemory(n); });
}

void* alignedNew(std::size_t n, std::align_val_t alignment)
{
    return allocOrThrow([n, alignment] { return zyn::allocAlignedMemory(n, static_cast<std::size_t>(alignment)); });
}

// The nothrow forms behave as the throwing ones (new-handler included) but
// answer exhaustion with null.
void* plainNewOrNull(std::size_t n) noexcept
{
    try {
        return plainNew(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* alignedNewOrNull(std::size_t n, std::align_val_t alignment) noexcept
{
    try {
        return alignedNew(n, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t n)
{
    return plainNew(n);
}

void* operator new[](std::size_t n)
{
    return plainNew(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return plainNewOrNull(n);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return plainNewOrNull(n);
}

void* operator new(std::size_t n, std::align_val_t alignment)
{
    return alignedNew(n, alignment);
}

void* operator new[](std::size_t n, std::align_val_t alignment)
{
    return alignedNew(n, alignment);
}

void* operator new(std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedNewOrNull(n, alignment);
}

void* operator new[](std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedNewOrNull(n, alignment);
}

void operator delete(void* p) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p) noexcept
{
    zyn::freeMemory(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    zyn::freeMemory(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    zyn::freeMemory(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    zyn::freeMemory(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    zyn::freeMemory(p);
}
