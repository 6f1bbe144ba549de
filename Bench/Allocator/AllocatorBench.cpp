// Small-block allocation against the C heap, size class by size class, on one
// and on two threads. Each iteration takes a batch of blocks of one size,
// touches each, and releases them, as object trees and strings do.
// The *OwnClass runs give the second thread a class of its own (the audio and
// the user-interface thread rarely meet in one class); the others make both
// threads share the class, the worst case for its one free list.
//
//   zyn_allocator_bench --benchmark_min_time=0.05
//   zyn_allocator_bench --benchmark_filter='/(16|1024|4080)/'

#include "Core/CAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kBatch = 32;

// The size of the other thread's own class: 128 classes away.
size_t sizeFor(const benchmark::State& state, bool ownClass)
{
    const auto size = static_cast<size_t>(state.range(0));
    if (!ownClass || state.thread_index() == 0)
        return size;
    return ((size / 16 - 1 + 128) % 255 + 1) * 16;
}

template <typename Alloc, typename Release>
void runBatches(benchmark::State& state, bool ownClass, Alloc alloc, Release release)
{
    const size_t size = sizeFor(state, ownClass);
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = alloc(size);
            static_cast<char*>(block)[0] = 1;
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks)
            release(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <bool OwnClass>
void BM_Framework(benchmark::State& state)
{
    runBatches(state, OwnClass, [](size_t n) { return zyn::allocMemory(n); }, [](void* p) { zyn::freeMemory(p); });
}

template <bool OwnClass>
void BM_Malloc(benchmark::State& state)
{
    runBatches(state, OwnClass, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// Every size class, named by its payload size.
void sizeClasses(benchmark::internal::Benchmark* b)
{
    b->DenseRange(16, 4080, 16);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Framework, false)->Name("BM_Framework")->Apply(sizeClasses)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Malloc, false)->Name("BM_Malloc")->Apply(sizeClasses)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Framework, true)->Name("BM_FrameworkOwnClass")->Apply(sizeClasses)->Threads(2)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Malloc, true)->Name("BM_MallocOwnClass")->Apply(sizeClasses)->Threads(2)->UseRealTime();

BENCHMARK_MAIN();
