// Small-block allocation against the C heap, size class by size class, on one
// and on two threads. Each iteration takes a batch of blocks of one size,
// touches each, and releases them, as object trees and strings do.
//
//   zyn_allocator_bench --benchmark_min_time=0.05
//   zyn_allocator_bench --benchmark_filter='/(16|1024|4080)/'

#include "Core/CAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kBatch = 32;

template <typename Alloc, typename Release>
void runBatches(benchmark::State& state, Alloc alloc, Release release)
{
    const auto size = static_cast<size_t>(state.range(0));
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

void BM_Framework(benchmark::State& state)
{
    runBatches(state, [](size_t n) { return zyn::allocMemory(n); }, [](void* p) { zyn::freeMemory(p); });
}

void BM_Malloc(benchmark::State& state)
{
    runBatches(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// Every size class, named by its payload size.
void sizeClasses(benchmark::internal::Benchmark* b)
{
    b->DenseRange(16, 4080, 16);
}

} // namespace

BENCHMARK(BM_Framework)->Apply(sizeClasses)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_Malloc)->Apply(sizeClasses)->Threads(1)->Threads(2)->UseRealTime();

BENCHMARK_MAIN();
