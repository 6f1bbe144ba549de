// The plug-in module as a host runs it: loaded through VSTPluginMain only,
// stereo (the host's speaker arrangement), 48 kHz, 512-frame blocks, default
// settings, noise input, 32-bit processing.
//
// BM_PluginSteady: counters ns per frame (mean), block median, p99 and
// maximum in microseconds, p99 over median. Targets: at most 10 ns per frame,
// p99 at most 3 x the median.
//
// BM_PluginUnderAutomation: the same while a second thread sets random host
// parameters without pause; same counters.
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
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kBlock = 512;

double benchPercentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void runPlugin(benchmark::State& state, bool automate)
{
    zyn::CHostModule module;
    std::string error;
    if (!module.open(ZYN_PLUGIN_PATH, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    zyn::CHost::SSettings settings;
    settings.sampleRate = 48000.0;
    zyn::CHost host(settings);
    {
        zyn::CHostPlugin plugin(host);
        if (!plugin.create(module, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        plugin.open();
        plugin.setSampleRate(48000.0f);
        plugin.setBlockSize(kBlock);
        plugin.setProcessPrecision(zyn::kVstProcessPrecision32);
        zyn::VstSpeakerArrangement stereo{};
        stereo.type = zyn::kSpeakerArrStereo;
        stereo.numChannels = 2;
        zyn::VstSpeakerArrangement output = stereo;
        plugin.dispatch(zyn::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &output);
        plugin.resume();
        plugin.startProcess();

        zyn::CHostChannels<float> in(plugin.numInputs(), kBlock * 4);
        zyn::CHostChannels<float> out(plugin.numOutputs(), kBlock);
        std::mt19937 random(1);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock * 4; ++i)
                in.channel(c)[i] = noise(random);
        std::vector<float*> ins(size_t(plugin.numInputs()), nullptr);

        std::atomic<bool> running{automate};
        std::thread automation;
        if (automate)
            automation = std::thread([&] {
                std::mt19937 r(2);
                while (running.load(std::memory_order_relaxed)) {
                    plugin.setParameter(int32_t(r() % uint32_t(plugin.numParams())), float(r() % 1000) / 1000.0f);
                    std::this_thread::yield();
                }
            });
        // Warm-up: the graph's first blocks make its buffers and designs.
        int32_t offset = 0;
        auto block = [&] {
            offset = (offset + 997) % (kBlock * 3);
            ins[0] = in.channel(0) + offset;
            ins[1] = in.channel(1) + offset;
            plugin.process(ins.data(), out.pointers(), kBlock);
        };
        for (int i = 0; i < 200; ++i)
            block();
        std::vector<double> times;
        times.reserve(1 << 16);
        for (auto _ : state) {
            const auto start = Clock::now();
            block();
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            benchmark::DoNotOptimize(out.channel(0)[0]);
        }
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
            state.counters["ns_per_frame"] = total * 1e3 / double(times.size()) / kBlock;
            state.counters["median_us"] = median;
            state.counters["p99_us"] = p99;
            state.counters["max_us"] = *std::max_element(times.begin(), times.end());
            state.counters["p99_over_median"] = p99 / median;
        }
    }
}

void BM_PluginSteady(benchmark::State& state)
{
    runPlugin(state, false);
}

void BM_PluginUnderAutomation(benchmark::State& state)
{
    runPlugin(state, true);
}

} // namespace

BENCHMARK(BM_PluginSteady)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PluginUnderAutomation)->Iterations(4000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
