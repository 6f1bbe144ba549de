#include "Tests/AudioRealtime/CHeapCounting.h"

#include <atomic>
#include <cstddef>

namespace {

// What is counted, in one word so that a thread never sees half a change:
// nothing, every thread, or only the thread whose flag is set.
enum CHeapMode : int { kCHeapOff, kCHeapEveryThread, kCHeapOneThread };
std::atomic<int> g_cHeapMode{kCHeapOff};
thread_local bool t_cHeapCounted = false;
std::atomic<long> g_cHeapAllocations{0};
std::atomic<long> g_cHeapFrees{0};
// Set by the first wrapped call: proof that the link wraps the C heap.
std::atomic<bool> g_cHeapWrapped{false};
// The calling thread's own count, whatever the mode.
thread_local bool t_ownCHeapCounted = false;
thread_local zyn::test::SOwnCHeapCount t_ownCHeap;

#ifdef ZYN_WRAP_C_HEAP
bool isCHeapCallCounted()
{
    const int mode = g_cHeapMode.load(std::memory_order_relaxed);
    return mode == kCHeapEveryThread || (mode == kCHeapOneThread && t_cHeapCounted);
}

void countAllocation(size_t n)
{
    g_cHeapWrapped.store(true, std::memory_order_relaxed);
    if (isCHeapCallCounted())
        g_cHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (t_ownCHeapCounted) {
        ++t_ownCHeap.allocations;
        t_ownCHeap.allocatedBytes += long(n);
    }
}

void countFree(void* p)
{
    g_cHeapWrapped.store(true, std::memory_order_relaxed);
    if (p && isCHeapCallCounted())
        g_cHeapFrees.fetch_add(1, std::memory_order_relaxed);
    if (p && t_ownCHeapCounted)
        ++t_ownCHeap.frees;
}
#endif

} // namespace

#ifdef ZYN_WRAP_C_HEAP
// The linker's --wrap sends every call of the wrapped names from this
// program's own objects and static libraries here; __real_* is the C
// library's function.
extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t count, size_t n);
void* __real_realloc(void* p, size_t n);
void __real_free(void* p);

void* __wrap_malloc(size_t n)
{
    countAllocation(n);
    return __real_malloc(n);
}

void* __wrap_calloc(size_t count, size_t n)
{
    countAllocation(count * n);
    return __real_calloc(count, n);
}

// A reallocation is one allocation (and the old block's free when it moves,
// which the C library does inside).
void* __wrap_realloc(void* p, size_t n)
{
    countAllocation(n);
    return __real_realloc(p, n);
}

void __wrap_free(void* p)
{
    countFree(p);
    __real_free(p);
}
}
#endif

namespace zyn::test {

void startCountingCHeap()
{
    g_cHeapAllocations = 0;
    g_cHeapFrees = 0;
    g_cHeapMode = kCHeapEveryThread;
}

void startCountingCHeapThisThread()
{
    g_cHeapAllocations = 0;
    g_cHeapFrees = 0;
    t_cHeapCounted = true;
    g_cHeapMode = kCHeapOneThread;
}

void stopCountingCHeap()
{
    g_cHeapMode = kCHeapOff;
    t_cHeapCounted = false;
}

long countedCHeapAllocations()
{
    return g_cHeapAllocations.load();
}

long countedCHeapFrees()
{
    return g_cHeapFrees.load();
}

bool isCHeapCounted()
{
    return g_cHeapWrapped.load();
}

void startCountingOwnCHeapCalls()
{
    t_ownCHeap = SOwnCHeapCount();
    t_ownCHeapCounted = true;
}

SOwnCHeapCount stopCountingOwnCHeapCalls()
{
    t_ownCHeapCounted = false;
    return t_ownCHeap;
}

} // namespace zyn::test
