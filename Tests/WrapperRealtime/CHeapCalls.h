#pragma once

#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"

namespace zyn::test {

// The heap calls of the calling thread (operator new and delete, and the C
// heap where the link wraps it) inside the calls it counts.
struct CHeapCalls
{
    template <class Call>
    void count(Call&& call)
    {
        startCountingCHeapThisThread();
        startCountingThisThread();
        call();
        stopCounting();
        stopCountingCHeap();
        calls += countedNews() + countedDeletes() + countedCHeapAllocations() + countedCHeapFrees();
    }
    long calls = 0;
};

} // namespace zyn::test
