// Buttons in the main window against the real audio side, driven by mouse
// messages: hover, pushed and active states, the toggle bound to an audio
// parameter, list stepping and popup choices into the input routing, the
// shared-attribute checkbox, and what a pushed button draws.

#include "Core/CSharedAttribute.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

class CButtonTest : public CUIControlsFixture
{
protected:
    // The button's "hover" and "pushed" states and its shadow flag, as
    // "hover pushed shadow" (the words present).
    std::string looks(const char* path) const
    {
        CButton* b = button(path);
        std::string text;
        for (const char* state : {"hover", "pushed", "active", "temp-pushed"})
            if (b->isStateSet(CString(state)))
                text += std::string(text.empty() ? "" : " ") + state;
        if (b->getAttrBool("is-shadow-hidden"))
            text += std::string(text.empty() ? "" : " ") + "no-shadow";
        return text;
    }
    double bypass() const { return audioValues("bypass-enable", 0)[0]; }
    double routing(int32_t element) const { return audioValues("io-params.in-routing", 0)[size_t(element)]; }
};

TEST_F(CButtonTest, HoverAndPushedFollowThePointerWhilePressedAndPushedSurvivesLeaving)
{
    const char* plain = "ui.main-window.buttons.plain";
    const char* other = "ui.main-window.buttons.pushed-look";
    std::vector<std::string> seen;
    mouse(Msg::kMouseMove, plain);
    seen.push_back(looks(plain));
    mouse(Msg::kLButtonDown, plain);
    seen.push_back(looks(plain));
    mouse(Msg::kMouseMove, other);
    seen.push_back(looks(plain));
    mouse(Msg::kMouseMove, plain);
    seen.push_back(looks(plain));
    mouse(Msg::kLButtonUp, plain);
    seen.push_back(looks(plain));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"hover", "hover pushed no-shadow", "", "hover pushed no-shadow", "hover"}));
    EXPECT_EQ(logLines("note"), std::vector<std::string>{"note"});
}

TEST_F(CButtonTest, RightButtonOperationsDoNothingUnlessAllowed)
{
    const char* plain = "ui.main-window.buttons.plain";
    mouse(Msg::kMouseMove, plain);
    mouse(Msg::kRButtonDown, plain);
    EXPECT_EQ(looks(plain), "hover");
    mouse(Msg::kRButtonUp, plain);
    EXPECT_EQ(logLines("note"), std::vector<std::string>{});
}

TEST_F(CButtonTest, AToggleWritesItsParameterAsOneStepAndFollowsItWithoutWritingBack)
{
    const char* path = "ui.main-window.buttons.bypass";
    CButton* toggle = button(path);
    ASSERT_TRUE(toggle->isActive);
    EXPECT_FALSE(toggle->isDisabledInTree());
    click(path);
    EXPECT_EQ(bypass(), 1.0);
    EXPECT_TRUE(toggle->isActiveFlag());
    EXPECT_EQ(looks(path), "hover active no-shadow");
    EXPECT_EQ(history(), std::vector<std::string>{"Bypass change"});
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 1u);
    EXPECT_EQ(requestsNamed("submit-undo-data").size(), 1u);
    click(path);
    EXPECT_EQ(bypass(), 0.0);
    EXPECT_FALSE(toggle->isActiveFlag());
    EXPECT_EQ(history(), (std::vector<std::string>{"Bypass change", "Bypass change"}));

    // A change from elsewhere: 0.49 rounds to off, 0.5 to on; the button
    // follows and sends nothing of its own.
    struct Change
    {
        double value;
        bool active;
    };
    for (const Change& change : {Change{0.49, false}, Change{0.5, true}, Change{0.2, false}}) {
        SCOPED_TRACE(change.value);
        CParamValue v;
        v.v[0] = change.value;
        clearRecord();
        bridge("ui.bypass-bridge")->setPlainValue(0, 0, v);
        CMessageQueue::pump();
        EXPECT_EQ(toggle->isActiveFlag(), change.active);
        EXPECT_EQ(toggle->getAttrBool("is-active"), change.active);
        EXPECT_EQ(requestNames(), std::vector<std::string>{"change-param"});
    }
}

TEST_F(CButtonTest, AnItemListWithoutRealItemsDisablesTheButtonThroughTheOneDecision)
{
    CButton* dashes = button("ui.main-window.buttons.dashes");
    EXPECT_EQ(dashes->getAttrInt("is-item-list-empty"), 1);
    EXPECT_EQ(dashes->getAttrInt("is-value-undefined"), 1);
    EXPECT_TRUE(dashes->isDisabledInTree());
    // A disabled button takes no hover.
    mouse(Msg::kMouseMove, "ui.main-window.buttons.dashes");
    EXPECT_EQ(looks("ui.main-window.buttons.dashes"), "");
    // Its own "is-disabled" cleared leaves the list's reason standing.
    ASSERT_EQ(takeMessage(dashes->setAttrInt(CString("is-disabled"), 0, true)), "");
    EXPECT_TRUE(dashes->isDisabledInTree());

    // A title of "?" or "---" only marks the value undefined.
    CButton* two = button("ui.main-window.buttons.two-items");
    EXPECT_EQ(two->getAttrInt("is-item-list-empty"), 0);
    for (const char* title : {"?", "---", "On"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(takeMessage(two->storeAttr(CString("title"), CString(title), true)), "");
        EXPECT_EQ(two->getAttrInt("is-value-undefined"), std::string(title) == "On" ? 0 : 1);
        EXPECT_FALSE(two->isDisabledInTree());
    }
}

TEST_F(CButtonTest, DisablingAHoveredButtonKeepsItsHoverUntilItIsEnabledAgain)
{
    const char* plain = "ui.main-window.buttons.plain";
    mouse(Msg::kMouseMove, plain);
    ASSERT_EQ(looks(plain), "hover");
    ASSERT_EQ(takeMessage(button(plain)->setAttrInt(CString("is-disabled"), 1, true)), "");
    EXPECT_EQ(looks(plain), "hover");
    ASSERT_EQ(takeMessage(button(plain)->setAttrInt(CString("is-disabled"), 0, true)), "");
    EXPECT_EQ(looks(plain), "");
}

TEST_F(CButtonTest, ATwoItemListFlipsOnReleaseWithoutAPopup)
{
    const char* path = "ui.main-window.buttons.two-items";
    struct Flip
    {
        int32_t selected;
        std::string pick;
    };
    for (const Flip& flip : {Flip{0, "pick 1 "}, Flip{1, "pick 0 "}, Flip{-1, "pick 0 "}, Flip{7, "pick 0 "}}) {
        SCOPED_TRACE(flip.selected);
        ASSERT_EQ(takeMessage(button(path)->setAttrInt(CString("selected-item"), flip.selected, true)), "");
        clearRecord();
        mouse(Msg::kMouseMove, path);
        mouse(Msg::kLButtonDown, path);
        EXPECT_EQ(looks(path), "hover pushed no-shadow");
        EXPECT_FALSE(button(path)->isPopupOpen());
        mouse(Msg::kLButtonUp, path);
        EXPECT_EQ(logLines("pick"), std::vector<std::string>{flip.pick});
    }

    // The release toggle on a list of one item stays on it; on a list of
    // none it has nothing to pick.
    clearRecord();
    ASSERT_EQ(takeMessage(button("ui.main-window.buttons.dashes")->runEvent(CString("popup-toggle-check-release"))),
              "");
    EXPECT_EQ(logLines("pick"), std::vector<std::string>{"pick 0 "});
    clearRecord();
    ASSERT_EQ(takeMessage(button("ui.main-window.buttons.empty")->runEvent(CString("popup-toggle-check-release"))), "");
    ASSERT_EQ(takeMessage(button("ui.main-window.buttons.empty")->stepSelection(1, true)), "");
    EXPECT_EQ(logLines("pick"), std::vector<std::string>{});
}

// The control array's objects are list buttons on the channel letters
// "---", "A", "B", "[N/A]C" and "D", valued 0 to 4, over the input routing
// (input 0 on channel A, input 1 on B).
class CListButtonTest : public CButtonTest
{
protected:
    static constexpr const char* kFirst = "ui.main-window.bottom.routing.object0";
    static constexpr const char* kSecond = "ui.main-window.bottom.routing.object1";

    void SetUp() override
    {
        CButtonTest::SetUp();
        showValues();
    }
    // Each button shows its object's value as its selection, as the
    // definitions bind them.
    void showValues()
    {
        for (const char* path : {kFirst, kSecond})
            ASSERT_EQ(takeMessage(button(path)->setAttrInt(CString("selected-item"),
                                                           button(path)->getAttrInt("object-value"), true)),
                      "");
    }
};

TEST_F(CListButtonTest, WheelStepsSkipItemsThatCannotBeChosenAndReachTheParameter)
{
    ASSERT_EQ(routing(0), 1.0);
    ASSERT_EQ(button(kFirst)->getAttrInt("selected-item"), 1);
    struct Step
    {
        int32_t notches;
        double routed;
    };
    // Up: B, then past "[N/A]C" to D, then round to "---"; down goes back.
    for (const Step& step : {Step{1, 2.0}, Step{1, 4.0}, Step{1, 0.0}, Step{-1, 4.0}, Step{-1, 2.0}}) {
        SCOPED_TRACE(step.routed);
        wheel(kFirst, step.notches);
        showValues();
        EXPECT_EQ(routing(0), step.routed);
        EXPECT_EQ(button(kFirst)->getAttrInt("selected-item"), int32_t(step.routed));
    }
    EXPECT_EQ(routing(1), 2.0);
    EXPECT_FALSE(history().empty());
}

TEST_F(CListButtonTest, APressOpensThePopupAndItsChoiceReachesTheParameter)
{
    mouse(Msg::kMouseMove, kSecond);
    mouse(Msg::kLButtonDown, kSecond);
    CButton* opener = button(kSecond);
    ASSERT_TRUE(opener->isPopupOpen());
    // Open, the button is active and no longer pushed.
    EXPECT_EQ(looks(kSecond), "hover active no-shadow");
    mouse(Msg::kLButtonUp, kSecond);
    CMessageQueue::pump();

    CWindowSharedData* shared = find<CWindowSharedData>("ui.window-shared-data");
    CWindowRenderer* popup = shared->getPopupWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(takeMessage(popup->renderPass()), "");
    CView* choice = dynamic_cast<CView*>(popup->contentView()->findChild(CString("choice4")));
    ASSERT_NE(choice, nullptr);
    const int32_t x = int32_t(popup->actualX() + choice->lastTotalRect().x + 5);
    const int32_t y = int32_t(popup->actualY() + choice->lastTotalRect().y + 5);
    clearRecord();
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, x, y));
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, x, y));
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonUp, x, y));
    CMessageQueue::pump();
    EXPECT_EQ(routing(1), 4.0);
    EXPECT_EQ(routing(0), 1.0);
    EXPECT_EQ(history(), std::vector<std::string>{"In routing change"});
    // The popup has gone, and with it the button's active state.
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
    EXPECT_FALSE(opener->isActiveFlag());
}

TEST_F(CButtonTest, TheCheckboxTogglesItsSharedAttributeAndKeepsItsShadowWhileActive)
{
    const char* path = "ui.main-window.buttons.checkbox";
    auto* shared = find<CSharedAttribute>("ui.local-data.ui-min-infrastructure");
    ASSERT_NE(shared, nullptr);
    const bool before = shared->getAttrBool("min-infrastructure");
    click(path);
    CMessageQueue::pump();
    EXPECT_EQ(shared->getAttrBool("min-infrastructure"), !before);
    EXPECT_EQ(button(path)->isActiveFlag(), !before);
    mouse(Msg::kMouseMove, "ui.main-window.buttons.plain");
    // An active checkbox, not pushed, keeps its shadow.
    EXPECT_EQ(button(path)->getAttrInt("is-shadow-hidden"), 0);
    click(path);
    CMessageQueue::pump();
    EXPECT_EQ(shared->getAttrBool("min-infrastructure"), before);
}

TEST_F(CButtonTest, APushedButtonDrawsItsPushedImageRange)
{
    const char* path = "ui.main-window.buttons.bypass";
    const char* reference = "ui.main-window.buttons.pushed-look";
    render();
    const std::string normal = pixelOf(path, 20, 20);
    const std::string pushed = pixelOf(reference, 20, 20);
    ASSERT_NE(normal, "none");
    ASSERT_NE(normal, pushed);
    mouse(Msg::kMouseMove, path, 20, 20);
    mouse(Msg::kLButtonDown, path, 20, 20);
    render();
    EXPECT_EQ(pixelOf(path, 20, 20), pushed);
    mouse(Msg::kLButtonUp, path, 20, 20);
}

} // namespace
} // namespace zyn::test
