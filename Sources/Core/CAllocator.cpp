#include "Core/CAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zyn {

namespace {

// Large block, in front of its payload p (16-byte aligned):
//   p[-1]        tag 255
//   p[-9..-2]    requested size, 64-bit
//   p[-10]       distance of this byte from the C-heap block's start (0..15)
// The C-heap block is n + 25 bytes with 0..15 written into its first 16 bytes,
// and p is the highest 16-byte boundary at most 25 bytes past its start, so the
// distance byte lands on whichever of those bytes names its own offset.
// A block aligned beyond 16 bytes has 0xFF in the distance byte instead, and
// its payload's full offset from the C-heap start in p[-18..-11].
constexpr size_t kLargeSlack = 25;
constexpr size_t kSizeOffset = 9;
constexpr size_t kDistanceOffset = 10;
constexpr size_t kAlignedOffsetOffset = 18;
constexpr uint8_t kAlignedMarker = 0xFF;

void writeU64(unsigned char* at, uint64_t v)
{
    std::memcpy(at, &v, sizeof v);
}

uint64_t readU64(const unsigned char* at)
{
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

unsigned char* alignUp(unsigned char* p, size_t alignment)
{
    uintptr_t a = alignment - 1;
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + a) & ~a);
}

bool isAlignment(size_t alignment)
{
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

void* stampLarge(unsigned char* payload, size_t n)
{
    writeU64(payload - kSizeOffset, n);
    payload[-1] = CAllocator::kLargeTag;
    return payload;
}

} // namespace

CAllocator::CAllocator()
{
    for (int k = 0; k < CSizeClass::kClassCount; ++k)
        new (&classes()[k]) CSizeClass(static_cast<uint8_t>(k));
}

CAllocator::~CAllocator()
{
    for (int k = CSizeClass::kClassCount - 1; k >= 0; --k)
        classes()[k].~CSizeClass();
}

void* CAllocator::alloc(size_t n)
{
    if (n <= CSizeClass::kMaxPayload)
        return sizeClass(CSizeClass::classOf(n)).alloc();
    return allocLarge(n);
}

void CAllocator::release(void* p)
{
    if (!p)
        return;
    uint8_t tag = tagOf(p);
    if (tag == kLargeTag)
        releaseLarge(p);
    else
        sizeClass(tag).release(p);
}

void* CAllocator::realloc(void* p, size_t n)
{
    if (!p)
        return alloc(n);
    void* moved = alloc(n);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, std::min(payloadSize(p), n));
    release(p);
    return moved;
}

void* CAllocator::allocAligned(size_t n, size_t alignment)
{
    if (alignment <= CSizeClass::kGranule && isAlignment(alignment))
        return alloc(n);
    return allocAlignedLarge(n, alignment);
}

void* CAllocator::allocAlignedLarge(size_t n, size_t alignment)
{
    if (!isAlignment(alignment))
        return nullptr;
    if (n > SIZE_MAX - kAlignedOffsetOffset - alignment)
        return nullptr;
    auto* start = static_cast<unsigned char*>(std::malloc(n + kAlignedOffsetOffset + alignment - 1));
    if (!start)
        return nullptr;
    unsigned char* payload = alignUp(start + kAlignedOffsetOffset, alignment);
    writeU64(payload - kAlignedOffsetOffset, static_cast<uint64_t>(payload - start));
    payload[-static_cast<ptrdiff_t>(kDistanceOffset)] = kAlignedMarker;
    return stampLarge(payload, n);
}

uint8_t CAllocator::tagOf(const void* p)
{
    return static_cast<const uint8_t*>(p)[-1];
}

size_t CAllocator::payloadSize(const void* p)
{
    uint8_t tag = tagOf(p);
    if (tag == kLargeTag)
        return static_cast<size_t>(readU64(static_cast<const unsigned char*>(p) - kSizeOffset));
    return CSizeClass::kGranule * (static_cast<size_t>(tag) + 1);
}

void* CAllocator::allocLarge(size_t n)
{
    if (n > SIZE_MAX - kLargeSlack)
        return nullptr;
    auto* start = static_cast<unsigned char*>(std::malloc(n + kLargeSlack));
    if (!start)
        return nullptr;
    for (unsigned char i = 0; i < 16; ++i)
        start[i] = i;
    unsigned char* payload = reinterpret_cast<unsigned char*>(
        (reinterpret_cast<uintptr_t>(start) + kLargeSlack) & ~uintptr_t(15));
    return stampLarge(payload, n);
}

void CAllocator::releaseLarge(void* p)
{
    auto* payload = static_cast<unsigned char*>(p);
    unsigned char* distanceByte = payload - kDistanceOffset;
    if (*distanceByte == kAlignedMarker)
        std::free(payload - readU64(payload - kAlignedOffsetOffset));
    else
        std::free(distanceByte - *distanceByte);
}

// ---------------------------------------------------------------------------
// The process-wide instance.
//
// Static constructors of other translation units (and, in an executable, of
// the runtime libraries loaded before it) may allocate before any constructor
// of ours has run, and static destructors may release blocks long after
// main() or the module's detach. So the instance is neither an ordinary global
// (its constructor could run after its first use) nor a function-local static
// (it would be destroyed before the statics that were constructed before its
// first use but still hold blocks). Instead:
// - its state word is constant-initialised, so it is valid before any code
//   runs, and the first allocation builds the instance in static storage;
// - an init_priority(101) object, constructed before every static of default
//   priority in the module, makes sure it exists that early and registers the
//   tear-down. Clean-ups run in the reverse order of registration, so the
//   chunks go back to the C heap after every later-constructed static is gone
//   (unless they are kept for the process's end, see
//   keepProcessChunksAtTearDown);
// - once torn down, requests are served from the C heap and releases are
//   ignored: a straggler at process exit can neither touch freed chunks nor
//   crash, it merely leaks.
namespace {

enum : int { kUnset, kBusy, kReady, kGone };

std::atomic<int> g_state{kUnset};
std::atomic<bool> g_keepChunks{false};
alignas(CAllocator) unsigned char g_storage[sizeof(CAllocator)];

CAllocator* instance()
{
    return std::launder(reinterpret_cast<CAllocator*>(g_storage));
}

CAllocator* setUpSlow()
{
    for (;;) {
        int state = g_state.load(std::memory_order_acquire);
        if (state == kReady)
            return instance();
        if (state == kGone)
            return nullptr;
        if (state == kUnset && g_state.compare_exchange_strong(state, kBusy, std::memory_order_acquire)) {
            new (g_storage) CAllocator();
            g_state.store(kReady, std::memory_order_release);
            return instance();
        }
        __builtin_ia32_pause(); // another thread is building it
    }
}

// Null once the process allocator has been torn down.
inline CAllocator* processAllocator()
{
    if (g_state.load(std::memory_order_acquire) == kReady)
        return instance();
    return setUpSlow();
}

struct CAllocatorLifetime
{
    CAllocatorLifetime() { processAllocator(); }
    ~CAllocatorLifetime()
    {
        if (CAllocator* allocator = processAllocator()) {
            g_state.store(kGone, std::memory_order_release);
            if (!g_keepChunks.load(std::memory_order_acquire))
                allocator->~CAllocator();
        }
    }
};

__attribute__((init_priority(101))) CAllocatorLifetime g_lifetime;

} // namespace

void* allocMemory(size_t n)
{
    if (CAllocator* allocator = processAllocator())
        return allocator->alloc(n);
    return CAllocator::allocLarge(n);
}

void freeMemory(void* p)
{
    if (!p)
        return;
    if (CAllocator* allocator = processAllocator())
        allocator->release(p);
}

void* reallocMemory(void* p, size_t n)
{
    if (CAllocator* allocator = processAllocator())
        return allocator->realloc(p, n);
    // After tear-down the old block may lie in a returned chunk and cannot be
    // read: fail rather than hand back a block without its content.
    return nullptr;
}

void* allocAlignedMemory(size_t n, size_t alignment)
{
    if (CAllocator* allocator = processAllocator())
        return allocator->allocAligned(n, alignment);
    return CAllocator::allocAlignedLarge(n, alignment);
}

void keepProcessChunksAtTearDown(bool keep)
{
    g_keepChunks.store(keep, std::memory_order_release);
}

bool isProcessAllocatorLive()
{
    return g_state.load(std::memory_order_acquire) != kGone;
}

} // namespace zyn
