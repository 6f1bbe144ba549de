#include "Tests/AudioRealtime/AllocationCounting.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// What is counted, in one word so that a thread never sees half a change:
// nothing, every thread, or only the thread whose flag is set.
enum Mode : int { kOff, kEveryThread, kOneThread };
std::atomic<int> g_mode{kOff};
thread_local bool t_counted = false;
std::atomic<long> g_news{0};
std::atomic<long> g_deletes{0};
std::atomic<long> g_allowed{-1}; // allocations left before failing; -1: no limit
// The calling thread's own count, whatever the mode.
thread_local bool t_ownCounted = false;
thread_local zyn::test::SOwnHeapCount t_own;

bool isCounted()
{
    const int mode = g_mode.load(std::memory_order_relaxed);
    return mode == kEveryThread || (mode == kOneThread && t_counted);
}

void* countedNew(std::size_t n)
{
    if (isCounted())
        g_news.fetch_add(1, std::memory_order_relaxed);
    if (t_ownCounted) {
        ++t_own.news;
        t_own.newBytes += long(n);
    }
    long allowed = g_allowed.load(std::memory_order_relaxed);
    while (allowed >= 0) {
        if (allowed == 0)
            return nullptr;
        if (g_allowed.compare_exchange_weak(allowed, allowed - 1, std::memory_order_relaxed))
            break;
    }
    return std::malloc(n ? n : 1);
}

void countedDelete(void* p)
{
    if (p && isCounted())
        g_deletes.fetch_add(1, std::memory_order_relaxed);
    if (p && t_ownCounted)
        ++t_own.deletes;
    std::free(p);
}

} // namespace

// Never inlined: a caller that saw these bodies would pair its `new` with the
// `free` inside (or `malloc` with its `delete`) and take the two for
// mismatched, as GCC does when a unity batch puts callers beside them. Out of
// line, every caller sees only the operators, as for any replaced operator.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    if (void* p = countedNew(n))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n)
{
    return operator new(n);
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return countedNew(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return countedNew(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    countedDelete(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    countedDelete(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    countedDelete(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept
{
    countedDelete(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}

namespace zyn::test {

void startCounting()
{
    g_news = 0;
    g_deletes = 0;
    g_mode = kEveryThread;
}

void startCountingThisThread()
{
    g_news = 0;
    g_deletes = 0;
    t_counted = true;
    g_mode = kOneThread;
}

void stopCounting()
{
    g_mode = kOff;
    t_counted = false;
}

long countedNews()
{
    return g_news.load();
}

long countedDeletes()
{
    return g_deletes.load();
}

void failAllocationsAfter(long successes)
{
    g_allowed = successes;
}

void startCountingOwnCalls()
{
    t_own = SOwnHeapCount();
    t_ownCounted = true;
}

SOwnHeapCount stopCountingOwnCalls()
{
    t_ownCounted = false;
    return t_own;
}

} // namespace zyn::test
