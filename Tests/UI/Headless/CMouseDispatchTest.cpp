/*
 * Drives mouse messages through the headless desktop into real window procedures and checks which
 * views hear of them, and in what order. A test gives a view path and an offset, the fixture turns
 * them into a screen point, and the recording views write what they receive as text lines into a
 * shared event log. That log is compared whole or, through inputEvents, without the hover and
 * focus lines. Steps within a test build on each other, because pressed button, capture, hover
 * chain, focus and recorded popup live on in the window's shared data. The log therefore has to be
 * cleared before each part that is compared on its own.
 */
#include "Core/CTrace.h"
#include "Platform/CCursor.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowInput.h"
#include "UI/CUIClock.h"

#include "Tests/UI/Headless/CMouseTreeFixture.h"

namespace zyn {
namespace {

using MouseMsg = CWindowMessageId;

class CMouseDispatchTest : public CMouseTreeFixture
{
};

// One message at a point of a view (offsets from its top-left corner).
struct MouseStep
{
    // Passed to the desktop unchanged, so a case can send orders of messages that a real mouse
    // would rarely produce.
    uint32_t message;
    // Full path of the view that the offsets refer to. It only picks the screen point; the view
    // that receives the event may be another one, such as a parent or the view holding the press.
    const char* view;
    double dx, dy;
    // Extra value that goes with the message: the turn for the wheel (-120 or 240 below), the
    // button number for extended buttons. Other messages leave it 0.
    int32_t high = 0;
};

// A sequence of steps and the exact log it must leave. The comparison covers order and count, so
// an extra event fails the case just as a missing one does.
struct GestureCase
{
    const char* label;
    std::vector<MouseStep> steps;
    std::vector<std::string> expected;
};

TEST_F(CMouseDispatchTest, GesturesReachTheirViews)
{
    const char* const icon = "main.panel.button.icon";
    const char* const button = "main.panel.button";
    const char* const label = "main.panel.button.label";
    const char* const panel = "main.panel";
    const char* const grip = "main.panel.grip";
    const char* const track = "main.panel.track";
    const char* const thumb = "main.panel.track.thumb";
    // The expected positions follow from the layout: in the window the button lies at 20, 30, the
    // icon at 50, 35, the grip at 100, 30 and the track at 160, 30. The pointer at icon 1, 1 is
    // thus at 51, 36, which the grip sees as -49 6 and the track as -109 6. A move logs 76, the
    // code of 'L', while the left button is held and 63 when none is. Wheel turns of -120 and 240
    // arrive as -1 and 1, so the size of the turn is not passed on.
    const GestureCase cases[] = {
        {"press and release on a view",
         {{MouseMsg::kLButtonDown, icon, 3, 4}, {MouseMsg::kLButtonUp, icon, 5, 6}},
         {"press@icon 3 4", "release@icon 5 6"}},
        {"press, move off, release: a cancel and no release",
         {{MouseMsg::kLButtonDown, button, 55, 20},
          {MouseMsg::kMouseMove, panel, 250, 180},
          {MouseMsg::kLButtonUp, panel, 250, 180}},
         {"press@button 55 20", "move@panel 250 180 button 76", "cancel@button"}},
        {"a click-through view passes the press to its parent; a release over a child is the parent's",
         {{MouseMsg::kLButtonDown, label, 2, 2}, {MouseMsg::kLButtonUp, icon, 2, 2}},
         {"press@button 7 7", "release@button 32 7"}},
        {"a second button while one is held is ignored",
         {{MouseMsg::kLButtonDown, icon, 1, 1},
          {MouseMsg::kRButtonDown, icon, 1, 1},
          {MouseMsg::kRButtonUp, icon, 1, 1},
          {MouseMsg::kLButtonUp, icon, 1, 1}},
         {"press@icon 1 1", "release@icon 1 1"}},
        {"the middle button acts as a right button",
         {{MouseMsg::kMButtonDown, icon, 1, 1}, {MouseMsg::kMButtonUp, panel, 250, 180}},
         {"press-r@icon 1 1", "cancel-r@icon"}},
        {"a double click is a press marked double",
         {{MouseMsg::kLButtonDoubleClick, icon, 2, 2}, {MouseMsg::kLButtonUp, icon, 2, 2}},
         {"press@icon 2 2 double", "release@icon 2 2"}},
        {"extended buttons carry their number",
         {{MouseMsg::kXButtonDown, icon, 1, 1, int32_t(MouseMsg::kXButton1)},
          {MouseMsg::kXButtonUp, icon, 1, 1, int32_t(MouseMsg::kXButton1)}},
         {"xpress@icon 2", "xrelease@icon 2"}},
        {"an intercepting view takes every move until the release",
         {{MouseMsg::kLButtonDown, grip, 10, 10},
          {MouseMsg::kMouseMove, icon, 1, 1},
          {MouseMsg::kLButtonUp, icon, 1, 1},
          {MouseMsg::kMouseMove, icon, 2, 2}},
         {"press@grip 10 10", "move@grip -49 6 button 76", "release@grip -49 6", "move@icon 2 2 button 63"}},
        {"allowing children, its descendants under the pointer get the moves",
         {{MouseMsg::kLButtonDown, track, 2, 2},
          {MouseMsg::kMouseMove, thumb, 3, 3},
          {MouseMsg::kMouseMove, icon, 1, 1},
          {MouseMsg::kLButtonUp, thumb, 4, 4}},
         {"press@track 2 2", "move@thumb 3 3 button 76", "move@track -109 6 button 76", "release@track 14 14"}},
        {"a disabled view gets nothing",
         {{MouseMsg::kLButtonDown, "main.panel.off", 2, 2}, {MouseMsg::kLButtonUp, "main.panel.off", 2, 2},
          {MouseMsg::kMouseMove, "main.panel.off", 3, 3}},
         {}},
        {"the wheel reaches the view under the pointer with no button held",
         {{MouseMsg::kMouseWheel, icon, 1, 1, -120}, {MouseMsg::kMouseWheel, icon, 1, 1, 240}},
         {"wheel@icon -1 button 63", "wheel@icon 1 button 63"}},
    };
    // The cases share one view tree and only the log is cleared between them, so each has to end
    // with no button held.
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.label);
        eventLog().clear();
        for (const MouseStep& step : c.steps)
            mouseAt(step.message, step.view, step.dx, step.dy, step.high);
        EXPECT_EQ(inputEvents(), c.expected);
        // A press left over here would make the next case's press count as a second button and be
        // ignored. Checking after each case blames the one that left it.
        EXPECT_EQ(shared->pressedButton(), CWindowSharedData::kNoButton);
        EXPECT_EQ(shared->getCaptureView(), nullptr);
        EXPECT_EQ(CWindowInput::getCapture(), nullptr);
    }
}

TEST_F(CMouseDispatchTest, APressCapturesTheMouseForItsWindowUntilTheRelease)
{
    mouseAt(MouseMsg::kLButtonDown, "main.panel.grip", 5, 5);
    // Two captures are set by one press: the system's, which belongs to the window, and the shared
    // data's, which names the view within it. The first brings messages from outside the window,
    // the second decides which view gets them.
    EXPECT_EQ(CWindowInput::getCapture(), main->windowHandle());
    EXPECT_EQ(shared->pressedButton(), 'L');
    EXPECT_EQ(shared->getCaptureView(), view("main.panel.grip"));
    EXPECT_EQ(shared->getPressedView(), view("main.panel.grip"));
    // Far outside the window the captured window still hears the pointer.
    ASSERT_TRUE(CHeadlessDesktop::mouse(MouseMsg::kMouseMove, 1500, 900));
    // These go straight to the desktop because the point lies in no view that mouseAt could name.
    // The grip's corner is at 200, 130 on the screen, so 1500, 900 becomes 1300 770 in its own
    // coordinates.
    ASSERT_TRUE(CHeadlessDesktop::mouse(MouseMsg::kLButtonUp, 1500, 900));
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"press@grip 5 5", "move@grip 1300 770 button 76",
                                                       "release@grip 1300 770"}));
    EXPECT_EQ(CWindowInput::getCapture(), nullptr);
    EXPECT_EQ(shared->getPressedView(), nullptr);
}

TEST_F(CMouseDispatchTest, TheHoverChainFollowsThePointer)
{
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    // The move is delivered before the hover changes. Then the chain is entered from the innermost
    // view outwards, and the views that are in the chain without being its innermost one get a
    // top-exit.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"move@icon 1 1 button 63", "enter@icon", "enter@button",
                                                    "enter@panel", "enter@main", "top-exit@button",
                                                    "top-exit@panel", "top-exit@main"}));
    // Within the same view: nothing but the move.
    eventLog().clear();
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 2, 1);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"move@icon 2 1 button 63"}));
    // Out to the parent: the child leaves, the parent does not enter again.
    eventLog().clear();
    mouseAt(MouseMsg::kMouseMove, "main.panel.button", 55, 25);
    // The button is now the innermost view, so it gets no top-exit, while the panel and the main
    // view above it get theirs again.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"move@button 55 25 button 63", "exit@icon", "top-exit@panel",
                                                    "top-exit@main"}));
    // Off the window (onto no window at all): everything leaves, innermost
    // first.
    eventLog().clear();
    // The result is false because no window takes a message at this point and none holds the
    // capture. The main window still learns that the pointer has left it, which is what empties
    // the chain.
    EXPECT_FALSE(CHeadlessDesktop::mouse(MouseMsg::kMouseMove, 1500, 900));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"exit@button", "exit@panel", "exit@main"}));
    EXPECT_TRUE(shared->hoverChain().isEmpty());
    EXPECT_FALSE(main->isMouseInWindow());
}

// From a view of the main window onto the popup's item: the item takes the
// hover, and the main window's notice that the pointer left it, which comes
// after the popup's move, leaves the hover there. Off the popup onto no
// window, the item leaves.
TEST_F(CMouseDispatchTest, TheWindowLeftForAnotherOfTheEditorLeavesTheHoverThere)
{
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    eventLog().clear();
    mouseAt(MouseMsg::kMouseMove, "main.panel.popup.item", 4, 5);
    // Stops the test before the next line reads the first element of an empty chain. Element 0 is
    // the innermost view.
    ASSERT_FALSE(shared->hoverChain().isEmpty());
    EXPECT_EQ(narrowText(*shared->hoverChain()[0]), "main.panel.popup.item");
    EXPECT_FALSE(main->isMouseInWindow());
    EXPECT_TRUE(popup->isMouseInWindow());
    // The popup's path lies below main.panel, yet the hover chain ends at the popup's own root:
    // the panel and the main view get an exit and are not entered again.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"move@item 4 5 button 63", "exit@icon", "exit@button",
                                                    "exit@panel", "exit@main", "enter@item", "enter@popup",
                                                    "top-exit@popup"}));
    eventLog().clear();
    EXPECT_FALSE(CHeadlessDesktop::mouse(MouseMsg::kMouseMove, 1500, 900));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"exit@item", "exit@popup"}));
    EXPECT_TRUE(shared->hoverChain().isEmpty());
    EXPECT_FALSE(popup->isMouseInWindow());
}

TEST_F(CMouseDispatchTest, HoverRequestsFromHandlersEndEvenWhenTheyNeverStop)
{
    // Two views that hand the hover to each other on every enter.
    ASSERT_EQ(set(view("main.panel.button.icon"), "hover-redirect", "main.panel.grip"), "");
    ASSERT_EQ(set(view("main.panel.grip"), "hover-redirect", "main.panel.button.icon"), "");
    // Has to exist before the move, since the message looked for is traced while the enter
    // handlers are running.
    CTraceCapture trace;
    // The icon's enter handler asks for the grip from inside the hover update, and the grip's asks
    // for the icon. Getting past this line at all shows that the chain of requests is cut off.
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    bool dropped = false;
    for (const std::string& line : trace.lines)
        dropped = dropped || line.find("Hover requests keep coming") != std::string::npos;
    EXPECT_TRUE(dropped);
    // The editor still follows the pointer afterwards.
    eventLog().clear();
    ASSERT_EQ(set(view("main.panel.grip"), "hover-redirect", ""), "");
    mouseAt(MouseMsg::kMouseMove, "main.panel.text", 1, 1);
    ASSERT_FALSE(shared->hoverChain().isEmpty());
    EXPECT_EQ(narrowText(*shared->hoverChain()[0]), "main.panel.text");
}

TEST_F(CMouseDispatchTest, ADropDownPopupClosesOnOutsidePressesAndTakesTheOpenersRelease)
{
    const char* const button = "main.panel.button";
    const char* const item = "main.panel.popup.item";
    // With the popup recorded, a press outside it first sends close-window and then goes on to the
    // view under the pointer. The recording views only log close-window, so the popup's window
    // stays where it is and its item can still take the release. Compare the gesture test, where
    // releasing away from the pressed button gives a cancel.
    const GestureCase cases[] = {
        {"a press outside closes the popup and still reaches its view",
         {{MouseMsg::kLButtonDown, "main.panel.grip", 1, 1}, {MouseMsg::kLButtonUp, "main.panel.grip", 1, 1}},
         {"close-window@popup", "press@grip 1 1", "release@grip 1 1"}},
        {"press on the opener, release over an item: the item's release, no cancel",
         {{MouseMsg::kLButtonDown, button, 55, 20}, {MouseMsg::kLButtonUp, item, 4, 5}},
         {"close-window@popup", "press@button 55 20", "release@item 4 5"}},
        {"releasing on the opener itself delivers nothing",
         {{MouseMsg::kLButtonDown, button, 55, 20}, {MouseMsg::kLButtonUp, button, 55, 20}},
         {"close-window@popup", "press@button 55 20"}},
        {"a press inside the popup keeps it",
         {{MouseMsg::kLButtonDown, item, 1, 1}, {MouseMsg::kLButtonUp, item, 1, 1}},
         {"press@item 1 1", "release@item 1 1"}},
        {"a press on empty space only closes the popup",
         {{MouseMsg::kLButtonDown, "main", 0, 0}, {MouseMsg::kLButtonUp, "main", 0, 0}},
         {"close-window@popup"}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Recorded afresh for each case, so that a case whose press has closed the popup does not
        // change what the next one starts with.
        recordPopup();
        eventLog().clear();
        for (const MouseStep& step : c.steps)
            mouseAt(step.message, step.view, step.dx, step.dy, step.high);
        EXPECT_EQ(inputEvents(), c.expected);
    }
    // With the drop-down behaviour off, the opener takes its own release.
    recordPopup();
    // Same two steps as the case that releases on the opener, which ends without a release. Only
    // this attribute differs, and now the release is logged.
    ASSERT_EQ(set(view(button), "is-drop-down-behavior-disabled", "true"), "");
    eventLog().clear();
    mouseAt(MouseMsg::kLButtonDown, button, 55, 20);
    mouseAt(MouseMsg::kLButtonUp, button, 55, 20);
    EXPECT_EQ(inputEvents(),
              (std::vector<std::string>{"close-window@popup", "press@button 55 20", "release@button 55 20"}));
}

TEST_F(CMouseDispatchTest, PressesMoveTheKeyboardFocusExceptRightPressesOnTextViews)
{
    struct Row
    {
        uint32_t down, up;
        const char* view;
        const char* focus; // after the press
    };
    // The order of the rows matters, as the focus carries over from one to the next. Rows three
    // and four expect the button because row two put the focus there and a right or middle press
    // on the text view leaves it alone.
    const Row rows[] = {
        {MouseMsg::kLButtonDown, MouseMsg::kLButtonUp, "main.panel.text", "main.panel.text"},
        {MouseMsg::kRButtonDown, MouseMsg::kRButtonUp, "main.panel.button", "main.panel.button"},
        {MouseMsg::kRButtonDown, MouseMsg::kRButtonUp, "main.panel.text", "main.panel.button"},
        {MouseMsg::kMButtonDown, MouseMsg::kMButtonUp, "main.panel.text", "main.panel.button"},
        // Not focusable itself: the focus goes nowhere, not to the
        // focusable button around it.
        {MouseMsg::kLButtonDown, MouseMsg::kLButtonUp, "main.panel.button.icon", ""},
        {MouseMsg::kLButtonDown, MouseMsg::kLButtonUp, "main.panel.text", "main.panel.text"},
        {MouseMsg::kLButtonDown, MouseMsg::kLButtonUp, "main.panel.grip", ""}, // not focusable
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.view) + " " + std::to_string(row.down));
        mouseAt(row.down, row.view, 1, 1);
        // Without the release the button would still count as held, and the press of the next row
        // would be ignored.
        mouseAt(row.up, row.view, 1, 1);
        CView* focus = shared->getKeyFocusView();
        EXPECT_EQ(focus ? narrowText(focus->getFullName()) : std::string(), row.focus);
    }
}

TEST_F(CMouseDispatchTest, ABlockedWindowTakesNoInput)
{
    ASSERT_EQ(set(main->contentView(), "is-blocked", "true"), "");
    mouseAt(MouseMsg::kLButtonDown, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kLButtonUp, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 2, 2);
    // Checks the whole log and not inputEvents, so a blocked window must not produce hover or
    // focus events either.
    EXPECT_TRUE(eventLog().empty()) << ::testing::PrintToString(eventLog());
}

// A modal dialog takes the input from the windows it blocks while it is
// open: they lose the hover at once and get no clicks until it goes.
TEST_F(CMouseDispatchTest, AModalPopupBlocksClicksOnTheMainWindow)
{
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    eventLog().clear();
    CView* dialog = nullptr;
    ASSERT_EQ(takeMessage(view("main.panel.button")
                              ->createChild(dialog, "test:modal-dialog", "dialog", true, nullptr, nullptr)),
              "");
    auto* dialogRenderer = view<CWindowRenderer>("main.panel.button.dialog.window-renderer");
    // The dialog has no window yet at this point: creating the view is enough to block the other
    // windows and clear their hover, with no mouse message needed.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"exit@icon", "exit@button", "exit@panel", "exit@main"}));
    EXPECT_TRUE(main->isBlocked());
    EXPECT_TRUE(popup->isBlocked());
    EXPECT_FALSE(dialogRenderer->isBlocked());
    // Right of the main window, which ends at x 400, and above the popup, which starts at y 340.
    // The dialog covers neither click point below, so the missing events come from the blocking
    // and not from the dialog lying on top.
    dialogRenderer->setWindowPosition(500, 100);
    ASSERT_EQ(takeMessage(dialogRenderer->createWindow(60, 40)), "");
    ASSERT_EQ(takeMessage(dialogRenderer->renderPass()), "");

    eventLog().clear();
    mouseAt(MouseMsg::kLButtonDown, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kLButtonUp, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kLButtonDown, "main.panel.popup.item", 1, 1);
    mouseAt(MouseMsg::kLButtonUp, "main.panel.popup.item", 1, 1);
    EXPECT_TRUE(inputEvents().empty()) << ::testing::PrintToString(eventLog());
    CView* ok = view("main.panel.button.dialog.ok");
    // Worked out by hand because the fixture's helper knows only the main and popup renderers and
    // would measure from the wrong window. The added 2 and 3 are the position the press must
    // report.
    const int32_t okX = int32_t(dialogRenderer->actualX() + ok->lastTotalRect().x + 2);
    const int32_t okY = int32_t(dialogRenderer->actualY() + ok->lastTotalRect().y + 3);
    EXPECT_TRUE(CHeadlessDesktop::mouse(MouseMsg::kLButtonDown, okX, okY));
    EXPECT_TRUE(CHeadlessDesktop::mouse(MouseMsg::kLButtonUp, okX, okY));
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"press@ok 2 3", "release@ok 2 3"}));

    // Takes the dialog's whole subtree with it, so dialogRenderer and ok must not be used after
    // this line.
    CObject::destroyTree(dialog);
    EXPECT_FALSE(main->isBlocked());
    EXPECT_FALSE(popup->isBlocked());
    eventLog().clear();
    mouseAt(MouseMsg::kLButtonDown, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kLButtonUp, "main.panel.button.icon", 1, 1);
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"press@icon 1 1", "release@icon 1 1"}));
}

TEST_F(CMouseDispatchTest, TheProgramsOwnPointerMoveIsSkippedInItsEditorOnly)
{
    int32_t x = 0, y = 0;
    at("main.panel.button.icon", 1, 1, x, y);
    // Moves the real cursor and, through the last argument, asks for the mouse message that this
    // causes to be skipped.
    shared->moveMousePointer(x, y, true);
    int32_t cursorX = 0, cursorY = 0;
    ASSERT_TRUE(CCursor::getPosition(cursorX, cursorY));
    EXPECT_EQ(cursorX, x);
    EXPECT_EQ(cursorY, y);
    // Another editor's shared data knows nothing of it.
    CWindowSharedData other;
    // The request to skip is kept per shared data object, so one editor moving the pointer does
    // not swallow a move in another.
    EXPECT_FALSE(other.takeSkipNextMouseMove());
    // Stands for the message caused by the program's own move and is dropped. The request covers
    // one move only, so the next one, at 2, 2, is logged.
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 2, 2);
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"move@icon 2 2 button 63"}));
    // Monitors left of and above the primary one have negative coordinates.
    shared->moveMousePointer(-1500.4, -20.6, false);
    ASSERT_TRUE(CCursor::getPosition(cursorX, cursorY));
    // The cursor gets the nearest whole pixel: -1500.4 becomes -1500 and -20.6 becomes -21, where
    // cutting off the fraction would give -20. The shared data keeps the unrounded value.
    EXPECT_EQ(cursorX, -1500);
    EXPECT_EQ(cursorY, -21);
    EXPECT_EQ(shared->hidInfo().x, -1500.4);
}

TEST_F(CMouseDispatchTest, TheHostWheelTurnsAtTheLastPointerPosition)
{
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 1, 1);
    eventLog().clear();
    // The call carries a direction but no position, so the view has to come from the pointer
    // position remembered from the move above. True is logged as -1, false as 1.
    EXPECT_EQ(main->onHostWheel(true), 1);
    EXPECT_EQ(main->onHostWheel(false), 1);
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"wheel@icon -1 button 63", "wheel@icon 1 button 63"}));
}

TEST_F(CMouseDispatchTest, AutoClickRepeatsOnATextViewUnderTheRestingPointer)
{
    ASSERT_EQ(set(main->contentView(), "auto-click-timeout", "0.5"), "");
    struct Row
    {
        double uiTime;
        const char* command;
        const char* click; // or null
    };
    // Each click sets the next one 0.5 later, so after the click at 3.0 the next would be due at
    // 3.5. The reset at 3.2 pushes it to 3.7, and the silent row at 3.5 proves that it did.
    const Row rows[] = {
        {2.0, "auto-click-timer", nullptr}, // arms: due at 2.5
        {2.4, "auto-click-timer", nullptr},
        {2.5, "auto-click-timer", "auto-click@text 3 4"},
        {2.9, "auto-click-timer", nullptr},
        {3.0, "auto-click-timer", "auto-click@text 3 4"},
        {3.2, "reset-auto-click", nullptr}, // due at 3.7
        {3.5, "auto-click-timer", nullptr},
        {3.7, "auto-click-timer", "auto-click@text 3 4"},
    };
    mouseAt(MouseMsg::kMouseMove, "main.panel.text", 3, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uiTime);
        eventLog().clear();
        // The time is set by hand, so the result depends on the rows and not on how fast the test
        // runs.
        CUIClock::set(row.uiTime);
        ASSERT_EQ(takeMessage(main->runEvent(row.command)), "");
        EXPECT_EQ(inputEvents(), row.click ? std::vector<std::string>{row.click} : std::vector<std::string>{});
    }
    // A view that is no text view gets no clicks.
    mouseAt(MouseMsg::kMouseMove, "main.panel.button.icon", 3, 4);
    eventLog().clear();
    // Counted from the click at 3.7, the next one would be due at 4.2. At 5.0 that is long past,
    // so the silence comes from the kind of view and not from the time.
    CUIClock::set(5.0);
    ASSERT_EQ(takeMessage(main->runEvent("auto-click-timer")), "");
    EXPECT_TRUE(inputEvents().empty());
}

TEST_F(CMouseDispatchTest, TheWindowRimAndBlockedWindowsHoldNoView)
{
    // The left and top edges form a rim one unit wide: the corner and a point 0.5 below the top
    // find nothing, while 1, 1 finds the panel.
    EXPECT_EQ(shared->findViewAtPoint(kMainX, kMainY, false), nullptr);
    EXPECT_EQ(shared->findViewAtPoint(kMainX + 50, kMainY + 0.5, false), nullptr);
    EXPECT_EQ(shared->findViewAtPoint(kMainX + 1, kMainY + 1, false), view("main.panel"));
    // The last whole pixel of the 300 x 200 window, which still belongs to the panel.
    EXPECT_EQ(shared->findViewAtPoint(kMainX + 299, kMainY + 199, false), view("main.panel"));
    int32_t x = 0, y = 0;
    at("main.panel.popup.item", 1, 1, x, y);
    EXPECT_EQ(shared->findViewAtPoint(x, y, false), view("main.panel.popup.item"));
    ASSERT_EQ(set(popup->contentView(), "is-blocked", "true"), "");
    // The popup starts at x 420, beyond the main window's right edge at 400, so no other window
    // could supply a view here.
    EXPECT_EQ(shared->findViewAtPoint(x, y, false), nullptr);
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

// Monitors left of or above the primary one have negative coordinates; the
// pointer there is as good as anywhere.
TEST_F(CMouseDispatchTest, WindowsOnMonitorsWithNegativeCoordinatesTakeInput)
{
    CHeadlessDesktop::addMonitor(CScreenRect{-1920, -1080, 0, 0}, CScreenRect{-1920, -1080, 0, -40});
    // Moves the system window directly, without the renderer taking part, as happens when
    // something outside the program moves it.
    ASSERT_TRUE(CWindowGeometry::setBounds(main->windowHandle(), -700, -500, 300, 200,
                                           CWindowGeometry::kNoZOrder | CWindowGeometry::kNoActivate));
    // The renderer has to take over the new position first, because mouseAt builds its screen
    // points from actualX and actualY.
    ASSERT_EQ(takeMessage(main->updateActualPosition()), "");
    mouseAt(MouseMsg::kLButtonDown, "main.panel.button.icon", 1, 1); // at -649, -464
    mouseAt(MouseMsg::kLButtonUp, "main.panel.button.icon", 2, 3);
    EXPECT_EQ(main->actualX(), -700.0);
    EXPECT_EQ(inputEvents(), (std::vector<std::string>{"press@icon 1 1", "release@icon 2 3"}));
    // The remembered pointer is that of the release: -700 + 50 + 2 = -648 and -500 + 35 + 3 =
    // -462. The sign has to survive the trip through the mouse message.
    EXPECT_EQ(shared->hidInfo().x, -648.0);
    EXPECT_EQ(shared->hidInfo().y, -462.0);
}

} // namespace
} // namespace zyn
