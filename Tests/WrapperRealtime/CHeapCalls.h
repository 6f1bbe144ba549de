#pragma once

#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"

namespace zyn::test {

// The heap calls of the calling thread (operator new and delete, and the C
// heap where the link wraps it) inside the calls it counts. Each thread keeps
// its own count, so that several threads may count at once.
struct CHeapCalls
{
    template <class Call>
    void count(Call&& call)
    {
        startCountingOwnCHeapCalls();
        startCountingOwnCalls();
        call();
        const SOwnHeapCount own = stopCountingOwnCalls();
        const SOwnCHeapCount cHeap = stopCountingOwnCHeapCalls();
        calls += own.news + own.deletes + cHeap.allocations + cHeap.frees;
        allocatedBytes += own.newBytes + cHeap.allocatedBytes;
    }
    long calls = 0;
    long allocatedBytes = 0;
};

} // namespace zyn::test
