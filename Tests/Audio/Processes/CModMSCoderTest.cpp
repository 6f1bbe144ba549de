#include "Audio/Processes/CModMSCoder.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <ostream>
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

// How the coder codes the three channels of the tests below.
struct Coding
{
    std::vector<double> pairs;
    double mode = 0.0;
    double bypass = 0.0;
};

// What the coding gives channel c at frame f of coderInput: the first two
// channels with one pair number are coded, the others pass.
double codedSample(const Coding& coding, int32_t c, int64_t f)
{
    if (coding.bypass >= 0.5 || coding.pairs[size_t(c)] == 0)
        return coderInput(c, f);
    int32_t first = 0;
    while (coding.pairs[size_t(first)] != coding.pairs[size_t(c)])
        ++first;
    int32_t second = first + 1;
    while (second < int32_t(coding.pairs.size()) && coding.pairs[size_t(second)] != coding.pairs[size_t(c)])
        ++second;
    if (second == int32_t(coding.pairs.size()) || (c != first && c != second))
        return coderInput(c, f);
    const double a = coderInput(first, f), b = coderInput(second, f);
    if (coding.mode == 0.0)
        return c == first ? (a + b) / 2 : (a - b) / 2;
    return c == first ? a + b : a - b;
}

struct SwitchCase
{
    const char* what;
    Coding before;
    // The frames, within the 512-frame blocks after the first, from which
    // each new coding holds.
    std::vector<std::pair<int32_t, Coding>> changes;
    // Of the coder's input (a decoder behind a filter).
    int32_t latency;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.what;
}

class SwitchTable : public ModuleFixture, public ::testing::WithParamInterface<SwitchCase>
{
};

// A change of the pairs, the mode or the bypass due inside a block takes
// effect at its own frame: every channel gives the old coding up to the
// frame before and the new coding from that frame on, whatever the input's
// latency, and a second change ten frames later does the same at its frame.
TEST_P(SwitchTable, ACodingChangeSwitchesAtItsFrame)
{
    const SwitchCase& c = GetParam();
    source = std::make_unique<test::CTestSource>(ctx.get(), "source");
    source->setOutputRate(44100.0);
    for (int32_t ch = 0; ch < 3; ++ch)
        source->addOutputChannel(ch, 0, c.latency);
    add<CModMSCoder>("encoder");
    close();
    const auto apply = [&](const Coding& coding, double seconds) {
        set("encoder.pairs", 0, coding.pairs, 0, seconds);
        set("encoder.mode", 0, {coding.mode}, 0, seconds);
        set("encoder.bypass", 0, {coding.bypass}, 0, seconds);
    };
    apply(c.before, 0.0);
    run(512, coderInput, 512);
    for (const auto& [frame, coding] : c.changes)
        apply(coding, (512 + frame) / 44100.0);
    run(1024, coderInput, 512);

    for (int32_t ch = 0; ch < 3; ++ch) {
        const std::vector<double> o = out(ch);
        ASSERT_EQ(o.size(), 1536u) << ch;
        const Coding* coding = &c.before;
        size_t next = 0;
        for (int32_t f = 0; f < 1536; ++f) {
            if (next < c.changes.size() && f == 512 + c.changes[next].first)
                coding = &c.changes[next++].second;
            ASSERT_NEAR(o[size_t(f)], codedSample(*coding, ch, f), 1e-12) << "channel " << ch << " frame " << f;
        }
    }
}

const Coding kUncoded{{0, 0, 0}};
const Coding kFirstTwo{{1, 1, 0}};

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchTable,
    ::testing::Values(
        SwitchCase{"a pair made", kUncoded, {{300, kFirstTwo}}, 0},
        SwitchCase{"the pair undone", kFirstTwo, {{300, kUncoded}}, 0},
        SwitchCase{"the pair moved", kFirstTwo, {{300, Coding{{0, 1, 1}}}}, 0},
        SwitchCase{"decoding instead", kFirstTwo, {{300, Coding{{1, 1, 0}, 1.0}}}, 0},
        SwitchCase{"bypassed", kFirstTwo, {{300, Coding{{1, 1, 0}, 0.0, 1.0}}}, 0},
        SwitchCase{"behind a latency", kUncoded, {{300, kFirstTwo}}, 100},
        SwitchCase{"two changes ten frames apart", kUncoded, {{300, kFirstTwo}, {310, Coding{{0, 1, 1}}}}, 0}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
} // namespace zyn
