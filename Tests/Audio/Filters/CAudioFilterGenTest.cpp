/*
 * Runs the spline FIR generator on named inputs and checks its taps, latency and record count,
 * then builds the generator, array and array-item elements from definition nodes and checks what
 * they accept. The direct tests start from one set of good defaults, change or drop single inputs,
 * and pass the result through one helper that calls the generator and copies out the first record.
 * Expected taps come either from an independent curve and design calculation or from cases with a
 * known answer, such as an impulse for flat gains. The element tests compare error messages and
 * look generators up by index.
 */
#include "Audio/COrvikContext.h"
#include "Audio/Filters/CAudioFilterFIRSplineGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterGenArrayItem.h"
#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/CSplineCurve.h"
#include "Audio/Filters/FirDesign.h"

#include "Tests/Audio/CAudioDefTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

// The named inputs of one generator call.
class Inputs
{
public:
    // Goes through set, so a name listed twice keeps its first position and takes the later value.
    Inputs(std::initializer_list<std::pair<const char*, double>> inputs)
    {
        for (const auto& [name, value] : inputs)
            set(name, value);
    }

    // Adds an input or overwrites the one already there. It returns the object itself so that
    // calls can be chained. On a temporary, that reference is good only until the end of the full
    // expression, so callers pass it straight on or copy it.
    Inputs& set(const char* name, double value)
    {
        // A known name keeps its index and only its value changes. Appending a second value
        // instead would leave the old one in the array and make count() too large.
        for (size_t i = 0; i < m_order.size(); ++i) {
            if (m_order[i] == name) {
                m_values[i] = value;
                return *this;
            }
        }
        // The map stores the position the value is about to get, so this must run before the
        // push_back. With nine inputs present, a tenth is stored under index 9.
        m_names.findOrInsert(CString(name))->value = int32_t(m_values.size());
        m_values.push_back(value);
        m_order.push_back(name);
        return *this;
    }

    // The same inputs without one name.
    Inputs without(const char* name) const
    {
        // Rebuilds from nothing rather than erasing, because the map holds positions: removing
        // entry 3 of 9 would leave the indices of the later names one too high.
        Inputs other({});
        for (size_t i = 0; i < m_order.size(); ++i) {
            if (m_order[i] != name)
                other.set(m_order[i].c_str(), m_values[i]);
        }
        return other;
    }

    // These three are handed to the generator together: the map gives a name's index into
    // values(), and count() bounds it. The pointer holds only until the next set that adds a name,
    // which may move the vector.
    const CStringMap<int32_t>& names() const { return m_names; }
    const double* values() const { return m_values.data(); }
    int32_t count() const { return int32_t(m_values.size()); }

private:
    CStringMap<int32_t> m_names;
    std::vector<double> m_values;
    // Names in insertion order, parallel to m_values: m_order[i] names m_values[i]. It lets set
    // find duplicates and without replay the rest.
    std::vector<std::string> m_order;
};

// 16 bands spread over the shipped range: the equaliser's defaults at
// 44.1 kHz (12 ms, 64 design frequencies from 20 Hz to 20 kHz).
Inputs shippedInputs()
{
    // Without a spread or count override these need exactly 16 gains. The length gives 0.012 *
    // 44100 = 529.2, hence the 529 taps the tests expect.
    return Inputs({{"length", 0.012},
                   {"minphase", 0.0},
                   {"minfreq", 20.0},
                   {"maxfreq", 20000.0},
                   {"precision", 64.0},
                   {"points", 0.0},
                   {"point-count", 16.0},
                   {"element-size", 1.0},
                   {"element-count", 16.0}});
}

// What one call produced, copied out so that it outlives the output object. With no record the
// taps stay empty and recordLatency stays at -1, which no test expects from a real record.
struct Result
{
    int32_t records = 0;
    int32_t latency = 0;
    int32_t recordLatency = -1;
    std::vector<double> taps;
};

// Makes one call on a new generator. Passing keep lets the caller look at the records and their
// design plans afterwards; otherwise they go away with the local output and only the copies in
// Result remain.
Result run(const Inputs& inputs, const std::vector<double>& points, double rate = 44100.0,
           COrvikContext* context = nullptr, CAudioFilterGenOutput* keep = nullptr)
{
    CAudioFilterFIRSplineGen generator;
    CAudioFilterGenOutput local;
    CAudioFilterGenOutput& output = keep ? *keep : local;
    // The points travel apart from the named inputs, as a pointer and a length in doubles. An
    // empty list is passed as null with length 0.
    generator.generate(output, rate, inputs.values(), inputs.count(), inputs.names(), context,
                       points.empty() ? nullptr : points.data(), int32_t(points.size()));
    Result result;
    result.records = output.records().count();
    result.latency = output.latency();
    // The record list may be empty, as it is for every refused input, so the first record is
    // touched only when there is one.
    if (result.records > 0) {
        const CArray<double>& coefs = output.records()[0]->coefs();
        result.taps.assign(coefs.begin(), coefs.end());
        // Kept apart from the output's own latency so that a test can check that the two agree.
        result.recordLatency = output.records()[0]->latency();
        EXPECT_TRUE(output.records()[0]->isFir());
    }
    return result;
}

// The taps the generator should produce: the curve through knots (x, dB)
// read at the design frequencies, designed with the shared plan.
std::vector<double> expectedTaps(const std::vector<double>& xs, const std::vector<double>& db, int32_t points,
                                 double rate, double seconds, double low, double high, bool minimumPhase)
{
    // Works the filter out without the generator, so a mistake in how the generator places points
    // or converts levels shows as a difference in the taps.
    CSplineCurve curve;
    EXPECT_TRUE(curve.setup(points, 0.5, false));
    // Five steps between neighbouring design frequencies and one closing point: 5 * (points - 1) +
    // 1, which is 316 for 64 points.
    std::vector<double> fine(static_cast<size_t>(5 * points - 4));
    curve.render(xs.data(), db.data(), int32_t(xs.size()), fine.data(), 5 * points - 4, 0.0, 5);
    std::vector<double> magnitudes(static_cast<size_t>(points));
    // Only the first `points` entries are read after the render. Each is a level in dB, turned
    // into a linear magnitude here because the design takes magnitudes.
    for (int32_t k = 0; k < points; ++k)
        magnitudes[size_t(k)] = std::exp(0.11512925464970228 * fine[size_t(k)]);
    // The length is given in samples and left unrounded, 529.2 for the defaults; the plan decides
    // the tap count.
    CFirDesignPlanRef plan = getFirDesignPlan(rate, seconds * rate, points, low, high);
    EXPECT_TRUE(plan);
    std::vector<double> taps(static_cast<size_t>(plan ? plan->tapCount() : 0));
    // A missing plan has already been reported by the EXPECT above. The check keeps the helper
    // from dereferencing null, and the empty result then fails the caller's size comparison.
    if (plan) {
        EXPECT_TRUE(plan->design(magnitudes.data(), taps.data(), minimumPhase, 0));
    }
    return taps;
}

// The size check must be an ASSERT: it leaves this helper before the loop could read past the
// shorter vector. It does not end the calling test, which goes on to its next line.
void expectTapsNear(const std::vector<double>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << "tap " << i;
}

// Decibels to linear gain, exp(db * ln(10) / 20): 6 dB gives about 1.995. The factor 8.6858...,
// used with std::log in the tests, is its reciprocal and goes the other way.
double gainOf(double db)
{
    return std::exp(0.11512925464970228 * db);
}

// The tap count, latency and plan size hang together: a half length of 265 gives 2 * 265 - 1 = 529
// taps, centred on index 264, which is the latency of the linear-phase filter.
TEST(CAudioFilterFIRSplineGenTest, ShippedDefaultsGiveTheDocumentedFilter)
{
    const std::vector<double> gains = {1.0, 2.0, 0.5, 1.0, 1.3, 0.8, 1.0, 1.0, 3.0, 1.0, 0.25, 1.0, 1.0, 1.1, 0.9, 1.0};
    COrvikContext context; // the workspace path; the others run without one
    CAudioFilterGenOutput output;
    const Result r = run(shippedInputs(), gains, 44100.0, &context, &output);
    ASSERT_EQ(r.records, 1);
    EXPECT_EQ(r.taps.size(), 529u);
    EXPECT_EQ(r.latency, 264);
    CAudioFilterRecord& record = *output.records()[0];
    EXPECT_EQ(record.latency(), 264);
    ASSERT_TRUE(record.designPlan());
    EXPECT_EQ(record.designPlan()->halfLength(), 265);
    // Band k at x = k / 15.
    std::vector<double> xs, db;
    // The 16 bands cover the axis from 0 to 1 evenly, so 15 gaps separate them: band 0 sits at the
    // lowest frequency and band 15 at the highest.
    for (int32_t k = 0; k < 16; ++k) {
        xs.push_back(k / 15.0);
        db.push_back(8.685889638065037 * std::log(gains[size_t(k)]));
    }
    expectTapsNear(r.taps, expectedTaps(xs, db, 64, 44100.0, 0.012, 20.0, 20000.0, false));
    // The same again from the context's workspace.
    expectTapsNear(run(shippedInputs(), gains, 44100.0, &context).taps, r.taps);
}

TEST(CAudioFilterFIRSplineGenTest, MissingInputsOrAnUnknownElementSizeGiveNoRecord)
{
    const std::vector<double> gains(16, 1.0);
    // Each name is dropped alone from otherwise good inputs, so a failure points to that one
    // input. The latency must be 0 too, not left at the filter's usual 264.
    for (const char* name :
         {"length", "minphase", "minfreq", "maxfreq", "precision", "element-size", "element-count"}) {
        const Result r = run(shippedInputs().without(name), gains);
        EXPECT_EQ(r.records, 0) << name;
        EXPECT_EQ(r.latency, 0) << name;
    }
    // 1.6 would turn into the valid size 1 if it were cut to an integer before the check, and 16
    // single gains would then give a record.
    for (double size : {0.0, 3.0, 1.6})
        EXPECT_EQ(run(shippedInputs().set("element-size", size), gains).records, 0) << size;
    EXPECT_EQ(run(shippedInputs().without("point-count"), gains).records, 1); // optional
}

TEST(CAudioFilterFIRSplineGenTest, FlatGainsGiveAnImpulseAndItsLatency)
{
    // A gain of 1 is 0 dB at every design frequency, so the filter must pass the signal unchanged:
    // one tap of 1, at the centre for linear phase and at the very start for minimum phase.
    const std::vector<double> gains(16, 1.0);
    const Result linear = run(shippedInputs(), gains);
    ASSERT_EQ(linear.records, 1);
    EXPECT_EQ(linear.latency, 264);
    EXPECT_EQ(linear.recordLatency, 264);
    for (size_t i = 0; i < linear.taps.size(); ++i)
        EXPECT_NEAR(linear.taps[i], i == 264 ? 1.0 : 0.0, 1e-12) << i;
    const Result minimum = run(shippedInputs().set("minphase", 1.0), gains); // h = 265 is odd
    ASSERT_EQ(minimum.records, 1);
    EXPECT_EQ(minimum.latency, 0);
    EXPECT_EQ(minimum.recordLatency, 0);
    for (size_t i = 0; i < minimum.taps.size(); ++i)
        EXPECT_NEAR(minimum.taps[i], i == 0 ? 1.0 : 0.0, 1e-12) << i;
}

// Position x on the axis is log(f / low) / log(high / low), so 0 is the lowest design frequency
// and 1 the highest. Single gains are spaced evenly along it, while pairs carry their own
// frequency.
TEST(CAudioFilterFIRSplineGenTest, PointsArePlacedOnTheLogarithmicAxis)
{
    const std::vector<double> gains = {2.0, 0.5, 1.5, 0.7, 1.2, 3.0, 0.4, 1.0, 1.1, 0.9, 2.5, 0.6, 1.3, 0.8, 1.7, 0.3};
    auto db = [](double g) { return 8.685889638065037 * std::log(g); };
    {
        SCOPED_TRACE("16 gains spread over 20 positions: the last four are 0 dB");
        std::vector<double> xs, ys;
        // The spacing follows the point count, not the number of gains: gain 15 sits at 15 / 19,
        // and positions 16 to 19 have no gain of their own.
        for (int32_t k = 0; k < 20; ++k) {
            xs.push_back(k / 19.0);
            ys.push_back(k < 16 ? db(gains[size_t(k)]) : 0.0);
        }
        expectTapsNear(run(shippedInputs().set("point-count", 20.0), gains).taps,
                       expectedTaps(xs, ys, 64, 44100.0, 0.012, 20.0, 20000.0, false));
    }
    // A point count of 1 with 16 gains must not squeeze them onto one position; it acts like -1.
    for (double spread : {1.0, -1.0}) {
        SCOPED_TRACE("no spread: the gains over their own count");
        std::vector<double> xs, ys;
        for (int32_t k = 0; k < 16; ++k) {
            xs.push_back(k / 15.0);
            ys.push_back(db(gains[size_t(k)]));
        }
        expectTapsNear(run(shippedInputs().set("point-count", spread), gains).taps,
                       expectedTaps(xs, ys, 64, 44100.0, 0.012, 20.0, 20000.0, false));
    }
    {
        SCOPED_TRACE("one point: a flat curve at its level");
        const Result r = run(shippedInputs().set("point-count", 1.0).set("element-count", 1.0), {2.0});
        for (size_t i = 0; i < r.taps.size(); ++i)
            EXPECT_NEAR(r.taps[i], i == 264 ? 2.0 : 0.0, 1e-12) << i;
    }
    {
        SCOPED_TRACE("frequency and gain pairs: 0 dB outside the points' span");
        const std::vector<double> pairs = {100.0, 2.0, 1000.0, 0.5, 10000.0, 3.0};
        const Result r = run(shippedInputs().set("element-size", 2.0).set("element-count", 3.0), pairs);
        std::vector<double> xs, ys;
        // Pairs are stored flat as frequency, gain. With 20 Hz to 20 kHz the positions are about
        // 0.233 for 100 Hz, 0.566 for 1000 Hz and 0.900 for 10000 Hz.
        for (size_t i = 0; i < pairs.size(); i += 2) {
            xs.push_back(std::log(pairs[i] / 20.0) / std::log(20000.0 / 20.0));
            ys.push_back(db(pairs[i + 1]));
        }
        expectTapsNear(r.taps, expectedTaps(xs, ys, 64, 44100.0, 0.012, 20.0, 20000.0, false));
    }
}

TEST(CAudioFilterFIRSplineGenTest, FurtherListsAddTheirDecibelsEachOverItsOwnPoints)
{
    // Three points at 0 dB, then a second list of five at +6 dB: every one of
    // the five counts (not only as many as the first list has), so the sum is
    // +6 dB everywhere.
    const double six = gainOf(6.0);
    // The lists lie one after another in the points block: the first 3 doubles belong to
    // element-count and the next 5 to element-count2. The chained temporary is copied here, so
    // inputs stays good for the second use below.
    const Inputs inputs = shippedInputs().set("point-count", -1.0).set("element-count", 3.0).set("element-count2", 5.0);
    const Result r = run(inputs, {1.0, 1.0, 1.0, six, six, six, six, six});
    ASSERT_EQ(r.records, 1);
    for (size_t i = 0; i < r.taps.size(); ++i)
        EXPECT_NEAR(r.taps[i], i == 264 ? six : 0.0, 1e-12) << i;
    // Two lists at +6 dB make +12 dB; a third list counts the same way.
    const Result twelve = run(shippedInputs().set("point-count", -1.0).set("element-count", 2.0).set(
                                  "element-count3", 2.0),
                              {six, six, six, six});
    ASSERT_EQ(twelve.records, 1);
    EXPECT_NEAR(twelve.taps[264], gainOf(12.0), 1e-12);
    // Lists that claim more points than the block holds give nothing.
    EXPECT_EQ(run(inputs, {1.0, 1.0, 1.0, six, six, six, six}).records, 0);
}

TEST(CAudioFilterFIRSplineGenTest, UnworkableInputsGiveNoRecordAndEdgeValuesStayFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> gains(16, 1.0);
    // Each row replaces one input of the defaults. The large values test the limits as well as the
    // conversion to integers: 1e12 does not fit in an int32_t, while 1e9 does and must be refused
    // for its size.
    const struct
    {
        const char* name;
        double value;
    } refused[] = {
        {"length", nan},        {"length", 0.0},       {"length", -0.01},       {"length", 100.0},
        {"minphase", nan},      {"minfreq", inf},      {"maxfreq", nan},        {"precision", 1.0},
        {"precision", 1e9},     {"precision", nan},    {"element-count", -1.0}, {"element-count", 1e12},
        {"point-count", nan},   {"point-count", 1e9},  {"element-count2", -2.0},
        {"minfreq", 20000.0},   // equal to maxfreq
        {"minfreq", 30000.0},   // above maxfreq (and above Nyquist)
    };
    for (const auto& c : refused)
        EXPECT_EQ(run(shippedInputs().set(c.name, c.value), gains).records, 0) << c.name << " " << c.value;
    EXPECT_EQ(run(shippedInputs(), gains, nan).records, 0);
    EXPECT_EQ(run(shippedInputs(), gains, 0.0).records, 0);
    // One NaN among 16 gains refuses the whole filter, unlike the zero and negative gains further
    // down, which are accepted.
    std::vector<double> badGain = gains;
    badGain[7] = nan;
    EXPECT_EQ(run(shippedInputs(), badGain).records, 0);

    // Frequencies are kept between a small floor and Nyquist.
    CAudioFilterGenOutput output;
    // 40000 Hz is above half the rate, so the plan must hold 44100 / 2 = 22050 instead. The output
    // is kept because the plan is reached through its record.
    ASSERT_EQ(run(shippedInputs().set("maxfreq", 40000.0), gains, 44100.0, nullptr, &output).records, 1);
    EXPECT_EQ(output.records()[0]->designPlan()->maxFreq(), 22050.0);
    CAudioFilterGenOutput floored;
    ASSERT_EQ(run(shippedInputs().set("minfreq", -5.0), gains, 44100.0, nullptr, &floored).records, 1);
    EXPECT_EQ(floored.records()[0]->designPlan()->minFreq(), CAudioFilterFIRSplineGen::kMinFrequency);

    // Zero and negative gains, and zero or negative frequencies of pairs,
    // are floored: every tap is finite.
    std::vector<double> silent = gains;
    silent[3] = 0.0;
    silent[4] = -1.0;
    // Frequencies 0, -50 and 1000 Hz with gains 2, 0 and 1. Taken as they are, the logarithm of 0
    // is minus infinity and that of a negative number is NaN, and either could spread to all the
    // taps.
    const std::vector<double> pairs = {0.0, 2.0, -50.0, 0.0, 1000.0, 1.0};
    for (bool minimumPhase : {false, true}) {
        const Result a = run(shippedInputs().set("minphase", minimumPhase ? 1.0 : 0.0), silent);
        const Result b = run(shippedInputs().set("element-size", 2.0).set("element-count", 3.0).set(
                                 "minphase", minimumPhase ? 1.0 : 0.0),
                             pairs);
        for (const Result* r : {&a, &b}) {
            ASSERT_EQ(r->records, 1);
            for (double v : r->taps)
                EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// Adds nothing to its base; the separate name groups the tests that build elements from definition
// nodes instead of calling generate directly.
class CAudioFilterGenElementTest : public CAudioDefFixture
{
};

// Text that is no number reads as 0 without a message, just like an absent attribute, while a
// number outside the accepted types is reported.
TEST_F(CAudioFilterGenElementTest, SplineTypeIsCheckedWhenLoaded)
{
    const struct
    {
        const char* name;
        const char* type; // null: absent
        const char* message;
        int32_t read;
    } cases[] = {
        {"t0", nullptr, "", 0},
        {"t1", "2", "", 2},
        {"t2", "abc", "", 0},
        {"t3", "3", "Invalid spline type '3' specified.", 0},
        {"t4", "-1", "Invalid spline type '-1' specified.", 0},
    };
    for (const auto& c : cases) {
        CDefNode node{"audio:fltgen-firspline", c.name, {}};
        // The attribute is added only when the row has one, so t0 tests a node without it rather
        // than one with an empty value.
        if (c.type)
            node.attrs.push_back({"type", c.type});
        CObject* made = buildExpect(node, c.message);
        // The stored type is compared only on rows that expect no message; the read value of the
        // other rows is not used.
        if (!*c.message) {
            EXPECT_EQ(dynamic_cast<CAudioFilterFIRSplineGen*>(made)->splineType(), c.read);
        }
    }
}

TEST_F(CAudioFilterGenElementTest, ArrayTablesItsItemsByIndex)
{
    auto* first = buildOk<CAudioFilterFIRSplineGen>({"audio:fltgen-firspline", "first", {}});
    auto* second = buildOk<CAudioFilterFIRSplineGen>({"audio:fltgen-firspline", "second", {}});
    ASSERT_TRUE(first && second);
    // Makes an item node whose fltgen attribute names a generator by its full path, which is why
    // both generators are built before the array.
    auto item = [](const char* name, const char* index, const char* generator) {
        return CDefNode{"audio:fltgen-array-item", name, {{"index", index}, {"fltgen", generator}}};
    };
    const char* firstPath = "shared::audio.scratch.first";
    const char* secondPath = "shared::audio.scratch.second";
    auto* array = buildOk<CAudioFilterGenArray>({"audio:fltgen-array",
                                                  "array",
                                                  {},
                                                  {item("a", "0", firstPath), item("b", "2", firstPath),
                                                   item("c", "0", secondPath), item("d", "-4", secondPath)}});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getItemGenerator(0), second); // the later item with index 0
    EXPECT_EQ(array->getItemGenerator(2), first);
    // Index 1 is a gap between items 0 and 2, and 3 lies past the last one. -4 was given by item d
    // and still must not be found.
    for (int32_t index : {1, -1, 3, -4})
        EXPECT_EQ(array->getItemGenerator(index), nullptr) << index;
}

TEST_F(CAudioFilterGenElementTest, ItemsNeedAnArrayParentAndAGeneratorInRange)
{
    // Built first so that the items below can name it; the array built later serves both as their
    // parent and as the object of the wrong class.
    buildOk<CAudioFilterFIRSplineGen>({"audio:fltgen-firspline", "gen", {}});
    buildExpect({"audio:fltgen-array-item", "orphan", {{"fltgen", "shared::audio.scratch.gen"}}},
                "CAudioFilterGenArray class parent expected.");
    auto* array = buildOk<CAudioFilterGenArray>({"audio:fltgen-array", "array", {}});
    ASSERT_NE(array, nullptr);
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    } cases[] = {
        {"none", {{"index", "0"}}, "Object name attribute 'fltgen' cannot be empty."},
        {"wrongclass", {{"fltgen", "shared::audio.scratch.array"}}, "Name attribute 'fltgen' refers to object"},
        {"missing", {{"fltgen", "shared::audio.scratch.nothing"}}, "Name attribute 'fltgen' refers to a non-existent"},
        {"huge", {{"index", "1024"}, {"fltgen", "shared::audio.scratch.gen"}},
         "Invalid generator index '1024' specified: at most 1023."},
        {"fine", {{"index", "1023"}, {"fltgen", "shared::audio.scratch.gen"}}, ""},
    };
    // All rows share one array. The accepted row comes last and uses the highest index, 1023,
    // right after 1024 was refused.
    for (const auto& c : cases) {
        CObject* made = nullptr;
        const std::vector<std::string> lines =
            takeLines(build({"audio:fltgen-array-item", c.name, c.attrs}, &made, array));
        if (!*c.message) {
            EXPECT_TRUE(lines.empty()) << c.name;
        } else {
            ASSERT_FALSE(lines.empty()) << c.name;
            // rfind with start position 0 can match only at the beginning, so this tests for a
            // prefix. Some messages go on with details that the table leaves out.
            EXPECT_EQ(lines.front().rfind(c.message, 0), 0u) << c.name << ": " << lines.front();
        }
    }
}

} // namespace
} // namespace zyn
