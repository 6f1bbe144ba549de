// Once the host has resumed the instance, its process call neither allocates
// nor frees: not in steady blocks, and not at the first change of any host
// parameter either. Whatever a change needs on the audio thread (spare
// modules with their convolvers and filter records, the design plan, event
// and queue room) is made when the format is set. The host's own calls
// (setParameter) run outside the counted calls: they are the setter's
// thread's business.

#include "Audio/Processes/CModBypass.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Audio/Processes/CModGain.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace zyn {
namespace {

using test::countedDeletes;
using test::countedNews;
using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::startCounting;
using test::stopCounting;

// Counts the heap inside process calls only.
class CCountedBlocks
{
public:
    explicit CCountedBlocks(CRealtimeInstance& instance) : m_instance(instance) {}
    void run(int32_t blocks)
    {
        for (int32_t i = 0; i < blocks; ++i) {
            m_instance.prepareInput();
            startCounting();
            m_instance.process();
            stopCounting();
            news += countedNews();
            deletes += countedDeletes();
            for (int32_t c = 0; c < CRealtimeInstance::kChannels; ++c)
                for (float v : m_instance.output(c))
                    finite = finite && std::isfinite(v);
        }
    }
    long news = 0;
    long deletes = 0;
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
    EXPECT_EQ(blocks.news, 0);
    EXPECT_EQ(blocks.deletes, 0);
    EXPECT_TRUE(blocks.finite);
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostAutomationAllocationTest,
                         ::testing::Values(HostCase{"AnyHost", "", false}, HostCase{"LockingHost", "WaveLab 11", true}),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
