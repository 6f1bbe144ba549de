// The host's setParameter on its audio thread, call by call, while the
// instance's editor is open, as a DAW plays a project with automation: the
// audio thread runs blocks of 256 frames at 48 kHz paced in real time and
// sets 1 to 3 random host parameters (values 0..1) before each block; the
// main thread is the host's user-interface thread, which opened the editor
// (the real document, headless) and every 5 ms runs the editor's messages
// and due timers (the test clock follows the real one) and the editor idle.
//
// What counts is the worst call: a call that waits for the editor's thread
// (a lock it holds, a system call into the window system) makes the block
// late. Counters, in microseconds over every call of the run: max, p999
// (99.9th percentile), p99, median; over_1ms is the share of calls longer
// than 1 ms, in percent. Arg 0 runs without the editor, for comparison.
//
// The audio thread asks for real-time scheduling (SCHED_FIFO), as a DAW's
// does, so that the rest of a shared machine does not preempt it; a wait for
// the editor's thread then shows in full, as it does in a DAW. Without the
// permission it runs at normal priority (the counter rt says which), and the
// maximum also holds the scheduler's preemptions: compare the two args of
// one run, and read several repetitions (--benchmark_repetitions=3).

#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/VstAbi.h"
#include "Core/CError.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowTimer.h"

#include "Tests/Support/Module/CModuleLibraryOnce.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using namespace zyn;
using Clock = std::chrono::steady_clock;

constexpr int32_t kFrames = 256;
constexpr double kSampleRate = 48000.0;
constexpr int32_t kBlocks = 2000;
constexpr auto kUiPeriod = std::chrono::milliseconds(5);

intptr_t benchHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size())));
    return sorted[at];
}

void SetParameterDuringPlayback(benchmark::State& state)
{
    const bool withEditor = state.range(0) != 0;
    if (!test::CModuleLibraryOnce::start("automation-bench")) {
        state.SkipWithError("the library did not start");
        return;
    }
    auto instance = std::make_unique<CAudioWrapperVST>(&benchHost);
    if (CError* error = instance->init()) {
        CError::logAndDelete(error);
        state.SkipWithError("the instance did not start");
        return;
    }
    AEffect* effect = instance->getAeffect();
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kSampleRate));
    effect->dispatcher(effect, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (withEditor && !effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f)) {
        state.SkipWithError("the editor did not open");
        return;
    }
    const int32_t params = effect->numParams;
    const int32_t channels = std::max(effect->numInputs, effect->numOutputs);
    std::vector<float> samples(size_t(channels) * kFrames, 0.0f);
    std::vector<float*> in, out;
    for (int32_t c = 0; c < channels; ++c) {
        in.push_back(samples.data() + size_t(c) * kFrames);
        out.push_back(samples.data() + size_t(c) * kFrames);
    }

    std::vector<double> calls;
    calls.reserve(size_t(kBlocks) * 3);
    bool realtime = false;
    for (auto _ : state) {
        calls.clear();
        std::atomic<bool> playing{true};
        std::thread audio([&] {
            sched_param priority{};
            priority.sched_priority = 70;
            realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
            std::mt19937 random(20240611);
            std::uniform_int_distribution<int32_t> count(1, 3);
            std::uniform_int_distribution<int32_t> index(0, params - 1);
            std::uniform_real_distribution<float> value(0.0f, 1.0f);
            const auto period = std::chrono::duration<double>(kFrames / kSampleRate);
            const Clock::time_point start = Clock::now();
            for (int32_t block = 0; block < kBlocks; ++block) {
                std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * block));
                for (int32_t n = count(random); n > 0; --n) {
                    const int32_t i = index(random);
                    const float v = value(random);
                    const Clock::time_point before = Clock::now();
                    effect->setParameter(effect, i, v);
                    calls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
                }
                effect->processReplacing(effect, in.data(), out.data(), kFrames);
            }
            playing = false;
        });
        // The host's user-interface thread.
        Clock::time_point last = Clock::now();
        while (playing) {
            std::this_thread::sleep_for(kUiPeriod);
            const Clock::time_point now = Clock::now();
            CWindowTimer::advanceTestClock(
                uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
            last = now;
            CMessageQueue::pump();
            if (withEditor)
                effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        }
        audio.join();
    }

    std::sort(calls.begin(), calls.end());
    const double over = double(calls.end() - std::upper_bound(calls.begin(), calls.end(), 1000.0));
    state.counters["calls"] = double(calls.size());
    state.counters["rt"] = realtime ? 1.0 : 0.0;
    state.counters["max_us"] = calls.empty() ? 0.0 : calls.back();
    state.counters["p999_us"] = percentile(calls, 0.999);
    state.counters["p99_us"] = percentile(calls, 0.99);
    state.counters["median_us"] = percentile(calls, 0.5);
    state.counters["over_1ms_pct"] = calls.empty() ? 0.0 : 100.0 * over / double(calls.size());

    if (withEditor)
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    instance.reset();
    CMessageQueue::pump();
}
BENCHMARK(SetParameterDuringPlayback)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
