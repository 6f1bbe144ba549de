#include "Bench/Plugin/DesignFloor.h"

#include "Audio/Filters/CConvolutionPlanner.h"
#include "Kernels/KernelDispatch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace zyn::bench {

namespace {

using FloorClock = std::chrono::steady_clock;

// Calls per timed batch: long enough that the clock's own cost vanishes, and
// few enough that the unscaled round trips (each multiplies by 2P) stay far
// from overflow.
constexpr int32_t kCallsPerBatch = 32;
constexpr int32_t kBatches = 201;

template <typename Restore, typename Body>
double medianNsPerCall(Restore restore, Body body)
{
    std::vector<double> batches;
    batches.reserve(kBatches);
    for (int32_t b = 0; b < kBatches; ++b) {
        restore();
        const auto start = FloorClock::now();
        for (int32_t i = 0; i < kCallsPerBatch; ++i)
            body();
        batches.push_back(std::chrono::duration<double, std::nano>(FloorClock::now() - start).count() /
                          kCallsPerBatch);
    }
    std::nth_element(batches.begin(), batches.begin() + kBatches / 2, batches.end());
    return batches[kBatches / 2];
}

std::vector<double> noiseDoubles(size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> values(-1.0, 1.0);
    std::vector<double> data(count);
    for (double& v : data)
        v = values(random);
    return data;
}

// One forward and one inverse transform of 2P points, in place, as a stage
// runs them (unscaled, with a work area of their own).
double roundTripNs(int32_t order)
{
    int32_t specSize = 0, initSize = 0, workSize = 0;
    if (realFftGetBufferSizes(order, realFftScaleNone, 1, &specSize, &initSize, &workSize) != kernelOk)
        return 0.0;
    std::vector<uint8_t> specMem(size_t(specSize) + 64), initBuf(size_t(initSize) + 64), work(size_t(workSize) + 64);
    void* spec = nullptr;
    if (realFftInitSpec(&spec, order, realFftScaleNone, 1, specMem.data(), initBuf.data()) != kernelOk)
        return 0.0;
    const size_t n = size_t(1) << order;
    const std::vector<double> input = noiseDoubles(n);
    std::vector<double> data(n);
    return medianNsPerCall([&] { std::memcpy(data.data(), input.data(), n * sizeof(double)); },
                           [&] {
                               realFftForwardInPlace(data.data(), spec, work.data());
                               realFftInverseInPlace(data.data(), spec, work.data());
                           });
}

// `count` complex multiply-adds, each of one partition's spectrum into its own
// accumulator: the bins between DC and Nyquist, as the stage hands them to the
// kernel.
double multiplyAddsNs(int32_t bins, int32_t count)
{
    const size_t doubles = 2 * size_t(bins);
    const std::vector<double> spectrum = noiseDoubles(doubles);
    const std::vector<double> partitions = noiseDoubles(doubles * size_t(count));
    std::vector<double> accumulators(doubles * size_t(count));
    return medianNsPerCall([&] { std::fill(accumulators.begin(), accumulators.end(), 0.0); },
                           [&] {
                               for (int32_t k = 0; k < count; ++k)
                                   complexMulAdd(spectrum.data(), partitions.data() + doubles * size_t(k),
                                                 accumulators.data() + doubles * size_t(k), bins);
                           });
}

} // namespace

DesignFloor measureDesignFloor(int32_t firstBlock, int32_t taps, int32_t channels)
{
    DesignFloor floor;
    (void)initKernelDispatch();
    floor.kernelClass = getKernelDispatchIndex();
    CConvolutionPlanner planner;
    if (taps <= 0 || !planner.plan(firstBlock, taps))
        return floor;
    double perFrame = 0.0;
    for (const CConvolutionPlanner::Stage& stage : planner.stages()) {
        const int32_t p = CConvolutionPlanner::partitionLength(stage.level);
        int32_t order = 0;
        while ((int32_t(1) << order) < 2 * p)
            ++order;
        const double transforms = roundTripNs(order);
        if (transforms <= 0.0)
            return floor;
        perFrame += (transforms + multiplyAddsNs(p - 1, stage.count)) / p;
        if (!floor.layout.empty())
            floor.layout += ", ";
        floor.layout += std::to_string(p) + " x " + std::to_string(stage.count);
    }
    floor.nsPerFrame = perFrame * channels;
    return floor;
}

} // namespace zyn::bench
