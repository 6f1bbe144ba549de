// The plug-in module as a host runs it: loaded through VSTPluginMain only,
// stereo (the host's speaker arrangement), default settings, noise input,
// 32-bit processing.
//
// BM_PluginSteady: 48 kHz, 512-frame blocks back to back. Counters: ns per
// frame (mean), block median, p99 and maximum in microseconds, p99 over
// median. Targets: at most 10 ns per frame, p99 at most 3 x the median.
//
// BM_PluginUnderAutomation: the same while a second thread sets random host
// parameters without pause; same counters.
//
// BM_PluginHostRate/<frames>/<rate>/<interval>: blocks of that many frames
// at that sample rate, each started when a host's audio callback would start
// it (one block's duration after the last), while a second thread sets a
// random host parameter every <interval> microseconds (50: the pace of the
// host battery's automation check), down to the smallest blocks a host
// offers at its highest rate. Counters: the block's real-time budget, the
// median, p99 and slowest block in microseconds and as a percentage of the
// budget, the changes set per block, and the most CPU time one block took on
// its thread (a slowest block far above it spent its time off the processor:
// preempted, or waiting). The slowest block must stay below the budget; on a
// loaded machine read it over several repetitions.
//
// On a shared, loaded machine read the best of several repetitions:
//   --benchmark_repetitions=5

#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread, in microseconds.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

double benchPercentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

struct SRun
{
    int32_t frames = 512;
    double sampleRate = 48000.0;
    // Blocks start when a host's callback would start them, not back to back.
    bool paced = false;
    // Microseconds between two host parameter changes of the second thread;
    // 0 without pause, below 0 no second thread.
    int32_t automationInterval = -1;
};

void runPlugin(benchmark::State& state, const SRun& run)
{
    zyn::CHostModule module;
    std::string error;
    if (!module.open(ZYN_PLUGIN_PATH, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    zyn::CHost::SSettings settings;
    settings.sampleRate = run.sampleRate;
    zyn::CHost host(settings);
    {
        zyn::CHostPlugin plugin(host);
        if (!plugin.create(module, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int32_t frames = run.frames;
        plugin.open();
        plugin.setSampleRate(float(run.sampleRate));
        plugin.setBlockSize(frames);
        plugin.setProcessPrecision(zyn::kVstProcessPrecision32);
        zyn::VstSpeakerArrangement stereo{};
        stereo.type = zyn::kSpeakerArrStereo;
        stereo.numChannels = 2;
        zyn::VstSpeakerArrangement output = stereo;
        plugin.dispatch(zyn::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &output);
        plugin.resume();
        plugin.startProcess();

        zyn::CHostChannels<float> in(plugin.numInputs(), frames * 4);
        zyn::CHostChannels<float> out(plugin.numOutputs(), frames);
        std::mt19937 random(1);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames * 4; ++i)
                in.channel(c)[i] = noise(random);
        std::vector<float*> ins(size_t(plugin.numInputs()), nullptr);

        std::atomic<bool> running{run.automationInterval >= 0};
        std::atomic<int64_t> changes{0};
        std::thread automation;
        if (running)
            automation = std::thread([&] {
                std::mt19937 r(2);
                const auto interval = std::chrono::microseconds(run.automationInterval);
                auto next = Clock::now();
                while (running.load(std::memory_order_relaxed)) {
                    plugin.setParameter(int32_t(r() % uint32_t(plugin.numParams())), float(r() % 1000) / 1000.0f);
                    changes.fetch_add(1, std::memory_order_relaxed);
                    // A spin to the next change: a sleep would be late by
                    // more than the interval.
                    next += interval;
                    while (Clock::now() < next && running.load(std::memory_order_relaxed))
                        std::this_thread::yield();
                }
            });
        int32_t offset = 0;
        auto block = [&] {
            offset = (offset + 997) % (frames * 3);
            ins[0] = in.channel(0) + offset;
            ins[1] = in.channel(1) + offset;
            plugin.process(ins.data(), out.pointers(), frames);
        };
        // Warm-up: the first blocks after resume run in a cold cache.
        for (int i = 0; i < 200; ++i)
            block();
        const auto budget = std::chrono::duration<double>(double(frames) / run.sampleRate);
        std::vector<double> times;
        times.reserve(1 << 16);
        double slowestCpu = 0.0;
        const int64_t changesBefore = changes.load();
        auto due = Clock::now();
        for (auto _ : state) {
            if (run.paced) {
                due += std::chrono::duration_cast<Clock::duration>(budget);
                std::this_thread::sleep_until(due);
            }
            const double cpuStart = threadMicroseconds();
            const auto start = Clock::now();
            block();
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            slowestCpu = std::max(slowestCpu, threadMicroseconds() - cpuStart);
            benchmark::DoNotOptimize(out.channel(0)[0]);
        }
        const int64_t changesMade = changes.load() - changesBefore;
        running = false;
        if (automation.joinable())
            automation.join();
        plugin.stopProcess();
        plugin.suspend();
        if (!times.empty()) {
            double total = 0.0;
            for (double t : times)
                total += t;
            const double median = benchPercentile(times, 0.5);
            const double p99 = benchPercentile(times, 0.99);
            const double slowest = *std::max_element(times.begin(), times.end());
            const double budgetUs = budget.count() * 1e6;
            state.counters["ns_per_frame"] = total * 1e3 / double(times.size()) / frames;
            state.counters["median_us"] = median;
            state.counters["p99_us"] = p99;
            state.counters["max_us"] = slowest;
            state.counters["p99_over_median"] = p99 / median;
            if (run.paced) {
                state.counters["budget_us"] = budgetUs;
                state.counters["median_pct"] = 100.0 * median / budgetUs;
                state.counters["p99_pct"] = 100.0 * p99 / budgetUs;
                state.counters["max_pct"] = 100.0 * slowest / budgetUs;
                state.counters["changes_per_block"] = double(changesMade) / double(times.size());
                state.counters["max_cpu_pct"] = 100.0 * slowestCpu / budgetUs;
            }
        }
    }
}

void BM_PluginSteady(benchmark::State& state)
{
    runPlugin(state, SRun{});
}

void BM_PluginUnderAutomation(benchmark::State& state)
{
    SRun run;
    run.automationInterval = 0;
    runPlugin(state, run);
}

void BM_PluginHostRate(benchmark::State& state)
{
    SRun run;
    run.frames = int32_t(state.range(0));
    run.sampleRate = double(state.range(1));
    run.paced = true;
    run.automationInterval = int32_t(state.range(2));
    runPlugin(state, run);
}

} // namespace

BENCHMARK(BM_PluginSteady)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PluginUnderAutomation)->Iterations(4000)->Unit(benchmark::kMicrosecond);
// About 5 s of audio each: 512 frames at 48 kHz, down to 32 at 96 kHz.
#define ZYN_HOST_RATE(frames, rate, iterations)                                                                        \
    BENCHMARK(BM_PluginHostRate)                                                                                       \
        ->ArgNames({"frames", "rate", "interval_us"})                                                                  \
        ->Args({frames, rate, 50})                                                                                     \
        ->Iterations(iterations)                                                                                       \
        ->UseRealTime()                                                                                                \
        ->Unit(benchmark::kMicrosecond)
ZYN_HOST_RATE(512, 48000, 470);
ZYN_HOST_RATE(128, 48000, 1875);
ZYN_HOST_RATE(64, 96000, 7500);
ZYN_HOST_RATE(32, 96000, 15000);

BENCHMARK_MAIN();
