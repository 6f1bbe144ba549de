#include "Audio/Processes/CModMSCoder.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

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

    set("encoder.mode", 0, {1.0});
    runConstant(64, 0.5);
    EXPECT_TRUE(encoder->isDecoder());
    EXPECT_EQ(encoder->pairCount(), 1);
    // Decoded twice: (0.5, 0.5) becomes (1, 0), then (1, 1).
    EXPECT_EQ(out(1).back(), 1.0);
    EXPECT_EQ(out(2).back(), 1.0);
}

} // namespace
} // namespace zyn
