// Forward plus inverse real FFT, double precision, at the large orders 19 to
// 22 (the decomposition into rows and column passes), for every class with
// large-order members of its own that this processor runs (pinned through the
// test seam). No target: it shows how a change to the large path moves its
// time. Pin it to one core and run it with repetitions, e.g.
//   taskset -c 5 zyn_kernels_large_bench --benchmark_repetitions=5
// and read the fastest repetitions.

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
    const int index = int(state.range(0));
    const int order = int(state.range(1));
    if (!zyn::setKernelDispatchIndexForTesting(index)) {
        state.SkipWithError("class not built");
        return;
    }
    const size_t n = size_t(1) << order;
    int32_t specSize = 0, initSize = 0, workSize = 0;
    zyn::realFftGetBufferSizes(order, zyn::realFftScaleNone, 1, &specSize, &initSize, &workSize);
    std::vector<uint8_t> specMem(static_cast<size_t>(specSize));
    std::vector<uint8_t> initBuf(static_cast<size_t>(initSize) + 1);
    std::vector<uint8_t> work(static_cast<size_t>(workSize) + 1);
    void* spec = nullptr;
    if (zyn::realFftInitSpec(&spec, order, zyn::realFftScaleNone, 1, specMem.data(), initBuf.data()) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> input(n);
    for (double& x : input)
        x = dist(gen);
    AlignedDoubles data(n);
    for (auto _ : state) {
        std::memcpy(data.data, input.data(), n * sizeof(double));
        zyn::realFftForwardInPlace(data.data, spec, work.data());
        zyn::realFftInverseInPlace(data.data, spec, work.data());
        benchmark::DoNotOptimize(data.data);
        benchmark::ClobberMemory();
    }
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
