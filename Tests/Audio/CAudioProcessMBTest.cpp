/*
 * Checks how CAudioProcessMB splits a signal into frequency bands and what it rebuilds when the
 * band count or the frequency list changes. A table first pins bandCount on its own; the later
 * tests run whole containers. There a source sends blocks of ones through the container into a
 * sink, and since each kind of filter multiplies by its own factor, the last value received tells
 * which stages the signal went through. Bands are built while the container processes, so a
 * parameter change has to be set before the block it should affect. Serial numbers on the band
 * processes show which of them a rebuild kept.
 */
#include "Audio/CAudioProcessMB.h"

#include "Tests/Audio/CAudioContainerTestSupport.h"

#include <cmath>
#include <limits>

namespace zyn {
namespace {

using test::CTestInner;
using test::CTestSink;
using test::CTestSource;

struct CountCase
{
    double count;
    // These are the split points between bands, so n usable ones allow at most n + 1 bands.
    std::vector<double> frequencies;
    double sampleRate;
    int32_t bands;
};

class BandCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(BandCountTest, CountIsBoundedByTheFrequencyList)
{
    const CountCase c = GetParam();
    // The length goes beside the pointer because data() of an empty list points to nothing that
    // may be read.
    EXPECT_EQ(CAudioProcessMB::bandCount(c.count, c.frequencies.data(), int32_t(c.frequencies.size()),
                                         c.sampleRate),
              c.bands);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// For n = 500 the last value is 5000 Hz, well under half of 48000 Hz, so no entry ends the list
// early and the limit on bands is what stops the count.
std::vector<double> risingFrequencies(int32_t n)
{
    std::vector<double> f;
    for (int32_t i = 0; i < n; ++i)
        f.push_back(10.0 * (i + 1));
    return f;
}

// Counts round to the nearest whole number, so 3.5 gives 4 and 2.49 gives 2, while NaN or anything
// below 1 gives one band. The list counts up to the first entry that is negative, NaN, falling or
// too high for the rate: at 8000 Hz the 5000 ends it, leaving two splits and three bands. {500,
// 200, 800} ends after 500 although 800 rises again. An infinite count is cut by the list, 1e300
// with 500 good frequencies by kMaxBands.
INSTANTIATE_TEST_SUITE_P(
    Table, BandCountTest,
    ::testing::Values(CountCase{4, {100, 1000, 5000}, 48000, 4}, CountCase{4, {100, 1000, 5000}, 8000, 3},
                      CountCase{3.5, {100, 1000, 5000}, 48000, 4}, CountCase{2.49, {100, 1000, 5000}, 48000, 2},
                      CountCase{0, {100, 1000}, 48000, 1}, CountCase{-7, {100, 1000}, 48000, 1},
                      CountCase{4, {500, 200, 800}, 48000, 2}, CountCase{8, {100, 1000}, 48000, 3},
                      CountCase{4, {}, 48000, 1}, CountCase{4, {-1, 100}, 48000, 1},
                      CountCase{kNaN, {100, 1000}, 48000, 1}, CountCase{4, {100, kNaN, 800}, 48000, 2},
                      CountCase{kInf, {100, 1000}, 48000, 3}, CountCase{1e300, risingFrequencies(500), 48000,
                                                                     CAudioProcessMB::kMaxBands}));

// "plugin.c.bands" and "plugin.c.freqs" described and set before the
// container binds them; a one-channel source at 48000 Hz feeds it, a sink
// takes what every band produces.
class MultibandTest : public test::CContainerFixture
{
protected:
    void SetUp() override
    {
        CContainerFixture::SetUp();
        bands = described("plugin.c.bands", realInfo("bands", "3"));
        freqs = described("plugin.c.freqs", realInfo("freqs", "100,1000,5000"));
        collector->dispatchEvents(0.0);
        source = make<CTestSource>("src");
        sink = make<CTestSink>("sink");
        source->declareOutputs(1, 0, 0, 0, 48000.0);
    }

    // The container comes back linked but without bands, since these are made by the first
    // processed block. makeContainer returns an empty text on success.
    CAudioProcessMB* build(const char* defName)
    {
        CAudioProcessMB* mb = nullptr;
        EXPECT_EQ(makeContainer(mb, defName), "");
        link(source, mb);
        link(mb, sink);
        return mb;
    }

    // Runs a block of `frames` ones and gives the last value the sink took.
    double run(CAudioProcessMB* mb, int32_t frames = 64)
    {
        // Producers run before consumers: the container needs the source's block in its queue, and
        // the sink needs what the container made of it. A result of -1.0 means nothing arrived;
        // the sums expected in these tests are all positive.
        source->emitConstant(frames, 1.0);
        mb->process();
        sink->process();
        return sink->received.empty() || sink->received[0].empty() ? -1.0 : sink->received[0].back();
    }

    // The cast gives null for a process that is not a CTestInner, so pass only processes the
    // container created.
    static const CTestInner* inner(const CAudioProcessBase* p) { return dynamic_cast<const CTestInner*>(p); }

    CAudioParam* bands = nullptr;
    CAudioParam* freqs = nullptr;
    CTestSource* source = nullptr;
    CTestSink* sink = nullptr;
};

TEST_F(MultibandTest, CascadeSplitsThroughHighPassesAndPreStages)
{
    CAudioProcessMB* mb = build("cascade");
    EXPECT_EQ(mb->bandsBuilt(), 0);
    // Band 0 = pre(lp(x)), band 1 = pre(lp(hp(x))), band 2 = hp(hp(x)):
    // 2*5 + 3*2*5 + 3*3.
    EXPECT_EQ(run(mb), 49.0);
    ASSERT_EQ(mb->bandsBuilt(), 3);
    std::vector<std::string> order;
    for (const CAudioProcessBase* p : mb->runList())
        order.push_back(narrowText(p->name()) + "/" + std::to_string(inner(p)->element()));
    // Each stage is listed after the one it reads from. Elements number the bands within each
    // kind: low-passes count from 10, high-passes from 20, pre stages from 0 and band processes
    // from 1.
    EXPECT_EQ(order, (std::vector<std::string>{"plugin.c.lp/10", "plugin.c.pre/0", "plugin.c.hp/20", "plugin.c.mod/1",
                                               "plugin.c.lp/11", "plugin.c.pre/1", "plugin.c.hp/21", "plugin.c.mod/2",
                                               "plugin.c.mod/3"}));
    // The last band of a cascade takes whatever is left above the highest split, so it needs no
    // low-pass.
    EXPECT_EQ(mb->band(2)->stages[0].lowPass, nullptr);
    for (const CAudioProcessBase* p : mb->runList())
        EXPECT_FALSE(inner(p)->insideStack());
    EXPECT_EQ(mb->outputLinks().sourceCount(), 3);
}

struct SplitCase
{
    const char* def;
    std::vector<double> counts; // applied one after another
    std::vector<double> outputs;
    std::vector<int32_t> bands;
    std::vector<int32_t> keptBands; // band processes that outlive the last change
};

class SplitTest : public MultibandTest, public ::testing::WithParamInterface<SplitCase>
{
};

// Each count arrives as a timed change between blocks; what the sink gets
// shows the topology, and the band processes kept show what a rebuild left
// alone.
TEST_P(SplitTest, CountChangesRebuildOnlyWhatChanges)
{
    const SplitCase c = GetParam();
    CAudioProcessMB* mb = build(c.def);
    setValues(bands, {c.counts[0]});
    std::vector<int32_t> before;
    for (size_t i = 0; i < c.counts.size(); ++i) {
        if (i > 0) {
            // Refilled before each change, so after the loop it holds the serials from just before
            // the last one.
            before.clear();
            for (int32_t k = 0; k < mb->bandsBuilt(); ++k)
                before.push_back(inner(mb->band(k)->process)->serial);
            // The position is in frames at 44100 Hz while the blocks are 64 frames at 48000 Hz.
            // For i = 1 that is 58.8 frames, the same moment as the start of the second block.
            setValues(bands, {c.counts[i]}, 64.0 * i * 44100.0 / 48000.0);
        }
        EXPECT_EQ(run(mb), c.outputs[i]) << i;
        EXPECT_EQ(mb->bandsBuilt(), c.bands[i]) << i;
    }
    for (int32_t k = 0; k < mb->bandsBuilt(); ++k) {
        const bool kept = std::find(c.keptBands.begin(), c.keptBands.end(), k) != c.keptBands.end();
        // A band beyond the old count has no earlier serial and counts as new. The size test has
        // to come first to keep before[k] in range.
        EXPECT_EQ(k < int32_t(before.size()) && inner(mb->band(k)->process)->serial == before[k], kept) << k;
        EXPECT_EQ(inner(mb->band(k)->process)->element(), k + def(c.def)->stackIndexShift());
    }
}

// Each parallel band contributes 2, so three give 6 and four give 8, and growing keeps all the old
// ones because the last band is filtered like the others. A single band has no filter and passes
// 1, which is why going to or from one band keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitTest,
    ::testing::Values(
        // Cascade without pre stages: 3 bands 2 + 3*2 + 9; 4 bands add a
        // third high-pass: 2 + 6 + 18 + 27. The old last band is rebuilt.
        SplitCase{"cascadeNoPre", {3, 4}, {17, 53}, {3, 4}, {0, 1}},
        SplitCase{"cascadeNoPre", {4, 2}, {53, 5}, {4, 2}, {0}},
        // Parallel: every band low-passes the input; an unsuitable pre and a
        // missing high-pass leave those stages out.
        SplitCase{"parallel", {3, 4}, {6, 8}, {3, 4}, {0, 1, 2}},
        SplitCase{"parallel", {2, 1}, {4, 1}, {2, 1}, {}},
        SplitCase{"parallel", {1, 3}, {1, 6}, {1, 3}, {}},
        // A count beyond the frequencies stops at the list's end; below 1
        // it is one band.
        SplitCase{"cascadeNoPre", {1000, -5}, {53, 1}, {4, 1}, {}}));

TEST_F(MultibandTest, FrequenciesReachingHalfTheRateOrFallingCutTheBands)
{
    CAudioProcessMB* mb = build("parallel");
    setValues(bands, {4});
    setValues(freqs, {100, 30000, 40000});
    // 30000 Hz is beyond half of 48000 Hz.
    EXPECT_EQ(run(mb), 4.0);
    EXPECT_EQ(mb->bandsBuilt(), 2);
    // Takes effect at the start of the second block. 200 lies below 500, so one split remains and
    // two bands of 2 give 4.
    setValues(freqs, {500, 200, 800}, 64.0 * 44100.0 / 48000.0);
    EXPECT_EQ(run(mb), 4.0);
    EXPECT_EQ(mb->bandsBuilt(), 2);
    // For the third block all three values rise and stay under 24000 Hz, giving four bands and 8.
    setValues(freqs, {500, 600, 800}, 128.0 * 44100.0 / 48000.0);
    EXPECT_EQ(run(mb), 8.0);
    EXPECT_EQ(mb->bandsBuilt(), 4);
}

TEST_F(MultibandTest, SecondPortGetsFiltersOfItsOwnInEveryBand)
{
    CAudioProcessMB* mb = build("cascadeNoPre");
    auto* side = make<CTestSource>("side");
    side->declareOutputs(1, 0, 0, 0, 48000.0);
    link(side, mb, 1);
    side->emitConstant(64, 1.0);
    // Same sum as three bands with a single port (2 + 6 + 9), so the side signal adds nothing to
    // what the sink takes.
    EXPECT_EQ(run(mb), 17.0);
    ASSERT_EQ(mb->bandsBuilt(), 3);
    // The third band is left out, since as the last of the cascade it has no low-pass to check.
    for (int32_t k = 0; k < 2; ++k) {
        ASSERT_EQ(mb->band(k)->stages.count(), 2) << k;
        EXPECT_EQ(mb->band(k)->stages[1].port, 1);
        EXPECT_NE(mb->band(k)->stages[1].lowPass, nullptr);
        EXPECT_NE(mb->band(k)->stages[1].highPass, nullptr);
        // The band process reads port 1 from its low-pass.
        const CAudioProcessPort* port = mb->band(k)->process->findPort(1);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->channelCount, 1);
    }
    // Two filtered bands with a low-pass and a high-pass per port, three band
    // processes.
    EXPECT_EQ(mb->runList().count(), 2 * 4 + 3);
}

TEST_F(MultibandTest, CountWithoutValuesGivesOneUnfilteredBand)
{
    CAudioProcessMB* mb = nullptr;
    // The fixture described its parameters under "plugin.c", so a container named "plugin.other"
    // finds none.
    ASSERT_EQ(makeContainer(mb, "cascade", 0, "plugin.other"), "");
    link(source, mb);
    link(mb, sink);
    // Parameters never described: the bindings hold no values.
    EXPECT_EQ(run(mb), 1.0);
    // The output equals the input, so even the pre stage of the cascade, a factor of 5, is left
    // out here.
    ASSERT_EQ(mb->bandsBuilt(), 1);
    EXPECT_EQ(mb->band(0)->stages[0].lowPass, nullptr);
    EXPECT_EQ(mb->runList().count(), 1);
}

struct InitCase
{
    const char* def;
    const char* message;
};

class MultibandInitTest : public test::CContainerFixture, public ::testing::WithParamInterface<InitCase>
{
};

TEST_P(MultibandInitTest, MissingAttributesFailInit)
{
    CAudioProcessMB* mb = nullptr;
    EXPECT_EQ(makeContainer(mb, GetParam().def), GetParam().message);
}

// The last two messages give the name twice, first resolved with its "shared::" root and then as
// written in the attribute. They tell apart a name that leads nowhere from one that leads to an
// object of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Table, MultibandInitTest,
    ::testing::Values(InitCase{"noParams", "No 'multiband-freq-param' attribute defined."},
                      InitCase{"noCount", "No 'multiband-count-param' attribute defined."},
                      InitCase{"noLowPass", "Object name attribute 'multiband-lp' cannot be empty."},
                      InitCase{"lostLowPass", "Name attribute 'multiband-lp' refers to a non-existent object "
                                              "'shared::containers.missing' ('containers.missing')"},
                      InitCase{"oddLowPass", "Name attribute 'multiband-lp' refers to object "
                                             "'shared::audio.paramcvt.real' ('audio.paramcvt.real') of "
                                             "incompatible type."}));

} // namespace
} // namespace zyn
