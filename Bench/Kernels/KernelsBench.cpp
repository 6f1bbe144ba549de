// Forward plus inverse real FFT, double precision, orders 6 to 16: the
// kernels against FFTW (FFTW_MEASURE, r2c then c2r) in the same run, with the
// ratio ours / FFTW printed per order.
//
// On a shared, loaded machine run it with repetitions interleaved, e.g.
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// and read the ratio of the fastest repetitions: other load only ever adds
// time, so the minimum is the steadiest estimate of either side.

#include "Kernels/KernelDispatch.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLowestOrder = 6;
constexpr int kHighestOrder = 16;

std::vector<double> randomInput(size_t n)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

// Each iteration restores the input first (the same copy on both sides), so
// that the unnormalised round trips never overflow.
void oursForwardInverse(benchmark::State& state)
{
    const int order = int(state.range(0));
    const size_t n = size_t(1) << order;
    int32_t specSize = 0, initSize = 0, workSize = 0;
    zyn::realFftGetBufferSizes(order, 8, 1, &specSize, &initSize, &workSize);
    std::vector<uint8_t> specMem(static_cast<size_t>(specSize));
    std::vector<uint8_t> initBuf(static_cast<size_t>(initSize) + 1);
    std::vector<uint8_t> work(static_cast<size_t>(workSize) + 1);
    void* spec = nullptr;
    if (zyn::realFftInitSpec(&spec, order, 8, 1, specMem.data(), initBuf.data()) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::vector<double> input = randomInput(n);
    double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    for (auto _ : state) {
        std::memcpy(data, input.data(), n * sizeof(double));
        zyn::realFftForwardInPlace(data, spec, work.data());
        zyn::realFftInverseInPlace(data, spec, work.data());
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_free(data);
}

void fftwForwardInverse(benchmark::State& state)
{
    const int order = int(state.range(0));
    const size_t n = size_t(1) << order;
    double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    fftw_complex* spectrum = static_cast<fftw_complex*>(fftw_malloc((n / 2 + 1) * sizeof(fftw_complex)));
    fftw_plan forward = fftw_plan_dft_r2c_1d(int(n), data, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(int(n), spectrum, data, FFTW_MEASURE);
    const std::vector<double> input = randomInput(n);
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

// Registered order by order, ours next to FFTW, so that both sides of a ratio
// are measured under the same machine load.
double fastest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void registerBenchmarks()
{
    for (int order = kLowestOrder; order <= kHighestOrder; ++order) {
        benchmark::RegisterBenchmark("oursForwardInverse", oursForwardInverse)
            ->Arg(order)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark("fftwForwardInverse", fftwForwardInverse)
            ->Arg(order)
            ->ComputeStatistics("min", fastest);
    }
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

} // namespace

int main(int argc, char** argv)
{
    zyn::initKernelDispatch();
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nForward + inverse real FFT, ours / FFTW (target for this class: at most 1.50)\n");
    std::printf("order  ours (ns)   FFTW (ns)   ratio   ratio of the fastest repetitions\n");
    for (int order = kLowestOrder; order <= kHighestOrder; ++order) {
        const std::string suffix = "/" + std::to_string(order);
        const double* ours = reporter.find(reporter.medians, "oursForwardInverse" + suffix);
        const double* fftw = reporter.find(reporter.medians, "fftwForwardInverse" + suffix);
        const double* oursMin = reporter.find(reporter.minima, "oursForwardInverse" + suffix);
        const double* fftwMin = reporter.find(reporter.minima, "fftwForwardInverse" + suffix);
        if (!ours || !fftw || !oursMin || !fftwMin)
            continue;
        std::printf("%5d  %9.1f  %10.1f  %6.2f  %6.2f\n", order, *ours, *fftw, *ours / *fftw, *oursMin / *fftwMin);
    }
    return 0;
}
