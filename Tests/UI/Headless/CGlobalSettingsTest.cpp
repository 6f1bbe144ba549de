/*
 * Checks how the settings object turns precision texts into factors, and how its switches start
 * and change. The fixture supplies `settings` and `main`; each test writes attributes by name and
 * reads the result back through getters. The last checks cross objects: a value written on
 * `settings` must show up in what `main` reports.
 */
#include "Tests/UI/Headless/CMouseTreeFixture.h"

#include <cmath>

namespace zyn {
namespace {

class CGlobalSettingsTest : public CMouseTreeFixture
{
};

TEST_F(CGlobalSettingsTest, PrecisionsBecomeFactorsWithinTheirRange)
{
    // The fixture sets no precision: the defaults stand.
    EXPECT_NEAR(settings->dragFactor(), 0.0021867, 1e-7);
    EXPECT_NEAR(settings->wheelFactor(), 0.0316228, 1e-7);
    EXPECT_NEAR(settings->shiftKeyFactor(), 0.2581989, 1e-7);

    struct Row
    {
        const char* text;
        double drag, wheel, shift;
    };
    // Each factor falls geometrically as precision p goes from 0 to 1: drag is 0.05 * 0.02^p,
    // wheel 0.2 * 0.025^p, shift 1 / (1.5 * (20/3)^p). Defaults are p = 0.8, 0.5 and 0.5, so the
    // "0.5" row equals the defaults except for drag.
    const double defaults[] = {0.05 * std::pow(0.02, 0.8), 0.2 * std::pow(0.025, 0.5), 1 / (1.5 * std::sqrt(20.0 / 3))};
    const Row rows[] = {
        {"0", 0.05, 0.2, 2.0 / 3.0},
        {"1", 0.001, 0.005, 0.1},
        {"0.5", 0.05 * std::sqrt(0.02), 0.2 * std::sqrt(0.025), defaults[2]},
        // Out of range: clamped.
        {"2", 0.001, 0.005, 0.1},
        {"-1", 0.05, 0.2, 2.0 / 3.0},
        {"1000", 0.001, 0.005, 0.1},
        // Not a number, or no value: the defaults, never a frozen factor of 0.
        {"nan", defaults[0], defaults[1], defaults[2]},
        {"abc", defaults[0], defaults[1], defaults[2]},
        {"", defaults[0], defaults[1], defaults[2]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Setting succeeds with an empty message even for clamped or unreadable text.
        ASSERT_EQ(set(settings, "drag-precision", row.text), "");
        ASSERT_EQ(set(settings, "mouse-wheel-precision", row.text), "");
        ASSERT_EQ(set(settings, "shift-key-precision", row.text), "");
        // The tolerance scales with the expected value, since factors run from 0.001 to 0.67.
        EXPECT_NEAR(settings->dragFactor(), row.drag, row.drag * 1e-12);
        EXPECT_NEAR(settings->wheelFactor(), row.wheel, row.wheel * 1e-12);
        EXPECT_NEAR(settings->shiftKeyFactor(), row.shift, row.shift * 1e-12);
    }
}

TEST_F(CGlobalSettingsTest, SwitchesAndTheRenderDriver)
{
    EXPECT_FALSE(settings->isBuiltinRefresh());
    EXPECT_FALSE(settings->isTabletMode());
    EXPECT_TRUE(settings->isShowVirtualKeyboard());
    EXPECT_TRUE(settings->isShowKnobLabels());
    EXPECT_FALSE(settings->isRadialKnobMode());
    EXPECT_EQ(settings->oversamplingLevel(), 0);
    ASSERT_EQ(set(settings, "show-virtual-keyboard", "false"), "");
    ASSERT_EQ(set(settings, "oversampling-level", "2"), "");
    EXPECT_FALSE(settings->isShowVirtualKeyboard());
    EXPECT_EQ(settings->oversamplingLevel(), 2);
    // The window renderers read the driver at every tick.
    EXPECT_FALSE(main->isBuiltinRefresh());
    ASSERT_EQ(set(settings, "builtin-refresh", "true"), "");
    EXPECT_TRUE(main->isBuiltinRefresh());
    // Switching back shows that the driver flag is not latched.
    ASSERT_EQ(set(settings, "builtin-refresh", "false"), "");
    EXPECT_FALSE(main->isBuiltinRefresh());
}

} // namespace
} // namespace zyn
