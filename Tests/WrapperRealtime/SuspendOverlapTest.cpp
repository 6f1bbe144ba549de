// A host may switch the instance off and on (effMainsChanged) while a
// process call of its audio thread is still running, and some call the
// process from a second thread now and then. Neither may hang the instance
// or corrupt it: one thread processes a sine in a loop while another
// suspends and resumes 500 times, changing the sample rate, the block size,
// the precision, the program and the chunk on the way. Every block's output is finite;
// a block run wholly between a suspend and the next resume is silence; and
// after each resume the sine comes back before the next suspend.
//
// A hang inside the instance cannot be broken from outside: a watchdog
// ends the program with a message instead, so that a fault shows as a
// failure rather than a run that never ends.

#include "Tests/WrapperRealtime/CHostAudio.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"
#include "Tests/WrapperRealtime/RunWatched.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CHostAudio;
using test::CRealtimeHostState;
using test::CRealtimeWrapper;

constexpr double kHeard = CHostAudio::kHeard;
// Per resume, far beyond what the longest latency of the graph needs at any
// speed the tests run at.
constexpr auto kSoundDeadline = std::chrono::seconds(30);
// For the whole run, sanitizer build included.
constexpr auto kWatchdogDeadline = std::chrono::minutes(5);

void runWatched(const char* what, const std::function<void()>& work)
{
    test::runWatched(what, kWatchdogDeadline, work);
}

// What the audio thread saw, for the control thread and the checks.
struct CAudioSide
{
    std::atomic<bool> stop{false};
    std::atomic<int32_t> frames{512};
    std::atomic<bool> doublePrecision{false};
    // Resumes the control thread has finished, and the last of them after
    // which a block began that carried the sine.
    std::atomic<int32_t> resumes{0};
    std::atomic<int32_t> heard{0};
    // Odd while the instance is suspended: set after suspend returns and
    // before resume is called.
    std::atomic<int32_t> suspendEpoch{0};
    // Set while a process call runs, so that the control thread can call
    // in the middle of one.
    std::atomic<bool> inBlock{false};
    std::atomic<long> blocks{0};
    std::atomic<long> notFinite{0};
    std::atomic<long> soundWhileSuspended{0};
};

void audioLoop(CRealtimeWrapper& wrapper, CAudioSide& side)
{
    CHostAudio host(wrapper);
    while (!side.stop.load()) {
        const int32_t resumed = side.resumes.load();
        const int32_t epoch = side.suspendEpoch.load();
        side.inBlock.store(true);
        const double peak = host.process(side.frames.load(), side.doublePrecision.load());
        side.inBlock.store(false);
        if (peak < 0.0)
            ++side.notFinite;
        else if (epoch % 2 == 1 && side.suspendEpoch.load() == epoch && peak > 0.0)
            ++side.soundWhileSuspended;
        else if (peak > kHeard && epoch % 2 == 0)
            side.heard.store(std::max(side.heard.load(), resumed));
        ++side.blocks;
    }
}

struct OverlapHostCase
{
    const char* name;
    const char* product;
    bool wrapperLock;
};

class SuspendOverlapTest : public ::testing::TestWithParam<OverlapHostCase>
{
};

TEST_P(SuspendOverlapTest, SuspendAndResumeWhileTheAudioThreadProcesses)
{
    CRealtimeHostState::instance().product = GetParam().product;
    auto wrapper = std::make_unique<CRealtimeWrapper>();
    ASSERT_EQ(wrapper->init(), nullptr);
    ASSERT_EQ(wrapper->hasWrapperLock(), GetParam().wrapperLock);
    wrapper->setSampleRate(48000.0f);
    wrapper->setBlockSize(512);
    wrapper->setProcessPrecision(kVstProcessPrecision32);
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    ASSERT_TRUE(wrapper->setSpeakerArrangement(&stereo, &stereo));
    const int32_t programs = wrapper->getNumPrograms();
    ASSERT_GT(programs, 1);
    // A preset a host saved, to load while the audio thread runs.
    wrapper->setProgram(1);
    void* data = nullptr;
    const int32_t size = wrapper->getChunk(&data, true);
    ASSERT_GT(size, 0);
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    constexpr int32_t kCycles = 500;
    CAudioSide side;
    int32_t silentResume = -1;
    const auto started = std::chrono::steady_clock::now();
    runWatched("SuspendOverlapTest", [&] {
        // The first blocks arrive before the first resume.
        std::thread audio([&] { audioLoop(*wrapper, side); });
        std::mt19937 random(GetParam().wrapperLock ? 7 : 5);
        const float rates[] = {44100.0f, 48000.0f, 96000.0f};
        const int32_t sizes[] = {64, 256, 512, 1000, 2048};
        for (int32_t cycle = 1; cycle <= kCycles && silentResume < 0; ++cycle) {
            if (cycle > 1) {
                // Into a running block, as the hosts that break the order do.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                while (!side.inBlock.load() && std::chrono::steady_clock::now() < giveUp) {
                }
                const auto into = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40);
                while (std::chrono::steady_clock::now() < into) {
                }
                wrapper->suspend();
                side.suspendEpoch.fetch_add(1);
            }
            switch (random() % 6) {
            case 0: wrapper->setSampleRate(rates[random() % 3]); break;
            case 1: {
                const int32_t frames = sizes[random() % 5];
                wrapper->setBlockSize(frames);
                side.frames.store(frames);
                break;
            }
            case 2: {
                const bool doubles = random() % 2 == 0;
                wrapper->setProcessPrecision(doubles ? kVstProcessPrecision64 : kVstProcessPrecision32);
                side.doublePrecision.store(doubles);
                break;
            }
            case 3: wrapper->setProgram(int32_t(random() % uint32_t(programs))); break;
            default: break;
            }
            if (cycle > 1)
                side.suspendEpoch.fetch_add(1);
            wrapper->resume();
            side.resumes.store(cycle);
            // A program, chunk or precision change while the audio thread
            // runs, as a host's program list, a project load or a careless
            // host gives it.
            switch (random() % 8) {
            case 0: wrapper->setProgram(int32_t(random() % uint32_t(programs))); break;
            case 1: EXPECT_EQ(wrapper->setChunk(chunk.data(), int32_t(chunk.size()), true), 1); break;
            case 2: {
                const bool doubles = random() % 2 == 0;
                wrapper->setProcessPrecision(doubles ? kVstProcessPrecision64 : kVstProcessPrecision32);
                side.doublePrecision.store(doubles);
                break;
            }
            default: break;
            }
            const auto deadline = std::chrono::steady_clock::now() + kSoundDeadline;
            while (side.heard.load() < cycle && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (side.heard.load() < cycle)
                silentResume = cycle;
        }
        side.stop.store(true);
        audio.join();
        wrapper->suspend();
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(silentResume, -1) << "no sound after resume " << silentResume;
    EXPECT_EQ(side.notFinite.load(), 0) << "blocks with an unwritten or broken output sample";
    EXPECT_EQ(side.soundWhileSuspended.load(), 0) << "blocks that sounded while the instance was suspended";
    EXPECT_GE(side.heard.load(), kCycles);
    std::printf("%d cycles, %ld blocks in %.2f s\n", side.resumes.load(), side.blocks.load(), seconds);
    wrapper.reset();
}

// Two threads calling the process at once: the instance is one thread's at
// a time. Whatever each call gives its host is finite, and once one thread
// alone goes on the sine comes back.
TEST_P(SuspendOverlapTest, TwoThreadsProcessAtOnce)
{
    CRealtimeHostState::instance().product = GetParam().product;
    auto wrapper = std::make_unique<CRealtimeWrapper>();
    ASSERT_EQ(wrapper->init(), nullptr);
    wrapper->setSampleRate(48000.0f);
    wrapper->setBlockSize(1000);
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    ASSERT_TRUE(wrapper->setSpeakerArrangement(&stereo, &stereo));
    wrapper->resume();

    constexpr int32_t kBlocks = 500;
    std::atomic<long> notFinite{0};
    bool heardAfter = false;
    runWatched("SuspendOverlapTest", [&] {
        auto loop = [&](bool doubles) {
            CHostAudio host(*wrapper);
            for (int32_t i = 0; i < kBlocks; ++i)
                if (host.process(1000, doubles) < 0.0)
                    ++notFinite;
        };
        std::thread first(loop, false);
        std::thread second(loop, true);
        first.join();
        second.join();
        CHostAudio host(*wrapper);
        for (int32_t i = 0; i < 100 && !heardAfter; ++i)
            heardAfter = host.process(1000, false) > kHeard;
        wrapper->suspend();
    });
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_TRUE(heardAfter);
}

INSTANTIATE_TEST_SUITE_P(Hosts, SuspendOverlapTest,
                         ::testing::Values(OverlapHostCase{"AnyHost", "", false},
                                           OverlapHostCase{"LockingHost", "WaveLab Pro", true}),
                         [](const ::testing::TestParamInfo<OverlapHostCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zyn
