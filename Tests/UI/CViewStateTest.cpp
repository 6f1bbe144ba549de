#include "UI/CUIClock.h"
#include "UI/CViewBaseState.h"
#include "UI/CViewState.h"

#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The views of StateTree.xml; the clock starts at 0. step(t) is one render
// pass's "render" at clock time t.
class CViewStateTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        CUIClock::set(0.0);
        ASSERT_EQ(load("StateTree.xml"), "");
        window = root->findObject("st.window-renderer");
        ASSERT_NE(window, nullptr);
        // Let the first application of every view come to rest.
        step(10.0);
        step(10.01);
        eventLog().clear();
    }

    void step(double time)
    {
        CUIClock::set(time);
        EXPECT_EQ(takeMessage(window->sendEvent("render")), "") << "at " << time;
    }

    static std::string setState(CView* view, const char* names, bool immediate = false)
    {
        return takeMessage(view->setState(names, immediate));
    }
    static std::string unsetState(CView* view, const char* names, bool immediate = false)
    {
        return takeMessage(view->unsetState(names, immediate));
    }

    static std::string text(CObject* object, const char* attr) { return narrowText(object->getAttrString(attr)); }

    static int pings()
    {
        return int(std::count(eventLog().begin(), eventLog().end(), std::string("ping st.log")));
    }

    // A state element created under the view from the attributes; "" or the
    // error's first line.
    static std::string addState(CView* view, const char* name, std::vector<std::pair<const char*, const char*>> attrs,
                                CViewState** made = nullptr)
    {
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        CViewState* state = nullptr;
        std::string message = takeMessage(view->createChild(state, "ui:view-state", name, false, &map, nullptr));
        if (made)
            *made = state;
        return message;
    }

    CObject* window = nullptr;
};

// A transition towards a larger value eases along the curve; one towards a
// smaller value applies its target at its first step and only runs out its
// duration. Each row starts at its own clock time; the samples are seconds
// after it, while the transition still runs.
TEST_F(CViewStateTest, OnlyATransitionTowardsALargerValueEases)
{
    struct Sample
    {
        double after, value;
    };
    struct Case
    {
        const char* view;
        const char* state;
        bool set;
        const char* attr;
        double duration, to;
        std::vector<Sample> samples;
    };
    const double e = 1e-9;
    const Case cases[] = {
        {"st.bar", "shown", true, "width", 0.1, 22.0,
         {{0.0, 0.0}, {0.0375, 22 * CViewBaseState::ease(0.375)}, {0.05, 11.0}, {0.1, 22.0}}},
        {"st.fader", "on", true, "opacity", 0.15, 1.0,
         {{0.0, 0.0}, {0.0375, CViewBaseState::ease(0.25)}, {0.075, 0.5}, {0.1, CViewBaseState::ease(2.0 / 3.0)}}},
        // Back to the view's own width over its own duration.
        {"st.bar", "shown", false, "width", 0.3, 0.0, {{0.0, 0.0}, {0.15, 0.0}, {0.3, 0.0}}},
        {"st.dimmer", "dim", true, "opacity", 0.2, 0.25, {{0.0, 0.25}, {0.1, 0.25}, {0.2, 0.25}}},
        {"st.dimmer", "dim", false, "opacity", 0.2, 1.0,
         {{0.0, 0.25}, {0.05, 0.25 + 0.75 * CViewBaseState::ease(0.25)}, {0.1, 0.625}, {0.2, 1.0}}},
    };
    double start = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set ? "set " : "unset ") + c.state + " of " + c.view);
        CView* v = view(c.view);
        CUIClock::set(start);
        EXPECT_EQ(c.set ? setState(v, c.state) : unsetState(v, c.state), "");
        for (const Sample& s : c.samples) {
            if (s.after > 0.0)
                step(start + s.after);
            EXPECT_NEAR(v->getAttrDouble(c.attr), s.value, e) << s.after << " s";
            EXPECT_TRUE(v->isTransitioning()) << s.after << " s";
        }
        step(start + c.duration + 0.01);
        EXPECT_NEAR(v->getAttrDouble(c.attr), c.to, e);
        EXPECT_FALSE(v->isTransitioning());
        start += 1.0;
    }
    EXPECT_NEAR(CViewBaseState::ease(0.25), 0.1464466, 1e-7);
}

// Percentages ease as texts; a percentage meeting a pixel size, or a target
// that is no number, is applied at once.
TEST_F(CViewStateTest, PercentagesAndWordsOfTransitions)
{
    CView* sizer = view("st.sizer");
    CUIClock::set(30.0);
    EXPECT_EQ(setState(sizer, "wide"), "");
    EXPECT_EQ(text(sizer, "width"), "50.0000%");
    step(30.5);
    EXPECT_EQ(text(sizer, "width"), "75.0000%");
    step(31.0);
    EXPECT_EQ(text(sizer, "width"), "100.0000%");
    step(31.01);
    EXPECT_EQ(unsetState(sizer, "wide"), "");
    EXPECT_EQ(setState(sizer, "fixed"), "");
    EXPECT_EQ(text(sizer, "width"), "22.0000");
    EXPECT_EQ(unsetState(sizer, "fixed"), "");
    EXPECT_EQ(setState(sizer, "fitted"), "");
    EXPECT_EQ(text(sizer, "width"), "compact");

    struct Case
    {
        const char* text;
        bool readable;
        double value;
    };
    const Case numbers[] = {{"", true, 0},       {"12", true, 12},      {"-3.5", true, -3.5}, {"0,25", true, 0.25},
                            {"+1", false, 0},    {"1.2.3", false, 0},   {" 1", false, 0},     {"1e3", false, 0},
                            {"compact", false, 0}};
    for (const Case& c : numbers) {
        double value = -1;
        EXPECT_EQ(CViewBaseState::parseTransitionNumber(c.text, value), c.readable) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

// Plain attributes: the state that sorts last wins. "color-state" values are
// joined in state order from the view's own; a leading '/' starts afresh.
TEST_F(CViewStateTest, StatesMergeInNameOrder)
{
    CView* button = view("st.button");
    struct Case
    {
        const char* set;
        const char* unset;
        const char* stateText;
        const char* colorState;
        const char* title;
    };
    const Case cases[] = {
        {"hover active", "", "active hover", "ActiveHover", "hover"},
        {"", "hover", "active", "Active", "active"},
        {"error", "", "active error", "ActiveError", "active"},
        {"slash", "", "active error slash", "Hover", "active"},
        {"", "active error slash", "", "", "plain"},
        // A name that no element declares only joins the state text.
        {"zz", "", "zz", "", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateText);
        EXPECT_EQ(setState(button, c.set, true), "");
        EXPECT_EQ(unsetState(button, c.unset, true), "");
        EXPECT_EQ(narrowText(button->morphTarget().stateText), c.stateText);
        EXPECT_EQ(narrowText(button->morphTarget().colorState), c.colorState);
        EXPECT_EQ(text(button, "title"), c.title);
    }
}

TEST_F(CViewStateTest, StateListsSplitAtBlanksAndToggleTakesOneName)
{
    CView* button = view("st.button");
    EXPECT_EQ(setState(button, "hover", true), "");
    EXPECT_EQ(button->setAttrValue("title", CAttrValue::fromString("x"), true), nullptr);
    // The empty text applies nothing; blanks only apply the states again.
    EXPECT_EQ(setState(button, ""), "");
    EXPECT_EQ(text(button, "title"), "x");
    EXPECT_EQ(setState(button, "   "), "");
    EXPECT_EQ(text(button, "title"), "hover");

    EXPECT_EQ(takeMessage(button->toggleState("hover", true)), "");
    EXPECT_FALSE(button->isStateSet("hover"));
    EXPECT_EQ(takeMessage(button->toggleState("hover", true)), "");
    EXPECT_TRUE(button->isStateSet("hover"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(takeMessage(button->toggleState("active pushed", true)), "");
        EXPECT_TRUE(button->isStateSet("active") && button->isStateSet("pushed"));
    }
    EXPECT_EQ(setState(button, "  a   b "), "");
    EXPECT_EQ(narrowText(button->morphTarget().stateText), "a active b hover pushed");

    // The commands: "state" missing is no error and changes nothing.
    CAttrMap noState;
    EXPECT_EQ(takeMessage(button->runEvent("set-state", noState)), "");
    CAttrMap unset;
    unset.setText("state", "a b");
    EXPECT_EQ(takeMessage(button->runEvent("unset-state", unset)), "");
    EXPECT_FALSE(button->isStateSet("a") || button->isStateSet("b"));
}

// The durations come from the last registered active state in name order,
// even when it gives none; a fade that starts while another runs waits,
// and only the newest look waits.
TEST_F(CViewStateTest, CrossFadesChainThroughThePendingLook)
{
    CView* button = view("st.button");
    CUIClock::set(40.0);
    EXPECT_EQ(setState(button, "active"), "");
    // "active" gives no morph duration: the fade snaps at its first step.
    EXPECT_EQ(narrowText(button->shownAppearance().stateText), "active");
    EXPECT_EQ(unsetState(button, "active"), "");
    step(40.01);
    step(40.02);
    ASSERT_TRUE(button->isSettled());
    eventLog().clear();

    CUIClock::set(41.0);
    EXPECT_EQ(setState(button, "hover"), "");
    EXPECT_TRUE(button->isMorphing());
    step(41.1);
    EXPECT_NEAR(button->morphPosition(), 0.5, 1e-9);
    EXPECT_EQ(setState(button, "pushed"), "");
    EXPECT_EQ(narrowText(button->shownAppearance().stateText), "");
    EXPECT_EQ(narrowText(button->morphTarget().stateText), "hover");
    EXPECT_EQ(narrowText(button->pendingAppearance().stateText), "hover pushed");
    step(41.2);
    EXPECT_EQ(narrowText(button->shownAppearance().stateText), "hover");
    EXPECT_EQ(narrowText(button->morphTarget().stateText), "hover pushed");
    EXPECT_EQ(button->morphPosition(), 0.0);
    EXPECT_EQ(pings(), 0);
    step(41.3);
    EXPECT_NEAR(button->morphPosition(), 0.5, 1e-9);
    step(41.4);
    step(41.41);
    EXPECT_FALSE(button->isMorphing());
    EXPECT_EQ(narrowText(button->shownAppearance().stateText), "hover pushed");
    EXPECT_EQ(narrowText(button->shownAppearance().colorState), "Hover");
    // At rest "state-ready" ran once, and the view stopped listening.
    EXPECT_EQ(pings(), 1);
    step(41.5);
    step(41.6);
    EXPECT_EQ(pings(), 1);
}

// A transition started by "state-ready" keeps its steps.
TEST_F(CViewStateTest, MotionStartedAtRestKeepsMoving)
{
    CView* chain = view("st.chain");
    CUIClock::set(50.0);
    EXPECT_EQ(setState(chain, "a"), "");
    step(50.1);
    EXPECT_DOUBLE_EQ(chain->getAttrDouble("width"), 10.0);
    step(50.11);
    EXPECT_TRUE(chain->isStateSet("b"));
    EXPECT_TRUE(chain->isTransitioning());
    step(50.16);
    EXPECT_NEAR(chain->getAttrDouble("height"), 5.0, 1e-9);
    step(50.21);
    step(50.22);
    EXPECT_DOUBLE_EQ(chain->getAttrDouble("height"), 10.0);
    EXPECT_TRUE(chain->isSettled());
}

// Before its window exists a view has no render passes to step it: its
// motion ends at once. "state-ready" that starts motion again every time is
// cut off.
TEST_F(CViewStateTest, ViewsWithoutAWindowSettleAtOnce)
{
    CView* bar = view("nowin.bar");
    EXPECT_EQ(setState(bar, "shown"), "");
    EXPECT_TRUE(bar->isSettled());
    EXPECT_DOUBLE_EQ(bar->getAttrDouble("width"), 22.0);
    EXPECT_EQ(narrowText(bar->shownAppearance().colorState), "Hover");
    EXPECT_EQ(text(bar, "ready"), "yes");

    CTraceCapture trace;
    EXPECT_EQ(setState(view("nowin.blinker"), "go"), "");
    EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(),
                        "State-ready commands nested too deeply (level 8) // nowin.blinker"),
              trace.lines.end());
}

// A state element under a view registers its name; its attribute set holds
// the two durations and every listed attribute once.
TEST_F(CViewStateTest, StateElementsRegisterAtTheirView)
{
    CView* plain = view("st.plain");
    CViewState* made = nullptr;
    EXPECT_EQ(addState(plain, "s1", {{"state-name", "big"}, {"state-attrs", "image-set-range inner-border  inner-border"},
                                     {"inner-border", "3"}},
                       &made),
              "");
    CAttrMap attrs;
    EXPECT_EQ(takeMessage(plain->addViewState(made, attrs)), "");
    std::vector<std::string> names;
    for (auto* e = attrs.begin(); e; e = attrs.next(e))
        names.push_back(narrowText(e->key) + "=" + narrowText(e->value.toText()));
    EXPECT_EQ(names, (std::vector<std::string>{"duration=0.0000", "image-set-range=", "inner-border=3",
                                               "morph-duration=0.0000"}));
    // Base values were taken from the view.
    ASSERT_NE(plain->baseValues().find("inner-border"), nullptr);

    struct Case
    {
        const char* parentPath;
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    const Case cases[] = {
        {"st.plain", {{"state-attrs", "width"}}, "State name is empty."},
        {"st.plain", {{"state-name", "x"}, {"state-attrs", "width duration"}},
         "Reserved attribute name specified in state-attrs in st.plain.bad"},
        {"st.plain", {{"state-name", "y"}}, "The state-attrs attribute is empty in st.plain.bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(addState(view(c.parentPath), "bad", c.attrs), c.message);
        CObject::destroyTree(root->findObject("st.plain.bad"));
    }
    // The failed registrations stay until their elements go.
    EXPECT_EQ(plain->registeredStates().find("x"), nullptr);

    CObject* notAView = add(root, "holder", "core:object");
    CViewState* orphan = nullptr;
    CAttrMap map;
    map.setText("state-name", "z");
    EXPECT_EQ(takeMessage(notAView->createChild(orphan, "ui:view-state", "s", false, &map, nullptr)),
              "Parent object is not a view.");
}

TEST_F(CViewStateTest, ASecondElementOfOneNameReplacesTheFirst)
{
    CView* plain = view("st.plain");
    CViewState *first = nullptr, *second = nullptr;
    EXPECT_EQ(addState(plain, "one", {{"state-name", "hover"}, {"state-attrs", "title"}, {"title", "first"}}, &first),
              "");
    EXPECT_EQ(addState(plain, "two", {{"state-name", "hover"}, {"state-attrs", "title"}, {"title", "second"}}, &second),
              "");
    EXPECT_EQ(setState(plain, "hover", true), "");
    EXPECT_EQ(text(plain, "title"), "second");
    CObject::destroyTree(first);
    EXPECT_EQ(plain->registeredStates().find("hover"), nullptr);
    // The active name stays; its attributes are no longer applied, the base
    // value comes back.
    EXPECT_EQ(setState(plain, "hover", true), "");
    EXPECT_TRUE(plain->isStateSet("hover"));
    EXPECT_EQ(text(plain, "title"), "");
}

// The button draws Red; "hover" cross-fades it to Red_Hover over 0.2 s,
// stepped by the test clock.
TEST_F(CViewStateTest, LooksCrossFadeInTheTiles)
{
    CRenderHarness harness(view("st"));
    ASSERT_EQ(harness.pass(60.0), "");
    EXPECT_EQ(harness.rgb(110, 20), "200 0 0");
    auto* button = view<CFillView>("st.button");
    EXPECT_EQ(setState(button, "hover"), "");
    struct Case
    {
        double time;
        int r, g;
        int draws;
    };
    // Half way both looks draw, in both tiles of the button; at the end
    // only the new one.
    const Case cases[] = {{60.05, 146, 29, 4}, {60.1, 50, 100, 4}, {60.2, 0, 200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const int before = button->drawCount;
        step(c.time);
        ASSERT_EQ(harness.pass(c.time), "");
        EXPECT_TRUE(nearRgb(harness.rgb(110, 20), c.r, c.g, 0));
        EXPECT_EQ(button->drawCount - before, c.draws);
    }
    EXPECT_FALSE(button->isMorphing());
}

// A look that changes while the state text stays (here a state element's
// colour state changed) is drawn at once.
TEST_F(CViewStateTest, ALookChangeWithoutAStateChangeIsDrawn)
{
    CRenderHarness harness(view("st"));
    auto* button = view<CFillView>("st.button");
    CTraceCapture trace;
    EXPECT_EQ(setState(button, "error", true), "");
    step(70.0);
    ASSERT_EQ(harness.pass(70.0), "");
    // "Red_Error" is not in the palette: its default colour.
    EXPECT_EQ(harness.rgb(110, 20), "1 2 3");
    CObject* error = button->registeredStates().find("error")->value;
    EXPECT_EQ(set(error, "color-state", "Hover"), "");
    EXPECT_EQ(setState(button, "error", true), "");
    step(70.1);
    ASSERT_EQ(harness.pass(70.1), "");
    EXPECT_EQ(harness.rgb(110, 20), "0 200 0");
    EXPECT_EQ(narrowText(button->shownAppearance().colorState), "Hover");
}

} // namespace
} // namespace zyn
