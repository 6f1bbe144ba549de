// Every instance in a process designs its filters with the design plans the
// process shares, one per configuration. A DAW plays instances on several
// audio threads at once, and inserts one while another plays: however many
// threads design with one plan at the same moment, none of them takes memory
// from the heap for it.
//
// Two instances play at one rate on two audio threads, each changing band
// gains, programs and program chunks between its blocks (uncounted), so that
// both design all the time. The second is inserted while the first plays,
// and now and then switches to another rate and block size and back, each
// time designing at resume while the other designs in its blocks. The heap
// calls of both audio threads inside their process calls are counted.

#include "Tests/WrapperRealtime/CHeapCalls.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

using Chunk = std::vector<uint8_t>;

// A rate no other test here plays at: the plans of this test's
// configuration start out as a fresh instance makes them.
constexpr float kSharedRate = 88200.0f;
constexpr float kOtherRate = 44100.0f;
constexpr int32_t kOtherBlock = 256;
constexpr int32_t kBlocksEach = 400;
constexpr int32_t kSwitchEveryBlocks = 50;

struct CPlayedBlocks
{
    test::CHeapCalls heap;
    long blocks = 0;
};

// Blocks with a change before each, until at least kBlocksEach have run and
// `more` is false. One that switches goes to the other rate and block size
// every kSwitchEveryBlocks blocks and back the next time.
void playChanging(CRealtimeInstance& instance, const std::vector<Chunk>& chunks, uint32_t seed, bool switches,
                  const std::atomic<bool>& more, CPlayedBlocks& played)
{
    CRealtimeWrapper& wrapper = *instance.wrapper;
    std::mt19937 random(seed);
    const int32_t params = wrapper.getNumParams();
    const int32_t programs = wrapper.getNumPrograms();
    int32_t frames = instance.block();
    bool atOther = false;
    for (int32_t b = 0; b < kBlocksEach || more.load(); ++b) {
        if (switches && b % kSwitchEveryBlocks == kSwitchEveryBlocks - 1) {
            wrapper.suspend();
            atOther = !atOther;
            frames = atOther ? kOtherBlock : instance.block();
            wrapper.setSampleRate(atOther ? kOtherRate : kSharedRate);
            wrapper.setBlockSize(frames);
            wrapper.resume();
        }
        switch (random() % 8) {
        case 0: wrapper.setProgram(int32_t(random() % uint32_t(programs))); break;
        case 1: {
            Chunk bytes = chunks[random() % chunks.size()];
            EXPECT_EQ(wrapper.setChunk(bytes.data(), int32_t(bytes.size()), true), 1);
            break;
        }
        default:
            // A gain of its own each time, so that designs miss the cache.
            wrapper.setParameter(1 + int32_t(random() % uint32_t(params - 1)), float(random() % 10000) / 9999.0f);
        }
        instance.prepareInput();
        played.heap.count([&] { instance.processAsHost(frames); });
        ++played.blocks;
    }
}

TEST(ConcurrentDesignAllocationTest, TwoAudioThreadsDesigningWithOnePlanTouchNoHeap)
{
    CRealtimeHostState::instance().product = "";
    std::vector<Chunk> chunks;
    {
        CRealtimeWrapper donor;
        ASSERT_EQ(donor.init(), nullptr);
        for (int32_t p = 0; p < donor.getNumPrograms(); ++p) {
            donor.setProgram(p);
            chunks.push_back(donor.chunk(true));
        }
    }

    CRealtimeInstance first, second;
    ASSERT_TRUE(first.open(true, CRealtimeInstance::kBlock, kSharedRate));
    CPlayedBlocks firstPlayed, secondPlayed;
    std::atomic<bool> secondPlays{true};
    std::thread firstAudio([&] { playChanging(first, chunks, 1, false, secondPlays, firstPlayed); });
    // Inserted while the first plays: its resume designs with the plans the
    // first designs with in its blocks.
    const bool opened = second.open(true, CRealtimeInstance::kBlock, kSharedRate);
    if (opened) {
        std::atomic<bool> none{false};
        std::thread secondAudio([&] { playChanging(second, chunks, 2, true, none, secondPlayed); });
        secondAudio.join();
    }
    secondPlays = false;
    firstAudio.join();
    ASSERT_TRUE(opened);

    EXPECT_EQ(firstPlayed.heap.calls, 0) << firstPlayed.heap.allocatedBytes << " bytes in " << firstPlayed.blocks
                                         << " blocks of the first instance";
    EXPECT_EQ(secondPlayed.heap.calls, 0)
        << secondPlayed.heap.allocatedBytes << " bytes in " << secondPlayed.blocks << " blocks of the second instance";
    first.wrapper->suspend();
    second.wrapper->suspend();
}

} // namespace
} // namespace zyn
