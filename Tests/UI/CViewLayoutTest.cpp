#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"

#include "Tests/UI/CScopedUiScale.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// One view's rectangles after the first layout, "x y w h" each; an empty
// clip means "same as the total".
struct ExpectedRects
{
    const char* path;
    const char* total;
    const char* clip;
};

// The expected rectangles were worked out by hand from the definitions:
// pixel sizes and borders scaled and rounded, percentages not rounded, and
// the placement box origin rounded outside the scales near 1.
class CViewLayoutTest : public CViewTreeFixture
{
protected:
    // Loads the fixture at that scale, lays it out and compares every view.
    void checkLayout(const char* fixture, const char* rootName, double scale,
                     const std::vector<ExpectedRects>& expected)
    {
        SCOPED_TRACE(std::string(fixture) + " at scale " + std::to_string(scale));
        CScopedUiScale scoped(scale);
        ASSERT_EQ(load(fixture), "");
        CView* rootView = view(rootName);
        ASSERT_NE(rootView, nullptr);
        ASSERT_EQ(takeMessage(rootView->area()->updateLayout()), "");
        for (const ExpectedRects& e : expected) {
            CView* v = view((std::string(rootName) + "." + e.path).c_str());
            if (!v)
                continue;
            EXPECT_EQ(rectText(v->area()->totalRect()), e.total) << e.path;
            EXPECT_EQ(rectText(v->area()->clipRect()), *e.clip ? e.clip : e.total) << e.path << " clip";
        }
    }
};

TEST_F(CViewLayoutTest, DockedChildrenTakeTheirSidesAtEveryScale)
{
    // Groups of one docking kind share the box offered to the first of them;
    // right and bottom children sit at the far edge whatever their alignment,
    // a full child takes no space, and a narrower top child is centred.
    checkLayout("LayoutDocked.xml", "dock", 1.0,
                {{"head", "10 10 380 30", ""},
                 {"side", "10 45 50 245", ""},
                 {"tools", "349 45 41 61", ""},
                 {"foot", "249 270 100 20", ""},
                 {"body", "60 45 289 225", ""},
                 {"body.note", "180 49 50 11", ""}});
}

TEST_F(CViewLayoutTest, DockedChildrenAtScale125RoundSizesBordersAndTheBoxOrigin)
{
    // Borders 12.5 round to 13, sizes 37.5 to 38 and 62.5 to 63; the
    // percent height of the side stays unrounded; the note's centre 224.5
    // rounds away from zero.
    checkLayout("LayoutDocked.xml", "dock", 1.25,
                {{"head", "13 13 474 38", ""},
                 {"side", "13 57 63 305", ""},
                 {"tools", "436 57 51 76", ""},
                 {"foot", "311 337 125 25", ""},
                 {"body", "76 57 360 280", ""},
                 {"body.note", "225 62 63 14", ""}});
}

TEST_F(CViewLayoutTest, DockedChildrenAtScale08)
{
    checkLayout("LayoutDocked.xml", "dock", 0.8,
                {{"head", "8 8 304 24", ""},
                 {"side", "8 36 40 196", ""},
                 {"tools", "279 36 33 49", ""},
                 {"foot", "199 216 80 16", ""},
                 {"body", "48 36 231 180", ""},
                 {"body.note", "144 39 40 9", ""}});
}

TEST_F(CViewLayoutTest, InlineChildrenFlowInRowsAndColumns)
{
    // Rows [a b] and [c d]: the hidden child still breaks the row, the docked
    // child between c and d belongs to neither; rows are centred along their
    // length (100.5 and 77.5 round to 101 and 78) and children aligned in the
    // row's height. Columns [p q] and [r] are shifted right as a block.
    checkLayout("LayoutInline.xml", "flow", 1.0,
                {{"rows", "0 0 300 200", ""},
                 {"rows.a", "101 10 60 20", ""},
                 {"rows.b", "165 5 40 30", ""},
                 {"rows.gap", "0 0 0 0", ""},
                 {"rows.c", "78 39 100 10", ""},
                 {"rows.dock", "5 190 295 10", ""},
                 {"rows.d", "178 35 50 16", ""},
                 {"cols", "150 50 100 101", ""},
                 {"cols.p", "215 75 20 30", ""},
                 {"cols.q", "210 107 30 20", ""},
                 {"cols.r", "240 81 10 40", ""}});
}

TEST_F(CViewLayoutTest, InlineRowsShareTheirCountConstantAndBreakOnHiddenChildren)
{
    CScopedUiScale scoped(1.0);
    ASSERT_EQ(load("LayoutInline.xml"), "");
    CView* flow = view("flow");
    ASSERT_EQ(takeMessage(flow->area()->updateLayout()), "");
    const CViewArea* rows = view("flow.rows")->area();
    ASSERT_EQ(rows->inlineRows().count(), 2);
    EXPECT_EQ(rows->inlineRows()[0].first, 0);
    EXPECT_EQ(rows->inlineRows()[0].last, 1);
    EXPECT_EQ(rows->inlineRows()[1].first, 3);
    EXPECT_EQ(rows->inlineRows()[1].last, 5);
    // Lengths 60 + 4 + 40 and 100 + 50; thicknesses the tallest child with
    // its borders.
    EXPECT_EQ(rows->inlineRows()[0].mainValue[0], 104.0f);
    EXPECT_EQ(rows->inlineRows()[0].crossValue[0], 30.0f);
    EXPECT_EQ(rows->inlineRows()[1].mainValue[0], 150.0f);
    EXPECT_EQ(rows->inlineRows()[1].crossValue[0], 16.0f);
    // Inline, docked and hidden children: only the visible ones count.
    EXPECT_EQ(rows->value(CViewArea::kPlacedCount), 5.0f);
    // Compact sizes: the longest row (the docked child has a percent width),
    // and the rows stacked on the docked child; columns side by side, as
    // tall as the longest.
    EXPECT_EQ(rows->value(CViewArea::kCompactWidth), 150.0f);
    EXPECT_EQ(rows->value(CViewArea::kCompactHeight), 30.0f + 16.0f + 10.0f);
    const CViewArea* cols = view("flow.cols")->area();
    EXPECT_EQ(cols->value(CViewArea::kCompactWidth), 30.0f + 10.0f);
    EXPECT_EQ(cols->value(CViewArea::kCompactHeight), 52.0f);

    // Showing the hidden child puts it at the head of the second row.
    ASSERT_EQ(set(view("flow.rows.gap"), "is-hidden", "false"), "");
    EXPECT_EQ(rectText(view("flow.rows.gap")->area()->totalRect()), "73 38 10 10");
    EXPECT_EQ(rectText(view("flow.rows.c")->area()->totalRect()), "83 39 100 10");
    EXPECT_EQ(rectText(view("flow.rows.d")->area()->totalRect()), "183 35 50 16");
}

TEST_F(CViewLayoutTest, TheBlockOfRowsFollowsTheInlineAlignment)
{
    CScopedUiScale scoped(1.0);
    ASSERT_EQ(load("LayoutInline.xml"), "");
    CView* flow = view("flow");
    CView* rows = view("flow.rows");
    ASSERT_EQ(takeMessage(flow->area()->updateLayout()), "");
    // The rows (30 and 16 thick) share 185 pixels: 139 are left over.
    struct Case
    {
        const char* alignment;
        const char* a;
        const char* c;
    };
    const Case cases[] = {
        {"center", "101 80 60 20", "78 109 100 10"}, // shifted by R(69.5) = 70
        {"bottom", "101 149 60 20", "78 178 100 10"},
        {"top", "101 10 60 20", "78 39 100 10"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set(rows, "inline-alignment-v", c.alignment), "");
        ASSERT_EQ(takeMessage(flow->area()->updateLayout()), "");
        EXPECT_EQ(rectText(view("flow.rows.a")->area()->totalRect()), c.a) << c.alignment;
        EXPECT_EQ(rectText(view("flow.rows.c")->area()->totalRect()), c.c) << c.alignment;
    }
}

TEST_F(CViewLayoutTest, OverlaysClipToTheirUnclipLevels)
{
    // Overlays use the box without inner borders; spread grows the total
    // rectangle, which the box then clips; unclip level 1 escapes the box but
    // not the window, its child (level 2) escapes both; -2 is clipped by the
    // window only; a window overlay is placed and clipped by the window; a
    // view wholly outside its parent keeps a clip of no width on the edge.
    checkLayout("LayoutOverlay.xml", "over", 1.0,
                {{"box", "20 30 100 60", ""},
                 {"box.inner", "25 35 90 50", ""},
                 {"box.cover", "18 28 104 64", "20 30 100 60"},
                 {"box.wide", "20 30 150 10", "20 30 100 10"},
                 {"box.free", "20 50 190 10", "20 50 180 10"},
                 {"box.free.kid", "20 95 30 5", ""},
                 {"box.pop", "10 10 50 40", ""},
                 {"box.away", "140 30 10 10", "120 30 0 10"},
                 {"box.escape", "20 100 250 10", "20 100 180 10"},
                 {"twin", "20 30 100 60", ""}});
}

TEST_F(CViewLayoutTest, OverlaysAtScale125)
{
    // Borders 25, 37.5 (38) and 6.25 (6); the spread 2.5 is not rounded.
    checkLayout("LayoutOverlay.xml", "over", 1.25,
                {{"box", "25 38 125 75", ""},
                 {"box.inner", "31 44 113 63", ""},
                 {"box.cover", "22.5 35.5 130 80", "25 38 125 75"},
                 {"box.wide", "25 38 188 13", "25 38 125 13"},
                 {"box.pop", "13 13 63 50", ""},
                 {"twin", "25 38 125 75", ""}});
}

TEST_F(CViewLayoutTest, ScrollablePanesShowPartOfTheirContent)
{
    // Half of the content width shown, scrolled by a quarter: the content is
    // 400 wide from x -90; scroll bars sit on the pane's own box; a view that
    // only scrolling ancestors clip reaches out of its parent, not the pane.
    checkLayout("LayoutScroll.xml", "scr", 1.0,
                {{"pane", "-90 20 400 100", "10 20 200 100"},
                 {"pane.content", "-90 20 400 40", "10 20 200 40"},
                 {"pane.hbar", "10 120 200 12", ""},
                 {"pane.vbar", "210 20 12 100", ""},
                 {"pane.corner", "210 120 12 12", ""},
                 {"pane.frame", "60 20 50 50", ""},
                 {"pane.frame.pinned", "60 20 170 10", "60 20 150 10"}});
}

TEST_F(CViewLayoutTest, ScrollablePanesAtScale08RoundTheBoxOriginOnly)
{
    // The scroller sizes 9.6 are scaled, not rounded: the content is 320.8
    // wide and starts at 8 - 80.2; the children's box starts at the rounded
    // -72, so the overlay frame (not rounded itself) sits at -72 + 120.
    checkLayout("LayoutScroll.xml", "scr", 0.8,
                {{"pane", "-72.2 16 320.8 80.4", "8 16 160.4 80.4"},
                 {"pane.content", "-72 16 320.8 32", "8 16 160.4 32"},
                 {"pane.hbar", "8 96 160.4 10", ""},
                 {"pane.vbar", "168 16 10 80.4", ""},
                 {"pane.corner", "168 96 10 10", ""},
                 {"pane.frame", "48 16 40 40", ""},
                 {"pane.frame.pinned", "48 16 136 8", "48 16 120.4 8"}});
}

TEST_F(CViewLayoutTest, SizeKindsFollowTheirFormulas)
{
    // Balanced children of one group share the bar (300 / 3, less borders);
    // a child of another height kind starts a new group and shares what is
    // left. The bar is as tall as its tallest child plus its inner borders.
    // Compact widths follow the widest child; full-compact children take the
    // larger of the parent's compact width and their space; a percent width
    // is not rounded.
    checkLayout("LayoutSizes.xml", "sizes", 1.0,
                {{"bar", "0 0 300 34", ""},
                 {"bar.b1", "0 7 100 20", ""},
                 {"bar.b2", "105 7 90 20", ""},
                 {"bar.b3", "200 2 33 30", ""},
                 {"list", "110 34 80 40", ""},
                 {"list.i1", "110 34 80 10", ""},
                 {"list.i2", "110 44 80 10", ""},
                 {"narrow", "120 74 60 20", ""},
                 {"narrow.j1", "110 74 80 10", "120 74 60 10"},
                 {"narrow.j2", "110 84 80 10", "120 84 60 10"},
                 {"half", "103 94 93.5 10", ""}});
}

} // namespace
} // namespace zyn
