#pragma once

#include "Core/CSizeClass.h"

#include <cstddef>
#include <cstdint>

namespace zyn {

// The framework allocator: requests of up to 4080 bytes come from 255 size
// classes in 16-byte steps, larger ones straight from the C heap. The byte in
// front of every payload tags its origin (the class number, or 255 for the C
// heap), so releasing needs only the pointer. Every payload is 16-byte aligned.
//
// The process-wide instance behind allocMemory/freeMemory/reallocMemory is set
// up before the first allocation and torn down after every other static
// clean-up of the module. A separate instance is only useful to tests.
class CAllocator
{
public:
    static constexpr uint8_t kLargeTag = 255;

    CAllocator();
    ~CAllocator();
    CAllocator(const CAllocator&) = delete;
    CAllocator& operator=(const CAllocator&) = delete;

    // Null only when the C heap is exhausted (or n is beyond any heap).
    void* alloc(size_t n);
    // Null is ignored. The block must come from this allocator.
    void release(void* p);
    // Moves the block to a new one of at least n bytes, copying the smaller of
    // the old payload and n. Null p allocates. When the new block cannot be had
    // the result is null and the old block stays valid and untouched.
    void* realloc(void* p, size_t n);
    // Alignments up to 16 are ordinary blocks; larger ones (a power of two) are
    // C-heap blocks with the large tag, released like any other block.
    void* allocAligned(size_t n, size_t alignment);

    CSizeClass& sizeClass(int k) { return classes()[k]; }

    // Usable bytes of a block: 16 x (k + 1) for class k, the requested size
    // for a C-heap block.
    static size_t payloadSize(const void* p);
    static uint8_t tagOf(const void* p);

    // C-heap blocks need no class table: the process-wide functions use these
    // directly once the process allocator is gone.
    static void* allocLarge(size_t n);
    static void* allocAlignedLarge(size_t n, size_t alignment);
    static void releaseLarge(void* p);

private:
    CSizeClass* classes() { return reinterpret_cast<CSizeClass*>(m_classes); }

    alignas(CSizeClass) unsigned char m_classes[CSizeClass::kClassCount * sizeof(CSizeClass)];
};

// The process-wide allocator.
void* allocMemory(size_t n);
void freeMemory(void* p);
void* reallocMemory(void* p, size_t n);
void* allocAlignedMemory(size_t n, size_t alignment);

// Whether the process allocator's tear-down leaves its chunks to the system
// instead of handing them back to the C heap (the default). A plug-in module
// keeps them from start-up until it is unloaded: when a host exits without
// unloading it, the runtime tears the module's statics down while the
// application and any instance the host left open still live in those
// chunks. Kept, their blocks stay valid and reachable to the end.
void keepProcessChunksAtTearDown(bool keep);
// False once the process allocator has been torn down, that is once the
// module's static clean-ups have run.
bool isProcessAllocatorLive();

} // namespace zyn
