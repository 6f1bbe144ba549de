/*
 * Runs the window, painting, input, cursor, message queue and keyboard hook wrappers against the
 * live system. The window tests share a fixture whose window procedure logs each message it
 * receives into one static list; a test makes windows, pumps the queue so that pending messages
 * reach the procedure, then counts entries in the log. The fixture destroys the windows and
 * empties the log after each test, because the list and the paint source outlive a single test.
 * The later tests use plain calls without a window.
 */
#include "Platform/CBitmapSurface.h"
#include "Platform/CCursor.h"
#include "Platform/CDesktop.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"
#include "Platform/CThreadKeyboardHook.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowInput.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowPaint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Windows of both backends: the Win32 one needs a display (under wine: an X
// server such as Xvfb); without one every test here reports skipped.
namespace zyn {
namespace {

const char16_t* const kDesktopTestClass = u"ZynDesktopTestWindow";

struct CDesktopSeen
{
    void* window;
    uint32_t message;
    uint64_t wparam;
};

// Messages already arrive while a window is being created, so the list is a function-local static,
// built on first use.
std::vector<CDesktopSeen>& desktopSeen()
{
    static std::vector<CDesktopSeen> list;
    return list;
}

// What WM_PAINT blits: a surface of one colour, when set.
CBitmapSurface* g_paintSource = nullptr;

// Logs first and handles second, so messages sent from inside create, show or destroy are counted
// too. Painting is taken over only while g_paintSource is set; otherwise the default procedure
// gets the paint message like any other.
int64_t desktopTestProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    desktopSeen().push_back({window, message, wparam});
    if (message == CWindowMessageId::kPaint && g_paintSource) {
        CPaintSession session;
        void* dc = CWindowPaint::beginPaint(window, session);
        if (dc) {
            // The clip is larger than the 64 by 48 surface the test uses, so it cuts nothing
            // itself; as an intersection it can only narrow the region, never widen it.
            CWindowPaint::setOrigin(dc, 0, 0);
            CWindowPaint::intersectClip(dc, {0, 0, 1000, 1000});
            g_paintSource->blit(dc, 0, 0);
        }
        // Ends the session before returning, since the default procedure is bypassed here and
        // nothing else would mark the region as painted. The 0 tells the system the message was
        // handled.
        CWindowPaint::endPaint(window, session);
        return 0;
    }
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

// Counts since the log was last cleared, so a test that wants an exact number has to clear it
// after its setup.
int countSeen(void* window, uint32_t message)
{
    int n = 0;
    for (const CDesktopSeen& s : desktopSeen())
        n += s.window == window && s.message == message;
    return n;
}

// The class is registered once for the whole suite and unregistered after the last test. Windows
// must be gone by then, because Win32 refuses to unregister a class that still has windows;
// TearDown sees to that.
class CDesktopWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(CSysWindow::registerClass(kDesktopTestClass, &desktopTestProc, CSysWindow::kStyleDoubleClicks), 0u);
    }
    static void TearDownTestSuite() { EXPECT_TRUE(CSysWindow::unregisterClass(kDesktopTestClass)); }

    void TearDown() override
    {
        // The list may hold handles that a test has already destroyed, such as the popup and its
        // child in the first test, so destroy is also called on windows that no longer exist.
        for (void* window : m_windows)
            CSysWindow::destroy(window);
        // Pumping still feeds the log through the procedure, so it has to come before the clear;
        // the other way round, late messages would be counted in the next test.
        CMessageQueue::pump();
        desktopSeen().clear();
        // A failed ASSERT returns early and would leave this pointing at the test's local surface.
        g_paintSource = nullptr;
    }

    // A window of the test class, or null after GTEST_SKIP when the system
    // has no display to create it on.
    void* make(CWindowSpec spec)
    {
        // The spec is a copy, so forcing the class name here leaves the caller's spec reusable for
        // a second window.
        spec.className = kDesktopTestClass;
        uint32_t code = 0;
        void* window = CSysWindow::create(spec, code);
        if (window)
            m_windows.push_back(window);
        else
            m_createError = code;
        return window;
    }

    uint32_t m_createError = 0;
    std::vector<void*> m_windows;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside make it
// would leave only make, with the test running on with a null window.
#define ZYN_MAKE_OR_SKIP(var, ...)                                                                                 \
    void* var = make(__VA_ARGS__);                                                                                 \
    if (!var)                                                                                                      \
        GTEST_SKIP() << "no window can be created here (error " << m_createError << "): no display";

TEST_F(CDesktopWindowTest, PopupAndChildKeepTheirRectanglesTitlesAndUserData)
{
    CWindowSpec popupSpec;
    popupSpec.title = u"Editor";
    popupSpec.x = 100;
    popupSpec.y = 80;
    popupSpec.width = 300;
    popupSpec.height = 200;
    popupSpec.tool = true;
    ZYN_MAKE_OR_SKIP(popup, popupSpec);
    CWindowSpec childSpec;
    childSpec.kind = CWindowSpec::Kind::kChild;
    childSpec.parent = popup;
    childSpec.x = 10;
    childSpec.y = 20;
    childSpec.width = 50;
    childSpec.height = 40;
    ZYN_MAKE_OR_SKIP(child, childSpec);

    CScreenRect rect;
    ASSERT_TRUE(CWindowGeometry::getScreenRect(popup, rect));
    EXPECT_EQ(rect, (CScreenRect{100, 80, 400, 280}));
    ASSERT_TRUE(CWindowGeometry::getScreenRect(child, rect));
    // The child is placed relative to the popup: 100 + 10 and 80 + 20 give 110, 100, and its size
    // of 50 by 40 gives 160, 140. A border on the popup would shift these numbers.
    EXPECT_EQ(rect, (CScreenRect{110, 100, 160, 140}));
    EXPECT_EQ(CSysWindow::getTitle(popup), u"Editor");
    EXPECT_TRUE(CSysWindow::setTitle(popup, u"Renamed \u03C6"));
    EXPECT_EQ(CSysWindow::getTitle(popup), u"Renamed \u03C6");
    int marker = 0;
    CSysWindow::setUserData(child, &marker);
    EXPECT_EQ(CSysWindow::getUserData(child), &marker);

    // Moving the parent moves the child; sizing keeps the position.
    EXPECT_TRUE(CWindowGeometry::setBounds(popup, -500, 30, 0, 0,
                                           CWindowGeometry::kNoSize | CWindowGeometry::kNoZOrder |
                                               CWindowGeometry::kNoActivate));
    ASSERT_TRUE(CWindowGeometry::getScreenRect(child, rect));
    EXPECT_EQ(rect, (CScreenRect{-490, 50, -440, 90}));
    EXPECT_TRUE(CWindowGeometry::setBounds(popup, 0, 0, 320, 240,
                                           CWindowGeometry::kNoMove | CWindowGeometry::kNoZOrder |
                                               CWindowGeometry::kNoActivate));
    ASSERT_TRUE(CWindowGeometry::getScreenRect(popup, rect));
    // kNoMove makes the call ignore the two zeros, so the corner stays at -500, 30 and only the
    // far edges change: -500 + 320 = -180 and 30 + 240 = 270.
    EXPECT_EQ(rect, (CScreenRect{-500, 30, -180, 270}));

    // Destroying the parent takes the child along.
    CSysWindow::destroy(popup);
    EXPECT_FALSE(CSysWindow::exists(child));
    EXPECT_FALSE(CWindowGeometry::getScreenRect(popup, rect));
}

// Each window is raised in turn, so the result cannot come from the order of creation alone.
TEST_F(CDesktopWindowTest, RaisedWindowIsAboveTheOtherInTheZOrder)
{
    CWindowSpec spec;
    spec.width = 100;
    spec.height = 100;
    ZYN_MAKE_OR_SKIP(first, spec);
    ZYN_MAKE_OR_SKIP(second, spec);
    CWindowGeometry::show(first, CWindowGeometry::Show::kShowNoActivate);
    CWindowGeometry::show(second, CWindowGeometry::Show::kShowNoActivate);
    // With moving and sizing off, the four zeros passed below have no effect and only the order
    // changes; kNoZOrder must stay out of this set.
    const uint32_t raise = CWindowGeometry::kNoMove | CWindowGeometry::kNoSize | CWindowGeometry::kNoActivate;
    for (void* top : {first, second}) {
        void* bottom = top == first ? second : first;
        ASSERT_TRUE(CWindowGeometry::setBounds(top, 0, 0, 0, 0, raise));
        bool below = false;
        // Windows of other programs may lie between the two, so the walk goes on down until it
        // finds the window or runs out.
        for (void* w = CWindowGeometry::nextBelow(top); w && !below; w = CWindowGeometry::nextBelow(w))
            below = w == bottom;
        EXPECT_TRUE(below);
        bool above = false;
        for (void* w = CWindowGeometry::nextBelow(bottom); w && !above; w = CWindowGeometry::nextBelow(w))
            above = w == top;
        EXPECT_FALSE(above);
    }
}

TEST_F(CDesktopWindowTest, PaintCopiesIntoTheUpdateRegionAndValidatesIt)
{
    CWindowSpec spec;
    spec.x = 40;
    spec.y = 40;
    spec.width = 64;
    spec.height = 48;
    ZYN_MAKE_OR_SKIP(window, spec);
    CWindowGeometry::show(window, CWindowGeometry::Show::kShowNoActivate);
    // Lets the paint caused by showing the window pass through the default procedure while no
    // source is set. Without this pump and clear, the exact update rectangle and the paint count
    // of 1 below would not hold.
    CMessageQueue::pump();
    desktopSeen().clear();

    CBitmapSurface green;
    uint32_t code = 0;
    ASSERT_EQ(green.create(64, 48, code), CBitmapSurface::Step::kNone);
    // Fills 64 * 48 = 3072 pixels of four bytes each. The copy goes by length because the literal
    // begins with a zero byte.
    for (int32_t i = 0; i < 64 * 48; ++i)
        std::memcpy(green.pixels() + i * 4, "\x00\xFF\x00\x00", 4);
    g_paintSource = &green;

    // A null window must be refused here, whereas the plain Win32 InvalidateRect takes null to
    // mean all windows.
    EXPECT_FALSE(CWindowPaint::invalidate(nullptr, nullptr));
    const CScreenRect part{8, 4, 24, 20};
    ASSERT_TRUE(CWindowPaint::invalidate(window, &part));
    CScreenRect update;
    ASSERT_TRUE(CWindowPaint::getUpdateRect(window, update));
    EXPECT_EQ(update, part);
    CMessageQueue::pump();
    // Win32 keeps producing paint messages while an update region remains, so a count of one and
    // the missing update rectangle afterwards both show that the region was validated.
    EXPECT_EQ(countSeen(window, CWindowMessageId::kPaint), 1);
    EXPECT_FALSE(CWindowPaint::getUpdateRect(window, update));
    g_paintSource = nullptr;
}

TEST_F(CDesktopWindowTest, CaptureAndFocusFollowTheCalls)
{
    CWindowSpec spec;
    spec.width = 50;
    spec.height = 50;
    ZYN_MAKE_OR_SKIP(window, spec);
    CWindowGeometry::show(window, CWindowGeometry::Show::kShow);
    CMessageQueue::pump();

    CWindowInput::setCapture(window);
    EXPECT_EQ(CWindowInput::getCapture(), window);
    EXPECT_TRUE(CWindowInput::releaseCapture());
    EXPECT_EQ(CWindowInput::getCapture(), nullptr);

    CWindowInput::setFocus(window);
    EXPECT_EQ(CWindowInput::getFocus(), window);
    // At least one, not exactly one: showing with activation may already have given the window the
    // focus.
    EXPECT_GE(countSeen(window, CWindowMessageId::kSetFocus), 1);
    CWindowInput::setFocus(nullptr);
    EXPECT_EQ(CWindowInput::getFocus(), nullptr);
    EXPECT_GE(countSeen(window, CWindowMessageId::kKillFocus), 1);
}

// These need no window, so they run under wine without a display too.
TEST(CDesktopServicesTest, MonitorWorkAreaLiesInsideItsMonitor)
{
    CScreenRect desktop;
    ASSERT_TRUE(CDesktop::desktopRect(desktop));
    EXPECT_GT(desktop.width(), 0);
    EXPECT_GT(desktop.height(), 0);
    CScreenRect work;
    CScreenRect monitor;
    ASSERT_TRUE(CDesktop::workAreaOf({10, 10, 20, 20}, work, monitor));
    // Equality is allowed because a monitor without a taskbar has a work area as large as itself.
    EXPECT_GE(work.left, monitor.left);
    EXPECT_GE(work.top, monitor.top);
    EXPECT_LE(work.right, monitor.right);
    EXPECT_LE(work.bottom, monitor.bottom);
    EXPECT_GT(work.width(), 0);
    // Far off every monitor, the nearest one answers.
    ASSERT_TRUE(CDesktop::workAreaOf({100000, 100000, 100010, 100010}, work, monitor));
    EXPECT_GT(monitor.width(), 0);
}

// The show count is compared only with itself, so its starting value does not matter: from 0,
// hiding gives -1 and showing gives 0. The pair also leaves the count as it was found.
TEST(CDesktopServicesTest, CursorCountGoesDownAndUpAgain)
{
    const int32_t hidden = CCursor::show(false);
    EXPECT_EQ(CCursor::show(true), hidden + 1);
}

TEST(CDesktopServicesTest, QuitIsPostedOnlyAsSuch)
{
    // Quit has its own call, postQuit; as an ordinary message it is refused, and the empty queue
    // checked next proves that nothing was posted.
    EXPECT_EQ(CMessageQueue::postMessage(nullptr, CWindowMessageId::kQuit, 0, 0), CSystemError::kInvalidParameter);
    CPostedMessage message;
    EXPECT_FALSE(CMessageQueue::takeThreadMessage(message));
    CMessageQueue::postQuit(3);
    ASSERT_TRUE(CMessageQueue::takeThreadMessage(message));
    EXPECT_EQ(message.message, CWindowMessageId::kQuit);
    // The exit code given to postQuit travels in wparam.
    EXPECT_EQ(message.wparam, 3u);
    EXPECT_FALSE(CMessageQueue::takeThreadMessage(message));
}

int64_t desktopTestHook(int32_t, uint64_t, int64_t)
{
    return 0;
}

TEST(CDesktopServicesTest, ThreadKeyboardHookInstallsAndGoes)
{
    // Starts nonzero, so the later check for 0 proves that install wrote the code on success.
    uint32_t code = 1;
    void* hook = CThreadKeyboardHook::install(&desktopTestHook, code);
    ASSERT_NE(hook, nullptr) << "error " << code;
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(CThreadKeyboardHook::callNext(hook, CThreadKeyboardHook::kAction, 'A', 1), 0);
    EXPECT_TRUE(CThreadKeyboardHook::uninstall(hook));
    // The handle is spent after the first uninstall, and a second one reports failure.
    EXPECT_FALSE(CThreadKeyboardHook::uninstall(hook));
    EXPECT_EQ(CThreadKeyboardHook::install(nullptr, code), nullptr);
    EXPECT_EQ(code, CSystemError::kInvalidParameter);
}

} // namespace
} // namespace zyn
