// A host may call the process with no frames: between blocks to hand over
// changes, or while its transport stands. Such a call does the block's work
// that needs no audio: it follows the host's process level, hands the
// queued parameter changes to the graph and reports a latency the host has
// not read yet, all without the heap. It writes nothing into the host's
// buffers and the stream time stays where it was.

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

constexpr float kUntouched = 7.0f;

// The host's latency reports to one instance, counted while it lives.
class CLatencyReports
{
public:
    explicit CLatencyReports(const AEffect* effect)
    {
        CRealtimeHostState::instance().onAsked = [this, effect](AEffect* asking, int32_t opcode) {
            if (asking == effect && opcode == audioMasterIOChanged)
                ++count;
        };
    }
    ~CLatencyReports() { CRealtimeHostState::instance().onAsked = nullptr; }
    CLatencyReports(const CLatencyReports&) = delete;
    CLatencyReports& operator=(const CLatencyReports&) = delete;

    int32_t count = 0;
};

// A host of no known product, rendering in real time until a test says
// otherwise.
class ZeroFrameBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRealtimeHostState::instance().product = "";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    }
    void TearDown() override { CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime; }
};

// The first change of every host parameter, each handed over by a call
// without frames: the collector keeps nothing back, the host's buffers and
// the stream time stay as they were, and the graph takes the change at its
// next run.
TEST_F(ZeroFrameBlockTest, HandsOverEveryChangeWithoutAudioOrHeap)
{
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    CRealtimeWrapper& wrapper = *instance.wrapper;
    for (int32_t i = 0; i < 4; ++i)
        instance.process();
    auto* fir = dynamic_cast<CModFilterFIR*>(wrapper.findProcess("modBrisalBSQ.modFilterFIRSpline"));
    ASSERT_NE(fir, nullptr);
    ASSERT_GT(wrapper.getNumParams(), 1);

    long heap = 0;
    for (int32_t i = 0; i < wrapper.getNumParams(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        // Bypass on, the rest to +4.8 dB.
        wrapper.setParameter(i, i == 0 ? 1.0f : 0.7f);
        ASSERT_TRUE(wrapper.paramCollector()->eventsWaiting());
        instance.fillOutputs(kUntouched);
        const double time = wrapper.env()->time;
        test::startCountingCHeap();
        test::startCounting();
        instance.processAsHost(0);
        test::stopCounting();
        test::stopCountingCHeap();
        heap +=
            test::countedNews() + test::countedDeletes() + test::countedCHeapAllocations() + test::countedCHeapFrees();
        EXPECT_FALSE(wrapper.paramCollector()->eventsWaiting()) << "the change was not handed over";
        EXPECT_EQ(wrapper.env()->time, time);
        for (int32_t c = 0; c < wrapper.getNumOutputs(); ++c)
            for (float v : instance.output(c))
                ASSERT_EQ(v, kUntouched) << "output " << c;
        instance.process();
        // The first band's gain: its filter renews.
        if (i == 1) {
            EXPECT_GT(fir->pendingCount(), 0);
        }
    }
    EXPECT_EQ(heap, 0) << "allocations and frees inside the calls without frames";
    wrapper.suspend();
}

// The host turning to offline rendering and back between blocks is followed
// by a call without frames.
TEST_F(ZeroFrameBlockTest, FollowsTheHostsProcessLevel)
{
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    CRealtimeWrapper& wrapper = *instance.wrapper;
    instance.process();
    ASSERT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 0.0);
    CRealtimeHostState::instance().processLevel = kVstProcessLevelOffline;
    instance.processAsHost(0);
    EXPECT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 1.0);
    CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    instance.processAsHost(0);
    EXPECT_EQ(wrapper.heldValue("plugin.modMain.host-offline", 0), 0.0);
    wrapper.suspend();
}

// A new instance has a latency the host has not read: the first call
// reports it, also one without frames or buffers, and only once; a resume,
// which announces the latency, leaves nothing to report.
TEST_F(ZeroFrameBlockTest, ReportsTheUnreadLatencyOnce)
{
    CRealtimeWrapper wrapper;
    ASSERT_EQ(wrapper.init(), nullptr);
    AEffect* effect = wrapper.getAeffect();
    CLatencyReports reports(effect);
    effect->processReplacing(effect, nullptr, nullptr, 0);
    EXPECT_EQ(reports.count, 1);
    effect->processReplacing(effect, nullptr, nullptr, 0);
    EXPECT_EQ(reports.count, 1);

    wrapper.setSampleRate(48000.0f);
    wrapper.setBlockSize(CRealtimeInstance::kBlock);
    wrapper.resume();
    effect->processReplacing(effect, nullptr, nullptr, 0);
    EXPECT_EQ(reports.count, 1);
    wrapper.suspend();
}

} // namespace
} // namespace zyn
