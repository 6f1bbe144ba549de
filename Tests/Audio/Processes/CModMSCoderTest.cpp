#include "Audio/Processes/CModMSCoder.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <cmath>
#include <random>
#include <utility>

namespace zyn {
namespace {

using test::ModuleFixture;

double coderInput(int32_t c, int64_t f)
{
    return 0.5 * c + 0.001 * double(f) + 0.25;
}

struct PairCase
{
    const char* what;
    std::vector<double> pairs;
    double bypass;
    std::vector<std::pair<int32_t, int32_t>> coded; // first, second member
};

class PairTable : public ModuleFixture, public ::testing::WithParamInterface<PairCase>
{
};

// The first two channels with one pair number form the pair (the lower
// channel index first); lone members, third members, values outside 0 to 4
// and bypass leave channels as they are.
TEST_P(PairTable, PairsAndPassThrough)
{
    const PairCase c = GetParam();
    makeSource({0, 0, 1, 1});
    auto* coder = add<CModMSCoder>("encoder");
    close();
    set("encoder.pairs", 0, c.pairs);
    set("encoder.bypass", 0, {c.bypass});
    run(64, coderInput);

    ASSERT_EQ(coder->pairCount(), int32_t(c.coded.size())) << c.what;
    EXPECT_EQ(coder->passCount(), 4 - 2 * coder->pairCount());
    std::vector<bool> paired(4, false);
    for (int32_t p = 0; p < coder->pairCount(); ++p) {
        const auto [first, second] = c.coded[size_t(p)];
        EXPECT_EQ(coder->pair(p).first.channel, first) << c.what;
        EXPECT_EQ(coder->pair(p).second.channel, second) << c.what;
        paired[size_t(first)] = paired[size_t(second)] = true;
        for (int32_t i = 0; i < 64; ++i) {
            const double a = coderInput(first, i), b = coderInput(second, i);
            ASSERT_NEAR(out(first)[size_t(i)], (a + b) / 2, 1e-15) << c.what;
            ASSERT_NEAR(out(second)[size_t(i)], (a - b) / 2, 1e-15) << c.what;
        }
    }
    for (int32_t ch = 0; ch < 4; ++ch) {
        if (!paired[size_t(ch)]) {
            EXPECT_EQ(out(ch)[10], coderInput(ch, 10)) << c.what << " " << ch;
        }
    }
    // Channel indexes and groups go on as they came.
    EXPECT_EQ(sink->ids, (std::vector<int32_t>{0, 0, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairTable,
    ::testing::Values(PairCase{"none", {0, 0, 0, 0}, 0.0, {}}, PairCase{"first two", {1, 1, 0, 0}, 0.0, {{0, 1}}},
                      PairCase{"apart", {2, 0, 2, 0}, 0.0, {{0, 2}}},
                      PairCase{"third member passes", {1, 1, 1, 0}, 0.0, {{0, 1}}},
                      PairCase{"two pairs", {4, 3, 3, 4}, 0.0, {{0, 3}, {1, 2}}},
                      PairCase{"lone member", {1, 0, 0, 0}, 0.0, {}},
                      PairCase{"beyond the table", {5, 5, 0, 0}, 0.0, {}},
                      PairCase{"negative", {-1, -1, 0, 0}, 0.0, {}},
                      PairCase{"rounded", {0.6, 1.4, 0, 0}, 0.0, {{0, 1}}},
                      PairCase{"bypass", {1, 1, 0, 0}, 0.5, {}}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

// A channel the stored pairs lack reads the template, as the editor shows
// it: a template of "1,1" with only element 0 stored still pairs channels 0
// and 1.
TEST_F(ModuleFixture, ChannelsTheStoredPairsLackReadTheTemplate)
{
    makeSource({0, 0, 1, 1});
    auto* coder = add<CModMSCoder>("encoder");
    close();
    CAudioParam* pairs = collector->getParam(CString("plugin.encoder.pairs"));
    const CAudioParamLayout layout = pairs->info().layout();
    CAudioParamChangeContext now;
    now.immediate = true;
    CTestChange all(layout, CAudioParamChange::kAllGroups, 0, {1, 1}, true);
    pairs->setValues(all.record, nullptr, now);
    CTestChange cut(layout, 0, 0, {1}, true);
    pairs->setValues(cut.record, nullptr, now);
    run(64, coderInput);
    ASSERT_EQ(coder->pairCount(), 1);
    EXPECT_EQ(coder->pair(0).first.channel, 0);
    EXPECT_EQ(coder->pair(0).second.channel, 1);
}

// An encoder and a decoder with the same pairs give the input back; "mode"
// alone switches the operation without touching the pairs.
TEST_F(ModuleFixture, EncodeThenDecodeGivesTheInputBack)
{
    makeSource({0, 0, 0});
    auto* encoder = add<CModMSCoder>("encoder");
    auto* decoder = add<CModMSCoder>("encoder", 0, "decoder");
    close();
    for (const char* coder : {"encoder", "decoder"})
        set(std::string(coder) + ".pairs", 0, {0, 1, 1});
    set("decoder.mode", 0, {1.0});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<std::vector<double>> input(3);
    for (auto& channel : input)
        for (int32_t i = 0; i < 256; ++i)
            channel.push_back(noise(random));
    run(256, [&](int32_t c, int64_t f) { return input[size_t(c)][size_t(f)]; });
    EXPECT_FALSE(encoder->isDecoder());
    EXPECT_TRUE(decoder->isDecoder());
    ASSERT_EQ(decoder->pairCount(), 1);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(out(c)[size_t(i)], input[size_t(c)][size_t(i)], 1e-15) << c << " " << i;

    // Once audio flows the new operation fades in (25 ms by default).
    set("encoder.mode", 0, {1.0});
    runConstant(64 * 20, 0.5);
    EXPECT_TRUE(encoder->isDecoder());
    EXPECT_EQ(encoder->pairCount(), 1);
    // Decoded twice: (0.5, 0.5) becomes (1, 0), then (1, 1).
    EXPECT_EQ(out(1).back(), 1.0);
    EXPECT_EQ(out(2).back(), 1.0);
}

constexpr double kCoderTestPi = 3.14159265358979323846;

// The raised-cosine fade from a to b, k samples into a fade of n.
double coderFaded(double a, double b, int32_t k, int32_t n)
{
    const double c = 0.5 * std::cos(kCoderTestPi * k / n);
    return (0.5 - c) * b + (0.5 + c) * a;
}

// Once audio flows, new pairs fade in along the raised cosine from where the
// change applies (25 ms: 1103 samples at 44100 Hz); a change during the fade
// waits for its end, then fades from the coding reached; the channels that
// no coding touches pass on untouched.
TEST_F(ModuleFixture, NewPairsFadeInAndAChangeDuringTheFadeWaits)
{
    makeSource({0, 0, 0});
    auto* coder = add<CModMSCoder>("encoder");
    close();
    const auto input = [](int32_t c, int64_t) { return c == 0 ? 1.0 : c == 1 ? 0.5 : 0.25; };
    run(128, input);
    set("encoder.pairs", 0, {1, 1, 0});
    run(64, input);
    EXPECT_EQ(coder->crossfadeLength(), 1103);
    EXPECT_EQ(coder->crossfadeFramesLeft(), 1103 - 64);
    // Channels 1 and 2 instead, while the first fade runs.
    set("encoder.pairs", 0, {0, 1, 1});
    run(2 * 1103 + 64, input);
    EXPECT_EQ(coder->crossfadeFramesLeft(), 0);
    ASSERT_EQ(coder->pairCount(), 1);
    EXPECT_EQ(coder->pair(0).first.channel, 1);

    const std::vector<double> o0 = out(0), o1 = out(1), o2 = out(2);
    for (int32_t k = 0; k < 1103; ++k) {
        ASSERT_NEAR(o0[size_t(128 + k)], coderFaded(1.0, 0.75, k, 1103), 1e-12) << k;
        ASSERT_NEAR(o1[size_t(128 + k)], coderFaded(0.5, 0.25, k, 1103), 1e-12) << k;
        ASSERT_EQ(o2[size_t(128 + k)], 0.25) << k;
    }
    const size_t second = 128 + 1103;
    for (int32_t k = 0; k < 1103; ++k) {
        ASSERT_NEAR(o0[second + size_t(k)], coderFaded(0.75, 1.0, k, 1103), 1e-12) << k;
        ASSERT_NEAR(o1[second + size_t(k)], coderFaded(0.25, 0.375, k, 1103), 1e-12) << k;
        ASSERT_NEAR(o2[second + size_t(k)], coderFaded(0.25, 0.125, k, 1103), 1e-12) << k;
    }
    EXPECT_EQ(o0.back(), 1.0);
    EXPECT_EQ(o1.back(), 0.375);
    EXPECT_EQ(o2.back(), 0.125);
}

// Behind a latency (a decoder after the filter) the fade starts where the
// signal the change concerns arrives: that many frames after the change.
TEST_F(ModuleFixture, AFadeBehindALatencyStartsWhereItsSignalArrives)
{
    source = std::make_unique<test::CTestSource>(ctx.get(), "source");
    source->setOutputRate(44100.0);
    source->addOutputChannel(0, 0, 100);
    source->addOutputChannel(1, 0, 100);
    auto* coder = add<CModMSCoder>("encoder");
    close();
    const auto input = [](int32_t c, int64_t) { return c == 0 ? 1.0 : 0.5; };
    run(256, input);
    set("encoder.pairs", 0, {1, 1});
    run(100 + 1103 + 64, input, 16);
    EXPECT_EQ(coder->pairCount(), 1);
    const std::vector<double> o = out(0);
    EXPECT_EQ(o[256 + 99], 1.0);
    for (int32_t k = 0; k < 1103; ++k)
        ASSERT_NEAR(o[size_t(256 + 100 + k)], coderFaded(1.0, 0.75, k, 1103), 1e-12) << k;
    EXPECT_EQ(o.back(), 0.75);
}

// Before audio flows, for a new channel set and after a reset, new pairs
// apply at once: there is no old coding of those channels to fade from.
TEST_F(ModuleFixture, NewChannelsAndResetSwitchPairsAtOnce)
{
    makeSource({0, 0, 0});
    auto* coder = add<CModMSCoder>("encoder");
    close();
    const auto input = [](int32_t c, int64_t) { return c == 0 ? 1.0 : c == 1 ? 0.5 : 0.25; };
    run(64, input);
    source->clearOutputs();
    source->addOutputChannel(0, 0, 0);
    source->addOutputChannel(1, 0, 0);
    source->openOutputQueues();
    set("encoder.pairs", 0, {1, 1});
    run(64, input);
    EXPECT_EQ(coder->crossfadeFramesLeft(), 0);
    EXPECT_EQ(out(0)[64], 0.75);
    coder->reset();
    set("encoder.pairs", 0, {0, 0});
    run(64, input);
    EXPECT_EQ(coder->crossfadeFramesLeft(), 0);
    EXPECT_EQ(out(0).back(), 1.0);
}

} // namespace
} // namespace zyn
