/*
 * Runs tables of inputs through four static CAudioWrapper helpers and compares each result with
 * its row. The three text helpers report success separately from the value they write, so a value
 * is compared only where the input is accepted. Nothing is shared between the tests.
 */
#include "Audio/CAudioWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zyn {
namespace {

TEST(CAudioWrapperTest, SettingTextsReadAsIntegersOrNot)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"1", true, 1},     {"-2", true, -2},  {"#10", true, 16}, {"0x10", true, 16}, {"0X1f", true, 31},
        {"$ff", true, 255}, {"", false, 0},    {"x", false, 0},   {"1.5", false, 0},  {"true", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite of the expected verdict makes a parser that never sets ok
        // fail here.
        bool ok = !c.ok;
        const int32_t value = CAudioWrapper::parseSettingInt(CString(c.text), ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(CAudioWrapperTest, VersionsHaveTwoOrThreePartsThatFitAByteEach)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t major, minor, build;
    };
    const Case cases[] = {
        {"1.2", true, 1, 2, 0},      {"1.2.3", true, 1, 2, 3},   {"1.0x10", true, 1, 16, 0},
        {"0.0.0", true, 0, 0, 0},    {"255.255.255", true, 255, 255, 255},
        {"1", false, 0, 0, 0},       {"1.2.3.4", false, 0, 0, 0}, {"1.x", false, 0, 0, 0},
        {"1.-2", false, 0, 0, 0},    {"", false, 0, 0, 0},       {"256.0", false, 0, 0, 0},
        {"1.2.300", false, 0, 0, 0}, {"1.256", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted row contains -9, so a part left unwritten shows, including the build that
        // "1.2" must set to 0.
        int32_t major = -9, minor = -9, build = -9;
        EXPECT_EQ(CAudioWrapper::parseVersionText(CString(c.text), major, minor, build), c.ok);
        if (c.ok) {
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
            EXPECT_EQ(build, c.build);
        }
    }
}

TEST(CAudioWrapperTest, ThePluginCodeIsFourCharactersFirstMostSignificant)
{
    uint32_t code = 0;
    EXPECT_TRUE(CAudioWrapper::pluginCodeOf(CString("abcd"), code));
    // 'a' is 0x61 and lands in the top byte, 'd' is 0x64 and lands in the lowest.
    EXPECT_EQ(code, 0x61626364u);
    for (const char* wrong : {"abc", "abcde", ""})
        EXPECT_FALSE(CAudioWrapper::pluginCodeOf(CString(wrong), code)) << wrong;
}

TEST(CAudioWrapperTest, OfflineOversamplingFollowsTheRateAndStaysWithinItsRange)
{
    struct Case
    {
        int32_t level;
        double rate;
        int32_t mode;
    };
    // Below 72000 the level goes up by one, from 144000 it goes down by one, and the result is
    // clamped to 0..3: level 7 at 192000 gives 6, then 3. The two int32_t extremes sit where the
    // step would overflow if it were applied before clamping.
    const Case cases[] = {
        {2, 44100.0, 3}, {2, 71999.0, 3}, {2, 72000.0, 2},  {2, 96000.0, 2}, {2, 143999.0, 2},
        {2, 144000.0, 1}, {2, 192000.0, 1}, {3, 44100.0, 3}, {0, 192000.0, 0}, {-5, 44100.0, 0},
        {1, 44100.0, 2},  {7, 192000.0, 3}, {std::numeric_limits<int32_t>::max(), 44100.0, 3},
        {std::numeric_limits<int32_t>::min(), 192000.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.rate);
        EXPECT_EQ(CAudioWrapper::offlineOversamplingMode(c.level, c.rate), c.mode);
    }
}

} // namespace
} // namespace zyn
