// Forward plus inverse real FFT, double precision, orders 6 to 16: every
// built CPU class this processor runs (pinned through the test seam), each
// beside FFTW (FFTW_MEASURE, r2c then c2r, same sizes) in the same run. It
// prints ours / FFTW per order and class, and each class against the
// baseline. FFTW runs twice: as it runs on this processor, and held to its
// two-lane SSE2 code, which is what it runs where the SSE4.1 class is the
// one dispatched (a processor without AVX). Then the dispatched
// complexMulAdd of every class at the bin counts of the equaliser's
// convolution.
//
// On a shared, loaded machine run it with repetitions interleaved, e.g.
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and read the ratios of the fastest repetitions: other load only ever adds
// time, so the minimum is the steadiest estimate of either side.

#include "Bench/Kernels/FftwLaneLimit.h"
#include "Bench/Kernels/RealFftRoundTrip.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLowestOrder = 6;
constexpr int kHighestOrder = 16;
// Targets: each class at most this many times its FFTW yardstick, and no
// slower than the baseline. The SSE4.1 class is held to FFTW's two-lane code,
// which is what FFTW runs where that class is dispatched; the others to FFTW
// as it runs here.
constexpr double kFftwTargets[6] = {1.5, 1.5, 1.5, 1.5, 1.3, 1.0};
constexpr bool kTwoLaneYardstick[6] = {false, false, false, false, true, false};
// The complex bins the convolution multiplies: N / 2 - 1 of its real orders.
constexpr int kMulAddLengths[] = {31, 255, 1023, 4095, 16383};

const char* const kClassNames[6] = {"SSE2", "SSE3", "SSSE3", "SSSE3+MOVBE", "SSE4.1", "AVX"};

// The classes with members of their own that this processor runs (index 1
// runs the baseline's members and is left out).
std::vector<int> benchedClasses()
{
    uint64_t mask = 0;
    zyn::getCpuFeatures(&mask);
    std::vector<int> classes;
    for (int index : {0, 2, 3, 4, 5})
        if (zyn::isKernelClassBuilt(index) && (zyn::kernelClassFeatures(index) & ~mask) == 0)
            classes.push_back(index);
    return classes;
}

void oursForwardInverse(benchmark::State& state)
{
    const size_t n = size_t(1) << state.range(1);
    double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    zyn::bench::timeRealFftRoundTrips(state, int(state.range(0)), int(state.range(1)), data);
    fftw_free(data);
}

// range(1) is 1 for FFTW's plans as this processor runs them, 0 for plans
// held to its two-lane code.
void fftwForwardInverse(benchmark::State& state)
{
    const int order = int(state.range(0));
    const size_t n = size_t(1) << order;
    double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    fftw_complex* spectrum = static_cast<fftw_complex*>(fftw_malloc((n / 2 + 1) * sizeof(fftw_complex)));
    zyn::bench::setFftwWideSimdAllowed(state.range(1) != 0);
    fftw_plan forward = fftw_plan_dft_r2c_1d(int(n), data, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(int(n), spectrum, data, FFTW_MEASURE);
    const std::vector<double> input = zyn::bench::randomInput(n);
    for (auto _ : state) {
        std::memcpy(data, input.data(), n * sizeof(double));
        fftw_execute(forward);
        fftw_execute(inverse);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(spectrum);
    fftw_free(data);
}

double fastest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// a[k] * b[k] added into an accumulator of len complex values, through the
// pinned class's dispatched member.
void mulAdd(benchmark::State& state)
{
    const int index = int(state.range(0));
    const int32_t len = int32_t(state.range(1));
    if (!zyn::setKernelDispatchIndexForTesting(index)) {
        state.SkipWithError("class not built");
        return;
    }
    const std::vector<double> a = zyn::bench::randomInput(size_t(2 * len)), b = zyn::bench::randomInput(size_t(2 * len));
    std::vector<double> sum(size_t(2 * len), 0.0);
    for (auto _ : state) {
        zyn::complexMulAdd(a.data(), b.data(), sum.data(), len);
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
}

std::string oursName(int index)
{
    return std::string("ours_") + kClassNames[index];
}

// Registered order by order, every class next to FFTW, so that the sides of
// a ratio are measured under the same machine load.
void registerBenchmarks(const std::vector<int>& classes)
{
    for (int order = kLowestOrder; order <= kHighestOrder; ++order) {
        benchmark::RegisterBenchmark("fftw", fftwForwardInverse)->Args({order, 1})->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark("fftw", fftwForwardInverse)->Args({order, 0})->ComputeStatistics("min", fastest);
        for (int index : classes) {
            benchmark::RegisterBenchmark(oursName(index).c_str(), oursForwardInverse)
                ->Args({index, order})
                ->ComputeStatistics("min", fastest);
        }
    }
    for (int len : kMulAddLengths)
        for (int index : classes)
            benchmark::RegisterBenchmark((std::string("mulAdd_") + kClassNames[index]).c_str(), mulAdd)
                ->Args({index, len})
                ->ComputeStatistics("min", fastest);
}

// Prints the usual table and remembers each benchmark's time per iteration:
// the median and the minimum when repetitions are asked for, else the single
// run for both.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
    std::map<std::string, double> minima;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "min")
                minima[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const double* find(const std::map<std::string, double>& aggregate, const std::string& name) const
    {
        const auto a = aggregate.find(name);
        if (a != aggregate.end())
            return &a->second;
        const auto t = times.find(name);
        return t != times.end() ? &t->second : nullptr;
    }
};

bool fftwPlanNamesWideCodelets(int n, double* data, fftw_complex* spectrum, bool allowWide)
{
    zyn::bench::setFftwWideSimdAllowed(allowWide);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_ESTIMATE);
    char* text = fftw_sprint_plan(plan);
    const bool wide = text && std::strstr(text, "avx") != nullptr;
    std::free(text);
    fftw_destroy_plan(plan);
    return wide;
}

// The hold has taken when a plan names wide codelets as FFTW runs here and
// none when held; otherwise the two-lane column is dropped.
bool fftwHoldTakes()
{
    const int n = 1 << 10;
    double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    fftw_complex* spectrum = static_cast<fftw_complex*>(fftw_malloc((n / 2 + 1) * sizeof(fftw_complex)));
    const bool wideHere = fftwPlanNamesWideCodelets(n, data, spectrum, true);
    const bool wideHeld = fftwPlanNamesWideCodelets(n, data, spectrum, false);
    fftw_free(spectrum);
    fftw_free(data);
    return wideHere && !wideHeld;
}

void printRatio(const double* ours, const double* oursMin, const double* yard, const double* yardMin)
{
    if (ours && oursMin && yard && yardMin)
        std::printf("  %4.2f %4.2f", *ours / *yard, *oursMin / *yardMin);
    else
        std::printf("  %-9s", "-");
}

void printRatios(const RatioReporter& reporter, const std::vector<int>& classes, bool twoLaneHeld)
{
    std::printf("\nForward + inverse real FFT, time of each class / FFTW as it runs here (wide), / FFTW held to its "
                "two-lane SSE2 code (2-lane)%s, and / the baseline.\nTargets:",
                twoLaneHeld ? "" : " (NOT HELD: the library's plans still name wide codelets)");
    for (int index : classes)
        std::printf(" %s / %s at most %.2f;", kClassNames[index], kTwoLaneYardstick[index] ? "2-lane" : "wide",
                    kFftwTargets[index]);
    std::printf(" every class / the baseline at most 1.00.\nEach cell: median ratio, then the ratio of the fastest "
                "repetitions.\n");
    std::printf("order  wide (ns) 2-lane (ns)");
    for (int index : classes)
        std::printf("  | %-11s ns  /wide      /2-lane    /SSE2     ", kClassNames[index]);
    std::printf("\n");
    for (int order = kLowestOrder; order <= kHighestOrder; ++order) {
        const std::string suffix = "/" + std::to_string(order);
        const std::string wideName = "fftw" + suffix + "/1", narrowName = "fftw" + suffix + "/0";
        const double* wide = reporter.find(reporter.medians, wideName);
        const double* wideMin = reporter.find(reporter.minima, wideName);
        const double* narrow = twoLaneHeld ? reporter.find(reporter.medians, narrowName) : nullptr;
        const double* narrowMin = twoLaneHeld ? reporter.find(reporter.minima, narrowName) : nullptr;
        const std::string baseName = oursName(0) + "/0" + suffix;
        const double* base = reporter.find(reporter.medians, baseName);
        const double* baseMin = reporter.find(reporter.minima, baseName);
        if (!wide || !wideMin)
            continue;
        std::printf("%5d  %9.1f %11.1f", order, *wide, narrow ? *narrow : 0.0);
        for (int index : classes) {
            const std::string name = oursName(index) + "/" + std::to_string(index) + suffix;
            const double* ours = reporter.find(reporter.medians, name);
            const double* oursMin = reporter.find(reporter.minima, name);
            if (!ours || !oursMin) {
                std::printf("  | %-44s", "-");
                continue;
            }
            std::printf("  | %9.1f", *ours);
            printRatio(ours, oursMin, wide, wideMin);
            printRatio(ours, oursMin, narrow, narrowMin);
            printRatio(ours, oursMin, base, baseMin);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    zyn::initKernelDispatch();
    const std::vector<int> classes = benchedClasses();
    registerBenchmarks(classes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool twoLaneHeld = fftwHoldTakes();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter, classes, twoLaneHeld);
    return 0;
}
