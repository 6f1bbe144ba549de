// A resume at another rate gives every filter a new length. The modules
// that played at the old rate and wait among the spares are designed anew
// at that resume; the convolvers they played with go then, on the host's
// thread, not in their first block after it, on the audio thread. The heap
// calls of the blocks after the resume, each set of them after a band
// change, are counted.

#include "Tests/WrapperRealtime/CHeapCalls.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

struct RateChange
{
    float rate;
    int32_t block;
};

std::string caseName(const RateChange& c)
{
    return std::to_string(int32_t(c.rate)) + "HzIn" + std::to_string(c.block);
}

void PrintTo(const RateChange& c, std::ostream* out)
{
    *out << caseName(c);
}

class RateChangeAllocationTest : public ::testing::TestWithParam<RateChange>
{
};

TEST_P(RateChangeAllocationTest, ModulesThatPlayedBeforeAResumeAtAnotherRateTouchNoHeapAfterIt)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open(true, 1024));
    CRealtimeWrapper& wrapper = *instance.wrapper;
    const int32_t params = wrapper.getNumParams();
    // Changes whose fades end, so that the modules they replace retire
    // after playing.
    for (int32_t i = 0; i < 2 * params; ++i) {
        wrapper.setParameter(1 + i % (params - 1), float(i % 7) / 6.0f);
        for (int32_t b = 0; b < 3; ++b) {
            instance.prepareInput();
            instance.processAsHost(512);
        }
    }
    wrapper.suspend();
    wrapper.setSampleRate(GetParam().rate);
    wrapper.setBlockSize(GetParam().block);
    wrapper.resume();

    test::CHeapCalls heap;
    for (int32_t i = 0; i < 2 * params; ++i) {
        wrapper.setParameter(1 + i % (params - 1), float((i + 3) % 7) / 6.0f);
        for (int32_t b = 0; b < 3; ++b) {
            instance.prepareInput();
            heap.count([&] { instance.processAsHost(GetParam().block); });
        }
    }
    EXPECT_EQ(heap.calls, 0) << heap.allocatedBytes << " bytes";
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(Rates, RateChangeAllocationTest,
                         ::testing::Values(RateChange{44100.0f, 256}, RateChange{96000.0f, 1024}),
                         [](const ::testing::TestParamInfo<RateChange>& info) { return caseName(info.param); });

} // namespace
} // namespace zyn
