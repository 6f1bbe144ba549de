/*
 * Checks layout areas, which keep their sizes, borders and ratios in cells of one graph shared by
 * the whole tree. A setter writes a constant or installs a formula over other cells, so a later
 * change to a parent's cell reaches the child without another call. Settings that need a new
 * layout put the area or its parent on the graph's list of areas to arrange, and tests empty that
 * list first to see what a single call adds.
 */
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"

#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zyn {
namespace {

using A = CViewArea;
using G = CValueGraph;

// The first argument only serves to reach the graph; another area of the same tree would give the
// same answer.
bool listed(const CViewArea& any, CValueGraph::List list, const CViewArea* area)
{
    const CValueGraph::AreaList* entries = any.graph()->list(list);
    if (!entries)
        return false;
    for (CViewArea* a : *entries)
        if (a == area)
            return true;
    return false;
}

// Empties all four work lists, so that what is listed afterwards comes from the call under test.
void clearLists(CViewArea& any)
{
    for (G::List list : {G::kToArrange, G::kToUpdate, G::kToRepaint, G::kChanged})
        any.graph()->releaseList(any.graph()->takeList(list));
}

class CViewAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<CViewArea>(nullptr, nullptr, false);
        // The last argument makes an area scrollable. Only parent is, which gives it six cells
        // more than child, 31 against 25.
        parent = new CViewArea(nullptr, root.get(), true);
        child = new CViewArea(nullptr, parent, false);
        clearLists(*root);
    }
    void TearDown() override
    {
        // Children are deleted before their parent, and root goes last with the fixture. child may
        // be null after a test has deleted it, which delete accepts.
        delete child;
        delete parent;
    }

    std::unique_ptr<CViewArea> root;
    CViewArea* parent = nullptr;
    CViewArea* child = nullptr;
};

TEST_F(CViewAreaTest, NewAreasStartWithTheirCellsAndScheduleTheirParent)
{
    EXPECT_EQ(root->placement(), A::kFull);
    EXPECT_EQ(root->root(), root.get());
    EXPECT_EQ(child->root(), root.get());
    EXPECT_EQ(child->graph(), root->graph());
    EXPECT_EQ(child->placement(), A::kUnplaced);
    EXPECT_EQ(child->cellCount(), 25);
    EXPECT_EQ(parent->cellCount(), 31);
    // The ratio cells belong to scrollable areas, so child has none and gets the id that names no
    // cell.
    EXPECT_EQ(child->cellId(A::kRatioX), G::kNoCell);
    for (CViewArea* a : {child, parent}) {
        EXPECT_EQ(a->value(A::kMaxWidth), 999999.0f);
        EXPECT_EQ(a->value(A::kMaxHeight), 999999.0f);
    }
    EXPECT_EQ(parent->value(A::kRatioX), 1.0f);
    EXPECT_EQ(parent->value(A::kRatioY), 1.0f);

    // Making a child and destroying it both schedule the parent, so the lists are emptied between
    // the two steps to tell them apart.
    auto* extra = new CViewArea(nullptr, child, false);
    EXPECT_TRUE(listed(*root, G::kToArrange, child));
    EXPECT_EQ(child->childCount(), 1);
    clearLists(*root);
    delete extra;
    EXPECT_TRUE(listed(*root, G::kToArrange, child));
    EXPECT_EQ(child->childCount(), 0);
}

TEST_F(CViewAreaTest, SettingsScheduleTheAreaOrItsParent)
{
    struct Case
    {
        const char* what;
        void (*apply)(CViewArea& area);
        bool schedulesSelf;
        bool schedulesParent;
    };
    // Alignment, a new row and placement schedule the parent, while the two inline settings
    // schedule the area itself. An alignment-h that stays 0 schedules nothing, but the inline
    // alignment schedules even when it is set to the value it has.
    const Case cases[] = {
        {"alignment-h changed", [](CViewArea& a) { a.setAlignmentH(1); }, false, true},
        {"alignment-h unchanged", [](CViewArea& a) { a.setAlignmentH(0); }, false, false},
        {"alignment-v changed", [](CViewArea& a) { a.setAlignmentV(-1); }, false, true},
        {"inline alignment unchanged", [](CViewArea& a) { a.setInlineAlignmentH(0); }, true, false},
        {"inline vertical", [](CViewArea& a) { a.setInlineVertical(true); }, true, false},
        {"new inline row", [](CViewArea& a) { a.setNewInlineRow(true); }, false, true},
        {"placement", [](CViewArea& a) { a.setPlacement(A::kOverlay); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an area in its starting state. Making it already schedules parent, so the
        // lists are cleared only afterwards.
        CViewArea area(nullptr, parent, false);
        clearLists(*root);
        c.apply(area);
        EXPECT_EQ(listed(*root, G::kToArrange, &area), c.schedulesSelf);
        EXPECT_EQ(listed(*root, G::kToArrange, parent), c.schedulesParent);
    }
    // A root area ignores its placement; its alignment is kept, scheduling
    // nothing.
    clearLists(*root);
    root->setPlacement(A::kInline);
    root->setAlignmentH(1);
    EXPECT_EQ(root->placement(), A::kFull);
    EXPECT_EQ(root->alignmentH(), 1);
    EXPECT_EQ(root->graph()->list(G::kToArrange), nullptr);
}

TEST_F(CViewAreaTest, ScrollerPlacementsNeedAScrollableParent)
{
    CTraceCapture trace;
    child->setPlacement(A::kScrollerV);
    EXPECT_EQ(child->placement(), A::kScrollerV);
    EXPECT_TRUE(trace.lines.empty());
    // Areas made below a scroll bar carry its flag.
    CViewArea below(nullptr, child, false);
    EXPECT_TRUE(below.isScrollBar());

    // plain is not scrollable, so the scroller placement asked for below it falls back to inline.
    // The scroll bar flag is set all the same, although neither plain nor parent carries it.
    CViewArea plain(nullptr, parent, false);
    CViewArea refused(nullptr, &plain, false);
    refused.setPlacement(A::kScrollerH);
    EXPECT_EQ(refused.placement(), A::kInline);
    EXPECT_TRUE(refused.isScrollBar());
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Invalid placement 10, parent view does not support scrolling"});
}

TEST_F(CViewAreaTest, LimitsAndBordersBecomeConstantsOrFormulas)
{
    // Both outer borders together take 5 + 7 = 12 from every width worked out as a share of the
    // available 200.
    child->setOuterBorderLeft(5);
    child->setOuterBorderRight(7);
    root->graph()->setConstant(child->cellId(A::kAvailableWidth), 200.0);
    struct Case
    {
        const char* what;
        void (*apply)(CViewArea& a);
        int32_t cell;
        float expected;
    };
    // Ratios are held between 0 and 1 before the borders come off: 150% counts as 100% and gives
    // 200 - 12 = 188, -20% counts as 0 and gives -12, and 50% gives 100 - 12 = 88. A balanced
    // width with no placed children divides by 1. Fixed widths below 0 become 0, but an inner
    // border may stay negative.
    const Case cases[] = {
        {"max-width 150%", [](CViewArea& a) { a.setMaxWidthRatio(1.5); }, A::kMaxWidth, 188.0f},
        {"max-width -20%", [](CViewArea& a) { a.setMaxWidthRatio(-0.2); }, A::kMaxWidth, -12.0f},
        {"min-width 50%", [](CViewArea& a) { a.setMinWidthRatio(0.5); }, A::kMinWidth, 88.0f},
        {"min-width balanced, nothing placed", [](CViewArea& a) { a.setMinWidthBalanced(); }, A::kMinWidth, 188.0f},
        {"min-width -3", [](CViewArea& a) { a.setMinWidth(-3); }, A::kMinWidth, 0.0f},
        {"max-height 40", [](CViewArea& a) { a.setMaxHeight(40); }, A::kMaxHeight, 40.0f},
        {"compact width -1", [](CViewArea& a) { a.setCompactWidth(-1); }, A::kCompactWidth, 0.0f},
        {"inner border left -2", [](CViewArea& a) { a.setInnerBorderLeft(-2); }, A::kInnerLeft, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(*child);
        EXPECT_FLOAT_EQ(child->value(c.cell), c.expected);
    }
    EXPECT_FALSE(child->isAutoCompactWidth());
    // The balanced share follows the parent's count of placed children.
    child->setMinWidthBalanced();
    // Writing the count directly is enough, because the formula in child reads this cell: 200 / 4
    // - 12 = 38.
    root->graph()->setConstant(parent->cellId(A::kPlacedCount), 4.0);
    EXPECT_FLOAT_EQ(child->value(A::kMinWidth), 200.0f / 4 - 12);

    // One pool constant per fraction.
    const int32_t constants = root->graph()->constantCount();
    // The fraction 0.5 is already in the pool from the minimum width of child, so this formula
    // uses the same entry.
    parent->setMaxWidthRatio(0.5);
    EXPECT_EQ(root->graph()->constantCount(), constants);
}

TEST_F(CViewAreaTest, CompactMinimaAndScrollCellsFollowTheScrollableFlag)
{
    for (CViewArea* a : {child, parent}) {
        a->setCompactWidth(100);
        a->setInnerBorderLeft(2);
        a->setInnerBorderRight(3);
        a->setScrollerWidth(12);
        a->setMinWidthCompact();
        a->setOffsetX(0.5);
        a->setRatioX(0.1);
    }
    // The compact minimum is the compact width plus inner borders, 100 + 2 + 3 = 105. A scrollable
    // area adds its scroller, 105 + 12 = 117. child has no scroller cell, so setting it did
    // nothing and it reads 0.
    EXPECT_FLOAT_EQ(child->value(A::kMinWidth), 105.0f);
    EXPECT_FLOAT_EQ(parent->value(A::kMinWidth), 117.0f);
    EXPECT_FLOAT_EQ(parent->value(A::kOffsetX), 0.5f);
    EXPECT_FLOAT_EQ(parent->value(A::kRatioX), 0.1f);
    EXPECT_EQ(child->value(A::kScrollerWidth), 0.0f);

    // The minimum is held between 1e-4 and 1, so 2 becomes 1 and 0 becomes 1e-4. It acts when a
    // ratio is set: with a minimum of 0.8, a ratio of 0.5 is stored as 0.8.
    parent->setMinRatioX(2.0);
    EXPECT_EQ(parent->minRatioX(), 1.0);
    EXPECT_FLOAT_EQ(parent->value(A::kRatioX), 0.1f); // the ratio keeps its value until set again
    parent->setMinRatioX(0.0);
    EXPECT_EQ(parent->minRatioX(), 1e-4);
    parent->setMinRatioX(0.8);
    parent->setRatioX(0.5);
    EXPECT_FLOAT_EQ(parent->value(A::kRatioX), 0.8f);
}

// Destroying an area frees its cells; formulas elsewhere that read them
// become 0 and keep no registration.
TEST_F(CViewAreaTest, DestroyedAreasLeaveNoReaders)
{
    CValueProgram formula;
    // The parent reads a cell of its child, so the reader outlives the cell it reads.
    formula.push(G::kPushCell, child->cellId(A::kWidth));
    root->graph()->setConstant(child->cellId(A::kWidth), 40.0);
    ASSERT_TRUE(root->graph()->setFormula(parent->cellId(A::kCompactWidth), formula));
    EXPECT_EQ(parent->value(A::kCompactWidth), 40.0f);
    delete child;
    // TearDown deletes child as well, so the pointer must not keep the old address.
    child = nullptr;
    EXPECT_EQ(parent->value(A::kCompactWidth), 0.0f);
    EXPECT_EQ(root->graph()->programLength(parent->cellId(A::kCompactWidth)), 0);
    EXPECT_EQ(parent->childCount(), 0);
}

// When the window's cells run out, a new area reads 0 from the cells it could
// not get, and setting them does nothing.
TEST_F(CViewAreaTest, AreasCopeWithAWindowWithoutCellsLeft)
{
    float* v = nullptr;
    // Uses up the remaining cells so that the area made next gets none; the ids are not needed
    // again.
    while (root->graph()->allocCell(nullptr, v) != G::kNoCell) {
    }
    CTraceCapture trace;
    CViewArea late(nullptr, parent, true);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"No layout cells left for this view"});
    EXPECT_EQ(late.cellId(A::kWidth), G::kNoCell);
    late.setFixedWidth(50);
    late.setMaxWidth(20);
    late.setRatioX(0.5);
    EXPECT_EQ(late.value(A::kWidth), 0.0f);
    EXPECT_EQ(late.value(A::kMaxWidth), 0.0f);
    // Arranging the whole tree must still work with an area in it that has no cells.
    EXPECT_EQ(takeMessage(root->updateLayout()), "");
}

} // namespace
} // namespace zyn
