#include "Audio/Processes/CModGain.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <cmath>

namespace zyn {
namespace {

using test::ModuleFixture;

constexpr double kGainTestPi = 3.14159265358979323846;

// The raised-cosine fade from a to b, k samples into a fade of n.
double faded(double a, double b, int32_t k, int32_t n)
{
    const double c = 0.5 * std::cos(kGainTestPi * k / n);
    return (0.5 - c) * b + (0.5 + c) * a;
}

bool isDenormalNoise(const std::vector<double>& samples, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (std::fabs(samples[i]) != 1e-11)
            return false;
    return to > from;
}

struct GainCase
{
    const char* what;
    double gain, mute, invert;
    bool passes;   // the input's own buffer goes on
    double factor; // otherwise, NaN for noise
};

class GainValues : public ModuleFixture, public ::testing::WithParamInterface<GainCase>
{
};

// The values in force when the first input arrives apply at once; a channel
// at unity costs no sample work, a muted one is noise, never zeros.
TEST_P(GainValues, ScaleInvertMuteAndUnity)
{
    const GainCase c = GetParam();
    makeSource({0});
    auto* gain = add<CModGain>("gain");
    close();
    set("gain.gain", 0, {c.gain});
    set("gain.mute", 0, {c.mute});
    set("gain.phaseinvert", 0, {c.invert});
    run(192, [](int32_t, int64_t f) { return 0.25 + 0.001 * double(f); });

    ASSERT_EQ(gain->instanceCount(), 1);
    const CModGainModule* module = gain->currentModule(0);
    EXPECT_EQ(module->needsProcessing(), !c.passes) << c.what;
    const std::vector<double> o = out(0);
    ASSERT_EQ(o.size(), 192u);
    if (std::isnan(c.factor)) {
        EXPECT_TRUE(isDenormalNoise(o, 0, o.size())) << c.what;
        EXPECT_NE(module->noiseGenerator(), kOrvikNoBuffer);
        return;
    }
    EXPECT_EQ(module->noiseGenerator(), kOrvikNoBuffer);
    for (size_t i = 0; i < o.size(); ++i)
        ASSERT_EQ(o[i], (0.25 + 0.001 * double(i)) * c.factor) << c.what << " at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GainValues,
    ::testing::Values(GainCase{"unity", 1.0, 0.0, 0.0, true, 1.0},
                      GainCase{"unity within 2^-52", 1.0 + 1e-16, 0.0, 0.0, true, 1.0},
                      GainCase{"invert at unity", 1.0, 0.0, 1.0, false, -1.0},
                      GainCase{"invert at 0.5 is on", 2.0, 0.0, 0.5, false, -2.0},
                      GainCase{"invert at 0.4999 is off", 2.0, 0.0, 0.4999, false, 2.0},
                      GainCase{"negative gain inverts", -0.5, 0.0, 0.0, false, -0.5},
                      GainCase{"mute whatever the gain", 3.0, 1.0, 1.0, false, std::nan("")},
                      GainCase{"mute at 0.5", 1.0, 0.5, 0.0, false, std::nan("")}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

// A change fades along the raised cosine over "xfade-length" (0.001 s: 44
// samples at 44100 Hz) from the block where it applies; the old module then
// retires to the spares.
TEST_F(ModuleFixture, GainChangeIsARaisedCosineRamp)
{
    makeSource({0});
    auto* gain = add<CModGain>("gain");
    close();
    runConstant(128, 1.0);
    EXPECT_EQ(gain->crossfadeLength(), 44);
    set("gain.gain", 0, {3.0});
    runConstant(128, 1.0);
    const std::vector<double> o = out(0);
    for (int32_t k = 0; k < 44; ++k)
        ASSERT_NEAR(o[size_t(128 + k)], faded(1.0, 3.0, k, 44), 1e-12) << k;
    for (int32_t k = 44; k < 128; ++k)
        ASSERT_EQ(o[size_t(128 + k)], 3.0) << k;
    EXPECT_EQ(gain->pendingCount(), 0);
    EXPECT_EQ(gain->spareCount(), 1);
    EXPECT_EQ(gain->runCount(), 1);
}

// A change back to unity fades from the old factor like any other; only
// then does every channel pass its input on as it came.
TEST_F(ModuleFixture, ChangeBackToUnityFadesThenPasses)
{
    makeSource({0, 0});
    auto* gain = add<CModGain>("gain");
    close();
    const auto input = [](int32_t c, int64_t f) { return 0.25 * double(c + 1) + 0.001 * double(f); };
    set("gain.gain", 0, {3.0});
    run(128, input);
    set("gain.gain", 0, {1.0});
    run(256, input);
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<double> o = out(c);
        ASSERT_EQ(o.size(), 384u) << c;
        EXPECT_EQ(o[127], 3.0 * input(c, 127)) << c;
        for (int32_t k = 1; k < 44; ++k)
            ASSERT_NEAR(o[size_t(128 + k)], faded(3.0, 1.0, k, 44) * input(c, 128 + k), 1e-12) << c << " " << k;
        for (int32_t f = 128 + 44; f < 384; ++f)
            ASSERT_EQ(o[size_t(f)], input(c, f)) << c << " " << f;
    }
    EXPECT_EQ(gain->pendingCount(), 0);
    EXPECT_FALSE(gain->currentModule(0)->needsProcessing());
}

// A channel at unity hands its input block on; a parameter event within
// the block cuts it, and the part before the event must then leave the rest
// queued, on every channel, without a use left over or given back twice.
TEST_F(ModuleFixture, UnityPassesABlockCutByAnEventInTwoParts)
{
    makeSource({0, 0});
    auto* gain = add<CModGain>("gain");
    close();
    const auto input = [](int32_t c, int64_t f) { return 0.5 * double(c + 1) + 0.001 * double(f); };
    run(64, input);
    set("gain.gain", 0, {1.0}, 0, 100 / 44100.0);
    run(192, input);
    EXPECT_EQ(gain->pendingCount(), 0);
    EXPECT_FALSE(gain->currentModule(0)->needsProcessing());
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<double> o = out(c);
        ASSERT_EQ(o.size(), 256u) << c;
        // The same value again still fades from the event on, by 1 within
        // rounding.
        for (int32_t f = 0; f < 256; ++f)
            if (f < 100)
                ASSERT_EQ(o[size_t(f)], input(c, f)) << c << " " << f;
            else
                ASSERT_NEAR(o[size_t(f)], input(c, f), 1e-12) << c << " " << f;
    }
}

// A second change during a fade waits for it to end, then one fade goes from
// the faded-in value to the latest one; a retired module is reused.
TEST_F(ModuleFixture, ChangeDuringFadeWaitsForTheFade)
{
    makeSource({0});
    auto* gain = add<CModGain>("gain");
    close();
    runConstant(64, 1.0, 16);
    set("gain.gain", 0, {2.0});
    runConstant(16, 1.0, 16);
    set("gain.gain", 0, {5.0});
    runConstant(16, 1.0, 16);
    set("gain.gain", 0, {4.0});
    runConstant(160, 1.0, 16);
    const std::vector<double> o = out(0);
    for (int32_t k = 0; k < 44; ++k)
        ASSERT_NEAR(o[size_t(64 + k)], faded(1.0, 2.0, k, 44), 1e-12) << k;
    for (int32_t k = 0; k < 44; ++k)
        ASSERT_NEAR(o[size_t(108 + k)], faded(2.0, 4.0, k, 44), 1e-12) << k;
    EXPECT_EQ(o.back(), 4.0);
    EXPECT_EQ(gain->pendingCount(), 0);
    EXPECT_EQ(gain->spareCount(), 1);
}

// A reset ends the fades at once, each channel on its newest module; a
// change that was waiting for a fade stays, and fades in from the next
// block, also when a second reset comes before that block, and when the
// newest module hands its input on (unity). Channels of a group with
// nothing waiting stay as they are.
TEST_F(ModuleFixture, ChangeWaitingForAFadeOutlivesAReset)
{
    makeSource({0, 1});
    auto* gain = add<CModGain>("gain");
    close();
    runConstant(64, 1.0, 16);
    set("gain.gain", 1, {3.0});
    // The first change's value, then the one waiting for its fade.
    const double steps[][2] = {{2.0, 4.0}, {1.0, 5.0}};
    for (const auto& step : steps) {
        const auto from = out(0).size();
        set("gain.gain", 0, {step[0]});
        runConstant(16, 1.0, 16);
        set("gain.gain", 0, {step[1]});
        runConstant(16, 1.0, 16);
        gain->reset();
        gain->reset();
        EXPECT_EQ(gain->pendingCount(), 0);
        runConstant(128, 1.0, 16);
        const std::vector<double> waited = out(0);
        ASSERT_EQ(waited.size(), from + 160) << step[0];
        for (int32_t k = 0; k < 44; ++k)
            ASSERT_NEAR(waited[from + 32 + size_t(k)], faded(step[0], step[1], k, 44), 1e-12) << step[0] << " " << k;
        EXPECT_EQ(waited.back(), step[1]);
        EXPECT_EQ(gain->pendingCount(), 0);
    }
    const std::vector<double> other = out(1);
    for (size_t f = 108; f < other.size(); ++f)
        ASSERT_EQ(other[f], 3.0) << f;
}

// Only the channels of the changed group get a new module and fade.
TEST_F(ModuleFixture, GroupChangeRenewsOnlyItsChannels)
{
    makeSource({0, 1, 1});
    auto* gain = add<CModGain>("gain");
    close();
    runConstant(64, 1.0);
    ASSERT_EQ(gain->instanceCount(), 3);
    const CModGainModule* first = gain->currentModule(0);
    set("gain.gain", 1, {0.5});
    runConstant(128, 1.0);
    EXPECT_EQ(gain->currentModule(0), first);
    EXPECT_NE(gain->currentModule(1)->factor(), 1.0);
    EXPECT_EQ(out(0)[100], 1.0);
    EXPECT_NEAR(out(1)[64 + 10], faded(1.0, 0.5, 10, 44), 1e-12);
    EXPECT_EQ(out(2).back(), 0.5);
    // One spare per channel from the format change; the two renewed
    // channels took two and gave their retired modules back.
    EXPECT_EQ(gain->spareCount(), 3);
}

// Without "is-smooth-update" only the listed parameter fades: "mute" applies
// at the block start. Without "xfade-length" a fade lasts 0.0001 s (4
// samples at 44100 Hz). A key the module does not read changes nothing.
TEST_F(ModuleFixture, ListedSmoothParameterAndMinimumFade)
{
    makeSource({0});
    auto* gain = add<CModGain>("gainListed");
    close();
    runConstant(64, 1.0);
    EXPECT_EQ(gain->crossfadeLength(), 4);
    set("gainListed.gain", 0, {2.0});
    runConstant(64, 1.0);
    const std::vector<double> o = out(0);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(o[size_t(64 + k)], faded(1.0, 2.0, k, 4), 1e-12) << k;
    EXPECT_EQ(o[68], 2.0);

    set("gainListed.mute", 0, {1.0});
    runConstant(64, 1.0);
    EXPECT_TRUE(isDenormalNoise(out(0), 128, 192));
    EXPECT_EQ(gain->pendingCount(), 0);
}

// A definition without allocations binds nothing: every module reads its
// defaults (unity) and passes the input on.
TEST_F(ModuleFixture, UnsetBindingsReadDefaults)
{
    makeSource({0, 0});
    auto* gain = add<CModGain>("gainBare");
    close();
    run(64, [](int32_t c, int64_t f) { return c + 0.5 * double(f); });
    ASSERT_EQ(gain->instanceCount(), 2);
    EXPECT_FALSE(gain->currentModule(1)->needsProcessing());
    EXPECT_EQ(out(1)[7], 4.5);
}

// Noise continues its generator across blocks and differs between channels.
TEST_F(ModuleFixture, MuteNoiseRunsOnAcrossBlocks)
{
    makeSource({0, 0});
    add<CModGain>("gain");
    close();
    set("gain.mute", 0, {1.0});
    runConstant(256, 1.0, 64);
    const std::vector<double> a = out(0);
    const std::vector<double> b = out(1);
    ASSERT_TRUE(isDenormalNoise(a, 0, a.size()));
    // Blocks continue the sequence rather than repeat it, and the two
    // generators started from different seeds.
    EXPECT_NE(std::vector<double>(a.begin(), a.begin() + 64), std::vector<double>(a.begin() + 64, a.begin() + 128));
    EXPECT_NE(a, b);
}

// A new input channel set cancels running fades; surviving channels keep
// their newest module.
TEST_F(ModuleFixture, InputFormatChangeCancelsFades)
{
    makeSource({0, 0});
    auto* gain = add<CModGain>("gain");
    close();
    runConstant(64, 1.0);
    set("gain.gain", 0, {2.0});
    runConstant(16, 1.0, 16);
    ASSERT_EQ(gain->pendingCount(), 2);
    const CModGainModule* newest = gain->currentModule(0);
    source->clearOutputs();
    source->addOutputChannel(0, 0, 0);
    source->openOutputQueues();
    runConstant(64, 1.0);
    EXPECT_EQ(gain->pendingCount(), 0);
    ASSERT_EQ(gain->instanceCount(), 1);
    EXPECT_EQ(gain->currentModule(0), newest);
    EXPECT_EQ(out(0).back(), 2.0);
}

// A routing change upstream that moves a channel to another group is a new
// input format: it switches at its own frame, inside a block, without a
// fade. It cancels the fade running on both channels: from that frame the
// moved channel has its new group's gain and the other one the gain its
// fade was heading for.
TEST_F(ModuleFixture, RegroupedChannelSwitchesAtTheRoutingChangesFrame)
{
    makeSource({0, 0});
    add<CAudioProcessBase>("inRouter");
    auto* gain = add<CModGain>("gain");
    close();
    set("inRouter.grouping", 0, {0, 0});
    set("gain.gain", 1, {0.5});
    runConstant(512, 1.0, 512);
    set("gain.gain", 0, {2.0}, 0, (512 + 280) / 44100.0);
    set("inRouter.grouping", 0, {0, 1}, 0, (512 + 300) / 44100.0);
    runConstant(1024, 1.0, 512);

    EXPECT_EQ(gain->pendingCount(), 0);
    EXPECT_EQ(gain->currentModule(1)->group(), 1);
    EXPECT_EQ(sink->ids, (std::vector<int32_t>{0, 1}));
    const double settled[] = {2.0, 0.5};
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<double> o = out(c);
        ASSERT_EQ(o.size(), 1536u) << c;
        for (int32_t f = 0; f < 792; ++f)
            ASSERT_EQ(o[size_t(f)], 1.0) << c << " " << f;
        for (int32_t k = 0; k < 20; ++k)
            ASSERT_NEAR(o[size_t(792 + k)], faded(1.0, 2.0, k, 44), 1e-12) << c << " " << k;
        for (int32_t f = 812; f < 1536; ++f)
            ASSERT_EQ(o[size_t(f)], settled[c]) << c << " " << f;
    }
}

// In whole mode one module serves every channel: the gain module works on
// its first channel, and the others go on as they came rather than stall
// the processes after it.
TEST_F(ModuleFixture, WholeModeModuleServesAllChannels)
{
    makeSource({0, 1, 1});
    auto* gain = add<CModGain>("gainWhole");
    close();
    run(64, [](int32_t c, int64_t) { return 1.0 + c; });
    ASSERT_EQ(gain->instanceCount(), 1);
    EXPECT_EQ(gain->currentModule(0)->inputCount(), 3);
    ASSERT_EQ(sink->received.size(), 3u);
    EXPECT_EQ(out(0).back(), 3.0);
    EXPECT_EQ(out(1).back(), 2.0);
    EXPECT_EQ(out(2).back(), 3.0);
    EXPECT_EQ(out(2).size(), 64u);
}

} // namespace
} // namespace zyn
