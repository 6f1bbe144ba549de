/*
 * Checks the band frequency calculation in its two modes, a number of bands spread over a range
 * and a fixed octave series, along with the values fitted to the band ratio. The bands helper runs
 * one calculation and returns a copy of its list, and expectNear compares such a list with the
 * expected one. The last test feeds NaN, infinities and extreme ranges to pin down the fallbacks
 * and the cap on the list length.
 */
#include "Audio/CAudioBandFrequencies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zyn {
namespace {

// With octaves false, count is the number of bands; with octaves true the same argument selects an
// octave step. The list is copied because the calculator is local to this call.
std::vector<double> bands(double count, double a, double b, bool octaves)
{
    CAudioBandFrequencies f;
    f.compute(count, a, b, octaves);
    return std::vector<double>(f.frequencies().begin(), f.frequencies().end());
}

// The tolerance scales with each expected value, so low and high bands are held to the same
// relative precision: 1e-8 allows 2e-7 at 20 Hz and 2e-4 at 20000 Hz.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double relative)
{
    // The sizes must agree before the loop, which indexes both lists by the length of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], expected[i] * relative) << i;
}

TEST(CAudioBandFrequenciesTest, BandCountSpacesBandsGeometricallyOverTheRange)
{
    const std::vector<double> sixteen = bands(16, 20, 20000, false);
    // The checks below index up to 15 and copy the first six bands, so a wrong size has to stop
    // the test here.
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen[0], 20.0);
    // Sixteen bands have 15 steps between them, so the ratio is 1000^(1/15) = 10^0.2, about 1.585.
    // Five steps make a factor of 10, which is why the sixth band is 200.
    for (size_t i = 1; i < sixteen.size(); ++i)
        EXPECT_NEAR(sixteen[i] / sixteen[i - 1], std::pow(10.0, 0.2), 1e-12);
    expectNear({sixteen.begin(), sixteen.begin() + 6}, {20, 31.6978638, 50.2377286, 79.6214341, 126.191469, 200}, 1e-8);
    EXPECT_NEAR(sixteen[15], 20000.0, 1e-8);

    // The widened range runs from 1000 to 1100, with the geometric mean, about 1048.8, in the
    // middle. A count of 2.4 rounds to 2 and so gives the single band at the lower end, while 2.5
    // rounds to 3.
    const struct
    {
        double count, a, b;
        std::vector<double> expected;
    } cases[] = {
        {3, 100, 400, {100, 200, 400}},
        {3, 400, 100, {100, 200, 400}},   // the ends in either order
        {3, 1000, 1000, {1000, std::sqrt(1000.0 * 1100.0), 1100}}, // an empty range is widened
        {2.4, 20, 20000, {20}},           // fewer than three bands give one
        {1, 500, 20000, {500}},
        {0, 20, 20000, {20}},
        {-7, 20, 20000, {20}},
        {2.5, 100, 400, {100, 200, 400}}, // rounded half away from zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " bands over " << c.a << " to " << c.b);
        expectNear(bands(c.count, c.a, c.b, false), c.expected, 1e-12);
    }
}

// Selectors 0 to 7 step by 1/3, 1/2, 2/3, 3/4, 1, 3/2, 2 and 5/2 octaves. Selector 3, for example,
// has 1000 x 2^0.75 = 1681.79 as the band after 1000. The series is anchored at 1000 and not at
// the range ends, so over 20 to 20000 selector 0 starts at 24.8, the next lower band being 19.7.
TEST(CAudioBandFrequenciesTest, OctaveSeriesRunThroughOneKilohertz)
{
    // The lists are 1000 times whole powers of 2 to the octave fraction.
    const struct
    {
        double selector, a, b;
        std::vector<double> expected;
    } cases[] = {
        {0, 20, 20000, {24.803141437, 31.25, 39.3725328092, 49.606282874, 62.5, 78.7450656184, 99.212565748, 125,
                        157.490131237, 198.425131496, 250, 314.980262474, 396.850262992, 500, 629.960524947,
                        793.700525984, 1000, 1259.92104989, 1587.40105197, 2000, 2519.84209979, 3174.80210394, 4000,
                        5039.68419958, 6349.60420787, 8000, 10079.3683992, 12699.2084157, 16000}},
        {1, 20, 20000, {22.0970869121, 31.25, 44.1941738242, 62.5, 88.3883476483, 125, 176.776695297, 250,
                        353.553390593, 500, 707.106781187, 1000, 1414.21356237, 2000, 2828.42712475, 4000,
                        5656.85424949, 8000, 11313.708499, 16000}},
        {2, 20, 20000, {24.803141437, 39.3725328092, 62.5, 99.212565748, 157.490131237, 250, 396.850262992,
                        629.960524947, 1000, 1587.40105197, 2519.84209979, 4000, 6349.60420787, 10079.3683992, 16000}},
        {3, 20, 20000, {26.2780129767, 44.1941738242, 74.3254446877, 125, 210.224103813, 353.553390593,
                        594.603557501, 1000, 1681.79283051, 2828.42712475, 4756.82846001, 8000, 13454.3426441}},
        {4, 20, 20000, {31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}},
        {5, 20, 20000, {44.1941738242, 125, 353.553390593, 1000, 2828.42712475, 8000}},
        {6, 20, 20000, {62.5, 250, 1000, 4000, 16000}},
        {7, 20, 20000, {31.25, 176.776695297, 1000, 5656.85424949}},
        // 1000 below the range and 500 above it are still included.
        {4, 2000, 20000, {1000, 2000, 4000, 8000, 16000}},
        {4, 20, 400, {31.25, 62.5, 125, 250, 500}},
        // A band on either end of the range belongs to it, also where the
        // series reaches it only up to rounding.
        {4, 62.5, 16000, {62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}},
        {0, 62.5, 20000, {62.5, 78.7450656184, 99.212565748, 125, 157.490131237, 198.425131496, 250, 314.980262474,
                          396.850262992, 500, 629.960524947, 793.700525984, 1000, 1259.92104989, 1587.40105197, 2000,
                          2519.84209979, 3174.80210394, 4000, 5039.68419958, 6349.60420787, 8000, 10079.3683992,
                          12699.2084157, 16000}},
        {0, 250, 16000, {250, 314.980262474, 396.850262992, 500, 629.960524947, 793.700525984, 1000, 1259.92104989,
                         1587.40105197, 2000, 2519.84209979, 3174.80210394, 4000, 5039.68419958, 6349.60420787, 8000,
                         10079.3683992, 12699.2084157, 16000}},
        {2, 62.5, 16000, {62.5, 99.212565748, 157.490131237, 250, 396.850262992, 629.960524947, 1000, 1587.40105197,
                          2519.84209979, 4000, 6349.60420787, 10079.3683992, 16000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " over " << c.a << " to " << c.b);
        // The expected values are written to about 12 digits, which leaves room for a tolerance of
        // 1e-10.
        expectNear(bands(c.selector, c.a, c.b, true), c.expected, 1e-10);
    }
}

TEST(CAudioBandFrequenciesTest, FittedValuesFollowTheBandRatio)
{
    CAudioBandFrequencies f;
    f.compute(4, 20, 20000, true); // one octave: ratio 2
    EXPECT_NEAR(f.ratio(), 2.0, 1e-15);
    // The fitted values are given to four decimals, hence the tolerance of half a unit in the last
    // one.
    EXPECT_NEAR(f.fit1(), 1.5271, 5e-5);
    EXPECT_NEAR(f.fit2(), 0.5168, 5e-5);
    // A single band has no neighbour to form a ratio with. Reusing the same object also shows that
    // the values of the previous calculation don't linger.
    f.compute(1, 20, 20000, false);
    EXPECT_EQ(f.ratio(), 0.0);
    EXPECT_EQ(f.fit1(), 1.0);
    EXPECT_EQ(f.fit2(), 1.0);
}

TEST(CAudioBandFrequenciesTest, InputsOutOfRangeStayBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Range ends that are no positive finite frequency fall back to the
    // defaults, so no band is NaN and no series runs without end.
    const double badEnds[] = {nan, 0.0, -100.0, inf, -inf};
    for (const double end : badEnds) {
        SCOPED_TRACE(end);
        // A bad lower end becomes 20 and a bad upper end 20000, with sqrt(20 x 20000), about
        // 632.5, between them.
        expectNear(bands(3, end, 20000, false), {20, std::sqrt(20.0 * 20000.0), 20000}, 1e-12);
        expectNear(bands(3, 20, end, false), {20, std::sqrt(20.0 * 20000.0), 20000}, 1e-12);
        // With both ends replaced, the whole-octave series has its ten bands from 31.25 to 16000.
        EXPECT_EQ(bands(4, end, end, true).size(), 10u);
    }
    // Selectors outside the table take its nearest entry.
    EXPECT_EQ(bands(99, 20, 20000, true), bands(7, 20, 20000, true));
    // Exact comparison works here because both calls should run the same calculation on the same
    // table entry.
    EXPECT_EQ(bands(-3, 20, 20000, true), bands(0, 20, 20000, true));
    EXPECT_EQ(bands(nan, 20, 20000, true), bands(0, 20, 20000, true));
    // As a band count, NaN gives one band at the lower end.
    EXPECT_EQ(bands(nan, 20, 20000, false), std::vector<double>{20});
    // Counts and ranges that would make endless lists stop at the cap.
    EXPECT_EQ(bands(1e12, 20, 20000, false).size(), size_t(CAudioBandFrequencies::kMaxBands));
    EXPECT_EQ(bands(inf, 20, 20000, false).size(), size_t(CAudioBandFrequencies::kMaxBands));
    // This range spans about 1993 octaves, so third-octave steps would give nearly 6000 bands
    // without the cap.
    const std::vector<double> wide = bands(0, 1e-300, 1e300, true);
    EXPECT_EQ(wide.size(), size_t(CAudioBandFrequencies::kMaxBands));
    // Over so wide a range a band could overflow to infinity or shrink to zero, so each one is
    // checked.
    for (const double f : wide)
        ASSERT_TRUE(std::isfinite(f) && f > 0);
}

} // namespace
} // namespace zyn
