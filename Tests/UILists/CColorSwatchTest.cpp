// The colour swatch's map from the entry children of its definition, and
// the spectrum container's two routines.

#include "UI/CColorSwatch.h"
#include "Tests/UILists/CListsTestSupport.h"
#include "UI/Controls/CSpectrumContainer.h"

namespace zyn::test {
namespace {

using CColorSwatchTest = CListsFixture;

TEST_F(CColorSwatchTest, EntriesByIndex)
{
    auto* swatch = find<CColorSwatch>("ui.lists.swatch");
    ASSERT_NE(swatch, nullptr);
    struct Case
    {
        int32_t index;
        const char* color;
    };
    // Indexes need be neither contiguous nor positive: -2 and 3 have names while 1, between them,
    // has none. An index without a name gives an empty text, not an error.
    const Case cases[] = {
        {0, "CSSliderBar"}, {3, "Second"}, {4, ""}, {5, ""}, {-2, "Negative"}, {6, ""}, {7, ""}, {1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowText(swatch->colorName(c.index)), c.color) << c.index;
    EXPECT_EQ(swatch->colors().count(), 4);
    // Built once: a later change of an entry changes nothing.
    ASSERT_EQ(takeMessage(swatch->getChild(0)->setAttrVerbatim(CString("color"), CString("Other"), true)), "");
    EXPECT_EQ(narrowText(swatch->colorName(0)), "CSSliderBar");
}

// Writes its name to a list shared by several displays, so a test sees the order of the refreshes
// as well as their number. The vector is held by reference and must outlive the display.
class CCountingDisplay : public CSpectrumContainer::CurveDisplay
{
public:
    CCountingDisplay(std::vector<std::string>& calls, const char* name) : m_calls(calls), m_name(name) {}
    void refreshDisplay() override { m_calls.push_back(m_name); }

private:
    std::vector<std::string>& m_calls;
    const char* m_name;
};

TEST(CSpectrumContainerTest, CurvesWithDataAndTheirRefresh)
{
    const uint8_t zeros[3] = {0, 0, 0};
    const uint8_t oneSet[3] = {0, 2, 0};
    const CSpectrumContainer::CurveData empty{0};
    const CSpectrumContainer::CurveData one{1};
    struct Case
    {
        const char* name;
        int32_t flagCount;
        const uint8_t* flags;
        const CSpectrumContainer::CurveData* data;
        bool passes;
    };
    // Each failing case breaks one condition and leaves the others good; the last one meets them
    // all. The set flag is in the middle, so a check of the first flag alone would fail that case.
    const Case cases[] = {
        {"no flags", 0, oneSet, &one, false},       {"negative flag count", -1, oneSet, &one, false},
        {"all flags clear", 3, zeros, &one, false}, {"no data", 3, oneSet, nullptr, false},
        {"no points", 3, oneSet, &empty, false},    {"one point", 3, oneSet, &one, true},
    };
    for (const Case& c : cases) {
        CSpectrumContainer::Curve curve;
        curve.flagCount = c.flagCount;
        curve.flags = c.flags;
        curve.data = c.data;
        EXPECT_EQ(CSpectrumContainer::checkFlagsAndCount(curve), c.passes) << c.name;
    }

    std::vector<std::string> calls;
    CCountingDisplay a(calls, "a"), b(calls, "b"), c(calls, "c");
    CSpectrumContainer::Curve first, second, third;
    first.display = &a;
    second.display = &b;
    third.display = &c;
    CSpectrumContainer container;
    // Both pairs are switched off, so even the views that are set must not be refreshed.
    container.pairs[0] = {false, &first, &second};
    container.pairs[1] = {false, &third, nullptr};
    EXPECT_EQ(CSpectrumContainer::refreshLinkedViews(container), nullptr);
    EXPECT_TRUE(calls.empty());
    // Pairs go in array order, and within a pair the first curve comes before the second. The
    // missing curve of pair 0 is skipped, which gives a, then c and b.
    container.pairs[0] = {true, &first, nullptr};
    container.pairs[1] = {true, &third, &second};
    EXPECT_EQ(CSpectrumContainer::refreshLinkedViews(container), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "b"}));
}

} // namespace
} // namespace zyn::test
