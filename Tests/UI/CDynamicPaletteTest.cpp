#include "UI/CDynamicPalette.h"
#include "UI/CDynamicColor.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zyn {
namespace {

// DynamicColorTree.xml with lists of greys: a colour's list entry i is grey
// base + i, its fixed colour grey base + 100.
class CDynamicPaletteTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        ASSERT_EQ(load("DynamicColorTree.xml"), "");
        palette = dynamic_cast<CDynamicPalette*>(root->findObject("pal"));
        ASSERT_NE(palette, nullptr);
        palette->setDefaultColor(solidColor(1, 1, 1));
        fill("Plain", 10, 4, true);
        fill("Series", 20, 2, true);
        fill("Chain", 30, 1, false);
        fill("Middle", 40, 1, true);
        fill("End", 50, 3, true);
        fill("SeriesChain", 60, 1, true);
        fill("Loop", 70, 1, false);
        fill("Loop2", 80, 1, false);
        fill("Broken", 90, 2, false);
    }

    void fill(const char* name, uint8_t base, int count, bool fixed)
    {
        auto* color = dynamic_cast<CDynamicColor*>(root->findObject((std::string("pal.") + name).c_str()));
        ASSERT_NE(color, nullptr) << name;
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(color->addListColor(solidColor(uint8_t(base + i), 0, 0)));
        if (fixed)
            color->setFixedColor(solidColor(uint8_t(base + 100), 0, 0));
    }

    // The red of the colour found, as a number.
    int red(const char* name, double position) { return palette->findColor(name, position)->red(0); }

    CDynamicPalette* palette = nullptr;
};

TEST_F(CDynamicPaletteTest, LookupsFollowReferencesAndPickByPosition)
{
    struct Case
    {
        const char* name;
        double position;
        int red;
        std::vector<std::string> traces;
    };
    const Case cases[] = {
        // Plain entries pick from the list, whatever their fixed colour:
        // round half away from zero of position x (n - 1).
        {"Plain", 0.0, 10, {}},
        {"Plain", 0.5, 12, {}},  // 1.5 -> 2
        {"Plain", 0.49, 11, {}}, // 1.47 -> 1
        {"Plain", 1.0, 13, {}},
        {"Plain", 1.5, 10, {}},  // 4.5 -> 5, out of range: the first
        {"Plain", -0.2, 10, {}}, // -0.6 -> -1
        {"Plain", std::numeric_limits<double>::quiet_NaN(), 10, {}},
        // Series entries answer with their fixed colour.
        {"Series", 1.0, 120, {}},
        // Chains end at the last colour that resolves.
        {"Chain", 1.0, 52, {}},
        {"SeriesChain", 0.0, 150, {}},
        {"Middle", 0.5, 51, {}},
        // A loop stops at the cap, on one of its two colours.
        {"Loop", 0.0, 70, {"Dynamic color references nested too deeply (level 16) // pal.Loop"}},
        // An empty list gives the fallback, untraced.
        {"Empty", 0.5, 1, {}},
        // A reference that finds nothing leaves the colour's own list.
        {"Broken", 1.0, 91, {}},
        {"Missing", 0.0, 1, {"Color not found: 'Missing' // pal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.position));
        CTraceCapture trace;
        EXPECT_EQ(red(c.name, c.position), c.red);
        EXPECT_EQ(trace.lines, c.traces);
    }
}

TEST_F(CDynamicPaletteTest, EntriesNeverOutliveTheirColours)
{
    CObject::destroyTree(root->findObject("pal.End"));
    // The chain now ends at "Middle"; "End" is an unknown name.
    EXPECT_EQ(red("Chain", 0.0), 40);
    CTraceCapture trace;
    EXPECT_EQ(red("End", 0.0), 1);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Color not found: 'End' // pal"});

    // Entries set by code name any dynamic colour by its path.
    palette->setSeriesEntry("Other", "pal.Plain");
    EXPECT_EQ(red("Other", 0.0), 110);
}

// Colour sets keep the pointers they resolved until the palette's next
// update: a list filled anew reuses its entries, so they never dangle.
TEST_F(CDynamicPaletteTest, ListsHaveABoundAndKeepTheirStorage)
{
    auto* plain = dynamic_cast<CDynamicColor*>(root->findObject("pal.Plain"));
    ASSERT_NE(plain, nullptr);
    const CColor* held = palette->findColor("Plain", 0.0);
    plain->clearList();
    EXPECT_EQ(red("Plain", 0.0), 1);
    EXPECT_TRUE(plain->addListColor(solidColor(5, 0, 0)));
    EXPECT_EQ(held->red(0), 5);
    EXPECT_EQ(palette->findColor("Plain", 0.7), held);

    auto* empty = dynamic_cast<CDynamicColor*>(root->findObject("pal.Empty"));
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < CDynamicColor::kMaxListColors; ++i)
        ASSERT_TRUE(empty->addListColor(solidColor(2, 0, 0)));
    EXPECT_FALSE(empty->addListColor(solidColor(3, 0, 0)));
    EXPECT_EQ(empty->listCount(), CDynamicColor::kMaxListColors);
    EXPECT_EQ(red("Empty", 1.0), 2);
}

} // namespace
} // namespace zyn
