/*
 * Checks how a view's colours are found and where they are painted. A colour set joins prefix,
 * entry and state into a name and looks it up in the palette of its source, with the default
 * colour as the answer to a bad index. A slot rectangle clips a requested area, rounds it to
 * pixels and cuts it along a grid of 128-pixel tiles. Both are also given extreme input, which has
 * to end in a bounded result.
 */
#include "UI/CViewColorSet.h"
#include "UI/CViewColorSlotRect.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A palette whose colours are told apart by their red byte.
class CViewColorSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* names[] = {"ButtonAB", "ButtonABText", "ButtonAB_Hover", "ButtonABText_Hover", "Indicator",
                               "Disabled", "DisabledText"};
        // Red runs from 10 for ButtonAB to 16 for DisabledText in the order of the names, so a
        // number in a test points to one entry. The limit 7 must match the length of the array.
        for (int i = 0; i < 7; ++i)
            palette.setColor(names[i], solidColor(uint8_t(10 + i), 0, 0));
        // The set is its own source, so it reads the palette given to it here, and other sets can
        // take it as theirs.
        set.setSource(&set);
        set.setPalette(&palette);
    }

    // No colour byte is -1, so a null colour cannot pass for an expected one.
    int redOf(const CColor* color) const { return color ? color->red(0) : -1; }

    CPalette palette;
    CViewColorSet set;
};

TEST_F(CViewColorSetTest, NamesFollowPrefixEntryAndState)
{
    set.setPrefix("ButtonAB");
    set.setColorName(1, "Text");
    // The leading slash leaves out the prefix, so the name looked up is Indicator, with red 14.
    set.setSlotColorName(0, "/Indicator");
    set.selectState("Hover");
    // The state follows the entry after an underscore: ButtonAB_Hover has red 12 and
    // ButtonABText_Hover has 13. Without a state the same entries give 10 and 11.
    EXPECT_EQ(redOf(set.getColor(0)), 12);
    EXPECT_EQ(redOf(set.getColor(1)), 13);
    set.selectState("");
    EXPECT_EQ(set.currentState(), 0);
    EXPECT_EQ(redOf(set.getColor(0)), 10);
    EXPECT_EQ(redOf(set.getColor(1)), 11);
    EXPECT_EQ(redOf(set.getSlotColor(0)), 14);
    EXPECT_EQ(redOf(set.disabledColor()), 15);
    EXPECT_EQ(redOf(set.disabledTextColor()), 16);
}

// An index outside the names is traced and answered with the default colour,
// also where it would land on another state's entry.
TEST_F(CViewColorSetTest, LookupsCheckTheirIndex)
{
    set.setPrefix("ButtonAB");
    set.setColorName(1, "Text");
    // Hover is selected once so that its entries exist as well. With two names for each state,
    // index 2 is the first that could run into them.
    set.selectState("Hover");
    set.selectState("");
    struct Case
    {
        int32_t index;
        bool slot;
        const char* trace;
    };
    const Case cases[] = {
        {2, false, "WRONG COLOR INDEX 2"},
        {-1, false, "WRONG COLOR INDEX -1"},
        {2147483647, false, "WRONG COLOR INDEX 2147483647"},
        {1, true, "WRONG SLOT INDEX 1"},
        {-5, true, "WRONG SLOT INDEX -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        CTraceCapture trace;
        // Addresses are compared, so the answer must be the palette's own default colour and not
        // just an equal one.
        EXPECT_EQ(c.slot ? set.getSlotColor(c.index) : set.getColor(c.index), &palette.defaultColor());
        EXPECT_EQ(trace.lines, std::vector<std::string>{c.trace});
    }
}

TEST_F(CViewColorSetTest, NameListsGrowOnlyWithinTheirLimit)
{
    set.updateColors();
    EXPECT_FALSE(set.isChanged());
    set.setColorName(0, "");
    EXPECT_FALSE(set.isChanged());
    // Index 5 makes the list grow to six entries, and that counts as a change.
    set.setColorName(5, "");
    EXPECT_TRUE(set.isChanged());
    EXPECT_EQ(set.colorNameCount(), 6);

    CTraceCapture trace;
    set.setColorName(-1, "x");
    // kMaxNames is 1024, one past the last usable index. Refused indexes leave the lists at their
    // length, and 1023 is still accepted below.
    set.setSlotColorName(CViewColorSet::kMaxNames, "x");
    set.setSlotColorName(2000000000, "x");
    EXPECT_EQ(set.colorNameCount(), 6);
    EXPECT_EQ(set.slotColorNameCount(), 1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Invalid color index -1", "Invalid slot color index 1024",
                                                     "Invalid slot color index 2000000000"}));
    set.setSlotColorName(CViewColorSet::kMaxNames - 1, "last");
    EXPECT_EQ(set.slotColorNameCount(), CViewColorSet::kMaxNames);
}

// A set follows its source's palette by comparing it at every lookup.
TEST_F(CViewColorSetTest, SetsFollowTheirSourcesPalette)
{
    CViewColorSet child;
    child.setSource(&set);
    child.setPrefix("Indicator");
    EXPECT_EQ(redOf(child.getColor(0)), 14);

    CPalette other;
    other.setColor("Indicator", solidColor(77, 0, 0));
    // child is not told about the switch. Its next lookup finds another palette behind its source
    // and resolves the name again, giving 77 in place of 14.
    set.setPalette(&other);
    EXPECT_EQ(redOf(child.getColor(0)), 77);

    CTraceCapture trace;
    CViewColorSet orphan;
    // orphan has no source, which gives the first trace line. child still has one, but without a
    // palette, which gives the second.
    orphan.updateColors();
    set.setPalette(nullptr);
    child.markChanged();
    child.updateColors();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"RootColors IS NULL", "PALETTE IS NULL"}));
}

// One requested rectangle with the tile counts and the first piece it should give. When columns is
// 0 the remaining fields are not compared.
struct SSlotCase
{
    const char* what;
    CViewRect requested;
    bool clipped;
    int32_t columns, rows, firstColumn;
    CPixelRect firstPiece;
};

// Slot rectangles against a clip of (0, 0, 400, 300) where clipped.
TEST(CViewColorSlotRectTest, RectanglesAreClippedAndCutIntoTilePieces)
{
    // The tile that holds the end edge counts too: 0 to 128 touches tiles 0 and 1, and the second
    // piece has no width. From 100 to 200 the first piece ends at 128 and is 28 wide. From -500 to
    // 100 the part left of 0 is cut off, leaving 100. Huge sizes stop at 257 tiles each way, and
    // NAN gives a piece without width.
    const SSlotCase cases[] = {
        {"tile width on a boundary", {0, 0, 128, 10}, false, 2, 1, 0, {0, 0, 128, 10}},
        {"edges rounded by tenths", {0.04, 0, 10, 10}, false, 1, 1, 0, {0, 0, 10, 10}},
        {"across four tiles", {100, 100, 100, 100}, true, 2, 2, 0, {100, 100, 28, 28}},
        {"outside the clip", {500, 0, 10, 10}, true, 0, 0, 0, {}},
        {"zero height", {0, 0, 10, 0}, true, 0, 0, 0, {}},
        {"starting left of the window", {-500, 0, 600, 10}, false, 1, 1, 0, {0, 0, 100, 10}},
        {"huge and unclipped", {0, 0, 1e12, 1e12}, false, 257, 257, 0, {0, 0, 128, 128}},
        {"not a number", {double(NAN), 0, 10, 10}, false, 1, 1, 0, {0, 0, 0, 10}},
    };
    for (const SSlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        CViewColorSlotRect clip;
        clip.setRequested(CViewRect{0, 0, 400, 300});
        // The clip is a slot rectangle too, and is worked out before the slot that refers to it.
        clip.setRect();
        CViewColorSlotRect slot(c.clipped ? &clip : nullptr);
        slot.setRequested(c.requested);
        slot.setRect();
        EXPECT_EQ(slot.columns(), c.columns);
        // An empty result has no pieces, so the first one must not be read.
        if (c.columns == 0)
            continue;
        EXPECT_EQ(slot.rows(), c.rows);
        EXPECT_EQ(slot.firstColumn(), c.firstColumn);
        EXPECT_EQ(slot.pieces().count(), c.columns * c.rows);
        const CPixelRect& p = slot.pieces()[0];
        EXPECT_EQ(std::vector<int32_t>({p.x, p.y, p.width, p.height}),
                  std::vector<int32_t>({c.firstPiece.x, c.firstPiece.y, c.firstPiece.width, c.firstPiece.height}));
    }
}

TEST(CViewColorSlotRectTest, PiecesAnswerOnlyInsideTheirBlock)
{
    CViewColorSlotRect slot;
    slot.setRequested(CViewRect{0, 0, 128, 10});
    slot.setRect();
    CPixelRect piece;
    // A width of 128 gives two columns and one row. Column 1 is inside that block but has nothing
    // to paint, so it is answered like the positions outside: columns 2 and -1, and row 1.
    EXPECT_TRUE(slot.pieceAt(0, 0, piece));
    EXPECT_FALSE(slot.pieceAt(1, 0, piece)); // the zero-width piece on the boundary
    EXPECT_FALSE(slot.pieceAt(2, 0, piece));
    EXPECT_FALSE(slot.pieceAt(-1, 0, piece));
    EXPECT_FALSE(slot.pieceAt(0, 1, piece));
}

} // namespace
} // namespace zyn
