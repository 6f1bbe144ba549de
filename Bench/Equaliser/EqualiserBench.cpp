// The shipped equaliser, built from the library's shared definitions through
// the instance harness (Tests/Audio/CAudioInstanceHarness.h), stereo, noise
// input, default settings.
//
// BM_EqualiserSteady: 48 kHz, 512-frame host blocks. Counters: ns per frame
// (mean), block median, p99 and maximum in microseconds, p99 over median.
// Targets: at most 10 ns per frame, p99 at most 3 x the median.
//
// BM_EqualiserUnderBandChanges: 44.1 kHz, 256-frame host blocks while a
// second thread makes three random band-gain changes per block. Counters:
// the slowest block in milliseconds and as a fraction of the block's
// real-time budget (256 / 44100 s = 5.8 ms), by the wall clock and by the
// audio thread's own CPU time (which leaves out the time the scheduler gave
// to other programs on a loaded machine). Target: under 0.5.
//
// BM_EqualiserSteady also labels its result with output_hash, a 64-bit hash of every output
// sample's bits: a change that must keep results bit-exact keeps it.
//
// On a shared, loaded machine read the best of several repetitions:
//   --benchmark_repetitions=5

#include "Kernels/KernelDispatch.h"
#include "Tests/Support/Instance/CAudioInstanceHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

using zyn::test::CAudioInstanceHarness;
using Clock = std::chrono::steady_clock;

// Pre-made noise, read at moving offsets so that no block repeats another
// and none generates noise while timed.
class CNoise
{
public:
    explicit CNoise(int32_t frames)
    {
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.3);
        for (auto& channel : m_data) {
            channel.resize(size_t(frames) * 4);
            for (double& v : channel)
                v = noise(random);
        }
        m_frames = frames;
    }
    void next(const double* ins[2])
    {
        m_offset = (m_offset + 997) % (3 * m_frames);
        ins[0] = m_data[0].data() + m_offset;
        ins[1] = m_data[1].data() + m_offset;
    }

private:
    std::vector<double> m_data[2];
    int32_t m_frames = 0;
    int32_t m_offset = 0;
};

// CPU time of the calling thread, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// FNV-1a over the 64-bit patterns of the samples: cheap enough to run
// between timed blocks without disturbing them.
uint64_t hashSamples(uint64_t hash, const double* samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint64_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The module's start-up chooses the transform kernels' CPU class; the
// harness builds an instance without it, which would leave the baseline
// class. The counter names the class that ran.
void chooseKernelClassAsTheModuleDoes(benchmark::State& state)
{
    (void)zyn::initKernelDispatch();
    state.counters["kernel_class"] = zyn::getKernelDispatchIndex();
}

void BM_EqualiserSteady(benchmark::State& state)
{
    constexpr int32_t kFrames = 512;
    chooseKernelClassAsTheModuleDoes(state);
    CAudioInstanceHarness harness;
    if (!harness.build(48000.0)) {
        state.SkipWithError(harness.error().c_str());
        return;
    }
    CNoise noise(kFrames);
    std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    double* outs[] = {out[0].data(), out[1].data()};
    const double* ins[2];
    for (int32_t i = 0; i < 100; ++i) {
        noise.next(ins);
        harness.process(ins, outs, kFrames);
    }
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    uint64_t hash = 14695981039346656037ull;
    for (auto _ : state) {
        noise.next(ins);
        const auto start = Clock::now();
        harness.process(ins, outs, kFrames);
        const auto end = Clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        hash = hashSamples(hashSamples(hash, outs[0], kFrames), outs[1], kFrames);
    }
    benchmark::DoNotOptimize(out[0].data());
    double total = 0.0;
    for (double t : times)
        total += t;
    const double median = percentile(times, 0.5);
    const double p99 = percentile(times, 0.99);
    state.counters["ns_per_frame"] = total * 1000.0 / (double(times.size()) * kFrames);
    state.counters["block_median_us"] = median;
    state.counters["block_p99_us"] = p99;
    state.counters["block_max_us"] = percentile(times, 1.0);
    state.counters["p99_over_median"] = p99 / median;
    char label[32];
    std::snprintf(label, sizeof label, "output_hash=%016llx", static_cast<unsigned long long>(hash));
    state.SetLabel(label);
}

void BM_EqualiserUnderBandChanges(benchmark::State& state)
{
    constexpr int32_t kFrames = 256;
    constexpr double kRate = 44100.0;
    constexpr int32_t kBlocks = 3000;
    constexpr int32_t kChangesPerBlock = 3;
    chooseKernelClassAsTheModuleDoes(state);
    CAudioInstanceHarness harness;
    if (!harness.build(kRate)) {
        state.SkipWithError(harness.error().c_str());
        return;
    }
    CNoise noise(kFrames);
    std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    double* outs[] = {out[0].data(), out[1].data()};
    const double* ins[2];
    double slowest = 0.0;
    double slowestCpu = 0.0;
    std::vector<double> times;
    times.reserve(kBlocks);
    for (auto _ : state) {
        std::atomic<int32_t> blocksDone{0};
        std::atomic<bool> stop{false};
        // The editor's thread: a few random band changes for every block.
        std::thread changer([&] {
            std::mt19937 random(2);
            std::uniform_real_distribution<double> decibels(-12.0, 12.0);
            std::vector<double> gains(16, 1.0);
            int32_t seen = 0;
            while (!stop.load()) {
                const int32_t now = blocksDone.load();
                if (now == seen) {
                    std::this_thread::yield();
                    continue;
                }
                seen = now;
                for (int32_t i = 0; i < kChangesPerBlock; ++i) {
                    gains[random() % 16] = std::pow(10.0, decibels(random) / 20.0);
                    harness.setParam("modMain.modBrisalBSQ.gains", 0, gains);
                }
            }
        });
        for (int32_t b = 0; b < kBlocks; ++b) {
            noise.next(ins);
            const double cpuStart = threadMilliseconds();
            const auto start = Clock::now();
            harness.process(ins, outs, kFrames);
            const auto end = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            times.push_back(ms);
            slowest = std::max(slowest, ms);
            slowestCpu = std::max(slowestCpu, threadMilliseconds() - cpuStart);
            blocksDone.fetch_add(1);
        }
        stop = true;
        changer.join();
    }
    benchmark::DoNotOptimize(out[0].data());
    const double budget = 1000.0 * kFrames / kRate;
    state.counters["slowest_block_ms"] = slowest;
    state.counters["slowest_over_budget"] = slowest / budget;
    state.counters["slowest_cpu_ms"] = slowestCpu;
    state.counters["slowest_cpu_over_budget"] = slowestCpu / budget;
    state.counters["block_median_ms"] = percentile(times, 0.5);
    state.counters["block_p99_ms"] = percentile(times, 0.99);
}

BENCHMARK(BM_EqualiserSteady)->Unit(benchmark::kMicrosecond)->Iterations(4000);
BENCHMARK(BM_EqualiserUnderBandChanges)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
