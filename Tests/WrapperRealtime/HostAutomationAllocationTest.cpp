// Once the host has resumed the instance, its process call neither allocates
// nor frees: not in steady blocks, and not at the first change of any host
// parameter either. Whatever a change needs on the audio thread (spare
// modules with their convolvers and filter records, the design plan, event
// and queue room) is made when the format is set. The host's own calls
// (setParameter) run outside the counted calls: they are the setter's
// thread's business.

#include "Audio/COrvikContext.h"
#include "Audio/Processes/CModBypass.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Audio/Processes/CModGain.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::countedDeletes;
using test::countedNews;
using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::startCounting;
using test::startCountingCHeap;
using test::stopCounting;
using test::stopCountingCHeap;

// Counts the heap inside process calls only: operator new and delete, and
// the C heap beneath them.
class CCountedBlocks
{
public:
    explicit CCountedBlocks(CRealtimeInstance& instance) : m_instance(instance) {}
    void run(int32_t blocks)
    {
        for (int32_t i = 0; i < blocks; ++i) {
            m_instance.prepareInput();
            startCountingCHeap();
            startCounting();
            m_instance.process();
            stopCounting();
            stopCountingCHeap();
            news += countedNews();
            deletes += countedDeletes();
            cHeapAllocations += test::countedCHeapAllocations();
            cHeapFrees += test::countedCHeapFrees();
            for (int32_t c = 0; c < m_instance.hostChannels(); ++c)
                for (float v : m_instance.output(c))
                    finite = finite && std::isfinite(v);
        }
    }
    // No allocation or free in any block run, and every output finite.
    ::testing::AssertionResult touchedNoHeap() const
    {
        if (news == 0 && deletes == 0 && cHeapAllocations == 0 && cHeapFrees == 0 && finite)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "news " << news << ", deletes " << deletes << ", C heap allocations " << cHeapAllocations
               << ", C heap frees " << cHeapFrees << (finite ? "" : ", an output not finite");
    }

    long news = 0;
    long deletes = 0;
    long cHeapAllocations = 0;
    long cHeapFrees = 0;
    bool finite = true;

private:
    CRealtimeInstance& m_instance;
};

// The terminal process a host parameter drives, and whether a change of it
// renews a running module (group 1 has no channel in the stereo routing).
struct Target
{
    const char* process = nullptr;
    bool renews = false;
};

Target targetOf(const std::string& name)
{
    if (name == "Bypass")
        return {"modBypass", true};
    const bool group0 = name[0] == '1';
    if (name.find("OGain") != std::string::npos)
        return {"modOutGain", group0};
    return {"modBrisalBSQ.modFilterFIRSpline", group0};
}

int32_t pendingOf(test::CRealtimeWrapper& wrapper, const char* path)
{
    CAudioProcessBase* process = wrapper.findProcess(path);
    if (auto* fir = dynamic_cast<CModFilterFIR*>(process))
        return fir->pendingCount();
    if (auto* gain = dynamic_cast<CModGain*>(process))
        return gain->pendingCount();
    if (auto* bypass = dynamic_cast<CModBypass*>(process))
        return bypass->pendingCount();
    return -1;
}

// The counting must see what the DSP context takes from the C heap, or the
// zeros below prove nothing.
TEST(CHeapCounting, SeesTheBlocksOfTheDspContext)
{
    COrvikContext context;
    startCountingCHeap();
    const OrvikBufferRef buffer = context.allocDoubles(64);
    context.release(buffer);
    stopCountingCHeap();
    if (!test::isCHeapCounted())
        GTEST_SKIP() << "this build's link does not wrap the C heap";
    EXPECT_EQ(test::countedCHeapAllocations(), 1);
}

struct HostCase
{
    const char* name;
    const char* product;
    bool wrapperLock;
};

class HostAutomationAllocationTest : public ::testing::TestWithParam<HostCase>
{
};

// Every host parameter moved once from the first block after resume, with
// blocks after each; then every one moved back, and a hundred random
// changes with four blocks after each, as a host's automation lane gives
// them: not one allocation or free inside a process call.
TEST_P(HostAutomationAllocationTest, FirstChangeOfEveryHostParameterTouchesNoHeap)
{
    CRealtimeHostState::instance().product = GetParam().product;
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    ASSERT_EQ(wrapper.hasWrapperLock(), GetParam().wrapperLock);
    const int32_t count = wrapper.getNumParams();
    ASSERT_GT(count, 30);

    CCountedBlocks blocks(instance);
    blocks.run(4);
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < count; ++i) {
            char name[kVstMaxParamStrLen + 1] = {};
            wrapper.getParameterName(i, name);
            const Target target = targetOf(name);
            SCOPED_TRACE(std::string(name) + (pass ? " back" : ""));
            // Bypass on, gains to +4.8 dB; then all back.
            wrapper.setParameter(i, pass ? (i == 0 ? 0.0f : 0.5f) : (i == 0 ? 1.0f : 0.7f));
            blocks.run(1);
            // The change reached the graph: the module it drives fades.
            EXPECT_EQ(pendingOf(wrapper, target.process) > 0, target.renews);
            blocks.run(3);
        }
    }
    std::mt19937 random(3);
    for (int32_t change = 0; change < 100; ++change) {
        wrapper.setParameter(int32_t(random() % uint32_t(count)), float(random() % 1000) / 1000.0f);
        blocks.run(4);
    }
    EXPECT_TRUE(blocks.touchedNoHeap());
    wrapper.suspend();
}

struct LoadCase
{
    const char* name;
    bool viaChunk;
};

class HostLoadAllocationTest : public ::testing::TestWithParam<LoadCase>
{
};

// A program switch or a chunk load from the host's thread between two
// factory programs that differ in their gains and name only: the load
// re-sends the instance's texts (instance name, group and channel names,
// the preset name). The audio side's own values take a dispatched change
// in at the next dispatch that finds anything pending, here the host's
// next automation call: those blocks must not touch the heap. The load's
// own blocks are left uncounted, as the routing it re-sends reopens the
// router's channel queues.
TEST_P(HostLoadAllocationTest, AutomationAfterALoadTouchesNoHeap)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    std::vector<uint8_t> chunk;
    if (GetParam().viaChunk) {
        wrapper.setProgram(1);
        void* data = nullptr;
        const int32_t size = wrapper.getChunk(&data, true);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        wrapper.setProgram(0);
    }
    for (int32_t i = 0; i < 4; ++i)
        instance.process();
    if (GetParam().viaChunk)
        wrapper.setChunk(chunk.data(), int32_t(chunk.size()), true);
    else
        wrapper.setProgram(1);
    for (int32_t i = 0; i < 4; ++i)
        instance.process();

    CCountedBlocks blocks(instance);
    wrapper.setParameter(1, 0.7f);
    blocks.run(4);
    EXPECT_TRUE(blocks.touchedNoHeap());
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(Loads, HostLoadAllocationTest,
                         ::testing::Values(LoadCase{"ProgramSwitch", false}, LoadCase{"ChunkLoad", true}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

struct RateCase
{
    const char* name;
    float sampleRate;
    bool stereo;
};

class RandomAutomationAllocationTest : public ::testing::TestWithParam<RateCase>
{
};

// Automation from the very first change after resume, before any parameter
// has been moved: first every host parameter at once, twice in a row, so
// that every channel of every terminal fades with a redesign waiting; then
// random changes of any index, values 0 to 1, one to three at a time and
// zero to four blocks apart, so that many land while an earlier change
// still fades. The DSP context must already hold what the worst of these
// blocks takes. At 192 kHz the filter's taps and the input delays' rings
// outgrow a block of host frames. A host that sets no arrangement hands
// over all sixteen inputs, of which the shipped routing reads two.
TEST_P(RandomAutomationAllocationTest, RandomAutomationFromResumeTouchesNoHeap)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open(GetParam().stereo));
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    const int32_t count = wrapper.getNumParams();
    if (GetParam().sampleRate != 48000.0f) {
        wrapper.suspend();
        wrapper.setSampleRate(GetParam().sampleRate);
        wrapper.resume();
    }

    CCountedBlocks blocks(instance);
    for (const float value : {0.9f, 0.2f}) {
        for (int32_t i = 0; i < count; ++i)
            wrapper.setParameter(i, value);
        blocks.run(1);
    }
    for (const char* process : {"modBypass", "modOutGain", "modBrisalBSQ.modFilterFIRSpline"})
        EXPECT_EQ(pendingOf(wrapper, process), CRealtimeInstance::kChannels) << process;
    std::mt19937 random(20240605);
    int32_t duringFade = 0;
    for (int32_t change = 0; change < 400;) {
        const int32_t together = 1 + int32_t(random() % 3u);
        for (int32_t k = 0; k < together; ++k, ++change) {
            const int32_t index = int32_t(random() % uint32_t(count));
            char name[kVstMaxParamStrLen + 1] = {};
            wrapper.getParameterName(index, name);
            if (pendingOf(wrapper, targetOf(name).process) > 0)
                ++duringFade;
            wrapper.setParameter(index, float(random() % 1001u) / 1000.0f);
        }
        blocks.run(int32_t(random() % 5u));
    }
    blocks.run(8);
    // The pattern did reach the case that needs the most at once.
    EXPECT_GT(duringFade, 50);
    EXPECT_TRUE(blocks.touchedNoHeap());
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(Rates, RandomAutomationAllocationTest,
                         ::testing::Values(RateCase{"At48kHz", 48000.0f, true}, RateCase{"At192kHz", 192000.0f, true},
                                           RateCase{"SixteenInputsAt48kHz", 48000.0f, false}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Hosts, HostAutomationAllocationTest,
                         ::testing::Values(HostCase{"AnyHost", "", false}, HostCase{"LockingHost", "WaveLab 11", true}),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
