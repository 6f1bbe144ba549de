// The routing tables heard through the module at its 16 inputs and 16
// outputs: a signal on one input reaches exactly the outputs the tables
// route it to, by default only host channels 1 and 2; a state stored while
// the tables held 8 elements loads sounding as it did.

#include "Tests/Wrapper/CResumedInstance.h"
#include "Tests/Wrapper/CWrapperMainParams.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CMemoryBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zyn::test {
namespace {

constexpr int32_t kRoutingFrames = 512;
constexpr double kRoutingRate = 48000.0;
constexpr double kRoutingPi = 3.14159265358979323846;
// The RMS of the sine the inputs carry.
constexpr double kSineRms = 0.25 * 0.70710678118654752440;

// An instance resumed at 64 bits with host buffers for all its channels; a
// 1 kHz sine on the inputs asked for, the outputs spoiled before every block.
class CRoutingInstance : public CResumedInstance
{
public:
    CRoutingInstance() : CResumedInstance(kRoutingFrames, float(kRoutingRate)) {}
    CAudioParam* param(const char* name) const { return CWrapperMainParams::find(*wrapper, name); }
    // Group 0 of a table as the instance holds it.
    std::vector<double> table(const char* name) const
    {
        CAudioParam* p = param(name);
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& s = p->values();
        return s.groupCount() > 0 ? std::vector<double>(s.values(0), s.values(0) + s.elementCount(0))
                                  : std::vector<double>();
    }
    // Replaces a group of a parameter, its element count included.
    void write(const char* name, int32_t group, const std::vector<double>& values)
    {
        CAudioParam* p = param(name);
        CAudioParamChange change;
        {
            CCriticalSectionLock hold(p->lock());
            change.layout = p->info().layout();
        }
        change.group = group;
        change.elementCount = int32_t(values.size());
        change.truncate = true;
        change.values = values.data();
        p->setValues(change, nullptr, CAudioParamChangeContext());
    }
    // Blocks with the sine on the inputs given and silence elsewhere; the
    // RMS of every output in the last block, long after the latency.
    std::vector<double> render(const std::vector<int32_t>& sounding)
    {
        for (int32_t block = 0; block < 8; ++block) {
            for (size_t c = 0; c < in.size(); ++c)
                for (int32_t i = 0; i < kRoutingFrames; ++i) {
                    const double t = double(block * kRoutingFrames + i) / kRoutingRate;
                    in[c][size_t(i)] = 0.0;
                    for (int32_t s : sounding)
                        if (s == int32_t(c))
                            in[c][size_t(i)] = 0.25 * std::sin(2.0 * kRoutingPi * 1000.0 * t);
                }
            process();
        }
        std::vector<double> levels;
        for (const auto& channel : out) {
            double sum = 0.0;
            for (double v : channel)
                sum += v * v;
            levels.push_back(std::sqrt(sum / kRoutingFrames));
        }
        return levels;
    }
};

// The outputs that carry the signal (anything above -60 dB of it).
std::vector<int32_t> carrying(const std::vector<double>& levels)
{
    std::vector<int32_t> found;
    for (size_t c = 0; c < levels.size(); ++c)
        if (!(levels[c] < kSineRms * 1e-3))
            found.push_back(int32_t(c));
    return found;
}

// The shipped tables say all 16 elements; by default host channel 1 plays
// on output 1, 2 on 2, and every other input reaches no output. A route the
// user adds (input 9 to channel I, channel I to output 9) carries input 9.
TEST(WrapperRoutingTest, EachInputReachesTheOutputsTheTablesRouteItTo)
{
    CRoutingInstance instance;
    ASSERT_TRUE(instance.open());
    ASSERT_EQ(instance.in.size(), 16u);
    ASSERT_EQ(instance.out.size(), 16u);
    const std::vector<double> routing = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(instance.table("io-params.in-routing"), routing);
    EXPECT_EQ(instance.table("io-params.out-routing"), routing);
    EXPECT_EQ(instance.table("io-params.grouping"), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(instance.table("io-params.ms-pairs"), std::vector<double>(16, 0.0));
    for (int32_t input = 0; input < 16; ++input) {
        SCOPED_TRACE("input " + std::to_string(input + 1));
        const std::vector<int32_t> expected = input < 2 ? std::vector<int32_t>{input} : std::vector<int32_t>{};
        EXPECT_EQ(carrying(instance.render({input})), expected);
    }

    std::vector<double> in = routing, out = routing;
    in[8] = 9;
    out[8] = 9;
    instance.write("io-params.in-routing", 0, in);
    instance.write("io-params.out-routing", 0, out);
    EXPECT_EQ(carrying(instance.render({8})), std::vector<int32_t>{8});
}

// A program chunk saved while the routing tables held 8 elements: input 3
// fed channel I, which played on output 3 in the first group (the channel
// had no grouping element, and a missing one meant group 0 then). Loaded
// now, the routing tables hold 16 elements with the missing ones at 0, and
// output 3 still carries input 3 through the first group's curve (+12 dB),
// not through another group's flat one. A new instance routed the same way
// agrees: channels I to P are in the first group there too.
TEST(WrapperRoutingTest, AChunkSavedWhenTheTablesHeldEightElementsSoundsAsItDid)
{
    CRoutingInstance saved;
    ASSERT_TRUE(saved.open());
    saved.write("io-params.in-routing", 0, {1, 2, 9, 0, 0, 0, 0, 0});
    saved.write("io-params.out-routing", 0, {1, 2, 9, 0, 0, 0, 0, 0});
    saved.write("io-params.grouping", 0, {0, 0, 1, 1, 2, 2, 3, 3});
    saved.write("io-params.ms-pairs", 0, {0, 0, 0, 0, 0, 0, 0, 0});
    saved.write("modBrisalBSQ.gains", 0, std::vector<double>(16, std::pow(10.0, 12.0 / 20.0)));
    CMemoryBlock chunk;
    ASSERT_EQ(saved.wrapper->getChunkData(chunk, true, true), nullptr);

    CRoutingInstance loaded;
    ASSERT_TRUE(loaded.open());
    CError* error = loaded.wrapper->setChunkData(chunk.data(), int32_t(chunk.size()), true, true);
    ASSERT_EQ(error, nullptr);
    const std::vector<double> routing = {1, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(loaded.table("io-params.in-routing"), routing);
    EXPECT_EQ(loaded.table("io-params.out-routing"), routing);
    EXPECT_EQ(loaded.table("io-params.grouping"), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(loaded.table("io-params.ms-pairs"), std::vector<double>(16, 0.0));

    const std::vector<double> levels = loaded.render({2});
    EXPECT_EQ(carrying(levels), std::vector<int32_t>{2});
    EXPECT_NEAR(20.0 * std::log10(levels[2] / kSineRms), 12.0, 0.5);

    CRoutingInstance fresh;
    ASSERT_TRUE(fresh.open());
    fresh.write("io-params.in-routing", 0, routing);
    fresh.write("io-params.out-routing", 0, routing);
    fresh.write("modBrisalBSQ.gains", 0, std::vector<double>(16, std::pow(10.0, 12.0 / 20.0)));
    const std::vector<double> freshLevels = fresh.render({2});
    EXPECT_EQ(carrying(freshLevels), std::vector<int32_t>{2});
    EXPECT_NEAR(freshLevels[2], levels[2], kSineRms * 1e-6);
}

} // namespace
} // namespace zyn::test
