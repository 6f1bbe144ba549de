/*
 * Checks how views get their drawing order, size, borders, placement, opacity and disabled or
 * hidden state, and what each change repaints. Every test starts from one loaded tree that has
 * been laid out once. Attributes are set as text, as in a definition, and the results are read
 * from the cells of the view's area, from the trace and from the repaint list. That list belongs
 * to a graph shared by the areas of a window, so a test empties it before the step it wants to
 * observe. Layout does not follow each setting, so tests run it themselves before reading
 * rectangles, except where hiding a view must do so at once.
 */
#include "Core/CError.h"
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/UI/CScopedUiScale.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Counts "mouse-exit" and fails it while "fail-exit" is set.
class CExitCountingView : public CView
{
public:
    // Counts first, so a refused exit is counted too. The attribute is read at each call, which
    // lets a test switch the failure on halfway through.
    CError* onMouseExit() override
    {
        ++exits;
        if (getAttrBool("fail-exit"))
            return CError::add(nullptr, ZYN_HERE, CString(), "Exit refused.");
        return CView::onMouseExit();
    }
    int exits = 0;
};

// A control that follows "is-disabled" itself and then disables as every
// view does.
class CDisablingControl : public CView
{
public:
    // Calls setDisabled directly and does not set the attribute again. That call must not come
    // back here, or the two would recurse without end; the counter shows that it does not.
    CError* attrIsDisabled(CAttrValue& value) override
    {
        ++calls;
        return setDisabled(value.toBool());
    }
    // Counts arrivals through the attribute; a direct setDisabled leaves it alone.
    int calls = 0;
};

void registerExitCountingView()
{
    // The registrations last for the process while SetUp runs for each test, hence the flag.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Both classes reuse the handler table of CView. Their own methods are reached because the
    // table's handlers call virtual methods.
    delete CObject::registerCreator("test:exit-view", &CObject::createInstance<CExitCountingView>,
                                    &CView::registerHandlers);
    delete CObject::registerCreator("test:disabling-control", &CObject::createInstance<CDisablingControl>,
                                    &CView::registerHandlers);
}

// The %g form drops trailing zeros and uses an exponent for large values, so 4.0 becomes "4" and
// the upper limit of a border becomes "1e+15".
std::string sidesText(double left, double top, double right, double bottom)
{
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", left, top, right, bottom);
    return text;
}

// A null list means that nothing is queued.
bool onRepaintList(const CViewArea* area)
{
    const CValueGraph::AreaList* list = area->graph()->list(CValueGraph::kToRepaint);
    if (!list)
        return false;
    // Goes through the whole list instead of stopping at the first match, so that an area queued
    // twice is reported as a failure by any test using this helper.
    int found = 0;
    for (const CViewArea* a : *list)
        found += a == area;
    EXPECT_LE(found, 1);
    return found == 1;
}

// Takes the list out of the graph and gives it back for release. The entries of all areas in that
// graph go, not just the one of the area passed in. Dirty marks kept by the views are a separate
// matter, reset with clearDirty.
void forgetRepaints(const CViewArea* area)
{
    area->graph()->releaseList(area->graph()->takeList(CValueGraph::kToRepaint));
}

class CViewPlacementTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        // Must precede the tests that create these tags.
        registerExitCountingView();
        ASSERT_EQ(load("LayoutPlacement.xml"), "");
        place = view("place");
        probe = view("place.probe");
        // Gives the areas their first sizes and positions. Without it, percentages and rectangles
        // would have nothing to be measured against.
        ASSERT_EQ(takeMessage(place->area()->updateLayout()), "");
    }

    // Returns the view even when its set-up failed and reports the failure through message, so
    // callers check the message first. The result is null if nothing was made or the object is no
    // view.
    CView* make(CObject* parent, const char* tag, const std::string& name,
                const std::vector<std::pair<const char*, const char*>>& attrs, std::string& message)
    {
        CAttrMap early;
        for (const auto& [key, text] : attrs)
            early.setText(key, text);
        CObject* made = nullptr;
        message = takeMessage(parent->createChild(made, tag, name.c_str(), false, nullptr, &early));
        return dynamic_cast<CView*>(made);
    }

    // Both pointers refer into the loaded tree, which owns the views. The first is the root of the
    // window, the second a child that most settings are tried on.
    CView* place = nullptr;
    CView* probe = nullptr;
};

// The index is built from a base, the child's position counted from 1, and 1000 for a static or
// 1500 for a dynamic view. An offset or a target named in "z-index" changes that result.
TEST_F(CViewPlacementTest, DrawingOrderFollowsTheZIndexForms)
{
    // The box is the first child of the root: its own band of 100000.
    EXPECT_EQ(place->zIndex(), 0);
    // 100000 + 1 + 1000 = 101001 for the first child. The next line follows the same sum for a
    // dynamic second child: 200000 + 2 + 1500 = 201502.
    EXPECT_EQ(view("place.box")->zIndex(), 101001);
    EXPECT_EQ(view("place.dyn")->zIndex(), 201502);
    struct Case
    {
        const char* name;
        int32_t zIndex;
    };
    // Defaults are 101001 + position + 1000 (static) or 1500 (dynamic).
    const Case cases[] = {
        {"z1", 102002},                   // the default
        {"z2", 102003 + 5},               // plus an offset
        {"z3", 102004 + 16},              // hexadecimal offset
        {"z4", 102005},                   // "+5" is no integer
        {"z5", 102006},                   // nor is "5a"
        {"z6", 101001 + 2},               // the parent's plus 2
        {"z7", 101001},                   // no offset before the blank
        {"z8", 101001},                   // an invalid offset counts 0
        {"z9", 102010},                   // empty path: not found, default without offset
        {"z10", 102011},                  // the root's 0 - 1 is -1: the default
        {"z11", 102512},                  // dynamic
        {"z12", 102013},                  // not found
    };
    for (const Case& c : cases)
        EXPECT_EQ(view((std::string("place.box.") + c.name).c_str())->zIndex(), c.zIndex) << c.name;

    // Bands given by the parent; dynamic inherited unless forced off, and the
    // children of a forced view read their own flag.
    EXPECT_TRUE(view("place.dyn.heir")->isDynamic());
    // The base 700 replaces the parent's own index of 201502, so the child ends at 2201 and is
    // drawn far below its siblings' parent.
    EXPECT_EQ(view("place.dyn.heir")->zIndex(), 700 + 1 + 1500);
    EXPECT_FALSE(view("place.dyn.forced")->isDynamic());
    EXPECT_EQ(view("place.dyn.forced")->zIndex(), 500 + 2 + 1000);
    EXPECT_TRUE(view("place.dyn.forced.own")->isDynamic());
    // Here the base is the parent's index 1502 from above: 1502 + 1 + 1500 = 3003. The static
    // sibling gets 1502 + 2 + 1000 = 2504.
    EXPECT_EQ(view("place.dyn.forced.own")->zIndex(), 1502 + 1 + 1500);
    EXPECT_FALSE(view("place.dyn.forced.plain")->isDynamic());
    EXPECT_EQ(view("place.dyn.forced.plain")->zIndex(), 1502 + 2 + 1000);
}

TEST_F(CViewPlacementTest, ZIndexTargetsNotFoundAreTracedWithTheViewsName)
{
    std::string message;
    // The lookup happens while the view is made, so the capture has to be open before.
    CTraceCapture trace;
    CView* made = make(view("place.box"), "ui:view", "late", {{"z-index", "3 ^.missing%s%n"}}, message);
    ASSERT_EQ(message, "");
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Z-index target not found: ^.missing%s%n // " + narrowText(made->getFullName()));
    // The new view is child 13, after z1 to z12, which gives 102014. The offset 3 is dropped
    // together with the target that was not found.
    EXPECT_EQ(made->zIndex(), 101001 + 13 + 1000);

    // Offsets at the ends of the integer range saturate the drawing order.
    struct Case
    {
        const char* text;
        int32_t zIndex;
    };
    // Adding 101001 to the smallest integer does not overflow and gives -2147382647. That negative
    // index is kept, whereas a result of exactly -1 stands for "not set" and leads to the default,
    // as z10 shows in the test above.
    const Case cases[] = {
        {"2147483647", INT32_MAX},
        {"2147483647 ^", INT32_MAX},
        {"-2147483648 ^", 101001 + INT32_MIN},
        {"99999999999", INT32_MAX}, // the integer saturates too
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each new sibling raises the default position by one. The expected values do not depend
        // on it, since they are either saturated or relative to the parent.
        CView* v = make(view("place.box"), "ui:view", "edge" + std::to_string(n++), {{"z-index", c.text}}, message);
        ASSERT_EQ(message, "");
        EXPECT_EQ(v->zIndex(), c.zIndex) << c.text;
    }
}

// Compares flags and unclip levels of the root, of a scrollable view and of nested children.
TEST_F(CViewPlacementTest, RootsAndChildrenTakeTheirFlagsAndLevels)
{
    // A root ignores the flags only children read.
    EXPECT_FALSE(place->area()->isScrollable());
    EXPECT_EQ(place->area()->unclipLevel(), 0);
    EXPECT_NE(place->sectorMap(), nullptr);
    EXPECT_EQ(view("place.box")->sectorMap(), nullptr);
    EXPECT_TRUE(view("place.scroll")->area()->isScrollable());
    // A scrollable view has more cells than a plain one. Code that reads a scroll cell depends on
    // this count.
    EXPECT_EQ(view("place.scroll")->area()->cellCount(), CViewArea::kScrollableCells);

    // Unclip levels: given, or one more than a positive parent's, or a
    // negative parent's; a parent of 0 leaves the default.
    EXPECT_EQ(view("place.dyn")->area()->unclipLevel(), 2);
    // The parent has level 2, so the heir gets 3.
    EXPECT_EQ(view("place.dyn.heir")->area()->unclipLevel(), 3);
    EXPECT_EQ(view("place.dyn.forced")->area()->unclipLevel(), -1);
    // A negative level is passed down unchanged; adding one to -1 would give 0 and lose it.
    EXPECT_EQ(view("place.dyn.forced.own")->area()->unclipLevel(), -1);
    EXPECT_EQ(view("place.box.z1")->area()->unclipLevel(), 0);
}

TEST_F(CViewPlacementTest, ChildrenOfViewsWithoutAnAreaFindNoRootView)
{
    std::string message;
    // The parent here is a plain object, so set-up stops before an area is made. The view itself
    // remains and can be given children.
    CView* orphan = make(root->findObject("ui"), "ui:view", "orphan", {}, message);
    EXPECT_EQ(message, "Unable to locate parent view.");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->area(), nullptr);
    // This time the parent is a view and is found, but it leads to no root. That is why the
    // message differs and parentView() is set all the same.
    CView* below = make(orphan, "ui:view", "below", {}, message);
    EXPECT_EQ(message, "Unable to locate root view.");
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->parentView(), orphan);
    EXPECT_EQ(below->area(), nullptr);
    // Destroys the child along with its parent.
    CObject::destroyTree(orphan);
}

// The syntax is a row of items, each with optional side letters and a number. Items are applied
// from left to right; a bad one ends the reading, and what was read before it stays.
TEST_F(CViewPlacementTest, BorderSyntaxReadsItemsUntilTheFirstBadOne)
{
    struct Case
    {
        const char* text;
        double scale;
        // Rounds each side to a whole number when set; halves go away from zero, so 2.5 becomes 3
        // and -1.5 becomes -2.
        bool rounding;
        const char* sides; // left top right bottom
        // True if the text must leave one line in the trace. Some odd forms, such as "L+" or
        // "T1-2", are accepted silently and are not traced.
        bool traced;
    };
    // In "2 *LR3" the 2 goes to all sides and the star adds 3 to left and right: 5 2 5 2. In "L2
    // R,5 T4" reading stops at the second item, so T4 is never applied and the result is 2 0 0 0.
    const Case cases[] = {
        {"4", 1.0, true, "4 4 4 4", false},
        {"T3 B-5", 1.0, true, "0 3 0 -5", false},
        {"2 *LR3", 1.0, true, "5 2 5 2", false},
        {"*4", 1.0, true, "4 4 4 4", false},
        {"  L1   tr2  ", 1.0, true, "1 2 2 0", false},
        {"LR", 1.0, true, "0 0 0 0", false},
        {"L+", 1.0, true, "0 0 0 0", false},
        {"L+7", 1.0, true, "7 0 0 0", false},
        {"T1-2 L1..2", 1.0, true, "0 0 0 0", false},
        {"L2 R,5 T4", 1.0, true, "2 0 0 0", true},
        {"L1 R2 x", 1.0, true, "1 0 2 0", true},
        {"L1 R2 B3%", 1.0, true, "1 0 2 0", true},
        {"L1.5 R-1.5 T2.5", 1.0, true, "2 3 -2 0", false},
        {"L1.5 R-1.5", 1.0, false, "1.5 0 -1.5 0", false},
        {"3", 1.25, true, "4 4 4 4", false},
        {"3", 1.25, false, "3.75 3.75 3.75 3.75", false},
        {"L99999999999999999999999 R0.000000000000000000001", 1.0, true, "1e+15 0 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Lasts for one round. At 1.25 a border of 3 becomes 3.75, which is stored as 4 with
        // rounding and as 3.75 without.
        CScopedUiScale scale(c.scale);
        CTraceCapture trace;
        // Starts from -1 so that a side the parser fails to write would show. Sides not named in
        // the text have to be set to 0.
        double left = -1, top = -1, right = -1, bottom = -1;
        CAttrValue value = CAttrValue::fromString(c.text);
        probe->parseBorder(value, left, top, right, bottom, c.rounding, true);
        EXPECT_EQ(sidesText(left, top, right, bottom), c.sides);
        if (c.traced) {
            ASSERT_EQ(trace.lines.size(), 1u);
            EXPECT_EQ(trace.lines[0], std::string("Invalid border syntax: '") + c.text + "' (2) // "
                                          + narrowText(probe->getFullName()));
        } else {
            EXPECT_TRUE(trace.lines.empty());
        }
    }
}

TEST_F(CViewPlacementTest, BordersAndSpreadReachTheirCellsInOrder)
{
    CViewArea* area = probe->area();
    ASSERT_EQ(set(probe, "outer-border", "L1 T2 R3 B4"), "");
    EXPECT_EQ(sidesText(area->value(CViewArea::kOuterLeft), area->value(CViewArea::kOuterTop),
                        area->value(CViewArea::kOuterRight), area->value(CViewArea::kOuterBottom)),
              "1 2 3 4");
    // The bare number sets all four sides and T1 then replaces the top. Spread is not rounded, so
    // 0.5 stays.
    ASSERT_EQ(set(probe, "spread", "0.5 T1"), "");
    EXPECT_EQ(sidesText(area->spreadLeft(), area->spreadTop(), area->spreadRight(), area->spreadBottom()),
              "0.5 1 0.5 0.5");

    // From here on the minimum width follows the inner border. Left and right add up: 5 + 10 = 15,
    // and 20 + 1 = 21 after the second setting.
    probe->area()->setMinWidthCompact();
    ASSERT_EQ(set(probe, "inner-border", "L5 R10"), "");
    EXPECT_EQ(area->value(CViewArea::kMinWidth), 15.0f);
    // A new border replaces the old one completely: the top and bottom that are not named become
    // 0.
    ASSERT_EQ(set(probe, "inner-border", "L20 R1"), "");
    EXPECT_EQ(sidesText(area->value(CViewArea::kInnerLeft), area->value(CViewArea::kInnerTop),
                        area->value(CViewArea::kInnerRight), area->value(CViewArea::kInnerBottom)),
              "20 0 1 0");
    EXPECT_EQ(area->value(CViewArea::kMinWidth), 21.0f);
}

// Sets one size after another on the same view, without going back to a start value, so each
// setting has to replace both the kind and the size left by the one before.
TEST_F(CViewPlacementTest, SizesTakeTheirKindsAndFallbacks)
{
    struct Case
    {
        const char* attr;
        const char* text;
        double scale;
        // In the table 5 goes with "full" and percentages, 4 with numbers and with text that is
        // not understood, 1 with "balanced" and 2 with "compact".
        int32_t kind;
        float size;
    };
    // The probe is offered 200 x 10 (what the docked views above it left)
    // and shares the root with three other
    // placed children.
    const Case cases[] = {
        {"width", "full", 1.0, 5, 200},
        {"width", "50%", 1.0, 5, 100},
        {"width", "33.3%", 1.0, 5, 66.6f},
        {"width", "%", 1.0, 5, 0},
        {"width", "10", 1.0, 4, 10},
        {"width", "12,5", 1.0, 4, 13},
        {"width", "10", 1.25, 4, 13},
        {"width", "-10", 1.0, 4, 0},
        {"width", "auto", 1.0, 4, 0},
        {"width", "1e3", 1.0, 4, 0},
        {"width", "99999999999999999999999", 1.0, 4, 999999},
        {"width", "balanced", 1.0, 1, 50},
        {"width", "compact", 1.0, 2, 0},
        {"height", "full", 1.0, 5, 10},
        {"height", "25%", 1.0, 5, 2.5f},
        {"height", "balanced", 1.0, 1, 3},
        {"height", "7", 0.8, 4, 6},
    };
    // "balanced" divides the space among the four placed children: 200 / 4 = 50, and 10 / 4 = 2.5,
    // rounded to 3. A percentage is not rounded, so 25% of 10 stays 2.5. Numbers are scaled and
    // then rounded: 10 x 1.25 = 12.5 gives 13, and 7 x 0.8 = 5.6 gives 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attr) + " " + c.text);
        // Must be in place before the attribute is set, since the scale is applied when the text
        // is converted.
        CScopedUiScale scale(c.scale);
        ASSERT_EQ(set(probe, c.attr, c.text), "");
        const bool width = c.attr[0] == 'w';
        EXPECT_EQ(width ? probe->area()->widthKind() : probe->area()->heightKind(), c.kind);
        EXPECT_FLOAT_EQ(probe->area()->value(width ? CViewArea::kWidth : CViewArea::kHeight), c.size);
    }
}

TEST_F(CViewPlacementTest, LimitsAndCompactSizesTakeTheirForms)
{
    CViewArea* area = probe->area();
    struct Case
    {
        const char* attr;
        const char* text;
        int32_t cell;
        float value;
    };
    // Percentages refer to the 200 offered: 25% is 50 and 10% is 20. The order of the rows matters
    // for "compact-width": "auto" follows "25" and has to leave that 25 in the cell.
    const Case cases[] = {
        {"max-width", "120", CViewArea::kMaxWidth, 120},
        {"max-width", "%", CViewArea::kMaxWidth, 0},
        {"max-width", "25%", CViewArea::kMaxWidth, 50},
        {"max-height", "-4", CViewArea::kMaxHeight, 0},
        {"min-width", "30", CViewArea::kMinWidth, 30},
        {"min-width", "10%", CViewArea::kMinWidth, 20},
        {"min-width", "balanced", CViewArea::kMinWidth, 50},
        {"min-height", "x", CViewArea::kMinHeight, 0},
        {"compact-width", "25", CViewArea::kCompactWidth, 25},
        {"compact-width", "auto", CViewArea::kCompactWidth, 25},
        {"compact-width", "-3", CViewArea::kCompactWidth, 0},
        {"compact-height", "nope", CViewArea::kCompactHeight, 0},
    };
    // The automatic mode is on from the start, and setting "auto" keeps it on. It ends once the
    // table sets values.
    EXPECT_TRUE(area->isAutoCompactWidth());
    ASSERT_EQ(set(probe, "compact-width", "auto"), "");
    EXPECT_TRUE(area->isAutoCompactWidth());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attr) + " " + c.text);
        ASSERT_EQ(set(probe, c.attr, c.text), "");
        EXPECT_FLOAT_EQ(area->value(c.cell), c.value);
    }
    EXPECT_FALSE(area->isAutoCompactWidth());
    // The height was given just "nope". That stores 0 and still counts as a given value, so the
    // automatic mode is off.
    EXPECT_FALSE(area->isAutoCompactHeight());
}

TEST_F(CViewPlacementTest, ScrollSettingsNeedAScrollableView)
{
    CViewArea* scroll = view("place.scroll")->area();
    CView* scrollView = view("place.scroll");
    // The smallest ratio is held between 0.0001 and 1, so 2 becomes 1 and 0 becomes 0.0001. It can
    // never reach zero.
    ASSERT_EQ(set(scrollView, "min-ratio-x", "2"), "");
    EXPECT_EQ(scroll->minRatioX(), 1.0);
    ASSERT_EQ(set(scrollView, "min-ratio-x", "0"), "");
    EXPECT_EQ(scroll->minRatioX(), 1e-4);
    ASSERT_EQ(set(scrollView, "min-ratio-y", "0.8"), "");
    // The minimum of 0.8 was set just before, so the 0.5 asked for is raised to 0.8.
    ASSERT_EQ(set(scrollView, "ratio-y", "0.5"), "");
    EXPECT_FLOAT_EQ(scroll->value(CViewArea::kRatioY), 0.8f);
    // Text that is no number gives the full ratio of 1, not the minimum.
    ASSERT_EQ(set(scrollView, "ratio-x", "bad"), "");
    EXPECT_FLOAT_EQ(scroll->value(CViewArea::kRatioX), 1.0f);
    {
        // An offset is a proportion and ignores the scale, while the scroller's width is a length:
        // 12 x 1.25 = 15.
        CScopedUiScale scale(1.25);
        ASSERT_EQ(set(scrollView, "offset-x", "0.25"), "");
        ASSERT_EQ(set(scrollView, "scroller-width", "12"), "");
    }
    EXPECT_FLOAT_EQ(scroll->value(CViewArea::kOffsetX), 0.25f);
    EXPECT_FLOAT_EQ(scroll->value(CViewArea::kScrollerWidth), 15.0f);

    // Numbers that are not numbers give the fallback.
    ASSERT_EQ(takeMessage(scrollView->setAttrValue("offset-x", CAttrValue::fromDouble(std::nan("")), true)), "");
    // The cell held 0.25 before, so the 0 proves that the fallback was written and the setting not
    // just skipped.
    EXPECT_FLOAT_EQ(scroll->value(CViewArea::kOffsetX), 0.0f);

    // A plain view has no such cells and changes nothing.
    for (const char* attr : {"offset-x", "ratio-x", "scroller-width", "scroller-height"})
        EXPECT_EQ(set(probe, attr, "3"), "") << attr;
    // The settings above succeeded without adding cells to the plain area.
    EXPECT_EQ(probe->area()->cellCount(), CViewArea::kPlainCells);
}

TEST_F(CViewPlacementTest, KeywordsAndTheirMessages)
{
    struct Case
    {
        const char* attr;
        const char* text;
        const char* message;
    };
    // Keywords are matched exactly, including case, and each attribute takes the words of its own
    // axis. "match" is a valid word, but it fails here because no target has been named yet.
    const Case cases[] = {
        {"alignment-h", "Center", "Invalid alignment-h 'Center'."},
        {"alignment-v", "left", "Invalid alignment-v 'left'."},
        {"inline-alignment-h", "top", "Invalid inline-alignment-h 'top'."},
        {"inline-alignment-v", "", "Invalid inline-alignment-v ''."},
        {"placement", "Top", "Invalid placement 'Top'."},
        {"placement", "match", "Invalid match ''."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set(probe, c.attr, c.text), c.message) << c.attr << " " << c.text;
    // Failed settings change nothing.
    EXPECT_EQ(probe->area()->placement(), CViewArea::kTop);
    // 0 is the centred alignment, -1 stands for left or top and 1 for right or bottom.
    EXPECT_EQ(probe->area()->alignmentH(), 0);

    struct Alignment
    {
        const char* attr;
        const char* text;
        int32_t value;
    };
    const Alignment alignments[] = {
        {"alignment-h", "left", -1},        {"alignment-h", "right", 1},        {"alignment-h", "center", 0},
        {"alignment-v", "bottom", 1},       {"inline-alignment-h", "left", -1}, {"inline-alignment-v", "top", -1},
    };
    for (const Alignment& a : alignments) {
        ASSERT_EQ(set(probe, a.attr, a.text), "");
        const CViewArea* area = probe->area();
        const std::string attr = a.attr;
        // Picks the getter that belongs to the attribute, so that one table can serve all four
        // alignments.
        const int32_t got = attr == "alignment-h"          ? area->alignmentH()
                            : attr == "alignment-v"        ? area->alignmentV()
                            : attr == "inline-alignment-h" ? area->inlineAlignmentH()
                                                           : area->inlineAlignmentV();
        EXPECT_EQ(got, a.value) << a.attr << " " << a.text;
    }

    // A match names its target; without one "width" and "height" are ignored.
    ASSERT_EQ(set(probe, "placement-match", "^.box"), "");
    ASSERT_EQ(set(probe, "placement", "match"), "");
    EXPECT_EQ(probe->area()->placement(), CViewArea::kMatch);
    EXPECT_EQ(probe->area()->matchedArea(), view("place.box")->area());
    // Remembered because a matched view takes its size from the target: setting "width" returns no
    // error but must leave the kind as it was.
    const int32_t kind = probe->area()->widthKind();
    ASSERT_EQ(set(probe, "width", "10"), "");
    EXPECT_EQ(probe->area()->widthKind(), kind);
    // Naming a missing target succeeds by itself. The error appears when "placement" is set,
    // because that is when the target is looked up.
    ASSERT_EQ(set(probe, "placement-match", "^.nowhere"), "");
    EXPECT_EQ(set(probe, "placement", "match"), "Invalid match '^.nowhere'.");

    // Scroll bars need a scrollable parent; a root ignores any placement.
    ASSERT_EQ(set(view("place.box.z1"), "placement", "scroller-v"), "");
    // The setting returned no error; without a scrollable parent the view ends up inline instead.
    EXPECT_EQ(view("place.box.z1")->area()->placement(), CViewArea::kInline);
    EXPECT_EQ(set(place, "placement", "nonsense"), "");
    EXPECT_EQ(place->area()->placement(), CViewArea::kFull);
}

// An inline view cannot take "full-compact" as it stands, so the setting changes the placement
// first: to the top for a width, to the left for a height.
TEST_F(CViewPlacementTest, FullCompactOnAnInlineViewDocksItFirst)
{
    CView* z1 = view("place.box.z1");
    CView* z2 = view("place.box.z2");
    ASSERT_EQ(set(z1, "placement", "inline"), "");
    ASSERT_EQ(set(z1, "width", "full-compact"), "");
    // The attribute itself is rewritten, so its text agrees with the placement stored in the area.
    EXPECT_EQ(narrowText(z1->getAttrString("placement")), "top");
    EXPECT_EQ(z1->area()->placement(), CViewArea::kTop);
    EXPECT_EQ(z1->area()->widthKind(), 3);
    ASSERT_EQ(set(z2, "placement", "inline"), "");
    ASSERT_EQ(set(z2, "height", "full-compact"), "");
    EXPECT_EQ(narrowText(z2->getAttrString("placement")), "left");
    EXPECT_EQ(z2->area()->heightKind(), 3);
}

// Effective values are products along the chain of parents, stored in each view. A change
// therefore has to reach all descendants, while one repaint of the changed view is enough.
TEST_F(CViewPlacementTest, OpacitiesAreLimitedMultipliedAndRepainted)
{
    CView* dyn = view("place.dyn");
    CView* forced = view("place.dyn.forced");
    CView* own = view("place.dyn.forced.own");
    struct Case
    {
        const char* attr;
        const char* text;
        double own;
    };
    // The two attributes differ on bad text: "opacity" falls back to 0 and "draw-opacity" to 1. A
    // percentage is understood by the first and counts as bad text for the second, so "50%" gives
    // 0.5 and 1.
    const Case cases[] = {
        {"opacity", "0.5", 0.5},   {"opacity", "50%", 0.5},      {"opacity", "abc", 0.0},
        {"opacity", "2", 1.0},     {"opacity", "-1", 0.0},       {"opacity", "0,25", 0.25},
        {"draw-opacity", "abc", 1.0}, {"draw-opacity", "50%", 1.0}, {"draw-opacity", "0.75", 0.75},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set(forced, c.attr, c.text), "");
        // The first letter is enough to tell "opacity" from "draw-opacity".
        EXPECT_EQ(c.attr[0] == 'o' ? forced->opacity() : forced->drawOpacity(), c.own) << c.attr << " " << c.text;
    }

    ASSERT_EQ(set(dyn, "opacity", "0.5"), "");
    ASSERT_EQ(set(forced, "opacity", "0.5"), "");
    ASSERT_EQ(set(dyn, "draw-opacity", "0.5"), "");
    // 0.5 x 0.5 = 0.25. The child below has full opacity of its own and takes over 0.25 unchanged.
    EXPECT_EQ(forced->effectiveOpacity(), 0.25);
    EXPECT_EQ(own->effectiveOpacity(), 0.25);
    // 0.5 from the outer view times the 0.75 that the last row of the table left on the forced
    // view.
    EXPECT_EQ(own->effectiveDrawOpacity(), 0.375);
    EXPECT_EQ(view("place.dyn.heir")->effectiveOpacity(), 0.5);

    // The same value again neither recomputes nor repaints.
    forgetRepaints(dyn->area());
    ASSERT_EQ(set(forced, "opacity", "0.5"), "");
    ASSERT_EQ(set(forced, "draw-opacity", "0.75"), "");
    EXPECT_FALSE(onRepaintList(forced->area()));
    ASSERT_EQ(set(dyn, "opacity", "1"), "");
    EXPECT_TRUE(onRepaintList(dyn->area()));
    // The grandchild got a new effective value, 1 x 0.5 = 0.5, without being queued itself.
    EXPECT_FALSE(onRepaintList(own->area()));
    EXPECT_EQ(own->effectiveOpacity(), 0.5);

    // The view's own setter takes values beyond the attribute's limits.
    forced->setOpacity(0.0);
    // A zero anywhere in the chain makes the product below it zero.
    EXPECT_EQ(own->effectiveOpacity(), 0.0);
}

TEST_F(CViewPlacementTest, InvalidationQueuesEachAreaOnceInWindowCoordinates)
{
    CView* box = view("place.box");
    CView* z1 = view("place.box.z1");
    forgetRepaints(box->area());
    ASSERT_EQ(rectText(box->area()->totalRect()), "0 0 200 50");

    // Two calls in a row must lead to one entry; the helper fails the test if it finds the area
    // twice.
    z1->invalidate();
    z1->invalidate();
    EXPECT_TRUE(onRepaintList(z1->area()));
    EXPECT_TRUE(z1->isWholeDirty());

    // Empty rectangles change nothing, not even the drawable cache.
    box->setLastFrameAsked(7);
    // A width of 0 is empty, and so is a height as small as 0.000001 in the next call. The frame
    // number 7 serves as a marker, since a real invalidation resets it to 0.
    box->invalidateRect(CViewRect{1, 1, 0, 5});
    box->invalidateRect(CViewRect{1, 1, 5, 0.000001});
    EXPECT_EQ(box->lastFrameAsked(), 7);
    EXPECT_FALSE(onRepaintList(box->area()));

    // The border takes 100 from the width of 200 and moves the view to 100, 40, so that view and
    // window coordinates differ in the checks below.
    ASSERT_EQ(set(box, "outer-border", "L100 T40"), "");
    ASSERT_EQ(takeMessage(place->area()->updateLayout()), "");
    ASSERT_EQ(rectText(box->area()->totalRect()), "100 40 100 50");
    forgetRepaints(box->area());
    // Starts without dirty rectangles, so the one counted below is the one passed in next.
    box->clearDirty();
    box->invalidateRect(CViewRect{10, 5, 20, 8});
    EXPECT_EQ(box->lastFrameAsked(), 0);
    EXPECT_TRUE(onRepaintList(box->area()));
    ASSERT_EQ(box->dirtyRects().count(), 1);
    // The rectangle was given relative to the view and is stored relative to the window: 10 + 100
    // = 110 and 5 + 40 = 45. The size stays 20 x 8.
    EXPECT_EQ(rectText(*box->dirtyRects()[0]), "110 45 20 8");

    // Dirty as a whole with a rectangle queued: no further rectangles.
    box->invalidate();
    box->invalidateRect(CViewRect{0, 0, 5, 5});
    // The whole view is redrawn anyway, so a further rectangle would add nothing and is not
    // stored.
    EXPECT_EQ(box->dirtyRects().count(), 1);
}

// Builds three nested views and disables the outermost. The flag changes on that one, yet all
// three have to be repainted, because each looks at its parents to decide how it appears.
TEST_F(CViewPlacementTest, DisablingRunsMouseExitAndRepaintsTheSubtree)
{
    std::string message;
    // The cast relies on the tag being registered for exactly this class; it gives access to the
    // counter.
    auto* host = static_cast<CExitCountingView*>(make(view("place.dyn"), "test:exit-view", "host", {}, message));
    ASSERT_EQ(message, "");
    CView* kid = make(host, "ui:view", "kid", {}, message);
    ASSERT_EQ(message, "");
    CView* grandkid = make(kid, "ui:view", "grandkid", {}, message);
    ASSERT_EQ(message, "");
    // Making views and laying them out queues repaints, so both come before the list is emptied
    // and the dirty marks are cleared.
    ASSERT_EQ(takeMessage(place->area()->updateLayout()), "");
    forgetRepaints(host->area());
    for (CView* v : {static_cast<CView*>(host), kid, grandkid})
        v->clearDirty();

    ASSERT_EQ(set(host, "is-disabled", "false"), "");
    // Setting the value the view already has runs no "mouse-exit" and queues nothing.
    EXPECT_EQ(host->exits, 0);
    EXPECT_FALSE(onRepaintList(host->area()));

    ASSERT_EQ(set(host, "is-disabled", "true"), "");
    EXPECT_EQ(host->exits, 1);
    for (CView* v : {static_cast<CView*>(host), kid, grandkid}) {
        EXPECT_TRUE(onRepaintList(v->area()));
        EXPECT_TRUE(v->isDisabledInTree());
    }
    // The children's own flags stay false; they count as disabled through the parent alone. The
    // parent of the host is not affected.
    EXPECT_FALSE(kid->isDisabled());
    EXPECT_FALSE(grandkid->isDisabled());
    EXPECT_FALSE(view("place.dyn")->isDisabledInTree());

    // A failing "mouse-exit": the flag is stored, nothing is repainted.
    forgetRepaints(host->area());
    ASSERT_EQ(set(host, "fail-exit", "true"), "");
    // The flag is stored before "mouse-exit" runs, so the error leaves it changed and skips the
    // repaint that would have followed.
    EXPECT_EQ(set(host, "is-disabled", "false"), "Exit refused.");
    EXPECT_FALSE(host->isDisabled());
    EXPECT_FALSE(onRepaintList(host->area()));
    // The direct call takes the same path as the attribute and returns the same error, again with
    // the flag already stored.
    EXPECT_EQ(takeMessage(host->setDisabled(true)), "Exit refused.");
    EXPECT_TRUE(host->isDisabled());
}

TEST_F(CViewPlacementTest, ControlsOverridingIsDisabledMayDisableThroughTheView)
{
    std::string message;
    auto* control = static_cast<CDisablingControl*>(make(place, "test:disabling-control", "control", {}, message));
    ASSERT_EQ(message, "");
    // Goes from the attribute to the override and from there to setDisabled, which does the work.
    // One call must be counted.
    ASSERT_EQ(set(control, "is-disabled", "true"), "");
    EXPECT_EQ(control->calls, 1);
    EXPECT_TRUE(control->isDisabled());
    ASSERT_EQ(takeMessage(control->setDisabled(false)), "");
    // Still 1: the direct call does not pass through the attribute's handler.
    EXPECT_EQ(control->calls, 1);
    EXPECT_FALSE(control->isDisabled());
}

TEST_F(CViewPlacementTest, HidingRepaintsWhatAStaticViewCoveredAndLaysOutAtOnce)
{
    CView* box = view("place.box");
    std::string message;
    // An overlay at 150, 5 with a size of 10 x 10. It is dynamic, unlike the box, and so serves as
    // the counterpart whose hiding must not touch the tiles.
    CView* blink = make(place, "ui:view", "blink",
                        {{"placement", "overlay"}, {"width", "10"}, {"height", "10"}, {"outer-border", "L150 T5"},
                         {"is-dynamic", "true"}},
                        message);
    ASSERT_EQ(message, "");
    ASSERT_EQ(takeMessage(place->area()->updateLayout()), "");
    CSectorMap* grid = place->sectorMap();
    // Sized by hand to the window's 200 x 100, which gives two tiles across.
    ASSERT_EQ(takeMessage(grid->resize(place, 200, 100)), "");
    ASSERT_EQ(grid->tilesX(), 2);
    // Marks the caches valid by hand, so a cleared flag later can be put down to the view that was
    // hidden.
    for (int32_t c = 0; c < 2; ++c)
        grid->tile(c, 0)->isCacheValid = true;
    ASSERT_EQ(rectText(view("place.scroll")->area()->totalRect()), "0 70 200 20");

    // Showing a shown view does nothing; hiding a dynamic one leaves the
    // tile caches alone.
    ASSERT_EQ(set(box, "is-hidden", "false"), "");
    ASSERT_EQ(set(blink, "is-hidden", "true"), "");
    EXPECT_TRUE(grid->tile(0, 0)->isCacheValid);
    EXPECT_TRUE(grid->tile(1, 0)->isCacheValid);

    // Hiding a static view redraws every tile it covered, wholly, and lays
    // the window out at once: the views below move up.
    ASSERT_EQ(set(box, "is-hidden", "true"), "");
    // The box was 200 wide and started at 0, so it covered both tiles.
    EXPECT_FALSE(grid->tile(0, 0)->isCacheValid);
    EXPECT_FALSE(grid->tile(1, 0)->isCacheValid);
    EXPECT_EQ(rectText(box->area()->totalRect()), "0 0 0 0");
    // The box was 50 high, so the view below moves from 70 to 20. No layout call stands between
    // the setting and this check.
    EXPECT_EQ(rectText(view("place.scroll")->area()->totalRect()), "0 20 200 20");

    // "is-visible" goes through "is-hidden", whose listeners hear of it.
    ASSERT_EQ(set(box, "is-visible", "true"), "");
    // Setting "is-visible" writes the opposite value into "is-hidden". The last check shows that
    // "is-visible" keeps its own text as well.
    EXPECT_EQ(box->getAttrInt("is-hidden"), 0);
    EXPECT_TRUE(box->area()->isVisibleSelf());
    ASSERT_EQ(set(box, "is-visible", "false"), "");
    EXPECT_EQ(box->getAttrInt("is-hidden"), 1);
    EXPECT_FALSE(box->area()->isVisibleSelf());
    EXPECT_EQ(narrowText(box->getAttrString("is-visible")), "false");
}

} // namespace
} // namespace zyn
