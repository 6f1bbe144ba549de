// The plug-in module as a host runs it: loaded through VSTPluginMain only,
// default settings, stereo noise on the first two inputs (the others silent).
//
// BM_PluginThroughHost/<inputs>/<bits>/<rate>/<frames>: blocks back to back
// in the default arrangement (inputs 16: no speaker arrangement set, as most
// hosts leave it) or a 2/2 one (inputs 2), 32- or 64-bit processing.
// Counters: ns per frame (mean, and of the median block), block median, p99
// and maximum in microseconds, p99 over median; floor_ns_per_frame, the
// design's floor for two channels timed in the same run
// (Bench/Plugin/DesignFloor.h, its layout in the label), and over_floor and
// median_over_floor, the two ns per frame over it (on a loaded machine the
// median's is the one to read); rss_growth_kb, what
// resident memory grew by over the timed blocks. Targets, on an AVX machine:
// 64-bit 48 kHz/512 default arrangement at most 14 ns per frame and 1.2 x
// the floor; 32-bit at most 10% above 64-bit; 44.1 kHz/256 at most 15% above
// 48 kHz/512; p99 at most 3 x the median.
//
// BM_PluginMemory: resident memory per instance, eight instances created and
// resumed (48 kHz, 512-frame blocks, default arrangement) after a first one
// has set up what all instances share, divided by eight; measured once per
// program.
//
// BM_PluginUnderAutomation: 2/2, 32-bit, 48 kHz/512 while a second thread
// sets random host parameters without pause; same counters.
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
// preempted, or waiting). The slowest block must stay below half the budget;
// on a loaded machine read it over several repetitions.
//
// On a shared, loaded machine pin it to one core and read medians over
// repetitions: taskset -c 3 zyn_plugin_bench --benchmark_repetitions=5
// ZYN_BENCH_PLUGIN=<module file> runs another build of the module instead,
// so that two builds can be compared under the same load.

#include "Bench/Plugin/DesignFloor.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The module built with the benchmark, or the one ZYN_BENCH_PLUGIN names.
const char* modulePath()
{
    const char* other = std::getenv("ZYN_BENCH_PLUGIN");
    return other && *other ? other : ZYN_PLUGIN_PATH;
}

// The first block of the shipped design (its "latency" parameter's default,
// 2^7): the convolution's delay. The rest of the reported latency is the
// linear-phase filter's centre tap, (taps - 1) / 2.
constexpr int32_t kShippedFirstBlock = 128;

// CPU time of the calling thread, in microseconds.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

// The process's resident memory in kilobytes (0 where the system does not
// say).
double residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0.0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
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
    // A 2/2 speaker arrangement; else the plug-in's default one.
    bool stereoArrangement = true;
    bool doublePrecision = false;
    // Blocks start when a host's callback would start them, not back to back.
    bool paced = false;
    // Microseconds between two host parameter changes of the second thread;
    // 0 without pause, below 0 no second thread.
    int32_t automationInterval = -1;
    // The design's floor timed after the blocks.
    bool floor = false;
};

// Opened, set up for the run and resumed, as a host does before processing.
bool preparePlugin(zyn::CHostPlugin& plugin, const zyn::CHostModule& module, const SRun& run, std::string& error)
{
    if (!plugin.create(module, error))
        return false;
    plugin.open();
    plugin.setSampleRate(float(run.sampleRate));
    plugin.setBlockSize(run.frames);
    if (run.doublePrecision)
        plugin.setProcessPrecision(zyn::kVstProcessPrecision64);
    else
        plugin.setProcessPrecision(zyn::kVstProcessPrecision32);
    if (run.stereoArrangement) {
        zyn::VstSpeakerArrangement stereo{};
        stereo.type = zyn::kSpeakerArrStereo;
        stereo.numChannels = 2;
        zyn::VstSpeakerArrangement output = stereo;
        plugin.dispatch(zyn::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &output);
    }
    plugin.resume();
    plugin.startProcess();
    return true;
}

template <typename Sample>
void runPlugin(benchmark::State& state, const SRun& run)
{
    zyn::CHostModule module;
    std::string error;
    if (!module.open(modulePath(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    zyn::CHost::SSettings settings;
    settings.sampleRate = run.sampleRate;
    settings.blockSize = run.frames;
    zyn::CHost host(settings);
    {
        zyn::CHostPlugin plugin(host);
        if (!preparePlugin(plugin, module, run, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int32_t frames = run.frames;
        zyn::CHostChannels<Sample> in(plugin.numInputs(), frames * 4);
        zyn::CHostChannels<Sample> out(plugin.numOutputs(), frames);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.3);
        for (int32_t c = 0; c < 2 && c < plugin.numInputs(); ++c)
            for (int32_t i = 0; i < frames * 4; ++i)
                in.channel(c)[i] = Sample(noise(random));
        std::vector<Sample*> ins(size_t(plugin.numInputs()), nullptr);
        for (int32_t c = 0; c < plugin.numInputs(); ++c)
            ins[size_t(c)] = in.channel(c);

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
            for (int32_t c = 0; c < 2 && c < plugin.numInputs(); ++c)
                ins[size_t(c)] = in.channel(c) + offset;
            plugin.process(ins.data(), out.pointers(), frames);
        };
        // Warm-up: the first blocks after resume run in a cold cache.
        for (int i = 0; i < 200; ++i)
            block();
        host.clearCalls();
        const auto budget = std::chrono::duration<double>(double(frames) / run.sampleRate);
        // Touched before the blocks, so that the growth of resident memory
        // they see is the plug-in's own.
        std::vector<double> times(size_t(state.max_iterations), 0.0);
        size_t timed = 0;
        double slowestCpu = 0.0;
        const int64_t changesBefore = changes.load();
        const double residentBefore = residentKilobytes();
        auto due = Clock::now();
        for (auto _ : state) {
            if (run.paced) {
                due += std::chrono::duration_cast<Clock::duration>(budget);
                std::this_thread::sleep_until(due);
            }
            const double cpuStart = threadMicroseconds();
            const auto start = Clock::now();
            block();
            const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (timed < times.size())
                times[timed++] = elapsed;
            slowestCpu = std::max(slowestCpu, threadMicroseconds() - cpuStart);
            benchmark::DoNotOptimize(out.channel(0)[0]);
            // The host's record of the plug-in's calls would grow with every
            // block and count as the plug-in's memory.
            host.clearCalls();
        }
        const double residentGrowth = residentKilobytes() - residentBefore;
        times.resize(timed);
        const int64_t changesMade = changes.load() - changesBefore;
        running = false;
        if (automation.joinable())
            automation.join();
        const int32_t latency = plugin.latency();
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
            const double nsPerFrame = total * 1e3 / double(times.size()) / frames;
            state.counters["ns_per_frame"] = nsPerFrame;
            state.counters["median_ns_per_frame"] = median * 1e3 / frames;
            state.counters["median_us"] = median;
            state.counters["p99_us"] = p99;
            state.counters["max_us"] = slowest;
            state.counters["p99_over_median"] = p99 / median;
            state.counters["rss_growth_kb"] = residentGrowth;
            if (run.paced) {
                state.counters["budget_us"] = budgetUs;
                state.counters["median_pct"] = 100.0 * median / budgetUs;
                state.counters["p99_pct"] = 100.0 * p99 / budgetUs;
                state.counters["max_pct"] = 100.0 * slowest / budgetUs;
                state.counters["changes_per_block"] = double(changesMade) / double(times.size());
                state.counters["max_cpu_pct"] = 100.0 * slowestCpu / budgetUs;
            }
            if (run.floor) {
                const int32_t taps = 2 * (latency - kShippedFirstBlock) + 1;
                const zyn::bench::DesignFloor floor = zyn::bench::measureDesignFloor(kShippedFirstBlock, taps, 2);
                state.counters["floor_ns_per_frame"] = floor.nsPerFrame;
                state.counters["over_floor"] = floor.nsPerFrame > 0.0 ? nsPerFrame / floor.nsPerFrame : 0.0;
                state.counters["median_over_floor"] =
                    floor.nsPerFrame > 0.0 ? median * 1e3 / frames / floor.nsPerFrame : 0.0;
                state.counters["kernel_class"] = floor.kernelClass;
                state.SetLabel(std::to_string(taps) + " taps: " + floor.layout);
            }
        }
    }
}

void BM_PluginThroughHost(benchmark::State& state)
{
    SRun run;
    run.stereoArrangement = state.range(0) == 2;
    run.doublePrecision = state.range(1) == 64;
    run.sampleRate = double(state.range(2));
    run.frames = int32_t(state.range(3));
    run.floor = true;
    if (run.doublePrecision)
        runPlugin<double>(state, run);
    else
        runPlugin<float>(state, run);
}

void BM_PluginMemory(benchmark::State& state)
{
    constexpr int32_t kInstances = 8;
    zyn::CHostModule module;
    std::string error;
    if (!module.open(modulePath(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SRun run;
    run.stereoArrangement = false;
    zyn::CHost::SSettings settings;
    settings.sampleRate = run.sampleRate;
    settings.blockSize = run.frames;
    zyn::CHost host(settings);
    // The first run's figure: the module's allocator keeps the chunks of
    // instances that went for those to come, so later runs would see next to
    // nothing grow.
    static double perInstance = -1.0;
    for (auto _ : state) {
        if (perInstance >= 0.0)
            continue;
        zyn::CHostPlugin first(host);
        if (!preparePlugin(first, module, run, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double before = residentKilobytes();
        std::vector<std::unique_ptr<zyn::CHostPlugin>> plugins;
        for (int32_t i = 0; i < kInstances; ++i) {
            plugins.push_back(std::make_unique<zyn::CHostPlugin>(host));
            if (!preparePlugin(*plugins.back(), module, run, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        perInstance = (residentKilobytes() - before) / kInstances;
        for (auto& plugin : plugins) {
            plugin->stopProcess();
            plugin->suspend();
        }
        first.stopProcess();
        first.suspend();
    }
    state.counters["kb_per_instance"] = perInstance;
}

void BM_PluginUnderAutomation(benchmark::State& state)
{
    SRun run;
    run.automationInterval = 0;
    runPlugin<float>(state, run);
}

void BM_PluginHostRate(benchmark::State& state)
{
    SRun run;
    run.frames = int32_t(state.range(0));
    run.sampleRate = double(state.range(1));
    run.paced = true;
    run.automationInterval = int32_t(state.range(2));
    runPlugin<float>(state, run);
}

} // namespace

// 6 s of audio per case.
#define ZYN_THROUGH_HOST(inputs, bits, rate, frames)                                                                   \
    BENCHMARK(BM_PluginThroughHost)                                                                                    \
        ->ArgNames({"inputs", "bits", "rate", "frames"})                                                               \
        ->Args({inputs, bits, rate, frames})                                                                           \
        ->Iterations(6 * (rate) / (frames))                                                                            \
        ->Unit(benchmark::kMicrosecond)
ZYN_THROUGH_HOST(16, 64, 48000, 512);
ZYN_THROUGH_HOST(16, 32, 48000, 512);
ZYN_THROUGH_HOST(16, 64, 44100, 256);
ZYN_THROUGH_HOST(16, 32, 44100, 256);
ZYN_THROUGH_HOST(2, 64, 48000, 512);
ZYN_THROUGH_HOST(2, 32, 48000, 512);
ZYN_THROUGH_HOST(2, 64, 44100, 256);
ZYN_THROUGH_HOST(2, 32, 44100, 256);
BENCHMARK(BM_PluginMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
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
