// A host may load many states between two blocks: a preset browser stepping
// through programs, a session restoring chunks, automation written in one
// go. However long the burst, the next block takes it in without the heap
// and plays the last state loaded: its host parameters and program, and its
// output from that block on, read against an instance that loaded only that
// state at the same block.
//
// The burst comes from a thread that is not the audio thread, between two
// process calls; only the audio thread's heap calls are counted.

#include "Audio/CAudioParamCollector.h"
#include "Tests/WrapperRealtime/CHeapCalls.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

enum class Kind { Program, ProgramChunk, BankChunk, Parameter };

struct BurstCase
{
    std::string name;
    Kind kind;
    int32_t loads;
};

void PrintTo(const BurstCase& burst, std::ostream* out)
{
    *out << burst.name;
}

using Chunk = std::vector<uint8_t>;

// The `count` loads of one kind. The program ones step through the programs
// after the first, the one the instance starts in, and the last load takes
// the last program, which no other load takes: an instance that missed any
// part of the burst plays something else. A parameter load sets the host
// parameters after the bypass in turn, each to a value of its own.
class CLoads
{
public:
    CLoads(Kind kind, int32_t count, int32_t programs) : m_kind(kind), m_count(count), m_programs(programs)
    {
        EXPECT_GE(programs, 3);
        if (kind != Kind::ProgramChunk && kind != Kind::BankChunk)
            return;
        CRealtimeWrapper donor;
        EXPECT_EQ(donor.init(), nullptr);
        for (int32_t p = 0; p < programs; ++p) {
            donor.setProgram(p);
            m_chunks.push_back(donor.chunk(kind == Kind::ProgramChunk));
        }
    }

    void load(CRealtimeWrapper& wrapper, int32_t i)
    {
        const int32_t program = i == m_count - 1 ? m_programs - 1 : 1 + i % (m_programs - 2);
        switch (m_kind) {
        case Kind::Program: wrapper.setProgram(program); break;
        case Kind::ProgramChunk:
        case Kind::BankChunk: {
            Chunk bytes = m_chunks[size_t(program)];
            EXPECT_EQ(wrapper.setChunk(bytes.data(), int32_t(bytes.size()), m_kind == Kind::ProgramChunk), 1);
            break;
        }
        case Kind::Parameter: {
            const int32_t count = wrapper.getNumParams() - 1;
            wrapper.setParameter(1 + i % count, float((i * 37) % 101) / 100.0f);
            break;
        }
        }
    }

    void loadAll(CRealtimeWrapper& wrapper)
    {
        for (int32_t i = 0; i < m_count; ++i)
            load(wrapper, i);
    }
    // What an instance that loads only the last state does: for parameters,
    // each one's last value.
    void loadLast(CRealtimeWrapper& wrapper)
    {
        if (m_kind != Kind::Parameter) {
            load(wrapper, m_count - 1);
            return;
        }
        const int32_t count = wrapper.getNumParams() - 1;
        for (int32_t i = std::max(0, m_count - count); i < m_count; ++i)
            load(wrapper, i);
    }

private:
    Kind m_kind;
    int32_t m_count;
    int32_t m_programs;
    std::vector<Chunk> m_chunks;
};

// The heap calls of the audio thread inside the counted process calls.
struct CBlockHeapCalls : test::CHeapCalls
{
    void count(CRealtimeInstance& instance)
    {
        test::CHeapCalls::count([&] { instance.process(); });
    }
};

class LoadBurstAllocationTest : public ::testing::TestWithParam<BurstCase>
{
};

TEST_P(LoadBurstAllocationTest, TheBlocksAfterABurstTouchNoHeapAndPlayTheLastLoadFromTheNext)
{
    const BurstCase& burst = GetParam();
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    CRealtimeInstance reference;
    ASSERT_TRUE(instance.open());
    ASSERT_TRUE(reference.open());
    CRealtimeWrapper& wrapper = *instance.wrapper;
    CLoads loads(burst.kind, burst.loads, wrapper.getNumPrograms());
    // Both instances get the same input, block by block; the largest
    // difference of their outputs so far.
    double largest = 0.0;
    auto both = [&](CBlockHeapCalls* counted) {
        instance.prepareInput();
        reference.prepareInput();
        if (counted)
            counted->count(instance);
        else
            instance.process();
        reference.process();
        largest = std::max(largest, instance.largestDifference(reference));
    };
    for (int32_t b = 0; b < 8; ++b)
        both(nullptr);

    std::thread host([&] { loads.loadAll(wrapper); });
    host.join();
    loads.loadLast(*reference.wrapper);

    // The next block takes the whole burst in and plays the last state, as
    // the instance that loaded only that does; then its fades and the
    // filter's latency play out.
    CBlockHeapCalls heap;
    largest = 0.0;
    both(&heap);
    EXPECT_FALSE(wrapper.paramCollector()->eventsWaiting()) << "the burst goes over more than one block";
    for (int32_t b = 0; b < 16; ++b)
        both(&heap);
    EXPECT_EQ(heap.calls, 0);
    EXPECT_EQ(wrapper.getProgram(), reference.wrapper->getProgram());
    for (int32_t p = 0; p < wrapper.getNumParams(); ++p)
        EXPECT_EQ(wrapper.getParameter(p), reference.wrapper->getParameter(p)) << "host parameter " << p;
    EXPECT_LT(largest, 1e-5);
    wrapper.suspend();
    reference.wrapper->suspend();
}

// The host turns to offline rendering in the first block after a burst of
// parameter changes from another thread: the audio thread's own change of
// the host's state waits for room in the pending changes rather than make
// it, and the host's state is still followed once the burst is through.
TEST(LoadBurstHostStateTest, AnOfflineSwitchAfterABurstTouchesNoHeap)
{
    for (const int32_t loads : {1, 2, 16, 300}) {
        SCOPED_TRACE(loads);
        CRealtimeHostState::instance().product = "";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
        CRealtimeInstance instance;
        ASSERT_TRUE(instance.open());
        CRealtimeWrapper& wrapper = *instance.wrapper;
        CLoads changes(Kind::Parameter, loads, wrapper.getNumPrograms());
        for (int32_t b = 0; b < 8; ++b) {
            instance.prepareInput();
            instance.process();
        }
        std::thread host([&] { changes.loadAll(wrapper); });
        host.join();
        CRealtimeHostState::instance().processLevel = kVstProcessLevelOffline;
        CBlockHeapCalls heap;
        int32_t blocks = 0;
        for (; (blocks < 2 || wrapper.paramCollector()->eventsWaiting()) && blocks < 1000; ++blocks) {
            instance.prepareInput();
            heap.count(instance);
        }
        EXPECT_LT(blocks, 1000) << "the changes never got through";
        EXPECT_EQ(heap.calls, 0) << "over " << blocks << " blocks";
        EXPECT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 1.0);
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
        wrapper.suspend();
    }
}

// A second burst right after the first, of every size around the pending
// changes' room: the offline switch that follows touches no heap and still
// gets through. (Changes of one parameter wait as one event, so host
// parameters alone no longer fill that room; the collector's own test fills
// it and finds the audio thread's change waiting.)
TEST(LoadBurstHostStateTest, AnOfflineSwitchWaitsForRoomASecondBurstTook)
{
    for (int32_t second = 100; second <= 140; ++second) {
        SCOPED_TRACE(second);
        CRealtimeHostState::instance().product = "";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
        CRealtimeInstance instance;
        ASSERT_TRUE(instance.open());
        CRealtimeWrapper& wrapper = *instance.wrapper;
        CLoads first(Kind::Parameter, 300, wrapper.getNumPrograms());
        CLoads more(Kind::Parameter, second, wrapper.getNumPrograms());
        auto run = [&](int32_t blocks) {
            for (int32_t b = 0; b < blocks; ++b) {
                instance.prepareInput();
                instance.process();
            }
        };
        run(8);
        std::thread host([&] { first.loadAll(wrapper); });
        host.join();
        run(2);
        std::thread again([&] { more.loadAll(wrapper); });
        again.join();
        CRealtimeHostState::instance().processLevel = kVstProcessLevelOffline;
        CBlockHeapCalls heap;
        int32_t blocks = 0;
        auto through = [&] {
            return blocks >= 2 && !wrapper.paramCollector()->eventsWaiting() &&
                   wrapper.heldValue("plugin.modMain.host-offline", 0) == 1.0;
        };
        for (; !through() && blocks < 1000; ++blocks) {
            instance.prepareInput();
            heap.count(instance);
        }
        EXPECT_LT(blocks, 1000) << "the offline switch never got through";
        EXPECT_EQ(heap.calls, 0) << "over " << blocks << " blocks";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
        wrapper.suspend();
    }
}

std::vector<BurstCase> burstCases()
{
    const std::pair<const char*, Kind> kinds[] = {{"Programs", Kind::Program},
                                                  {"ProgramChunks", Kind::ProgramChunk},
                                                  {"BankChunks", Kind::BankChunk},
                                                  {"Parameters", Kind::Parameter}};
    std::vector<BurstCase> cases;
    for (const auto& [name, kind] : kinds)
        for (const int32_t loads : {1, 16, 64, 300})
            cases.push_back(BurstCase{name + std::to_string(loads), kind, loads});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Bursts, LoadBurstAllocationTest, ::testing::ValuesIn(burstCases()),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return info.param.name; });

} // namespace
} // namespace zyn
