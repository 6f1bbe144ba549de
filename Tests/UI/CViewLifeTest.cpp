/*
 * Checks views from creation to destruction inside an object tree that is loaded from XML or built
 * by hand. The fixture registers two test classes under their own tags, after which a tree or a
 * test can create them by name. Tests then set attributes, run events by name or force a layout,
 * and compare what comes back: error messages, captured trace lines, colour sets, rectangles and a
 * drawn pixel. The event log is shared between the test classes and the test body, so a test
 * clears it when creation or loading has already written to it. Creation can fail and still hand
 * over a view, which the test must destroy.
 */
#include "Core/CClassInfo.h"
#include "UI/CSectorMap.h"
#include "UI/CValueGraph.h"
#include "UI/CLinearBitmap.h"
#include "UI/CWindowRenderer.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Overrides an operation without registering its name again.
class COverridingView : public CView
{
public:
    // The base handler is not called, so the log line is all this override does. A test can
    // therefore tell from the log alone that setting the attribute by name arrived here.
    CError* attrIsDisabled(CAttrValue& value) override
    {
        logEvent("override is-disabled " + narrowText(value.toText()));
        return nullptr;
    }
    // Starts a new error with no earlier one to extend. The word beginning with "@" in front of
    // the text is not part of the message: the test reads back just "Wheel failed.".
    CError* onMouseWheel(CAttrMap&) override
    {
        return CError::add(nullptr, ZYN_HERE, getFullName(), "@zynstr_Test_wheel Wheel failed.");
    }
};

// A renderer that records "content-ready".
class CReadyRenderer : public CWindowRenderer
{
public:
    // Logs the content view's rectangle and not a bare marker, so one line shows both that the
    // call came and what the layout had produced by then, for example "content-ready 0 0 10 10".
    CError* onContentReady() override
    {
        // The first layout has already run.
        logEvent("content-ready " + rectText(contentView()->lastTotalRect()));
        return nullptr;
    }
};

void registerLifeTestClasses()
{
    // SetUp calls this before each test, but the flag lasts as long as the process, so the two
    // tags are registered once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The handlers registered are those of CView itself. The override is found because those
    // handlers end in a virtual call, not because the derived class has entries of its own. The
    // returned result is deleted unread, and deleting a null pointer does nothing.
    delete CObject::registerCreator("test:overriding-view", &CObject::createInstance<COverridingView>,
                                    &CView::registerHandlers);
    delete CObject::registerCreator("test:ready-renderer", &CObject::createInstance<CReadyRenderer>,
                                    &CWindowRenderer::registerHandlers);
}

// Walks the map node by node until next gives null. Collecting into a sorted set makes the
// comparison independent of the order in which the map keeps its entries.
std::set<std::string> keysOf(const CStringMap<CAttrHandlerThunk>& map)
{
    std::set<std::string> keys;
    for (auto* node = map.begin(); node; node = map.next(node))
        keys.insert(narrowText(node->key));
    return keys;
}

// The same walk for the event table, whose map has another value type.
std::set<std::string> keysOf(const CStringMap<CEventHandler>& map)
{
    std::set<std::string> keys;
    for (auto* node = map.begin(); node; node = map.next(node))
        keys.insert(narrowText(node->key));
    return keys;
}

// Keeps the order of the colour set, so a position in the result is also the index of that name.
// Empty names are kept too, as in "", "Outer", "Inner", "Text".
std::vector<std::string> namesOf(const CViewColorSet& set, bool slots)
{
    std::vector<std::string> names;
    const int32_t n = slots ? set.slotColorNameCount() : set.colorNameCount();
    for (int32_t i = 0; i < n; ++i)
        names.push_back(narrowText(slots ? set.slotColorName(i) : set.colorName(i)));
    return names;
}

// The position in the result is the state number, which lets a test compare it with
// currentState(): in "", "Active" the current state 1 is "Active".
std::vector<std::string> statesOf(const CViewColorSet& set)
{
    std::vector<std::string> states;
    for (int32_t i = 0; i < set.stateCount(); ++i)
        states.push_back(narrowText(set.state(i)));
    return states;
}

class CViewLifeTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        // Has to come before a test loads a tree or calls create with one of the test tags, since
        // creation looks the class up by its tag.
        registerLifeTestClasses();
    }

    // Creates a child by tag with early attributes; the error's message.
    std::string create(CObject* parent, const char* tag, const char* name, CView*& made,
                       const std::vector<std::pair<const char*, const char*>>& attrs = {})
    {
        // Attributes go in with the creation call because some decide how the view is set up, such
        // as "is-root-view" and "palette". Setting them afterwards would be too late for that.
        CAttrMap early;
        for (const auto& [key, text] : attrs)
            early.setText(key, text);
        // Clears a pointer left from an earlier call. After a failure the pointer can still be
        // set, because a view whose set-up failed is handed over as well; the caller then has to
        // destroy it.
        made = nullptr;
        return takeMessage(parent->createChild(made, tag, name, false, nullptr, &early));
    }
};

// Compares the complete name sets, so adding or removing a handler of the plain view means
// changing the lists here as well. A name that belongs to a derived class must not turn up in
// them.
TEST_F(CViewLifeTest, HandlerTablesHoldTheViewNamesOnly)
{
    CObject::Factory factory = nullptr;
    CClassInfo* info = nullptr;
    // Stops the test on failure because info is dereferenced below.
    ASSERT_TRUE(CObject::findCreator("ui:view", factory, info));
    const std::set<std::string> attrs = {
        "alignment-h", "alignment-v", "compact-width", "compact-height", "draw-opacity", "hint",
        "inline-alignment-h", "inline-alignment-v", "inner-border", "is-disabled", "is-hidden",
        "is-inline-vertical", "is-new-inline-row", "is-visible", "max-width", "max-height", "min-ratio-x",
        "min-ratio-y", "min-width", "min-height", "offset-x", "offset-y", "opacity", "outer-border", "placement",
        "ratio-x", "ratio-y", "scroller-width", "scroller-height", "spread", "width", "height",
        "is-click-through", "brush-set", "color", "image-set", "image-set-range", "is-gradient-animated",
        "palette"};
    const std::set<std::string> events = {
        "release-child-bridged", "set-state", "timer", "unset-state", "blur", "focus", "key-press", "key-release",
        "mouse-cancel", "mouse-cancel-r", "mouse-enter", "mouse-exit", "mouse-top-exit", "mouse-move",
        "mouse-press", "mouse-press-r", "mouse-release", "mouse-release-r", "mouse-wheel", "mouse-xbutton-press",
        "mouse-xbutton-release", "close-window", "dynamic-palette-updated", "gradient-timer", "pre-close-window",
        "popup-closed", "popup-created", "popup-toggle", "popup-result", "request-view-area-updates"};
    EXPECT_EQ(keysOf(info->attrHandlers), attrs);
    EXPECT_EQ(keysOf(info->eventHandlers), events);
    // Which entries pass the event's data.
    for (const char* name : {"mouse-enter", "mouse-exit", "blur", "timer", "gradient-timer"})
        EXPECT_EQ(info->eventHandlers.find(CString(name))->value.takesData, 0) << name;
    for (const char* name : {"mouse-move", "focus", "set-state", "pre-close-window", "popup-toggle"})
        EXPECT_EQ(info->eventHandlers.find(CString(name))->value.takesData, 1) << name;
}

// Sets an attribute and runs an event by name on an object whose class registered no handlers of
// its own, and expects both to end in the overrides.
TEST_F(CViewLifeTest, NamesReachTheOverridesOfDerivedClasses)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    CView* made = nullptr;
    ASSERT_EQ(create(view("main"), "test:overriding-view", "over", made), "");
    // Loading the tree has already logged a "content-ready" line, which would break the exact
    // comparison that follows.
    eventLog().clear();
    EXPECT_EQ(set(made, "is-disabled", "true"), "");
    EXPECT_EQ(eventLog(), std::vector<std::string>{"override is-disabled true"});

    // The handler's error comes back with the table's location added.
    CAttrMap data;
    // Makes the same failure twice, once by a direct call and once through the event table. The
    // direct result tells how many lines the handler itself contributes.
    const std::vector<std::string> direct = takeLines(made->onMouseWheel(data));
    const std::vector<std::string> byName = takeLines(made->runEvent("mouse-wheel", data));
    // There must be at least one extra line, because the element at index direct.size() is read
    // below.
    ASSERT_GT(byName.size(), direct.size());
    EXPECT_EQ(byName[0], "Wheel failed.");
    // Searching backwards from position 0 is a test for a prefix. It leaves out the rest of the
    // location, so the check does not depend on where in that source the entry stands.
    EXPECT_EQ(byName[direct.size()].rfind("Sources/UI/CViewBaseCtlEvents( ", 0), 0u) << byName[direct.size()];

    // Events a plain view does not act on succeed and change nothing.
    CView* plain = view("main.plain");
    for (const char* name : {"blur", "mouse-top-exit", "popup-closed"})
        EXPECT_EQ(takeMessage(plain->runEvent(name)), "") << name;
    for (const char* name : {"focus", "key-press", "key-release", "mouse-wheel", "mouse-xbutton-press",
                             "mouse-xbutton-release"})
        EXPECT_EQ(takeMessage(plain->runEvent(name, data)), "") << name;
}

// Looks at three ways of getting a colour set: the root has its own, the panel derives one from
// the root's, and the borrower points at the panel's without owning it.
TEST_F(CViewLifeTest, ViewsTakeTheirPlaceColourSetsAndSlots)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    CView* main = view("main");
    CView* panel = view("main.panel");
    CView* borrower = view("main.panel.borrower");

    // The root: its own area, grid and colour set ("shared-color" ignored).
    EXPECT_EQ(main->parentView(), nullptr);
    EXPECT_EQ(main->rootView(), main);
    EXPECT_NE(main->sectorMap(), nullptr);
    EXPECT_EQ(main->area()->placement(), CViewArea::kFull);
    EXPECT_FALSE(main->isColorShared());
    // A root's set is its own source, which ends the chain that child sets follow upwards.
    EXPECT_EQ(main->colorSet()->source(), main->colorSet());
    EXPECT_EQ(narrowText(main->getAttrString("window")), "main.window-renderer");

    // A child: prefix from "color", its state appended and current, the
    // slot names from "color-slots".
    EXPECT_EQ(panel->rootAsView(), main);
    EXPECT_EQ(panel->parentAsView(), main);
    EXPECT_EQ(panel->colorSet()->source(), main->colorSet());
    EXPECT_EQ(narrowText(panel->colorSet()->prefix()), "Red");
    EXPECT_EQ(statesOf(*panel->colorSet()), (std::vector<std::string>{"", "Active"}));
    // State 0 is the unnamed one, so the appended "Active" has index 1 and is current at once. A
    // view without a state of its own stays at 0, as main.plain shows below.
    EXPECT_EQ(panel->colorSet()->currentState(), 1);
    EXPECT_EQ(namesOf(*panel->colorSet(), true), (std::vector<std::string>{"", "Outer", "Inner", "Text"}));

    // The borrower uses the panel's set and changes none of it.
    EXPECT_TRUE(borrower->isColorShared());
    // Compares pointers, not contents: a copy with equal values would fail here.
    EXPECT_EQ(borrower->colorSet(), panel->colorSet());
    EXPECT_EQ(narrowText(panel->colorSet()->prefix()), "Red");
    EXPECT_EQ(panel->colorSet()->stateCount(), 2);
    EXPECT_EQ(namesOf(*panel->colorSet(), true).size(), 4u);

    EXPECT_EQ(namesOf(*view("main.panel.slots-a")->colorSet(), true), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(namesOf(*view("main.panel.slots-b")->colorSet(), true), (std::vector<std::string>{"a"}));
    EXPECT_EQ(view("main.plain")->colorSet()->currentState(), 0);

    for (const char* path : {"main", "main.panel", "main.panel.borrower", "main.plain"}) {
        EXPECT_EQ(view(path)->colorSlotCount(), 2) << path;
        EXPECT_EQ(view(path)->lastStandardSlot(), 1) << path;
    }

    // The first layout ran when the window's tree was complete.
    EXPECT_EQ(rectText(panel->lastTotalRect()), "10 20 100 50");
    EXPECT_EQ(rectText(view("main.plain")->lastTotalRect()), "0 0 300 200");
    EXPECT_EQ(rectText(main->lastClipRect()), "0 0 300 200");

    // Destroying the borrower leaves the panel's set intact.
    CObject::destroyTree(borrower);
    EXPECT_EQ(narrowText(panel->colorSet()->prefix()), "Red");
}

// Counts the calls by comparing the whole log: one entry after loading, and none for two further
// root views made inside the same tree.
TEST_F(CViewLifeTest, ContentReadyRunsOnceAfterTheFirstLayoutOnlyWithAWindow)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    EXPECT_EQ(eventLog(), std::vector<std::string>{"content-ready 0 0 10 10"});
    CView* main = view("main");
    CView* window = nullptr;
    eventLog().clear();
    ASSERT_EQ(create(main, "ui:view", "popup", window, {{"is-root-view", "true"}, {"palette", "Main"}}), "");
    EXPECT_TRUE(eventLog().empty()); // no "window" attribute: no content-ready

    CView* second = nullptr;
    ASSERT_EQ(create(main, "ui:view", "second", second, {{"is-root-view", "true"}, {"palette", "Main"},
                                                         {"window", "nowhere"}}),
              "");
    EXPECT_TRUE(eventLog().empty()); // a name that finds nothing is no error either
}

// A view whose set-up failed has no area; its handlers and its destruction
// cope with that.
TEST_F(CViewLifeTest, ViewsWhoseInitFailedAreSafeToUseAndDestroy)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    // An object that exists but is no view, so the search for a parent view fails although the
    // parent itself is valid.
    CObject* plainParent = root->findObject("ui");
    struct Case
    {
        CObject* parent;
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    const Case cases[] = {
        {plainParent, {}, "Unable to locate parent view."},
        {view("main.panel"), {{"shared-color", "nowhere"}}, "Unable to find shared color."},
        {view("main.panel"), {{"shared-color", "/ui"}}, "Unable to find shared color."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CView* made = nullptr;
        // Gives each round a name of its own, so no two cases share one.
        const std::string name = "broken" + std::to_string(n++);
        EXPECT_EQ(create(c.parent, "ui:view", name.c_str(), made, c.attrs), c.message);
        // Failure still leaves an object behind, and the steps below need it.
        ASSERT_NE(made, nullptr);
        for (const char* attr : {"width", "placement", "opacity", "is-hidden", "is-disabled", "color", "inner-border"})
            takeMessage(made->setAttrValue(attr, CAttrValue::fromString("1"), true));
        // Neither the attribute messages above nor this call are checked for a result. The point
        // is that they return at all on a view without an area.
        made->invalidate();
        CObject::destroyTree(made);
    }
}

// Covers a root that names no palette and finds the object "ui.palette" instead. Its colour set
// then holds the dynamic palette, while the pointer to an ordinary palette stays null.
TEST_F(CViewLifeTest, RootsWithoutPaletteBindTheDynamicPalette)
{
    ASSERT_EQ(load("DynamicPaletteTree.xml"), "");
    auto* palette = dynamic_cast<CDynamicPalette*>(root->findObject("ui.palette"));
    ASSERT_NE(palette, nullptr);
    CView* dyn = view("dyn");
    CView* child = view("dyn.child");
    EXPECT_EQ(dyn->colorSet()->dynamicPalette(), palette);
    EXPECT_EQ(dyn->colorSet()->palette(), nullptr);

    auto* redEntry = dynamic_cast<CDynamicColor*>(root->findObject("ui.palette.Red"));
    ASSERT_NE(redEntry, nullptr);
    // Fills the entry after the views exist. The child then sees the red part 7 through its own
    // colour set, so the colour is not fixed at creation.
    redEntry->addListColor(solidColor(7, 8, 9));
    const CColor* red = child->colorSet()->getColor(0);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->red(0), 7);

    // An update marks the root's colours for resolution and repaints it.
    dyn->area()->graph()->releaseList(dyn->area()->graph()->takeList(CValueGraph::kToRepaint));
    // The repaint list was emptied just before, so the entry counted below comes from this update.
    ASSERT_EQ(takeMessage(palette->notifyUpdated()), "");
    EXPECT_TRUE(dyn->colorSet()->isChanged());
    // The list pointer can be null when nothing is queued. The count of 1 then shows that the root
    // alone was queued and its child was not.
    ASSERT_NE(dyn->area()->graph()->list(CValueGraph::kToRepaint), nullptr);
    EXPECT_EQ(dyn->area()->graph()->list(CValueGraph::kToRepaint)->count(), 1);
}

// No tree is loaded here, so there is no "ui.palette" to fall back on. The holder is a plain
// object, which is enough of a parent for a view marked as root.
TEST_F(CViewLifeTest, RootsWithoutAnyPaletteFail)
{
    CView* made = nullptr;
    CObject* holder = add(root, "holder", "core:object");
    EXPECT_EQ(create(holder, "ui:view", "w", made, {{"is-root-view", "true"}}),
              "Unable to find object 'ui.palette' ('.ui.palette')");
    // The failed view must go before the pointer is used again for the next creation.
    CObject::destroyTree(made);
    EXPECT_EQ(create(holder, "ui:view", "p", made, {{"is-root-view", "true"}, {"palette", "Missing"}}),
              "Unable to find palette object 'Missing'.");
    CObject::destroyTree(made);
}

// Without the window shared data a view is still made; it reports the
// missing object and has no scratch layers.
TEST_F(CViewLifeTest, MissingWindowSharedDataLeavesNoScratchLayers)
{
    CView* made = nullptr;
    // Opened before the view is made, so that lines traced during creation are caught as well as
    // those from the scratch layer request.
    CTraceCapture trace;
    ASSERT_EQ(create(root, "ui:view", "lonely", made, {{"is-root-view", "true"}, {"palette", "Main"}}), "");
    EXPECT_EQ(made->scratchBitmap(0), nullptr);
    bool reported = false;
    for (const std::string& line : trace.lines)
        reported = reported || line.find("NULL pointer usage detected!") != std::string::npos;
    EXPECT_TRUE(reported);

    // A half-opaque view then draws straight into the tile.
    CView* child = nullptr;
    ASSERT_EQ(create(made, "test:fill-view", "child", child,
                     {{"placement", "full"}, {"width", "full"}, {"height", "full"}, {"color", "Red"}, {"opacity", "0.5"}}),
              "");
    // The child fills its parent, so giving the root 20 x 20 and laying it out gives the child the
    // same area.
    ASSERT_EQ(set(made, "width", "20"), "");
    ASSERT_EQ(set(made, "height", "20"), "");
    ASSERT_EQ(takeMessage(made->performLayout()), "");
    CLinearBitmap tile;
    ASSERT_EQ(takeMessage(tile.resize(128, 128)), "");
    child->drawToTile(tile, 0, 0, CPixelRect{0, 0, 128, 128});
    // Pixel 5, 5 lies inside the 20 x 20 area that the child fills. It must have been drawn
    // although no scratch layer was available for the half-opaque view.
    EXPECT_EQ(tile.pixel(5, 5)[2], 200);
}

// Definition texts reach trace lines as arguments only, and over-long ones
// are cut to the trace's bounds.
TEST_F(CViewLifeTest, DefinitionTextsInTraceLinesAreNeverFormats)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    CView* panel = view("main.panel");
    // 5002 characters, far more than a trace line may hold. The percent signs would do harm if the
    // text were ever taken as a format.
    const std::string longText = "L" + std::string(5000, '%') + "n";
    struct Case
    {
        const char* attr;
        std::string text;
        // Left empty when the line is cut; the test then checks just the beginning and the length.
        std::string line;
    };
    const Case cases[] = {
        {"inner-border", "L%s%n%x", "Invalid border syntax: 'L%s%n%x' (2) // main.panel"},
        {"outer-border", longText, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        CTraceCapture trace;
        // A bad border is no error: the setting succeeds, and the complaint goes to the trace.
        EXPECT_EQ(set(panel, c.attr, c.text.c_str()), "");
        ASSERT_EQ(trace.lines.size(), 1u);
        if (c.line.empty()) {
            // The shown prefix already contains percent signs, which must come out one for one.
            EXPECT_EQ(trace.lines[0].rfind("Invalid border syntax: 'L%%%%", 0), 0u);
        } else {
            EXPECT_EQ(trace.lines[0], c.line);
        }
        EXPECT_LT(trace.lines[0].size(), 2048u);
    }

    CView* made = nullptr;
    CTraceCapture trace;
    // The leading 1 is the offset and the rest is the path to look up, so the traced target is
    // "%s%s%n" without the number. Creation succeeds although nothing is found.
    ASSERT_EQ(create(panel, "ui:view", "z", made, {{"z-index", "1 %s%s%n"}}), "");
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Z-index target not found: %s%s%n // main.panel.z"});
}

// With "debug" a view writes its new rectangles to the trace.
TEST_F(CViewLifeTest, DebugViewsTraceTheirRectangles)
{
    ASSERT_EQ(load("ViewTree.xml"), "");
    CView* made = nullptr;
    // A size of 100 x 50 aligned left and top puts the view at 0, 0 in its parent, which gives the
    // rectangle expected below.
    ASSERT_EQ(create(view("main"), "ui:view", "traced", made,
                     {{"debug", "true"}, {"placement", "overlay"}, {"width", "100"}, {"height", "50"},
                      {"alignment-h", "left"}, {"alignment-v", "top"}}),
              "");
    // Opened after creation so that just the lines of the layout run below are compared.
    CTraceCapture trace;
    ASSERT_EQ(takeMessage(made->performLayout()), "");
    EXPECT_EQ(trace.lines, std::vector<std::string>{
                               "handleViewAreaUpdate \"main.traced\" Total=(0.00 0.00; 100.00 x 50.00) Clip=no"});
}

} // namespace
} // namespace zyn
