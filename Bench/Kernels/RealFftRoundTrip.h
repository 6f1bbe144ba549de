#pragma once

// What both transform benchmarks time: forward then inverse real FFT, in
// place, on the class pinned through the test seam. Each iteration restores
// the input first, so that the unnormalised round trips never overflow. The
// spec is built after the class is pinned: it fits only the class that built
// it.

#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace zyn::bench {

inline std::vector<double> randomInput(size_t n)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

// data holds 2^order doubles, aligned as the caller's yardstick wants.
inline void timeRealFftRoundTrips(benchmark::State& state, int index, int order, double* data)
{
    if (!setKernelDispatchIndexForTesting(index)) {
        state.SkipWithError("class not built");
        return;
    }
    const size_t n = size_t(1) << order;
    int32_t specSize = 0, initSize = 0, workSize = 0;
    realFftGetBufferSizes(order, realFftScaleNone, 1, &specSize, &initSize, &workSize);
    std::vector<uint8_t> specMem(static_cast<size_t>(specSize));
    std::vector<uint8_t> initBuf(static_cast<size_t>(initSize) + 1);
    std::vector<uint8_t> work(static_cast<size_t>(workSize) + 1);
    void* spec = nullptr;
    if (realFftInitSpec(&spec, order, realFftScaleNone, 1, specMem.data(), initBuf.data()) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::vector<double> input = randomInput(n);
    for (auto _ : state) {
        std::memcpy(data, input.data(), n * sizeof(double));
        realFftForwardInPlace(data, spec, work.data());
        realFftInverseInPlace(data, spec, work.data());
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
}

} // namespace zyn::bench
