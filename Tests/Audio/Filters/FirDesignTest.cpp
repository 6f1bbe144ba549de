/*
 * Checks the FIR design, which turns magnitudes at the design frequencies into taps by way of a
 * shared plan. The results are compared with a slow long double reference, where the minimum-phase
 * version is converted from the linear-phase taps, and with the closed form for flat magnitudes.
 * Further tests cover how plans are shared, refused and evicted, the cache of finished designs,
 * scratch memory brought by the caller, and unusable input. Plans come from one list shared by the
 * tests, so a test that counts cache entries or expects a miss needs a key or magnitudes of its
 * own.
 */
#include "Audio/Filters/CFirDesignPlanList.h"
#include "Audio/Filters/CFirDesignScratch.h"
#include "Audio/Filters/FirDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

using LD = long double;
// Without the L suffix the digits would be rounded to double before the conversion.
const LD kPiL = 3.14159265358979323846264338327950288L;

// Arguments of a plan request, in the order the request takes them. The tap count is a real
// number: 529.2 is a valid length and enters the window as it stands.
struct Config
{
    double rate, taps;
    int32_t points;
    double minFreq, maxFreq;
};

std::string describe(const Config& c)
{
    // std::to_string prints six decimals, so keys that differ in the last bit look the same in a
    // message.
    return std::to_string(c.rate) + " Hz, " + std::to_string(c.taps) + " taps, " + std::to_string(c.points) +
           " points, " + std::to_string(c.minFreq) + " to " + std::to_string(c.maxFreq);
}

CFirDesignPlanRef planOf(const Config& c)
{
    return getFirDesignPlan(c.rate, c.taps, c.points, c.minFreq, c.maxFreq);
}

// The linear-phase design in closed form: for each distance d from the
// centre, cos(pi d / T) times the integral over normalised frequency 0..1 of
// the piecewise linear amplitude through (F(k), m(k)), held constant below
// the first and above the last design frequency; mirrored about tap h - 1.
std::vector<LD> slowLinearTaps(const CFirDesignPlan& plan, const std::vector<double>& m)
{
    // h is half the tap count rounded up, and the frequencies are normalised so that 1 is Nyquist.
    const int32_t h = plan.halfLength(), c = plan.pointCount();
    const double* f = plan.frequencies();
    // Pieces (a, b, value at a, value at b).
    struct Piece
    {
        LD a, b, ma, mb;
    };
    std::vector<Piece> pieces;
    pieces.push_back({0.0L, LD(f[0]), LD(m[0]), LD(m[0])});
    for (int32_t k = 1; k < c; ++k)
        pieces.push_back({LD(f[k - 1]), LD(f[k]), LD(m[k - 1]), LD(m[k])});
    // Reaches up to Nyquist; if the last design frequency is already there, the piece is empty and
    // skipped below.
    pieces.push_back({LD(f[c - 1]), 1.0L, LD(m[c - 1]), LD(m[c - 1])});

    // The centre tap is shared by both halves: h = 265 gives 529 taps.
    std::vector<LD> taps(static_cast<size_t>(2 * h - 1));
    for (int32_t d = 0; d < h; ++d) {
        LD sum = 0;
        const LD w = kPiL * d;
        for (const Piece& p : pieces) {
            // An empty piece adds nothing to the integral, and its slope would divide by zero.
            if (p.b <= p.a)
                continue;
            // Writes the amplitude on the piece as alpha * x + beta, so that it can be integrated
            // in closed form.
            const LD alpha = (p.mb - p.ma) / (p.b - p.a);
            const LD beta = p.ma - alpha * p.a;
            // At the centre the cosine is 1 and w is 0. The antiderivatives below divide by w, so
            // this distance needs the plain integral of the line.
            if (d == 0) {
                sum += alpha * (p.b * p.b - p.a * p.a) / 2 + beta * (p.b - p.a);
            } else {
                // The antiderivatives of x * cos(w x) and cos(w x).
                auto fcos = [w](LD x) { return x * std::sin(w * x) / w + std::cos(w * x) / (w * w); };
                auto cosi = [w](LD x) { return std::sin(w * x) / w; };
                sum += alpha * (fcos(p.b) - fcos(p.a)) + beta * (cosi(p.b) - cosi(p.a));
            }
        }
        // The largest distance, h - 1, stays below T / 2, so each weight is positive: for T =
        // 529.2 the outermost tap, d = 264, is still weighted by about 0.0036.
        const LD tap = std::cos(kPiL * d / LD(plan.taps())) * sum;
        taps[size_t(h - 1 + d)] = tap;
        taps[size_t(h - 1 - d)] = tap;
    }
    return taps;
}

// The minimum-phase conversion of the design, step by step, with a naive
// transform of the same definition in long double.
std::vector<LD> slowMinimumPhase(const std::vector<LD>& linear, int32_t n)
{
    // One period of cosine and sine serves each bin, through the index j * k modulo n. n must be
    // even and no smaller than the number of taps, which are copied into n slots below. The run
    // time grows with n squared.
    std::vector<LD> cosTable(static_cast<size_t>(n)), sinTable(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        cosTable[size_t(i)] = std::cos(2 * kPiL * i / n);
        sinTable[size_t(i)] = std::sin(2 * kPiL * i / n);
    }
    // Packs the n / 2 + 1 bins of a real signal into n values: slot 0 holds the bin at zero
    // frequency, slot 1 the Nyquist bin, both purely real, and bin k the pair 2k, 2k + 1. The
    // imaginary part is summed with a plus sign, which the inverse relies on.
    auto forward = [&](std::vector<LD>& a) {
        std::vector<LD> out(static_cast<size_t>(n));
        for (int32_t k = 0; k <= n / 2; ++k) {
            LD re = 0, im = 0;
            for (int32_t j = 0; j < n; ++j) {
                // The product is formed in 64 bits because for long transforms it exceeds an
                // int32_t before the modulo is taken.
                const size_t idx = size_t((int64_t(j) * k) % n);
                re += a[size_t(j)] * cosTable[idx];
                im += a[size_t(j)] * sinTable[idx];
            }
            if (k == 0)
                out[0] = re;
            else if (k == n / 2)
                out[1] = re;
            else {
                out[size_t(2 * k)] = re;
                out[size_t(2 * k + 1)] = im;
            }
        }
        a = out;
    };
    auto inverse = [&](std::vector<LD>& a) {
        std::vector<LD> out(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            // The two real bins count half and the pairs once, so a forward and an inverse run
            // together return n / 2 times the input. The callers below divide that out with 2 / n.
            LD sum = (a[0] + a[1] * (k % 2 ? -1 : 1)) / 2;
            for (int32_t j = 1; j < n / 2; ++j) {
                const size_t idx = size_t((int64_t(j) * k) % n);
                sum += a[size_t(2 * j)] * cosTable[idx] + a[size_t(2 * j + 1)] * sinTable[idx];
            }
            out[size_t(k)] = sum;
        }
        a = out;
    };
    std::vector<LD> x(size_t(n), 0.0L);
    for (size_t i = 0; i < linear.size(); ++i)
        x[i] = linear[i];
    forward(x);
    // Both end bins are kept with their sign, which the logarithm of the absolute value loses;
    // they are put back before the last inverse.
    const LD dc = x[0], nyquist = x[1];
    std::vector<LD> mag(static_cast<size_t>(n / 2));
    for (int32_t k = 1; k < n / 2; ++k)
        mag[size_t(k)] = std::sqrt(x[size_t(2 * k)] * x[size_t(2 * k)] + x[size_t(2 * k + 1)] * x[size_t(2 * k + 1)]);
    x[0] = std::log(std::fabs(dc));
    x[1] = std::log(std::fabs(nyquist));
    for (int32_t k = 1; k < n / 2; ++k) {
        x[size_t(2 * k)] = std::log(mag[size_t(k)]);
        // With no phase the log spectrum is real and its inverse is an even sequence, which the
        // next step depends on.
        x[size_t(2 * k + 1)] = 0;
    }
    inverse(x);
    // Removes the scale of the inverse and negates the second half, which turns the even sequence
    // into an odd one. Its transform then has the wanted phase in the imaginary parts. Entries 0
    // and n / 2 do not disturb it, since their sine is zero in each bin.
    for (int32_t i = 0; i < n; ++i)
        x[size_t(i)] *= (i < n / 2 ? 2.0L : -2.0L) / n;
    forward(x);
    x[0] = dc;
    x[1] = nyquist;
    for (int32_t k = 1; k < n / 2; ++k) {
        // Copied first, because the slot it is read from is overwritten two lines further on.
        const LD phase = x[size_t(2 * k + 1)];
        x[size_t(2 * k)] = mag[size_t(k)] * std::cos(phase);
        x[size_t(2 * k + 1)] = mag[size_t(k)] * std::sin(phase);
    }
    inverse(x);
    std::vector<LD> taps(linear.size());
    // Scales the inverse and keeps as many taps as the linear design had; what lies beyond them in
    // the transform is cut off.
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = x[i] * 2 / n;
    return taps;
}

// Largest deviation relative to the largest reference tap.
double tapError(const std::vector<double>& got, const std::vector<LD>& ref)
{
    // Taps close to zero are thus not judged by their own size. A reference of zeros would give
    // infinity or NaN, and neither passes a less-than check.
    LD peak = 0, err = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        peak = std::max(peak, std::fabs(ref[i]));
        err = std::max(err, std::fabs(LD(got[i]) - ref[i]));
    }
    return double(err / peak);
}

// Positive magnitudes as an equaliser would produce them: smooth, within
// +-18 dB.
std::vector<double> curveMagnitudes(int32_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> db(-18.0, 18.0);
    const double a = db(random), b = db(random), c = db(random);
    std::vector<double> m(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        // Needs at least two points, since one would divide by zero.
        const double x = double(k) / (count - 1);
        // Decibels to amplitude, 20 dB being a factor of 10. The result is positive for any curve.
        m[size_t(k)] = std::pow(10.0, (a * std::sin(3 * x) + b * x * x + c * std::cos(7 * x)) / 20.0);
    }
    return m;
}

TEST(FirDesignTest, PlanHoldsTheDerivedSizesWindowAndFrequencies)
{
    const CFirDesignPlanRef plan = getFirDesignPlan(44100.0, 529.2, 64, 20.0, 20000.0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->halfLength(), 265); // rounded up
    EXPECT_EQ(plan->rowLength(), 530);
    EXPECT_EQ(plan->tapCount(), 529);
    EXPECT_EQ(plan->transformLength(), 2048);
    EXPECT_TRUE(plan->keepsBasis());
    // The window divides by T itself: tap at distance d weighted cos(pi d / T).
    EXPECT_EQ(plan->window()[264], 1.0);
    // Entry 264 is the centre and entry 0 the outermost tap, so index i stands for distance 264 -
    // i.
    EXPECT_NEAR(plan->window()[263], std::cos(3.141592653589793 / 529.2), 1e-15);
    EXPECT_NEAR(plan->window()[0], std::cos(264 * 3.141592653589793 / 529.2), 1e-15);
    for (int32_t k = 0; k < 64; ++k) {
        // The design frequencies are spaced evenly in pitch, with 1000 = 20000 / 20 as the whole
        // ratio. Doubled and divided by the rate they run from 40 / 44100 = 0.0009 to 40000 /
        // 44100 = 0.907.
        const LD expected = 2.0L * 20.0L * std::pow(1000.0L, LD(k) / 63) / 44100.0L;
        EXPECT_NEAR(plan->frequencies()[k], double(expected), 1e-13 * double(expected)) << k;
    }
    EXPECT_EQ(getFirDesignPlan(44100.0, 1.5, 2, 100.0, 1000.0)->transformLength(), 2); // h = 1
}

TEST(FirDesignTest, LinearAndMinimumPhaseMatchTheSlowReference)
{
    const struct
    {
        Config config;
        bool minimumPhase;
    } cases[] = {
        {{44100.0, 529.2, 64, 20.0, 20000.0}, false}, // the shipped defaults
        {{44100.0, 529.2, 64, 20.0, 20000.0}, true},
        {{48000.0, 100.0, 16, 30.0, 18000.0}, false}, // h even
        {{48000.0, 100.0, 16, 30.0, 18000.0}, true},
        {{96000.0, 63.3, 8, 1000.0, 48000.0}, true},  // up to Nyquist
        {{44100.0, 1.5, 2, 100.0, 1000.0}, false},    // one tap
        {{44100.0, 1.5, 2, 100.0, 1000.0}, true},
        {{48000.0, 7100.0, 300, 20.0, 20000.0}, false}, // no basis kept: rows per design
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.config) + (c.minimumPhase ? ", minimum phase" : ", linear phase"));
        CFirDesignPlanRef plan = planOf(c.config);
        ASSERT_TRUE(plan);
        // Tied to the table above, where the 300-point case is the one that computes its rows for
        // each design. A new case of that size must fit this condition.
        EXPECT_EQ(plan->keepsBasis(), c.config.points < 300);
        const std::vector<double> m = curveMagnitudes(c.config.points, seed++);
        std::vector<double> taps(static_cast<size_t>(plan->tapCount()));
        ASSERT_TRUE(designFirFromMagnitudes(*plan, m.data(), taps.data(), c.minimumPhase, 0));
        std::vector<LD> expected = slowLinearTaps(*plan, m);
        if (c.minimumPhase) {
            // The reference must use the plan's own transform length: the conversion wraps around
            // within n, so another length gives slightly different taps.
            expected = slowMinimumPhase(expected, plan->transformLength());
        } else {
            // Equality is exact, so the two halves have to be copies of each other and not merely
            // close.
            for (int32_t i = 0; i < plan->tapCount(); ++i)
                ASSERT_EQ(taps[size_t(i)], taps[size_t(plan->tapCount() - 1 - i)]) << "symmetric at " << i;
        }
        EXPECT_LT(tapError(taps, expected), 1e-11);
    }
}

TEST(FirDesignTest, FlatMagnitudesGiveAnImpulse)
{
    const double g = 0.7;
    const struct
    {
        Config config;
        bool minimumPhase;
    } cases[] = {
        {{44100.0, 529.2, 64, 20.0, 20000.0}, false}, // h = 265: g at tap 264
        {{44100.0, 529.2, 64, 20.0, 20000.0}, true},  // h odd: g at tap 0
        {{48000.0, 100.0, 16, 30.0, 18000.0}, false}, // h = 50
        {{48000.0, 100.0, 16, 30.0, 18000.0}, true},  // h even: g minus (2g/L)(-1)^k
    };
    // A flat amplitude integrates to g at distance 0 and to g * sin(pi d) / (pi d) = 0 elsewhere,
    // which leaves one tap in linear phase.
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.config) + (c.minimumPhase ? ", minimum phase" : ", linear phase"));
        CFirDesignPlanRef plan = planOf(c.config);
        ASSERT_TRUE(plan);
        const int32_t h = plan->halfLength(), n = plan->transformLength();
        const std::vector<double> m(size_t(c.config.points), g);
        std::vector<double> taps(static_cast<size_t>(plan->tapCount()));
        ASSERT_TRUE(designFirFromMagnitudes(*plan, m.data(), taps.data(), c.minimumPhase, 0));
        for (int32_t k = 0; k < plan->tapCount(); ++k) {
            // In minimum phase the Nyquist bin keeps its sign. For h = 50 the linear impulse sits
            // at the odd index 49, so that bin is -g instead of g, and the difference of -2g
            // spreads over the taps as 2g / n with alternating sign: tap 0 is g - 2g / n, tap 1 is
            // 2g / n.
            double expected = 0.0;
            if (!c.minimumPhase)
                expected = k == h - 1 ? g : 0.0;
            else
                expected = (k == 0 ? g : 0.0) - (h % 2 ? 0.0 : 2 * g / n * (k % 2 ? -1.0 : 1.0));
            EXPECT_NEAR(taps[size_t(k)], expected, 1e-12) << "tap " << k;
        }
    }
}

TEST(FirDesignTest, PlansAreSharedForEqualKeysAndNewForAnyChange)
{
    const Config base{44100.0, 529.2, 64, 20.0, 20000.0};
    // Held to the end of the test, so the plan cannot be evicted and its address cannot be reused.
    // The pointer comparisons below depend on that.
    const CFirDesignPlanRef first = planOf(base);
    const CFirDesignPlanRef again = planOf(base);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), again.get());
    // The next double upwards, the smallest change a key can have; a comparison with a tolerance
    // would wrongly find the first plan again.
    auto up = [](double v) { return std::nextafter(v, 1e300); };
    Config changed[] = {base, base, base, base, base};
    changed[0].rate = up(base.rate);
    changed[1].taps = up(base.taps);
    changed[2].points = base.points + 1;
    changed[3].minFreq = up(base.minFreq);
    changed[4].maxFreq = up(base.maxFreq);
    for (const Config& c : changed) {
        const CFirDesignPlanRef other = planOf(c);
        ASSERT_TRUE(other) << describe(c);
        EXPECT_NE(other.get(), first.get()) << describe(c);
        EXPECT_TRUE(other->key().sameAs({c.rate, c.taps, c.points, c.minFreq, c.maxFreq}));
    }
}

TEST(FirDesignTest, UnworkableConfigurationsGetNoPlan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Config cases[] = {
        {nan, 529.2, 64, 20.0, 20000.0},     {0.0, 529.2, 64, 20.0, 20000.0},
        {44100.0, 0.0, 64, 20.0, 20000.0},   {44100.0, -3.0, 64, 20.0, 20000.0},
        {44100.0, inf, 64, 20.0, 20000.0},   {44100.0, 300000.0, 64, 20.0, 20000.0}, // beyond the size bound
        {44100.0, 529.2, 1, 20.0, 20000.0},  {44100.0, 529.2, 100000, 20.0, 20000.0},
        {44100.0, 529.2, 64, 0.0, 20000.0},  {44100.0, 529.2, 64, -20.0, 20000.0},
        {44100.0, 529.2, 64, 2000.0, 2000.0}, // an empty range
        {44100.0, 529.2, 64, 3000.0, 2000.0}, {44100.0, 529.2, 64, 20.0, 22050.5}, // above Nyquist
        {44100.0, 529.2, 64, nan, 20000.0},
    };
    // A refused request shows as an empty reference, which callers have to test before use.
    for (const Config& c : cases)
        EXPECT_FALSE(planOf(c)) << describe(c);
    EXPECT_TRUE(planOf({44100.0, 529.2, 64, 20.0, 22050.0})); // Nyquist itself is fine
}

TEST(FirDesignTest, CacheKeepsTheSixteenMostRecentDesignsPerPhaseMode)
{
    // A plan of its own, so that no other test has designs in its cache.
    CFirDesignPlanRef plan = getFirDesignPlan(32000.0, 40.5, 8, 50.0, 12000.0);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->cacheCapacity(), 16);
    // Multiples of 1/8 are exact in binary, so equal arguments give identical magnitudes. The
    // temporary vector lives to the end of the statement that uses its data.
    auto gains = [](int32_t i) { return std::vector<double>(8, 1.0 + 0.125 * i); };
    std::vector<double> out(static_cast<size_t>(plan->tapCount()));

    // The same magnitudes in both phase modes are two entries.
    ASSERT_TRUE(plan->design(gains(0).data(), out.data(), false, 0));
    ASSERT_TRUE(plan->design(gains(0).data(), out.data(), true, 0));
    EXPECT_EQ(plan->cacheCount(), 2);
    EXPECT_TRUE(plan->hasCached(gains(0).data(), false));
    EXPECT_TRUE(plan->hasCached(gains(0).data(), true));

    // Fourteen more designs on top of the two entries of design 0 fill the cache to its 16 places.
    for (int32_t i = 1; i < 15; ++i)
        ASSERT_TRUE(plan->design(gains(i).data(), out.data(), false, 0));
    EXPECT_EQ(plan->cacheCount(), 16);
    // A hit refreshes the linear entry of design 0; design 1 is now the least
    // recently used after the minimum-phase entry of design 0.
    ASSERT_TRUE(plan->design(gains(0).data(), out.data(), false, 0));
    // The seventeenth distinct design has to replace an entry, and the oldest is now design 0 in
    // minimum phase.
    ASSERT_TRUE(plan->design(gains(15).data(), out.data(), false, 0));
    EXPECT_EQ(plan->cacheCount(), 16);
    EXPECT_FALSE(plan->hasCached(gains(0).data(), true));
    EXPECT_TRUE(plan->hasCached(gains(0).data(), false));
    ASSERT_TRUE(plan->design(gains(16).data(), out.data(), true, 0));
    EXPECT_FALSE(plan->hasCached(gains(1).data(), false));
    // The recycled entry answers only for the mode of the design it holds.
    EXPECT_TRUE(plan->hasCached(gains(16).data(), true));
    EXPECT_FALSE(plan->hasCached(gains(16).data(), false));

    // Cached and fresh designs are the same taps.
    std::vector<double> cached(out.size()), fresh(out.size());
    // Still in the cache, as the design before it pushed out design 1.
    ASSERT_TRUE(plan->design(gains(15).data(), cached.data(), false, 0));
    // A key one bit away gives a separate plan with a cache of its own. Its frequencies differ by
    // a trace, hence the tolerance instead of exact equality.
    CFirDesignPlanRef other = getFirDesignPlan(32000.0, 40.5, 8, 50.0, std::nextafter(12000.0, 0.0));
    ASSERT_TRUE(other->design(gains(15).data(), fresh.data(), false, 0));
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(cached[i], fresh[i], 1e-12);
}

// A caller that designs on its own thread brings its own scratch: it must
// give the taps the plan's own scratch gives, bit for bit, also when it was
// made for a longer transform and has served one (its tables then built for
// that length). One too small for the plan is left aside.
TEST(FirDesignTest, ACallersScratchGivesTheTapsOfThePlansOwn)
{
    // One plan that keeps its basis and one that computes its rows.
    const Config configs[] = {{44100.0, 529.2, 64, 20.0, 20000.0}, {48000.0, 7100.0, 300, 20.0, 20000.0}};
    // Its transform is the longest here, so scratch made for it can serve both plans below.
    CFirDesignPlanRef longer = getFirDesignPlan(96000.0, 20000.0, 16, 20.0, 20000.0);
    ASSERT_TRUE(longer);
    // Positive for the plan that computes its rows, as these need room in the scratch; the large
    // scratch is made with that much.
    const int64_t rows = planOf(configs[1])->scratchRowDoubles();
    ASSERT_GT(rows, 0);
    std::unique_ptr<CFirDesignScratch> large(CFirDesignScratch::create(longer->transformLength(), rows));
    std::unique_ptr<CFirDesignScratch> small(CFirDesignScratch::create(64, 0));
    ASSERT_TRUE(large && small);
    std::vector<double> out(size_t(longer->tapCount()));
    const std::vector<double> warm = curveMagnitudes(16, 5);
    // Minimum phase makes the design run the transform, which leaves the scratch with tables for
    // the long length.
    ASSERT_TRUE(longer->design(warm.data(), out.data(), true, 0, large.get()));

    // Starts far from the seeds used above, because one of these plans is shared with other tests
    // and their magnitudes may already be in its cache.
    uint32_t seed = 300;
    for (const Config& c : configs) {
        CFirDesignPlanRef plan = planOf(c);
        ASSERT_TRUE(plan);
        EXPECT_TRUE(plan->fitsScratch(*large));
        EXPECT_FALSE(plan->fitsScratch(*small));
        // Unlisted, with a cache of its own: each design below is made anew.
        std::unique_ptr<CFirDesignPlan> twin(CFirDesignPlan::create(plan->key(), 0));
        ASSERT_TRUE(twin);
        const size_t taps = size_t(plan->tapCount());
        for (bool minimumPhase : {false, true}) {
            for (CFirDesignScratch* scratch : {large.get(), small.get()}) {
                const std::vector<double> m = curveMagnitudes(c.points, seed++);
                std::vector<double> own(taps), theirs(taps);
                // Without a scratch argument the plan works in its own memory; this is the result
                // to match.
                ASSERT_TRUE(twin->design(m.data(), own.data(), minimumPhase, 0));
                // A hit would return stored taps without touching the scratch, and the comparison
                // below would prove nothing.
                ASSERT_FALSE(plan->hasCached(m.data(), minimumPhase));
                ASSERT_TRUE(plan->design(m.data(), theirs.data(), minimumPhase, 0, scratch));
                // Compares bits, which also tells 0.0 from -0.0.
                EXPECT_EQ(std::memcmp(own.data(), theirs.data(), taps * sizeof(double)), 0)
                    << describe(c) << (minimumPhase ? ", minimum phase" : ", linear phase")
                    << (scratch == small.get() ? ", too small" : "");
            }
        }
    }
}

TEST(FirDesignTest, TrailingZerosFollowTheTapsAlsoOnACacheHit)
{
    CFirDesignPlanRef plan = getFirDesignPlan(44100.0, 30.0, 8, 100.0, 15000.0);
    ASSERT_TRUE(plan);
    const int32_t taps = plan->tapCount();
    const std::vector<double> m = curveMagnitudes(8, 77);
    for (bool minimumPhase : {false, true}) {
        for (int32_t pass = 0; pass < 2; ++pass) { // a miss, then a hit
            // Room for the taps, three zeros and one guard value. The vector is made anew for each
            // pass, so the hit has to write its zeros too.
            std::vector<double> out(size_t(taps + 4), 5.0);
            ASSERT_TRUE(plan->design(m.data(), out.data(), minimumPhase, 3));
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(out[size_t(taps + i)], 0.0) << "pass " << pass;
            EXPECT_EQ(out[size_t(taps + 3)], 5.0) << "written past the zeros";
            // Shows that the taps were written at all.
            EXPECT_NE(out[0], 5.0);
        }
    }
}

TEST(FirDesignTest, UnusableMagnitudesGiveNoTapsAndZeroBinsStayFinite)
{
    CFirDesignPlanRef plan = getFirDesignPlan(44100.0, 64.0, 8, 100.0, 15000.0);
    ASSERT_TRUE(plan);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> out(static_cast<size_t>(plan->tapCount()));
    for (double bad : {nan, inf, -inf}) {
        std::vector<double> m(8, 1.0);
        m[3] = bad;
        for (bool minimumPhase : {false, true}) {
            // Refilled before each call, so the zeros found afterwards come from the failed
            // design: output is cleared even when the call returns false.
            out.assign(out.size(), 5.0);
            EXPECT_FALSE(plan->design(m.data(), out.data(), minimumPhase, 0));
            for (double v : out)
                EXPECT_EQ(v, 0.0);
        }
    }
    // Zero (even all-zero) and negative magnitudes make spectra with zero or
    // tiny bins: the logarithm is floored, so every tap stays finite.
    const std::vector<std::vector<double>> edgy = {
        std::vector<double>(8, 0.0),
        {1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0},
        {-1.0, -0.5, 0.0, 0.5, 1.0, 0.5, 0.0, -1.0},
    };
    for (const auto& m : edgy) {
        for (bool minimumPhase : {false, true}) {
            ASSERT_TRUE(plan->design(m.data(), out.data(), minimumPhase, 0));
            for (double v : out)
                EXPECT_TRUE(std::isfinite(v));
        }
    }
    // Overwrites the result of the loop above, so the zeros checked here were written by this
    // call. For all-zero magnitudes the taps are exactly zero, not merely finite.
    out.assign(out.size(), 5.0);
    ASSERT_TRUE(plan->design(edgy[0].data(), out.data(), true, 0));
    for (double v : out)
        EXPECT_EQ(v, 0.0);
}

TEST(FirDesignTest, IdlePlansBeyondAFewAreEvictedAndPlansInUseNever)
{
    CFirDesignPlanList& list = CFirDesignPlanList::instance();
    // The tap count alone tells the keys apart, which gives eight plans this test can track.
    auto key = [](int32_t i) { return Config{22050.0, 16.0 + i, 4, 200.0, 5000.0}; };
    // Held throughout: never evicted.
    CFirDesignPlanRef held = planOf(key(0));
    ASSERT_TRUE(held);
    // Plans are recognised by serial number, since a new plan may be given the address of an
    // evicted one.
    const uint64_t heldSerial = held->serial();
    uint64_t serials[8] = {};
    for (int32_t i = 1; i < 8; ++i) {
        CFirDesignPlanRef plan = planOf(key(i));
        ASSERT_TRUE(plan);
        serials[i] = plan->serial();
        // released here: idle from now on
    }
    EXPECT_LE(list.idleCount(), CFirDesignPlanList::kMaxIdlePlans);
    // The most recent idle plans are kept; the oldest went and comes back anew.
    EXPECT_EQ(planOf(key(7))->serial(), serials[7]);
    EXPECT_EQ(planOf(key(4))->serial(), serials[4]);
    // Asked for after 7 and 4, because making this plan again adds an idle one, which can push out
    // another.
    EXPECT_NE(planOf(key(1))->serial(), serials[1]);
    // The held plan is the oldest of the eight and has still not been replaced.
    EXPECT_EQ(planOf(key(0))->serial(), heldSerial);
    EXPECT_LE(list.idleCount(), CFirDesignPlanList::kMaxIdlePlans);
}

} // namespace
} // namespace zyn
