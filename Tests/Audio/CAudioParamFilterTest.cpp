/*
 * Drives the band-frequency parameter filter and its base class through a collector, checking the
 * destination values that follow from source changes. A definition element supplies two name
 * lists, the filter made from it is initialised with those lists and run once, and from then on
 * setting a source rewrites the destinations inside the same call. Sources are described before
 * the filter runs, so that the first computation has values to read. The fixture's collector is
 * the shared state: the tests and the filters look up the same parameters in it by name.
 */
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamFilterMB.h"
#include "Audio/CAudioParamFilterMBDef.h"

#include "Tests/Audio/CAudioParamTestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Owning name lists cannot be copied; tests fill them in place.
struct CNames
{
    explicit CNames(std::initializer_list<const char*> list)
    {
        for (const char* name : list)
            items.add(new CString(name));
    }
    // Names run from p0 to p(count - 1), so nine names end at p8, and a count of 0 gives an empty
    // list.
    explicit CNames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            items.add(new CString(("p" + std::to_string(i)).c_str()));
    }
    // When a CNames is a temporary argument, this list lasts until the end of the statement that
    // passes it.
    CPtrArray<CString> items;
};

// The tolerance is relative: 2e-8 for an expected 20000. Expected values must be positive, since 0
// would demand an exact match and a negative one would give a negative tolerance.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A fatal failure here leaves this helper, not the calling test, and keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], expected[i] * 1e-12) << i;
}

// count bands spaced geometrically from lo to hi, from the closed form.
std::vector<double> geometricBands(int count, double lo, double hi)
{
    // Needs at least two bands, as one would divide 0 by 0. Four bands from 20 to 20000 take the
    // powers 0, 1/3, 2/3 and 1 of the ratio 1000: 20, 200, 2000, 20000.
    std::vector<double> bands;
    for (int i = 0; i < count; ++i)
        bands.push_back(lo * std::pow(hi / lo, i / double(count - 1)));
    return bands;
}

class CAudioParamFilterTest : public CAudioParamFixture
{
protected:
    // The definition element with these attributes; null when it failed,
    // with the message kept.
    CAudioParamFilterMBDef* define(const char* src, const char* dst, bool octaves = false)
    {
        // A null pointer leaves the attribute out, while an empty string sets it to empty text, so
        // a test can tell the two cases apart.
        CAttrMap attrs;
        if (src)
            attrs.setText("src", src);
        if (dst)
            attrs.setText("dst", dst);
        if (octaves)
            attrs.setText("is-iso", "true");
        CAudioParamFilterMBDef* def = nullptr;
        // The counter gives each element its own name, as one test may define several under the
        // same plugin.
        const std::string name = "filter" + std::to_string(++m_defs);
        message = takeMessage(plugin->createChild(def, "audio:param-filter-mb", name.c_str(), false, nullptr, &attrs));
        return message.empty() ? def : nullptr;
    }

    // A filter made, initialised and run as a process does.
    std::unique_ptr<CAudioParamLinkedFilter> attach(const char* src, const char* dst, bool octaves = false)
    {
        CAudioParamFilterMBDef* def = define(src, dst, octaves);
        // ASSERT_NE cannot be used in a function that returns a value, hence the expectation
        // followed by an explicit return.
        EXPECT_NE(def, nullptr) << message;
        if (!def)
            return nullptr;
        // The caller owns the filter. Resetting the pointer destroys it, which also takes it off
        // its sources' filter counts.
        std::unique_ptr<CAudioParamLinkedFilter> filter(def->newFilter());
        EXPECT_EQ(takeMessage(filter->init(def, collector, def->sourceNames(), def->destinationNames())), "");
        filter->run(0.0);
        return filter;
    }

    void set(CAudioParam* p, int32_t group, std::vector<double> values)
    {
        // Starting at element 0 and truncating replaces the group's whole content, so a shorter
        // list leaves no old values behind it.
        CTestChange change(p->info().layout(), group, 0, std::move(values), true);
        p->setValues(change.record, nullptr, CAudioParamChangeContext());
    }

    // Outcome of the latest define(), empty on success.
    std::string message;

private:
    int32_t m_defs = 0;
};

TEST_F(CAudioParamFilterTest, DefinitionReadsTheNameLists)
{
    // Empty pieces between commas are dropped: "a,,b," gives a and b, while ",," leaves no name
    // and fails with the same message as a missing attribute.
    const struct
    {
        const char* src;
        const char* dst;
        std::vector<std::string> sources;
        std::vector<std::string> destinations;
        const char* message;
    } cases[] = {
        {"bandcount", "freqs", {"bandcount"}, {"freqs"}, ""},
        {"a,,b,", ",x", {"a", "b"}, {"x"}, ""},
        {",,", "freqs", {}, {}, "No source parameters defined."},
        {nullptr, "freqs", {}, {}, "No source parameters defined."},
        {"bandcount", "", {}, {}, "No destination parameters defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.src ? c.src : "(none)") << " / " << c.dst);
        CAudioParamFilterMBDef* def = define(c.src, c.dst);
        EXPECT_EQ(message, c.message);
        if (!def)
            continue;
        std::vector<std::string> sources;
        std::vector<std::string> destinations;
        for (int32_t i = 0; i < def->sourceNames().count(); ++i)
            sources.push_back(narrowText(*def->sourceNames()[i]));
        for (int32_t i = 0; i < def->destinationNames().count(); ++i)
            destinations.push_back(narrowText(*def->destinationNames()[i]));
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(destinations, c.destinations);
    }
}

TEST_F(CAudioParamFilterTest, FilterTakesOneToNineSourcesAndDestinations)
{
    // The limits hold without a definition, which is null here. In the last case both lists name
    // p0 to p8, so the same parameters stand on both sides; the filter is initialised but not run.
    const struct
    {
        int32_t sources;
        int32_t destinations;
        const char* message;
    } cases[] = {
        {0, 1, "Not enough source parameters 0 defined in the param filter (required 1)."},
        {10, 1, "Too many source parameters 10 defined in the param filter."},
        {1, 0, "Not enough destination parameters 0 defined in the param filter (required 1)."},
        {1, 10, "Too many destination parameters 10 defined in the param filter."},
        {9, 9, ""},
    };
    for (const auto& c : cases) {
        CAudioParamFilterMB filter;
        EXPECT_EQ(takeMessage(filter.init(nullptr, collector, CNames(c.sources).items, CNames(c.destinations).items)), c.message);
        if (!*c.message) {
            EXPECT_EQ(filter.sourceCount(), 9);
            EXPECT_EQ(filter.destination(8), collector->getParam("p8")); // created by the collector
        }
    }
}

TEST_F(CAudioParamFilterTest, BandFrequenciesFollowTheBandCountOfEachGroup)
{
    // A semicolon separates groups and a comma separates elements, so this is one count for each
    // of two groups: 16 and 4.
    CAudioParam* count = described("bandcount", realInfo("bandcount", "16;4"));
    CAudioParam* freqs = described("freqs", realInfo("freqs", "0"));
    auto filter = attach("bandcount", "freqs");
    EXPECT_TRUE(filter->isAttached());
    EXPECT_EQ(count->filterCount(), 1);
    // Attaching computes every group from the present counts.
    const std::vector<double> sixteen = groupOf(freqs->values(), 0);
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen.front(), 20.0);
    // With sixteen bands, index 5 is a third of the way up: 20 * 1000^(5/15) = 200.
    EXPECT_NEAR(sixteen[5], 200.0, 1e-9);
    EXPECT_NEAR(sixteen.back(), 20000.0, 1e-8);
    expectNear(groupOf(freqs->values(), 1), geometricBands(4, 20, 20000));

    // One group's count rewrites that group's list only.
    set(count, 1, {8});
    expectNear(groupOf(freqs->values(), 1), geometricBands(8, 20, 20000));
    // Compared exactly with the copy taken earlier, since a group that was not rewritten keeps its
    // very bits.
    EXPECT_EQ(groupOf(freqs->values(), 0), sixteen);

    // A count for all groups leaves one list, as template and group 0.
    set(count, CAudioParamChange::kAllGroups, {3});
    EXPECT_EQ(freqs->values().groupCount(), 1);
    expectNear(groupOf(freqs->values(), 0), geometricBands(3, 20, 20000));
    expectNear(std::vector<double>(freqs->values().templateValues(),
                                   freqs->values().templateValues() + freqs->values().templateCount()),
               geometricBands(3, 20, 20000));

    filter.reset();
    EXPECT_EQ(count->filterCount(), 0);
}

TEST_F(CAudioParamFilterTest, EverySourceChangeRecomputesEveryDestination)
{
    // Position in the lists decides the role: count, lower and upper limit as sources, then
    // frequencies, two fits and the number of bands as destinations.
    CAudioParam* count = described("bandcount", realInfo("bandcount", "3"));
    CAudioParam* lo = described("lo", realInfo("lo", "100"));
    CAudioParam* hi = described("hi", realInfo("hi", "400"));
    CAudioParam* freqs = described("freqs", realInfo("freqs", "0"));
    CAudioParam* fit1 = described("fit1", realInfo("fit1", "0"));
    CAudioParam* fit2 = described("fit2", realInfo("fit2", "0"));
    CAudioParam* bands = described("bands", realInfo("bands", "0"));
    auto filter = attach("bandcount,lo,hi", "freqs,fit1,fit2,bands");
    // Three bands from 100 to 400 have the ratio sqrt(400 / 100) = 2.
    expectNear(groupOf(freqs->values(), 0), {100, 200, 400});
    // The fits for a band ratio of 2.
    expectNear(groupOf(fit1->values(), 0), {1.5270908767103013});
    expectNear(groupOf(fit2->values(), 0), {0.5167741052799999});
    EXPECT_EQ(groupOf(bands->values(), 0), std::vector<double>{3});

    // The steps build on one another. With hi at 900 the ratio is sqrt(900 / 100) = 3. Raising lo
    // to 900 empties the range, and 990 serves as the upper end for that computation while hi
    // itself stays 900, so lo at 25 then gives sqrt(900 / 25) = 6 and the list 25, 150, 900. A
    // count of 1 leaves just the lower limit.
    const struct
    {
        CAudioParam* param;
        double value;
        std::vector<double> frequencies;
    } steps[] = {
        {hi, 900, {100, 300, 900}},
        {lo, 900, {900, std::sqrt(900.0 * 990.0), 990}}, // an empty range is widened by a tenth
        {lo, 25, {25, 150, 900}},
        {count, 1, {25}},
    };
    for (const auto& step : steps) {
        set(step.param, 0, {step.value});
        expectNear(groupOf(freqs->values(), 0), step.frequencies);
    }
    // The last step left a single band, which has no neighbour to form a ratio with, and both fits
    // become 1.
    EXPECT_EQ(groupOf(fit1->values(), 0), std::vector<double>{1});
    EXPECT_EQ(groupOf(fit2->values(), 0), std::vector<double>{1});
    EXPECT_EQ(groupOf(bands->values(), 0), std::vector<double>{1});
}

TEST_F(CAudioParamFilterTest, WritesHoldEverySourceLocked)
{
    CAudioParam* count = described("bandcount", realInfo("bandcount", "3"));
    CAudioParam* lo = described("lo", realInfo("lo", "100"));
    CAudioParam* freqs = described("freqs", realInfo("freqs", "0"));
    auto filter = attach("bandcount,lo", "freqs");
    CRecordingListener listener;
    // Attached after the filter has run, so the first computation is not recorded.
    listener.attach(collector, freqs);
    std::vector<bool> othersFree;
    // The hook runs while freqs is being written, the moment at which the locks must be held. It
    // looks at lo, which is not the source being changed.
    listener.hook = [&](const CAudioParamChangeNotification&) {
        othersFree.push_back(isFreeForOthers(lo->lock()));
        othersFree.push_back(isFreeForOthers(freqs->lock()));
    };
    set(count, 0, {4});
    // Two entries also mean that one source change gives exactly one notification of freqs.
    EXPECT_EQ(othersFree, (std::vector<bool>{false, false}));
    EXPECT_TRUE(isFreeForOthers(lo->lock()));
    EXPECT_TRUE(isFreeForOthers(count->lock()));
}

TEST_F(CAudioParamFilterTest, OctaveSeriesComeFromTheSelector)
{
    // With is-iso set, the 4 selects a series and is not a band count: the result has ten bands.
    described("fraction", realInfo("fraction", "4"));
    described("x", realInfo("x", "0"));
    described("y", realInfo("y", "0"));
    CAudioParam* freqs = described("freqs", realInfo("freqs", "0"));
    CAudioParam* bands = described("bands", realInfo("bands", "0"));
    auto filter = attach("fraction", "freqs,x,y,bands", true);
    // Exact comparison works because 31.25 and its doublings have exact binary values.
    EXPECT_EQ(groupOf(freqs->values(), 0),
              (std::vector<double>{31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}));
    EXPECT_EQ(groupOf(bands->values(), 0), std::vector<double>{10});
}

TEST_F(CAudioParamFilterTest, DestinationsWithoutValuesYetAreSkipped)
{
    CAudioParam* count = described("bandcount", realInfo("bandcount", "4"));
    CAudioParam* freqs = collector->getParam("freqs"); // no description yet
    auto filter = attach("bandcount", "freqs");
    EXPECT_FALSE(freqs->values().isValid());
    // Once described, the next change of a source computes it.
    freqs->setInfo(realInfo("freqs", "0"), nullptr, CAudioParamChangeContext());
    set(count, 0, {5});
    expectNear(groupOf(freqs->values(), 0), geometricBands(5, 20, 20000));
    // A run that skipped a destination must not leave a lock held afterwards.
    EXPECT_TRUE(isFreeForOthers(count->lock()));
    EXPECT_TRUE(isFreeForOthers(freqs->lock()));
}

TEST_F(CAudioParamFilterTest, DestinationsOfWiderElementsAreLeftAlone)
{
    described("bandcount", realInfo("bandcount", "16"));
    CAudioParam* wide = described("wide", realInfo("wide", "7 8", 2));
    auto filter = attach("bandcount", "wide");
    // Sixteen single frequencies would be read as sixteen pairs.
    EXPECT_EQ(groupOf(wide->values(), 0), (std::vector<double>{7, 8}));
}

TEST_F(CAudioParamFilterTest, ASourceListedTwiceIsDetachedTwice)
{
    CAudioParam* count = described("bandcount", realInfo("bandcount", "4"));
    described("freqs", realInfo("freqs", "0"));
    auto filter = attach("bandcount,bandcount", "freqs");
    // Each mention in the list registers the filter once more, so destruction has to undo both, or
    // a registration would outlive the filter.
    EXPECT_EQ(count->filterCount(), 2);
    filter.reset();
    EXPECT_EQ(count->filterCount(), 0);
}

// The element-by-element mapping of the base: the first destination is the
// sum of the two sources, the second keeps its values.
class CSumFilter : public CAudioParamLinkedFilter
{
public:
    // mapElement() reads sources[1] without a check, so initialisation must insist on two sources.
    int32_t getMinSrcCount() const override { return 2; }
    int32_t getMinDstCount() const override { return 1; }

protected:
    int32_t mapElement(SSlot* sources, int32_t group, int32_t element, double* out) override
    {
        out[0] = valueAt(sources[0], group, element) + valueAt(sources[1], group, element);
        // The number of outputs computed. The second destination has no new value and keeps its
        // own.
        return 1;
    }

private:
    static double valueAt(const SSlot& slot, int32_t group, int32_t element)
    {
        const CAudioParamStorage& s = *slot.storage;
        // Sources may differ in length, and a missing group or element counts as 0. Both bounds
        // are tested before the read. Indexing by element alone assumes one value per element.
        return group < s.groupCount() && element < s.elementCount(group) ? s.values(group)[element] : 0.0;
    }
};

TEST_F(CAudioParamFilterTest, BaseMapsElementByElement)
{
    CAudioParam* a = described("a", realInfo("a", "1,2,3"));
    described("b", realInfo("b", "10,20"));
    CAudioParam* sum = described("sum", realInfo("sum", "0"));
    CAudioParam* kept = described("kept", realInfo("kept", "5,6,7"));
    CSumFilter filter;
    ASSERT_EQ(takeMessage(filter.init(nullptr, collector, CNames({"a", "b"}).items, CNames({"sum", "kept"}).items)), "");
    filter.run(0.0);
    // The third element has no partner in b: 3 + 0 = 3.
    EXPECT_EQ(groupOf(sum->values(), 0), (std::vector<double>{11, 22, 3}));
    EXPECT_EQ(groupOf(kept->values(), 0), (std::vector<double>{5, 6, 7}));

    // A change of one element maps that element only...
    CTestChange one(a->info().layout(), 0, 1, {100});
    a->setValues(one.record, nullptr, CAudioParamChangeContext());
    // Element 1 becomes 100 + 20 = 120, and its neighbours 11 and 3 stay.
    EXPECT_EQ(groupOf(sum->values(), 0), (std::vector<double>{11, 120, 3}));
    // ...and a truncating one everything up to the longest source.
    CTestChange first(a->info().layout(), 0, 0, {0}, true);
    a->setValues(first.record, nullptr, CAudioParamChangeContext());
    // Now a holds just 0, so b is the longest source with two elements: 0 + 10 and 0 + 20. The
    // third element goes from both destinations, even from the one whose values are not computed.
    EXPECT_EQ(groupOf(sum->values(), 0), (std::vector<double>{10, 20}));
    EXPECT_EQ(groupOf(kept->values(), 0), (std::vector<double>{5, 6}));
}

} // namespace
} // namespace zyn
