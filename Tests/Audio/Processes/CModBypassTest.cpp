#include "Audio/Processes/CModBypass.h"
#include "Audio/Processes/CModGain.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <cmath>

namespace zyn {
namespace {

using test::ModuleFixture;

bool isNoise(const std::vector<double>& samples, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (std::fabs(samples[i]) != 1e-11)
            return false;
    return to > from;
}

double bypassInput(int32_t c, int64_t f)
{
    return 1.0 + c + 0.01 * double(f % 50);
}

// source -> gain x2 -> bypass:0, source -> bypass:1 (the dry signal).
class BypassTest : public ModuleFixture
{
protected:
    void build(const std::vector<int32_t>& groups, bool dry)
    {
        makeSource(groups);
        add<CModGain>("gain");
        bypass = add<CModBypass>("bypass");
        if (dry) {
            EXPECT_EQ(takeMessage(source->addLink(bypass, 1, 0)), "");
        }
        close();
        set("gain.gain", 0, {2.0});
        for (int32_t g = 1; g < 4; ++g)
            set("gain.gain", g, {2.0});
    }

    CModBypass* bypass = nullptr;
};

// Bypass on fades from the processed to the dry signal, which then passes
// as it came; off fades back.
TEST_F(BypassTest, SwitchesToTheDryInputAndBack)
{
    build({0}, true);
    run(128, bypassInput);
    set("bypass.enable", 0, {1.0});
    run(128, bypassInput);
    set("bypass.enable", 0, {0.0});
    run(128, bypassInput);
    const std::vector<double> o = out(0);
    EXPECT_EQ(o[127], 2.0 * bypassInput(0, 127));
    EXPECT_NEAR(o[128 + 22], 1.5 * bypassInput(0, 128 + 22), 1e-12);
    for (int32_t i = 128 + 44; i < 256; ++i)
        ASSERT_EQ(o[size_t(i)], bypassInput(0, i)) << i;
    EXPECT_NEAR(o[256 + 22], 1.5 * bypassInput(0, 256 + 22), 1e-12);
    EXPECT_EQ(o.back(), 2.0 * bypassInput(0, 383));
    ASSERT_EQ(bypass->instanceCount(), 1);
    EXPECT_FALSE(bypass->currentModule(0)->isBypassed());
    EXPECT_NE(bypass->currentModule(0)->dryChannel(), nullptr);
}

// Without a dry input a bypassed channel is noise, never zeros.
TEST_F(BypassTest, WithoutDryInputBypassIsNoise)
{
    build({0}, false);
    set("bypass.enable", 0, {1.0});
    run(256, bypassInput);
    EXPECT_TRUE(isNoise(out(0), 0, 256));
    EXPECT_TRUE(bypass->currentModule(0)->isSilenced());
    EXPECT_EQ(bypass->currentModule(0)->dryChannel(), nullptr);
}

struct SoloCase
{
    std::vector<int32_t> soloed;
    bool bypassOn;
    std::vector<bool> passes; // channels of groups 0 to 3
};

class SoloTest : public BypassTest, public ::testing::WithParamInterface<SoloCase>
{
};

// While some group is soloed the channels of the others fall silent
// (noise), whether bypass is on or off; soloed channels pass (dry when
// bypassed).
TEST_P(SoloTest, SoloedGroupsPassOthersAreNoise)
{
    const SoloCase c = GetParam();
    build({0, 1, 2, 3}, true);
    for (int32_t g : c.soloed)
        set("bypass.group-solo", g, {1.0});
    if (c.bypassOn)
        set("bypass.enable", 0, {1.0});
    run(128, bypassInput);
    for (int32_t ch = 0; ch < 4; ++ch) {
        const std::vector<double> o = out(ch);
        if (!c.passes[size_t(ch)]) {
            EXPECT_TRUE(isNoise(o, 0, o.size())) << ch;
            continue;
        }
        const double factor = c.bypassOn ? 1.0 : 2.0;
        for (int32_t i = 0; i < 128; ++i)
            ASSERT_EQ(o[size_t(i)], factor * bypassInput(ch, i)) << ch << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoloTest,
                         ::testing::Values(SoloCase{{}, false, {true, true, true, true}},
                                           SoloCase{{2}, false, {false, false, true, false}},
                                           SoloCase{{2, 3}, false, {false, false, true, true}},
                                           SoloCase{{1}, true, {false, true, false, false}},
                                           SoloCase{{}, true, {true, true, true, true}}));

} // namespace
} // namespace zyn
