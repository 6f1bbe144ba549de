// One host block through a container process chaining 8 pass-through
// children, stereo, 512 frames (the graph of Tests/Support/Audio/CAudioPassChain.h).
// Reports the time per block once the graph is built (the first blocks create
// the children and settle the formats); the target is under 5 us.
//
// On a shared, loaded machine read the fastest of several repetitions:
//   --benchmark_repetitions=10

#include "Tests/Support/Audio/CAudioPassChain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kChainLength = 8;

void BM_ContainerChainBlock(benchmark::State& state)
{
    zyn::test::CAudioPassChain chain;
    if (!chain.build(kChainLength)) {
        state.SkipWithError("graph set-up failed");
        return;
    }
    for (auto _ : state)
        chain.block();
    benchmark::DoNotOptimize(chain.received());
}

BENCHMARK(BM_ContainerChainBlock)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
