// Once the host has resumed the instance, its process call neither allocates
// nor frees: not in steady blocks, and not at the first change of any host
// parameter either. Whatever a change needs on the audio thread (spare
// modules with their convolvers and filter records, the design plan, event
// and queue room) is made when the format is set. The host's own calls
// (setParameter) run outside the counted calls: they are the setter's
// thread's business.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/COrvikContext.h"
#include "Audio/Processes/CModBypass.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Audio/Processes/CModGain.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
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

// A suspended instance's process gate turns the host's calls away with
// silence; those calls, and the blocks after the next resume, touch no heap.
TEST(HostSuspendAllocationTest, CallsWhileSuspendedAndAfterResumeTouchNoHeap)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    CCountedBlocks blocks(instance);
    blocks.run(4);
    wrapper.suspend();
    blocks.run(4);
    for (int32_t c = 0; c < instance.hostChannels(); ++c)
        for (float v : instance.output(c))
            EXPECT_EQ(v, 0.0f);
    wrapper.resume();
    blocks.run(4);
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
// own blocks are counted by LoadAllocationTest below.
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

// What a host loads: a factory program, or a chunk of program 0 whose
// routing tables differ from the shipped ones (empty: the chunk as saved).
struct LoadKind
{
    const char* name;
    // Loaded, with blocks run, before the counted load.
    int32_t startProgram;
    int32_t program;
    std::vector<double> inRouting;
    std::vector<double> outRouting;
};

void PrintTo(const LoadKind& load, std::ostream* out)
{
    *out << load.name;
}

// Program 0 with the routing tables given, as a host stores it.
std::vector<uint8_t> chunkOfProgram0(const std::vector<double>& inRouting, const std::vector<double>& outRouting)
{
    test::CRealtimeWrapper donor;
    EXPECT_EQ(donor.init(), nullptr);
    donor.setProgram(0);
    for (const auto& [name, values] : {std::pair{"plugin.modMain.io-params.in-routing", &inRouting},
                                       std::pair{"plugin.modMain.io-params.out-routing", &outRouting}}) {
        if (values->empty())
            continue;
        CAudioParam* param = donor.paramCollector()->getParam(CString(name));
        EXPECT_NE(param, nullptr) << name;
        if (!param)
            continue;
        CAudioParamChange change;
        {
            CCriticalSectionLock hold(param->lock());
            change.layout = param->info().layout();
        }
        change.group = 0;
        change.elementCount = int32_t(values->size());
        change.truncate = true;
        change.values = values->data();
        param->setValues(change, nullptr, CAudioParamChangeContext());
    }
    void* data = nullptr;
    const int32_t size = donor.getChunk(&data, true);
    EXPECT_GT(size, 0);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The routing table the instance holds now, group 0.
std::vector<double> inRoutingOf(test::CRealtimeWrapper& wrapper)
{
    CAudioParam* param = wrapper.paramCollector()->getParam(CString("plugin.modMain.io-params.in-routing"));
    if (!param)
        return {};
    CCriticalSectionLock hold(param->lock());
    const CAudioParamStorage& storage = param->values();
    if (storage.groupCount() == 0)
        return {};
    return std::vector<double>(storage.values(0), storage.values(0) + storage.elementCount(0));
}

class LoadAllocationTest : public ::testing::TestWithParam<std::tuple<bool, LoadKind>>
{
};

// A program change or chunk load from the host's thread, from the first one
// after resume on: whatever it changes (the mid/side pair and the channel
// groups, the routing, the gains only, or nothing), the blocks that carry
// it into the graph and play out its fades neither allocate nor free. The
// load runs twice, so that what the first one handed back must serve the
// second as well. Both a stereo host and one that passes all sixteen
// inputs and outputs.
TEST_P(LoadAllocationTest, BlocksAfterALoadTouchNoHeap)
{
    const auto& [stereo, load] = GetParam();
    CRealtimeHostState::instance().product = "";
    const bool viaChunk = load.program < 0;
    const std::vector<uint8_t> chunk =
        viaChunk ? chunkOfProgram0(load.inRouting, load.outRouting) : std::vector<uint8_t>();
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open(stereo));
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    auto settle = [&] {
        for (int32_t i = 0; i < 16; ++i) {
            instance.prepareInput();
            instance.process();
        }
    };
    CCountedBlocks blocks(instance);
    for (int32_t round = 0; round < 2; ++round) {
        wrapper.setProgram(load.startProgram);
        settle();
        if (viaChunk)
            wrapper.setChunk(const_cast<uint8_t*>(chunk.data()), int32_t(chunk.size()), true);
        else
            wrapper.setProgram(load.program);
        // The load took: the program, or the chunk's routing.
        if (!viaChunk) {
            EXPECT_EQ(wrapper.getProgram(), load.program);
        } else if (!load.inRouting.empty()) {
            EXPECT_EQ(inRoutingOf(wrapper), load.inRouting);
        }
        blocks.run(16);
    }
    EXPECT_TRUE(blocks.touchedNoHeap());
    wrapper.suspend();
}

std::string loadCaseName(const ::testing::TestParamInfo<std::tuple<bool, LoadKind>>& info)
{
    return std::string(std::get<0>(info.param) ? "Stereo" : "Sixteen") + std::get<1>(info.param).name;
}

const LoadKind kProgram0To3{"Program0To3", 0, 3, {}, {}};
const LoadKind kProgram3To0{"Program3To0", 3, 0, {}, {}};
const LoadKind kGainsOnlyProgram{"GainsOnlyProgram", 0, 1, {}, {}};
// Input channels 1 to 3 in, output channels 1 to 3 out.
const std::vector<double> kThreeChannels = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const LoadKind kRoutingChunk{"RoutingChunk", 0, -1, kThreeChannels, kThreeChannels};
const LoadKind kUnchangedChunk{"UnchangedChunk", 0, -1, {}, {}};
// Every output fed from the first channel: the widest format a link takes.
const LoadKind kFanOutChunk{"FanOutChunk", 0, -1, {}, std::vector<double>(16, 1.0)};

INSTANTIATE_TEST_SUITE_P(Stereo, LoadAllocationTest,
                         ::testing::Combine(::testing::Values(true),
                                            ::testing::Values(kProgram0To3, kProgram3To0, kGainsOnlyProgram,
                                                              kRoutingChunk, kUnchangedChunk, kFanOutChunk)),
                         loadCaseName);
INSTANTIATE_TEST_SUITE_P(Sixteen, LoadAllocationTest,
                         ::testing::Combine(::testing::Values(false),
                                            ::testing::Values(kProgram0To3, kProgram3To0, kGainsOnlyProgram,
                                                              kRoutingChunk, kUnchangedChunk, kFanOutChunk)),
                         loadCaseName);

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
