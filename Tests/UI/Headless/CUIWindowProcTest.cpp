/*
 * Drives the window procedure through a headless desktop and checks which events reach the
 * renderers and which system state follows. The fixture opens three real windows, each tied to a
 * recording renderer through its user data. A test then sends input, focus, paint or close
 * messages, and the renderer that gets an event appends a line to the shared event log. Tests
 * compare that log, so they clear it after any setup step that could itself cause events. Some
 * steps take effect at once, while invalidated areas are painted when the message queue is pumped.
 */
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowInput.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowPaint.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/CThread.h"
#include "UI/CWindowProc.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tests/Core/CObjectTestClasses.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zyn {
namespace {

using Msg = CWindowMessageId;

// A renderer that records every window event it is given, as
// "name@renderer k=v ..." with the attributes in name order, and whether a
// paint context was set while "paint" ran.
class CEventRecordingRenderer : public CWindowRenderer
{
public:
    // Plain events come with a null map and give just "name@view"; data events add their
    // attributes, each read as an integer, so a text attribute would not show its text here.
    // Returning null reports success to the caller.
    ZYN_MUST_CHECK CError* record(const char* name, CAttrMap* attrs)
    {
        // The last part of the dotted name is enough to tell the windows apart: "ui.popup" gives
        // "popup". A name without a dot is kept whole, since npos + 1 wraps to 0.
        const std::string view = narrowText(getParent()->getFullName());
        std::string line = std::string(name) + "@" + view.substr(view.rfind('.') + 1);
        if (attrs)
            for (auto* node = attrs->begin(); node; node = attrs->next(node))
                line += " " + narrowText(node->key) + "=" + std::to_string(node->value.toInt());
        if (std::string(name) == "paint" && !paintDC())
            line += " (no context)";
        logEvent(line);
        return nullptr;
    }

    // The macros paste the event name into each lambda as a literal, so the lambdas capture
    // nothing. An event not listed here leaves no line in the log, so a test for a new event needs
    // its entry here first.
    static void registerHandlers(CClassInfo& info)
    {
        CWindowRenderer::registerHandlers(info);
#define ZYN_RECORD_EVENT(name)                                                                                 \
    info.setEventHandler(name, static_cast<CEventThunk>([](CObject* o) {                                       \
                             return static_cast<CEventRecordingRenderer*>(o)->record(name, nullptr);           \
                         }))
#define ZYN_RECORD_DATA_EVENT(name)                                                                            \
    info.setEventHandler(name, static_cast<CEventDataThunk>([](CObject* o, CAttrMap& a) {                      \
                             return static_cast<CEventRecordingRenderer*>(o)->record(name, &a);                \
                         }))
        ZYN_RECORD_EVENT("activate-window");
        ZYN_RECORD_EVENT("deactivate-window");
        ZYN_RECORD_EVENT("close-app");
        ZYN_RECORD_EVENT("close-window");
        ZYN_RECORD_EVENT("focus-lost");
        ZYN_RECORD_EVENT("mouse-exit");
        ZYN_RECORD_DATA_EVENT("paint");
        ZYN_RECORD_DATA_EVENT("mouse-move");
        ZYN_RECORD_DATA_EVENT("mouse-button");
        ZYN_RECORD_DATA_EVENT("mouse-xbutton");
        ZYN_RECORD_DATA_EVENT("mouse-wheel");
#undef ZYN_RECORD_EVENT
#undef ZYN_RECORD_DATA_EVENT
    }
};

const char16_t* const kUIProcTestClass = u"ZynUIWindowProcTestWindow";

// root / ui / window-shared-data, and windows "main", "keyboard" (a helper
// window) and "popup", each a root view with its recording renderer and a
// headless popup window on the primary monitor or left of it.
class CUIWindowProcTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        registerViewTestClasses();
        // SetUp runs for each test but the creator is registered once per process, hence the
        // static flag. The delete disposes of an error if one is returned, and does nothing for
        // null.
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:event-renderer", &CObject::createInstance<CEventRecordingRenderer>,
                                            &CEventRecordingRenderer::registerHandlers);
        }
        CHeadlessDesktop::reset();
        // A monitor left of the primary one makes x negative for the main window, so the tests
        // also cover signed screen coordinates.
        CHeadlessDesktop::addMonitor(CScreenRect{-1920, 0, 0, 1080}, CScreenRect{-1920, 0, 0, 1080});
        ASSERT_EQ(CSysWindow::registerClass(kUIProcTestClass, &uiWindowProc, CSysWindow::kStyleDoubleClicks), 0u);
        // Windows live on their owner's thread.
        root->setThreadBinding(CThread::currentId(), &bridge);
        ui = add(root, "ui", "core:object");
        shared = static_cast<CWindowSharedData*>(add(ui, "window-shared-data", "ui:window-shared-data"));
        add(ui, "palette", "test:dynamic-palette");
        main = openWindow("main", CScreenRect{-1500, 100, -1300, 200}, false);
        keyboard = openWindow("keyboard", CScreenRect{100, 600, 400, 700}, true);
        popup = openWindow("popup", CScreenRect{500, 100, 600, 200}, false);
        // Creating and showing the windows may already have logged events; tests start from an
        // empty log.
        eventLog().clear();
    }
    // The windows go before their class is unregistered, as a class still in use cannot be
    // removed. The click setting outlives a test, so it is put back here even when a failed
    // assertion left a test early with it off.
    void TearDown() override
    {
        setClickTakesFocus(true);
        for (void* window : windows)
            CSysWindow::destroy(window);
        CMessageQueue::pump();
        CSysWindow::unregisterClass(kUIProcTestClass);
        CHeadlessDesktop::reset();
        CRecorderFixture::TearDown();
    }

    // Builds the view, then its renderer, then the system window, and links the last two both
    // ways: the renderer gets the handles and the window gets the renderer as its user data. The
    // new window is shown without activating it, so opening three in a row does not move the
    // activation.
    CWindowRenderer* openWindow(const char* name, const CScreenRect& rect, bool helper)
    {
        // The root and helper flags are passed into the creation call rather than set on the
        // finished view.
        CAttrMap early;
        early.setText("is-root-view", "true");
        if (helper)
            early.setText("is-helper-window", "true");
        CView* view = nullptr;
        CError* error = ui->createChild(view, "ui:view", name, false, nullptr, &early);
        // The message is read from the error before the delete below frees it.
        EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
        delete error;
        CWindowRenderer* renderer = nullptr;
        error = view->createChild(renderer, "test:event-renderer", "window-renderer", false, nullptr, nullptr);
        EXPECT_EQ(error, nullptr);
        delete error;
        CWindowSpec spec;
        spec.className = kUIProcTestClass;
        spec.x = rect.left;
        spec.y = rect.top;
        spec.width = rect.width();
        spec.height = rect.height();
        uint32_t code = 0;
        void* window = CSysWindow::create(spec, code);
        EXPECT_NE(window, nullptr) << code;
        windows.push_back(window);
        renderer->setWindowHandles(window, window);
        CSysWindow::setUserData(window, renderer);
        CWindowGeometry::show(window, CWindowGeometry::Show::kShowNoActivate);
        return renderer;
    }

    CSameThreadBridge bridge;
    CObject* ui = nullptr;
    CWindowSharedData* shared = nullptr;
    CWindowRenderer* main = nullptr;
    CWindowRenderer* keyboard = nullptr;
    CWindowRenderer* popup = nullptr;
    // Handles of the windows opened by openWindow, kept so that TearDown can destroy them.
    std::vector<void*> windows;
};

// The first point lies 10 pixels right of and below the corner of main at (-1500, 100). The log
// must say x=-1490 y=110, not x=10 y=10. A wheel turn of -120 is one notch, logged as delta=-1.
TEST_F(CUIWindowProcTest, MouseMessagesReachTheRendererInScreenPixelsWithLeaveTracking)
{
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, -1490, 110));
    EXPECT_TRUE(main->isTrackingMouseLeave());
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, -1480, 120));
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseWheel, -1480, 120, -120));
    // Off main, onto the popup: main hears that the pointer left it after the
    // popup has had the move, as the systems report it.
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 520, 120));
    EXPECT_FALSE(main->isTrackingMouseLeave());
    const std::vector<std::string> expected = {
        "mouse-move@main is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-1490 y=110",
        "mouse-move@main is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-1480 y=120",
        "mouse-wheel@main delta=-1 is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-1480 y=120",
        "mouse-move@popup is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=520 y=120",
        "mouse-exit@main",
    };
    EXPECT_EQ(eventLog(), expected);
    // The next move over main asks for a leave notice again.
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, -1490, 110));
    EXPECT_TRUE(main->isTrackingMouseLeave());
}

TEST_F(CUIWindowProcTest, APressTakesTheKeyboardFocusUnlessTheHostForbidsIt)
{
    // In a window already active: activating a window gives it the focus
    // whatever the host says.
    ASSERT_TRUE(CWindowGeometry::activate(popup->windowHandle()));
    for (const bool takes : {false, true}) {
        SCOPED_TRACE(takes);
        // Focus is cleared on each pass, so a focus found on the popup afterwards can only come
        // from this press.
        CWindowInput::setFocus(nullptr);
        setClickTakesFocus(takes);
        eventLog().clear();
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, 510, 110));
        EXPECT_EQ(CWindowInput::getFocus(), takes ? popup->windowHandle() : nullptr);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged. Only the last line is compared, because a focus change may log events ahead of
        // the button.
        ASSERT_FALSE(eventLog().empty());
        EXPECT_EQ(eventLog().back(), "mouse-button@popup button=76 is-alt=0 is-button-down=1 is-button-l=1 "
                                     "is-button-r=0 is-ctrl=0 is-double-click=0 is-shift=0 x=510 y=110");
        // Releasing the button lets the next pass start with it up.
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonUp, 510, 110));
    }
}

TEST_F(CUIWindowProcTest, PaintRunsInsideAPaintSessionForTheUpdateRectangle)
{
    // Paints still pending from showing the window are flushed first; otherwise they would merge
    // with the small rectangle below and enlarge the update area.
    CMessageQueue::pump();
    eventLog().clear();
    // Relative to the window, unlike the mouse positions: the popup stands at (500, 100), yet the
    // event says x=10 y=20. Its size is 50 - 10 = 40 by 60 - 20 = 40.
    const CScreenRect dirty{10, 20, 50, 60};
    ASSERT_TRUE(CWindowPaint::invalidate(popup->windowHandle(), &dirty));
    CMessageQueue::pump();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"paint@popup height=40 width=40 x=10 y=20"}));
    // The paint context exists only while the event runs; the recorder would have added "(no
    // context)" had it been missing then.
    EXPECT_EQ(popup->paintDC(), nullptr);
    CScreenRect left;
    EXPECT_FALSE(CWindowPaint::getUpdateRect(popup->windowHandle(), left)); // validated by the session
    // Nothing to paint: no event.
    eventLog().clear();
    EXPECT_EQ(CSysWindow::send(popup->windowHandle(), Msg::kPaint, 0, 0), 0);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CUIWindowProcTest, FocusGoingToAHelperWindowIsNotAFocusLoss)
{
    struct Row
    {
        const char* label;
        const char* receiver; // null: no window of the editor
        bool lost;
    };
    const Row rows[] = {
        {"to the virtual keyboard", "keyboard", false},
        {"to another editor window", "popup", true},
        {"to a window of another program", nullptr, true},
    };
    // A null name gives a null handle, and setting the focus to null stands in for the focus
    // leaving the editor's windows.
    const auto handleOf = [this](const char* name) -> void* {
        if (!name)
            return nullptr;
        return dynamic_cast<CWindowRenderer*>(ui->findChild(name)->findChild("window-renderer"))->windowHandle();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts with the focus on main, and the log is cleared after that, so events
        // from regaining the focus are not mistaken for the row's result.
        CWindowInput::setFocus(main->windowHandle());
        eventLog().clear();
        CWindowInput::setFocus(handleOf(row.receiver));
        const bool lost =
            std::find(eventLog().begin(), eventLog().end(), "focus-lost@main") != eventLog().end();
        EXPECT_EQ(lost, row.lost) << ::testing::PrintToString(eventLog());
    }
}

// A click activates the window it lands in, which takes the focus: a click
// on the keyboard keeps the views' focus, and a click in another editor
// window after it ends it, however long ago the keyboard was pressed.
TEST_F(CUIWindowProcTest, AClickOnTheKeyboardKeepsTheFocusAndAClickElsewhereEndsIt)
{
    // The rows depend on their order. The first click leaves the focus on the keyboard window, so
    // the second one, in the popup, is reported as a loss by the keyboard and not by main.
    const struct
    {
        const char* label;
        int32_t x;
        int32_t y;
        const char* lostIn; // the window told of the loss, or null
    } clicks[] = {
        {"on the keyboard", 200, 650, nullptr},
        {"on another editor window", 510, 110, "focus-lost@keyboard"},
    };
    ASSERT_TRUE(CWindowGeometry::activate(main->windowHandle()));
    CWindowInput::setFocus(main->windowHandle());
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.label);
        eventLog().clear();
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, click.x, click.y));
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonUp, click.x, click.y));
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test for a loss in whichever window.
        const auto lost = std::find_if(eventLog().begin(), eventLog().end(),
                                       [](const std::string& line) { return line.rfind("focus-lost@", 0) == 0; });
        EXPECT_EQ(lost == eventLog().end() ? std::string() : *lost, click.lostIn ? click.lostIn : "")
            << ::testing::PrintToString(eventLog());
    }
}

TEST_F(CUIWindowProcTest, AnotherApplicationTakingTheActivationClosesThePopup)
{
    CHeadlessDesktop::activateApp(false);
    EXPECT_TRUE(eventLog().empty()); // no popup recorded
    // The popup is recorded by its full name, not by pointer.
    shared->setPopupWindow(popup->getFullName());
    CHeadlessDesktop::activateApp(false);
    int closes = 0;
    // The comparison adds 1 for each matching line, so other events logged by the deactivation do
    // not disturb the count.
    for (const std::string& line : eventLog())
        closes += line == "close-window@popup";
    // Every top-level window of the editor hears it; each asks the popup.
    EXPECT_EQ(closes, 3);
}

TEST_F(CUIWindowProcTest, CloseIsNotPassedOnAndUnhandledMessagesAre)
{
    // Default handling of a close message destroys the window. That main still exists afterwards
    // shows that the message ended with the "close-app" event.
    EXPECT_EQ(CSysWindow::send(main->windowHandle(), Msg::kClose, 0, 0), 0);
    EXPECT_TRUE(CSysWindow::exists(main->windowHandle()));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"close-app@main"}));
    // A window whose renderer left (no user data) is answered by default.
    CSysWindow::setUserData(popup->windowHandle(), nullptr);
    eventLog().clear();
    EXPECT_EQ(CSysWindow::send(popup->windowHandle(), Msg::kClose, 0, 0), 0);
    EXPECT_TRUE(eventLog().empty());
}

} // namespace
} // namespace zyn
