// Forward plus inverse real FFT, double precision, at the large orders 19 to
// 22 (the decomposition into rows and column passes), for every class with
// large-order members of its own that this processor runs (pinned through the
// test seam). No target: it shows how a change to the large path moves its
// time. Pin it to one core and run it with repetitions, e.g.
//   taskset -c 5 zyn_kernels_large_bench --benchmark_repetitions=5
// and read the fastest repetitions.

#include "Bench/Kernels/RealFftRoundTrip.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kLargeLowestOrder = 19;
constexpr int kLargeHighestOrder = 22;

struct AlignedDoubles
{
    explicit AlignedDoubles(size_t n) : data(static_cast<double*>(std::aligned_alloc(64, n * sizeof(double)))) {}
    ~AlignedDoubles() { std::free(data); }
    AlignedDoubles(const AlignedDoubles&) = delete;
    AlignedDoubles& operator=(const AlignedDoubles&) = delete;
    double* data;
};

void largeForwardInverse(benchmark::State& state)
{
    AlignedDoubles data(size_t(1) << state.range(1));
    zyn::bench::timeRealFftRoundTrips(state, int(state.range(0)), int(state.range(1)), data.data);
}

void registerLargeOrders()
{
    uint64_t mask = 0;
    zyn::getCpuFeatures(&mask);
    for (int order = kLargeLowestOrder; order <= kLargeHighestOrder; ++order)
        for (int index : {0, 4, 5})
            if (zyn::isKernelClassBuilt(index) && (zyn::kernelClassFeatures(index) & ~mask) == 0)
                benchmark::RegisterBenchmark("large", largeForwardInverse)
                    ->Args({index, order})
                    ->Unit(benchmark::kMillisecond)
                    ->ComputeStatistics("min", [](const std::vector<double>& v) {
                        double m = v.empty() ? 0.0 : v[0];
                        for (double x : v)
                            m = x < m ? x : m;
                        return m;
                    });
}

} // namespace

int main(int argc, char** argv)
{
    registerLargeOrders();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
