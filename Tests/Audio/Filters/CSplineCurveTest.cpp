/*
 * Checks the spline renderer in two ways: against a slow evaluation of the same rules over seeded
 * random knots, and against values worked out by hand for small knot sets. Most drawing goes
 * through one helper, which sets up a curve, renders into a buffer with a guard sample behind the
 * grid and trims the result to the output count. Knot x runs from 0 at the first grid sample to 1
 * at the last. The helper and the reference must be given the same density, 0.5, or they cut
 * segments into different sub-steps and no longer agree.
 */
#include "Audio/Filters/CSplineCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

// xs[i] and ys[i] describe one knot, so both vectors must have the same length; the knot count is
// taken from xs alone.
struct Knots
{
    std::vector<double> xs, ys;
};

// The curve's rules evaluated sample by sample: the polyline of sub-step
// points is built segment by segment, each grid sample takes its value from
// the first piece that reaches it (else the last knot, else the fill), and
// the box averages are formed from their definition.
std::vector<double> referenceRender(const Knots& k, int32_t steps, double density, bool linear, int32_t length,
                                    double fill, int32_t factor)
{
    const int32_t count = int32_t(k.xs.size());
    // One output for the first grid sample and one for each full factor after it: length 316 with
    // factor 5 gives 315 / 5 + 1 = 64.
    const int32_t produced = (length - 1) / factor + 1;
    if (count == 0)
        return std::vector<double>(size_t(produced), 0.0);
    if (count == 1)
        return std::vector<double>(size_t(produced), k.ys[0]);
    // Weights of the four knots around a segment at t = r / steps. The cubic ones are 0, 1, 0, 0
    // at t = 0 and 0, 0, 1, 0 at t = 1, so the curve passes through its knots, and they sum to 1
    // at each t.
    auto weights = [&](int32_t r, double w[4]) {
        const double t = double(r) / steps;
        if (linear) {
            w[0] = 0;
            w[1] = 1 - t;
            w[2] = t;
            w[3] = 0;
        } else {
            w[0] = -0.5 * t * t * t + t * t - 0.5 * t;
            w[1] = 1.5 * t * t * t - 2.5 * t * t + 1;
            w[2] = -1.5 * t * t * t + 2 * t * t + 0.5 * t;
            w[3] = 0.5 * t * t * t - 0.5 * t * t;
        }
    };
    struct Piece
    {
        double xa, ya, xb, yb;
    };
    std::vector<Piece> pieces;
    double px = k.xs[0], py = k.ys[0];
    // An end segment has no neighbour on one side, so the end knot stands in for it; unclamped,
    // the index would be -1 or count.
    auto clampKnot = [count](int32_t j) { return std::clamp(j, 0, count - 1); };
    for (int32_t i = 0; i + 1 < count; ++i) {
        // Sub-steps grow with the drawn length, in which y counts as well as x. A level segment
        // 1/15 wide on 316 samples gives 316 / 15 * 0.5 = 10.5, so 11 sub-steps; a steep one uses
        // the whole table.
        const double len = std::hypot(k.xs[i + 1] - k.xs[i], k.ys[i + 1] - k.ys[i]) * length * density;
        const long sub = std::lround(len);
        std::vector<int32_t> rows;
        // Even the shortest segment gets the row t = 1, so it ends on its knot and the next
        // segment starts there.
        if (sub <= 1) {
            rows.push_back(steps);
        } else if (sub < steps) {
            // Spreads the rows evenly over the table: 11 of 64 gives 5.82, 11.64, 17.45 and so on,
            // rounded to rows 6, 12, 17, up to 64.
            double pos = 0;
            for (long j = 1; j <= sub; ++j) {
                pos += double(steps) / double(sub);
                rows.push_back(int32_t(std::lround(pos)));
            }
        } else {
            for (int32_t r = 1; r <= steps; ++r)
                rows.push_back(r);
        }
        for (int32_t r : rows) {
            double w[4];
            weights(r, w);
            const int32_t a = clampKnot(i - 1), b = i, c = i + 1, d = clampKnot(i + 2);
            const double x = w[0] * k.xs[a] + w[1] * k.xs[b] + w[2] * k.xs[c] + w[3] * k.xs[d];
            const double y = w[0] * k.ys[a] + w[1] * k.ys[b] + w[2] * k.ys[c] + w[3] * k.ys[d];
            pieces.push_back({px, py, x, y});
            px = x;
            py = y;
        }
    }
    const double c = length - 1;
    std::vector<double> fine(static_cast<size_t>(length));
    for (int32_t p = 0; p < length; ++p) {
        bool found = false;
        for (const Piece& piece : pieces) {
            const double a = piece.xa * c, b = piece.xb * c;
            const long sa = std::lround(a), sb = std::lround(b);
            // Both ends round to one sample, which takes the end value. The slope formula below
            // could divide by zero for such a piece.
            if (sa == sb) {
                if (p == sa) {
                    fine[size_t(p)] = piece.yb;
                    found = true;
                }
            } else {
                // A piece running right to left is turned round, so that s, ps and ys belong to
                // its left end.
                const bool fwd = sa < sb;
                const long s = fwd ? sa : sb, e = fwd ? sb : sa;
                const double ps = fwd ? a : b, pe = fwd ? b : a, ys = fwd ? piece.ya : piece.yb,
                             ye = fwd ? piece.yb : piece.ya;
                // The right end is excluded, which leaves the shared sample to the next piece.
                // Interpolation uses the unrounded ps: for a piece starting at 2.4, sample 2 is
                // evaluated 0.4 before the start.
                if (p >= s && p <= e - 1) {
                    fine[size_t(p)] = ys + (p - ps) * ((ye - ys) / (pe - ps));
                    found = true;
                }
            }
            if (found)
                break;
        }
        // The piece ending on the last knot excludes that knot's sample, so it gets its value
        // here.
        if (!found)
            fine[size_t(p)] = p == std::lround(c * k.xs.back()) ? k.ys.back() : fill;
    }
    if (factor < 2)
        return fine;
    // Factor 5 gives e = 3: the first output averages samples 0, 0, 0, 1, 2, and output j the five
    // samples centred on 5j, such as 3 to 7 for j = 1.
    const int32_t e = (factor + 1) / 2, m = (length - 1) / factor;
    std::vector<double> out(static_cast<size_t>(m + 1));
    double sum = (factor - e) * fine[0];
    for (int32_t i = 0; i < e; ++i)
        sum += fine[size_t(i)];
    out[0] = sum / factor;
    for (int32_t j = 1; j < m; ++j) {
        sum = 0;
        for (int32_t i = e + (j - 1) * factor; i < e + j * factor; ++i)
            sum += fine[size_t(i)];
        out[size_t(j)] = sum / factor;
    }
    // Mirrors the first output at the grid's end. If factor does not divide length - 1, some
    // samples before it enter no average: length 200 with factor 2 leaves out 197 and 198.
    sum = (factor - e) * fine[size_t(length - 1)];
    for (int32_t i = length - e; i < length; ++i)
        sum += fine[size_t(i)];
    out[size_t(m)] = sum / factor;
    return out;
}

std::vector<double> render(const Knots& k, int32_t steps, bool linear, int32_t length, double fill, int32_t factor)
{
    CSplineCurve curve;
    EXPECT_TRUE(curve.setup(steps, 0.5, linear));
    // The buffer holds the full grid even when a factor shortens the result, so writes anywhere
    // inside the grid pass and the guard catches the first one beyond it.
    std::vector<double> out(size_t(length) + 1, -777.0); // one guard sample
    curve.render(k.xs.data(), k.ys.data(), int32_t(k.xs.size()), out.data(), length, fill, factor);
    EXPECT_EQ(out[size_t(length)], -777.0) << "written past the grid";
    out.resize(size_t(CSplineCurve::outputCount(length, factor)));
    return out;
}

Knots randomKnots(int32_t count, uint32_t seed, double xFrom, double xTo, double yScale)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Knots k;
    for (int32_t i = 0; i < count; ++i) {
        // Shrinks each even step by up to a tenth, so the last knot mostly falls short of xTo and
        // leaves samples to the fill. From i = 11 on a knot can land left of the one before it,
        // which makes x run backwards. A single knot would divide by zero.
        k.xs.push_back(count == 1 ? xFrom : xFrom + (xTo - xFrom) * i / (count - 1) * (0.9 + 0.1 * unit(random)));
        k.ys.push_back((unit(random) - 0.5) * yScale);
    }
    return k;
}

TEST(CSplineCurveTest, RendersAsTheRulesSayForRandomKnots)
{
    const struct
    {
        int32_t knots, steps;
        bool linear;
        int32_t length, factor;
        double yScale;
    } cases[] = {
        {16, 64, false, 5 * 64 - 4, 5, 24.0}, // the generator: 64 design points from 16 bands
        {16, 64, false, 5 * 64 - 4, 5, 0.5},  // flat segments cut into few sub-steps
        {5, 10, false, 10, 1, 1.0},           // the editor's freeform conversion
        {7, 12, true, 101, 1, 3.0},
        {9, 33, false, 200, 2, 40.0},
        {3, 1, false, 50, 1, 2.0},
        {20, 8, false, 1000, 7, 60.0},
    };
    uint32_t seed = 10;
    for (const auto& c : cases) {
        for (int32_t repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(std::to_string(c.knots) + " knots, " + std::to_string(c.steps) + " steps, length " +
                         std::to_string(c.length) + ", factor " + std::to_string(c.factor) + ", seed " +
                         std::to_string(seed));
            // The seed is advanced after the trace text was built, so a failure reports the seed
            // that made its knots.
            const Knots k = randomKnots(c.knots, seed++, 0.0, 1.0, c.yScale);
            const auto got = render(k, c.steps, c.linear, c.length, -3.0, c.factor);
            const auto expected = referenceRender(k, c.steps, 0.5, c.linear, c.length, -3.0, c.factor);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], expected[i], 1e-12 * (1 + std::fabs(expected[i]))) << "sample " << i;
        }
    }
}

TEST(CSplineCurveTest, NoKnotOrOneKnotFillsEveryOutputSample)
{
    // The fill passed below is 9.0 and must not show up: without knots the output is 0, and a
    // single knot spreads its y whatever its x.
    const Knots none, one{{0.3}, {4.5}};
    for (int32_t factor : {1, 5}) {
        const int32_t length = 5 * 8 - 4, produced = (length - 1) / factor + 1;
        EXPECT_EQ(render(none, 8, false, length, 9.0, factor), std::vector<double>(size_t(produced), 0.0));
        EXPECT_EQ(render(one, 8, false, length, 9.0, factor), std::vector<double>(size_t(produced), 4.5));
    }
}

TEST(CSplineCurveTest, TwoKnotsGiveTheStraightLineInBothModes)
{
    // With the end knots doubled, the cubic weights mix x and y in the same proportion, so each
    // point stays on the line although the points are unevenly spaced. Sample 20 gives -6 + 9 = 3.
    const Knots k{{0.0, 1.0}, {-6.0, 12.0}};
    for (bool linear : {true, false}) {
        const auto out = render(k, 20, linear, 41, 99.0, 1);
        for (int32_t p = 0; p < 41; ++p)
            EXPECT_NEAR(out[size_t(p)], -6.0 + 18.0 * p / 40.0, 1e-12) << (linear ? "linear " : "cubic ") << p;
    }
}

TEST(CSplineCurveTest, GridOutsideTheKnotsGetsTheFill)
{
    // On 101 samples the knots fall on 20, 50 and 80. Sample 80 is outside the last piece and
    // still gets 1.0, from the last knot itself.
    const Knots k{{0.2, 0.5, 0.8}, {1.0, 2.0, 1.0}};
    const auto out = render(k, 16, false, 101, -50.0, 1);
    for (int32_t p = 0; p < 20; ++p)
        EXPECT_EQ(out[size_t(p)], -50.0) << p;
    for (int32_t p = 81; p < 101; ++p)
        EXPECT_EQ(out[size_t(p)], -50.0) << p;
    EXPECT_EQ(out[20], 1.0);
    EXPECT_EQ(out[80], 1.0);
}

TEST(CSplineCurveTest, FirstPieceDecidesWhereThePenPassesTwice)
{
    // Two knots at one x: the first segment stops short of sample 5 (a piece
    // excludes its end), so the first step up the vertical segment (t = 1/8,
    // y = 1.5) writes it and the steps after it up to 5.0 cannot.
    const Knots same{{0.0, 0.5, 0.5, 1.0}, {0.0, 1.0, 5.0, 0.0}};
    EXPECT_EQ(render(same, 8, true, 11, 0.0, 1)[5], 1.5);
    // Cubic overshoot runs x backwards over a short stretch: all is drawn,
    // nothing twice.
    const Knots overshoot{{0.0, 0.5, 0.505, 1.0}, {0.0, 30.0, -30.0, 0.0}};
    // On 401 samples the two middle knots lie only two samples apart, at 200 and 202, with a fall
    // of 60 between them.
    const auto got = render(overshoot, 64, false, 401, 7.0, 1);
    const auto expected = referenceRender(overshoot, 64, 0.5, false, 401, 7.0, 1);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

TEST(CSplineCurveTest, FactorFiveGivesOneSamplePerDesignPointCentredOnIt)
{
    // A ramp y = x: box averages centred on k / (C - 1) give exactly that,
    // except at the two ends where the end samples repeat.
    const int32_t c = 12, length = 5 * c - 4;
    const Knots ramp{{0.0, 1.0}, {0.0, 1.0}};
    const auto out = render(ramp, c, false, length, 0.0, 5);
    ASSERT_EQ(out.size(), size_t(c));
    // Output k is centred on fine sample 5k, and 5k / 55 = k / 11; the samples on either side of
    // it cancel out on a ramp.
    for (int32_t k = 1; k + 1 < c; ++k)
        EXPECT_NEAR(out[size_t(k)], double(k) / (c - 1), 1e-12) << k;
    const double step = 1.0 / (length - 1);
    EXPECT_NEAR(out[0], (0.0 + step + 2 * step) / 5, 1e-12);
    EXPECT_NEAR(out[size_t(c - 1)], (2 * 1.0 + 1.0 + (1 - step) + (1 - 2 * step)) / 5, 1e-12);
}

TEST(CSplineCurveTest, KnotsOutsideTheContractNeverLeaveTheGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Knots cases[] = {
        {{-0.5, 0.5, 1.7}, {1.0, 2.0, 3.0}},
        {{0.0, nan, 1.0}, {1.0, 2.0, 3.0}},
        {{0.0, 0.5, 1.0}, {1.0, nan, 3.0}},
        {{-inf, 0.5, inf}, {1.0, 2.0, 3.0}},
        {{0.0, 1e300, 1.0}, {1e300, -1e300, 1.0}},
        {{1.0, 0.5, 0.0}, {1.0, 2.0, 3.0}}, // decreasing x
    };
    // The values drawn are not compared, because these knots break the rules for x or are not
    // finite; what counts is that no write passes the grid.
    for (const Knots& k : cases) {
        for (int32_t factor : {1, 5})
            render(k, 16, false, 56, 0.0, factor); // the guard sample is checked
    }
    // A curve never set up draws straight pieces.
    CSplineCurve bare;
    const Knots line{{0.0, 1.0}, {0.0, 10.0}};
    std::vector<double> out(11);
    bare.render(line.xs.data(), line.ys.data(), 2, out.data(), 11, -1.0, 1);
    for (int32_t p = 0; p < 11; ++p)
        EXPECT_NEAR(out[size_t(p)], double(p), 1e-12);
}

TEST(CSplineCurveTest, SetupRebuildsTheTableForAnyStepCount)
{
    CSplineCurve curve;
    // One object goes through growing and shrinking step counts, so rows left from a larger table
    // would show up. Zero steps is accepted as well.
    for (int32_t steps : {64, 3, 1, 200, 0}) {
        ASSERT_TRUE(curve.setup(steps, 0.5, false));
        ASSERT_EQ(curve.steps(), steps);
        for (int32_t r = 1; r <= steps; ++r) {
            const double* w = curve.row(r);
            // Weights that sum to 1 keep a level run of knots level.
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-15);
        }
        if (steps > 0) {
            const double* last = curve.row(steps); // t = 1: the segment's end knot
            EXPECT_EQ(last[0], 0.0);
            EXPECT_EQ(last[1], 0.0);
            EXPECT_EQ(last[2], 1.0);
            EXPECT_EQ(last[3], 0.0);
        }
    }
    EXPECT_FALSE(curve.setup(1 << 30, 0.5, false)); // refused, not attempted
    EXPECT_EQ(curve.steps(), 0);
}

} // namespace
} // namespace zyn
