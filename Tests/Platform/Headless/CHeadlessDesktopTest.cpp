/*
 * Drives the headless desktop with made-up mouse, key, focus and paint activity and compares what
 * the windows receive with spelled-out values. Input enters through CHeadlessDesktop and reaches
 * headlessTestProc, which logs messages in one shared list that tests read whole or through
 * seenOf. Mouse leave and paint messages show up only after CMessageQueue::pump, so tests pump
 * before they look. The fixture resets the desktop before and after each test, and tests clear the
 * list once their windows stand, to drop the messages of the setup.
 */
#include "Platform/CBitmapSurface.h"
#include "Platform/CCursor.h"
#include "Platform/CDesktop.h"
#include "Platform/CKeyState.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CThreadKeyboardHook.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowInput.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowPaint.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Tests/Platform/CSurfacePng.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace zyn {
namespace {

using Msg = CWindowMessageId;

struct CHeadlessSeen
{
    void* window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    // Lets the tests compare whole lists, so that order, window and both parameters are checked at
    // once.
    bool operator==(const CHeadlessSeen&) const = default;
};

std::vector<CHeadlessSeen>& headlessSeen()
{
    static std::vector<CHeadlessSeen> list;
    return list;
}

// What WM_PAINT blits at the client origin, when set.
const CBitmapSurface* g_headlessPaint = nullptr;

int64_t headlessTestProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // Paint messages answered here are not logged. With g_headlessPaint null they are logged and
    // go to the default handling like the others.
    if (message == Msg::kPaint && g_headlessPaint) {
        CPaintSession session;
        if (void* dc = CWindowPaint::beginPaint(window, session))
            g_headlessPaint->blit(dc, 0, 0);
        CWindowPaint::endPaint(window, session);
        return 0;
    }
    // Logged before the default handling, so messages that handling sends in turn come later in
    // the list.
    headlessSeen().push_back({window, message, wparam, lparam});
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

const char16_t* const kHeadlessClass = u"ZynHeadlessTestWindow";

class CHeadlessDesktopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CSysWindow::registerClass(kHeadlessClass, &headlessTestProc, 0), 0u); }
    static void TearDownTestSuite() { EXPECT_TRUE(CSysWindow::unregisterClass(kHeadlessClass)); }

    void SetUp() override { CHeadlessDesktop::reset(); }
    void TearDown() override
    {
        // The windows go before the pump: g_headlessPaint may still point to a bitmap local to the
        // finished test, and a paint dispatched now would read it. The list is cleared after the
        // pump, since both steps above can add to it.
        for (void* window : m_windows)
            CSysWindow::destroy(window);
        CMessageQueue::pump();
        headlessSeen().clear();
        g_headlessPaint = nullptr;
        CHeadlessDesktop::reset();
    }

    // Creates a top-level window and remembers it for TearDown. It is shown without being
    // activated, so the test itself decides which window becomes active.
    void* popup(int32_t x, int32_t y, int32_t w, int32_t h, void* owner = nullptr, bool topmost = false)
    {
        CWindowSpec spec;
        spec.className = kHeadlessClass;
        spec.parent = owner;
        spec.x = x;
        spec.y = y;
        spec.width = w;
        spec.height = h;
        spec.topmost = topmost;
        uint32_t code = 0;
        void* window = CSysWindow::create(spec, code);
        EXPECT_NE(window, nullptr) << code;
        m_windows.push_back(window);
        CWindowGeometry::show(window, CWindowGeometry::Show::kShowNoActivate);
        return window;
    }

    void* child(void* parent, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        CWindowSpec spec;
        spec.className = kHeadlessClass;
        spec.kind = CWindowSpec::Kind::kChild;
        spec.parent = parent;
        spec.x = x;
        spec.y = y;
        spec.width = w;
        spec.height = h;
        uint32_t code = 0;
        void* window = CSysWindow::create(spec, code);
        EXPECT_NE(window, nullptr) << code;
        CWindowGeometry::show(window, CWindowGeometry::Show::kShowNoActivate);
        // Not added to m_windows: a child window is destroyed together with its parent.
        return window;
    }

    // The messages of one kind that reached a window, in order.
    static std::vector<CHeadlessSeen> seenOf(uint32_t message)
    {
        std::vector<CHeadlessSeen> out;
        for (const CHeadlessSeen& s : headlessSeen())
            if (s.message == message)
                out.push_back(s);
        return out;
    }

    std::vector<void*> m_windows;
};

TEST_F(CHeadlessDesktopTest, MouseMessagesCarryTheSystemEncodings)
{
    // A host window left of the primary monitor, the editor a child in it.
    CHeadlessDesktop::addMonitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 1000});
    void* host = popup(-1000, 100, 600, 400);
    // The editor's client area starts at (-1000 + 20, 100 + 30) = (-980, 130) on the screen, so
    // the point (-980, 135) used below is (0, 5) for it.
    void* editor = child(host, 20, 30, 500, 300);
    headlessSeen().clear();

    struct Row
    {
        uint32_t message;
        int32_t high;
        uint64_t wparam;
        int64_t lparam;
    };
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    // The rows are one sequence and their order matters, because the buttons held carry over from
    // row to row. A press includes its own button in wparam, a release no longer does, and Control
    // is held throughout. The X button rows carry the button number 2 in the high word. The wheel
    // row carries -120 there, as 0xFF88, and its lparam holds screen coordinates where the others
    // hold client ones.
    const Row rows[] = {
        {Msg::kMouseMove, 0, Msg::kMouseControl, Msg::packPoint(-980 - (-980), 5)},
        {Msg::kLButtonDown, 0, Msg::kMouseLeft | Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kRButtonDown, 0, Msg::kMouseLeft | Msg::kMouseRight | Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kLButtonUp, 0, Msg::kMouseRight | Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kRButtonUp, 0, Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kXButtonDown, 2, (2u << 16) | Msg::kMouseX2 | Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kXButtonUp, 2, (2u << 16) | Msg::kMouseControl, Msg::packPoint(0, 5)},
        {Msg::kMouseWheel, -120, (uint64_t(uint16_t(-120)) << 16) | Msg::kMouseControl, Msg::packPoint(-980, 135)},
    };
    for (const Row& row : rows) {
        headlessSeen().clear();
        ASSERT_TRUE(CHeadlessDesktop::mouse(row.message, -980, 135, row.high));
        const auto got = seenOf(row.message);
        ASSERT_EQ(got.size(), 1u) << std::hex << row.message;
        EXPECT_EQ(got[0].window, editor);
        EXPECT_EQ(got[0].wparam, row.wparam) << std::hex << row.message;
        EXPECT_EQ(got[0].lparam, row.lparam) << std::hex << row.message;
    }
    // Negative screen coordinates come back as such.
    EXPECT_EQ(Msg::pointX(Msg::packPoint(-980, 135)), -980);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(CCursor::getPosition(x, y));
    EXPECT_EQ(x, -980);
    EXPECT_EQ(y, 135);
    // This point lies outside both windows, so no window takes the message and the call says so.
    EXPECT_FALSE(CHeadlessDesktop::mouse(Msg::kMouseMove, 5000, 5000));
}

TEST_F(CHeadlessDesktopTest, CaptureTakesEveryMouseMessageAndLeaveIsReportedOnce)
{
    void* a = popup(0, 0, 100, 100);
    void* b = popup(200, 0, 100, 100);
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 50, 50));
    ASSERT_TRUE(CWindowInput::trackMouseLeave(a));
    CWindowInput::setCapture(a);
    headlessSeen().clear();
    // Both points lie over b, but the capture sends them to a. The window a starts at the screen's
    // origin, so the client point stays (250, 10); relative to b it would be (50, 10).
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 250, 10));
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 260, 10));
    CMessageQueue::pump();
    const auto moves = seenOf(Msg::kMouseMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].window, a);
    EXPECT_EQ(moves[0].lparam, Msg::packPoint(250, 10));
    // Two moves outside a give one leave: a request to track is used up by the first report, and a
    // new one is needed for the next.
    EXPECT_EQ(seenOf(Msg::kMouseLeave), (std::vector<CHeadlessSeen>{{a, Msg::kMouseLeave, 0, 0}}));

    CWindowInput::releaseCapture();
    headlessSeen().clear();
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 260, 10));
    EXPECT_EQ(seenOf(Msg::kMouseMove).at(0).window, b);
    // Tracking while the pointer is elsewhere reports the leave at once.
    ASSERT_TRUE(CWindowInput::trackMouseLeave(a));
    CMessageQueue::pump();
    EXPECT_EQ(seenOf(Msg::kMouseLeave).size(), 1u);
}

// A move from one window into the next reaches the second first; the one
// left hears of it after, as the systems report it.
TEST_F(CHeadlessDesktopTest, TheWindowLeftHearsOfItAfterTheMoveIntoTheNext)
{
    void* a = popup(0, 0, 100, 100);
    void* b = popup(200, 0, 100, 100);
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 50, 50));
    ASSERT_TRUE(CWindowInput::trackMouseLeave(a));
    headlessSeen().clear();
    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, 250, 10));
    CMessageQueue::pump();
    std::vector<CHeadlessSeen> seen;
    for (const CHeadlessSeen& message : headlessSeen())
        if (message.message == Msg::kMouseMove || message.message == Msg::kMouseLeave)
            seen.push_back(message);
    // The screen point (250, 10) less b's left edge at 200.
    const int64_t atB = Msg::packPoint(50, 10);
    EXPECT_EQ(seen, (std::vector<CHeadlessSeen>{{b, Msg::kMouseMove, 0, atB}, {a, Msg::kMouseLeave, 0, 0}}));
}

TEST_F(CHeadlessDesktopTest, PressActivatesAndFocusMovesWithItsMessages)
{
    void* a = popup(0, 0, 100, 100);
    void* b = popup(200, 0, 100, 100);
    // Gives a both activation and focus first, so that the press on b has something to take away.
    ASSERT_TRUE(CWindowGeometry::activate(a));
    CWindowInput::setFocus(a);
    headlessSeen().clear();

    ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, 250, 50));
    EXPECT_EQ(CWindowGeometry::getActive(), b);
    const auto activations = seenOf(Msg::kActivate);
    // The window losing activation hears of it before the one gaining it.
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].window, a);
    EXPECT_EQ(activations[0].wparam, Msg::kInactive);
    EXPECT_EQ(activations[1].window, b);
    EXPECT_EQ(activations[1].wparam, Msg::kActive);
    // The focus was in the window that lost activation: it moves to the
    // window gaining it, and the loser hears which one that is.
    EXPECT_EQ(seenOf(Msg::kKillFocus),
              (std::vector<CHeadlessSeen>{{a, Msg::kKillFocus, uint64_t(reinterpret_cast<uintptr_t>(b)), 0}}));
    EXPECT_EQ(seenOf(Msg::kSetFocus),
              (std::vector<CHeadlessSeen>{{b, Msg::kSetFocus, uint64_t(reinterpret_cast<uintptr_t>(a)), 0}}));
    EXPECT_EQ(CWindowInput::getFocus(), b);

    headlessSeen().clear();
    // The focus is already in b, so this adds no message; the single kill counted below comes from
    // the next call.
    CWindowInput::setFocus(b);
    // Returns the window that had the focus before. Focusing a window in an inactive popup also
    // activates that popup, as the next check shows.
    EXPECT_EQ(CWindowInput::setFocus(a), b);
    EXPECT_EQ(CWindowGeometry::getActive(), a);
    const auto kills = seenOf(Msg::kKillFocus);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].window, b);
    EXPECT_EQ(kills[0].wparam, uint64_t(reinterpret_cast<uintptr_t>(a)));

    headlessSeen().clear();
    CHeadlessDesktop::activateApp(false);
    // Each of the two top-level windows is told, with wparam 0 for an application that loses
    // activation. After that neither an active window nor a focus is left.
    EXPECT_EQ(seenOf(Msg::kActivateApp).size(), 2u);
    EXPECT_EQ(seenOf(Msg::kActivateApp)[0].wparam, 0u);
    EXPECT_EQ(CWindowGeometry::getActive(), nullptr);
    EXPECT_EQ(CWindowInput::getFocus(), nullptr);
}

TEST_F(CHeadlessDesktopTest, ZOrderKeepsTopmostAndOwnedPopupsAbove)
{
    void* owner = popup(0, 0, 100, 100);
    void* owned = popup(10, 10, 50, 50, owner);
    void* topmost = popup(0, 0, 20, 20, nullptr, true);
    // Created last among the ordinary windows, and large enough to cover the others. The raise
    // below sends it to the bottom of the order; the zeros passed there are ignored because of the
    // two flags.
    void* other = popup(0, 0, 300, 300);
    // Raising the owner brings its popup along, still below the topmost one.
    ASSERT_TRUE(CWindowGeometry::setBounds(owner, 0, 0, 0, 0, CWindowGeometry::kNoMove | CWindowGeometry::kNoSize));
    std::vector<void*> order;
    // Walks from the top of the whole order downwards, whichever window it was asked about.
    for (void* w = CWindowGeometry::firstOf(owner); w; w = CWindowGeometry::nextBelow(w))
        order.push_back(w);
    EXPECT_EQ(order, (std::vector<void*>{topmost, owned, owner, other}));
    // All four windows contain (15, 15). At (30, 30) the topmost one, 20 wide, has ended, and at
    // (80, 80) the owned one, which reaches to 60, has ended too.
    EXPECT_EQ(CHeadlessDesktop::windowAt(15, 15), topmost);
    EXPECT_EQ(CHeadlessDesktop::windowAt(30, 30), owned);
    EXPECT_EQ(CHeadlessDesktop::windowAt(80, 80), owner);
    CWindowGeometry::show(owner, CWindowGeometry::Show::kHide);
    EXPECT_EQ(CHeadlessDesktop::windowAt(80, 80), other);
}

TEST_F(CHeadlessDesktopTest, WorkAreaComesFromTheMonitorTheRectangleOverlapsMost)
{
    CHeadlessDesktop::addMonitor({-1280, 0, 0, 1024}, {-1280, 30, 0, 1024});
    CHeadlessDesktop::addMonitor({0, -900, 1600, 0}, {0, -900, 1600, -40});
    struct Row
    {
        CScreenRect rect;
        CScreenRect work;
    };
    // In the second row 300 of 400 columns lie on the left monitor, in the third 500 of 520 rows
    // on the upper one. The last two rectangles touch no monitor and get the nearest: the left one
    // for the first, the primary for the other. The primary's work area ends at 1040, not at 1080.
    const Row rows[] = {
        {{100, 100, 200, 200}, {0, 0, 1920, 1040}},
        {{-300, 100, 100, 200}, {-1280, 30, 0, 1024}}, // mostly left
        {{10, -500, 60, 20}, {0, -900, 1600, -40}},    // mostly above
        {{-5000, 50, -4000, 60}, {-1280, 30, 0, 1024}}, // nearest
        {{3000, 3000, 3100, 3100}, {0, 0, 1920, 1040}},
    };
    for (const Row& row : rows) {
        CScreenRect work;
        CScreenRect monitor;
        ASSERT_TRUE(CDesktop::workAreaOf(row.rect, work, monitor));
        EXPECT_EQ(work, row.work) << row.rect.left << "," << row.rect.top;
    }
    CScreenRect desktop;
    ASSERT_TRUE(CDesktop::desktopRect(desktop));
    // The desktop rectangle is the primary monitor's in full: the added monitors do not widen it
    // and the work area does not shrink it.
    EXPECT_EQ(desktop, (CScreenRect{0, 0, 1920, 1080}));
}

TEST_F(CHeadlessDesktopTest, PaintCopiesOnlyIntoTheUpdateRegion)
{
    void* window = popup(0, 0, 40, 30);
    // Takes care of the first paint while g_headlessPaint is still null, so the surface stays
    // black and only the invalidated part can turn red later.
    CMessageQueue::pump();
    const CBitmapSurface* target = CHeadlessDesktop::surface(window);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width(), 40);
    EXPECT_EQ(target->height(), 30);

    CBitmapSurface red;
    uint32_t code = 0;
    ASSERT_EQ(red.create(40, 30, code), CBitmapSurface::Step::kNone);
    // Bytes are in the order blue, green, red, ignored, which is why the check below reads offset
    // 2 of a pixel.
    for (int32_t i = 0; i < 40 * 30; ++i)
        std::memcpy(red.pixels() + i * 4, "\x00\x00\xFF\x00", 4);
    g_headlessPaint = &red;
    const CScreenRect part{10, 5, 20, 15};
    ASSERT_TRUE(CWindowPaint::invalidate(window, &part));
    // Exactly one message is dispatched, the paint; its drawing covers the whole window but must
    // be cut to the invalid part.
    EXPECT_EQ(CMessageQueue::pump(), 1);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // Right and bottom edges are excluded, so the part from (10, 5) to (20, 15) is 10 by
            // 10 pixels.
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
            ASSERT_EQ(target->pixels()[(y * 40 + x) * 4 + 2], inside ? 0xFF : 0) << x << "," << y;
        }
    // Nothing left to paint; a hidden window is not painted.
    EXPECT_EQ(CMessageQueue::pump(), 0);
    CWindowGeometry::show(window, CWindowGeometry::Show::kHide);
    // Marking a hidden window for painting succeeds, but no paint message comes while it stays
    // hidden.
    ASSERT_TRUE(CWindowPaint::invalidate(window, nullptr));
    EXPECT_EQ(CMessageQueue::pump(), 0);

    // Origin and clip of a paint context.
    CWindowGeometry::show(window, CWindowGeometry::Show::kShowNoActivate);
    CPaintSession session;
    void* dc = CWindowPaint::beginPaint(window, session);
    ASSERT_NE(dc, nullptr);
    // The origin makes x 100 of the drawing land on pixel 0 of the surface. The clip is given in
    // the same shifted coordinates, so 100 to 102 in a single row leaves pixels 0 and 1.
    ASSERT_TRUE(CWindowPaint::setOrigin(dc, 100, 0));
    ASSERT_TRUE(CWindowPaint::intersectClip(dc, {100, 0, 102, 1}));
    CBitmapSurface blue;
    ASSERT_EQ(blue.create(4, 4, code), CBitmapSurface::Step::kNone);
    // 4 by 4 pixels of 4 bytes make 64 bytes, all set to 0xFF.
    std::memset(blue.pixels(), 0xFF, 64);
    blue.blit(dc, 100, 0);
    CWindowPaint::endPaint(window, session);
    // The offsets name pixels 0, 1 and 2 of the first row and pixel 0 of the second. The first
    // byte of a pixel is blue, which the red bitmap left at 0, so 0xFF can come only from this
    // blit.
    EXPECT_EQ(target->pixels()[0], 0xFF);
    EXPECT_EQ(target->pixels()[4], 0xFF);
    EXPECT_EQ(target->pixels()[8], 0);
    EXPECT_EQ(target->pixels()[40 * 4], 0);

    // A new size gives a new surface, all of it to paint.
    ASSERT_TRUE(CWindowGeometry::setBounds(window, 0, 0, 64, 8, CWindowGeometry::kNoMove));
    CScreenRect update;
    ASSERT_TRUE(CWindowPaint::getUpdateRect(window, update));
    EXPECT_EQ(update, (CScreenRect{0, 0, 64, 8}));
    // The surface is asked for again, since target was fetched for the old size.
    EXPECT_EQ(CHeadlessDesktop::surface(window)->width(), 64);
}

// The keyboard hook of the thread sees each keystroke first; what it lets
// through goes to the focus window.
std::vector<CHeadlessSeen>& hookSeen()
{
    static std::vector<CHeadlessSeen> list;
    return list;
}
// A hook is a plain function without a context argument, so its handle reaches it through this
// global. It has to be set after install and before the first key.
void* g_newerHandle = nullptr;
// Nonzero makes the newer hook swallow the key: it returns this value and does not call the next
// hook.
int64_t g_newerHookResult = 0;

int64_t olderHeadlessHook(int32_t code, uint64_t wparam, int64_t lparam)
{
    // The window field only marks which hook ran: null for this one, 1 for the newer one.
    hookSeen().push_back({nullptr, uint32_t(code), wparam, lparam});
    return 0;
}

int64_t newerHeadlessHook(int32_t code, uint64_t wparam, int64_t lparam)
{
    hookSeen().push_back({reinterpret_cast<void*>(1), uint32_t(code), wparam, lparam});
    // A hook passes a keystroke on with its own handle.
    return g_newerHookResult ? g_newerHookResult : CThreadKeyboardHook::callNext(g_newerHandle, code, wparam, lparam);
}

TEST_F(CHeadlessDesktopTest, KeysPassTheHooksBeforeTheFocusWindow)
{
    void* window = popup(0, 0, 10, 10);
    CWindowInput::setFocus(window);
    uint32_t code = 0;
    // The hook installed last is called first, so the older one runs only when the newer one
    // passes the key on.
    void* older = CThreadKeyboardHook::install(&olderHeadlessHook, code);
    void* newer = CThreadKeyboardHook::install(&newerHeadlessHook, code);
    g_newerHandle = newer;
    hookSeen().clear();
    headlessSeen().clear();

    g_newerHookResult = 0;
    CHeadlessDesktop::key('A', true);
    CHeadlessDesktop::key('A', true);
    CHeadlessDesktop::key('A', false);
    // Press, repeat and release pass two hooks each. Entries 0 and 1 belong to the press, 2 and 3
    // to the repeat, 4 and 5 to the release.
    ASSERT_EQ(hookSeen().size(), 6u);
    // The low word of lparam is the repeat count, here 1, and the scan code of A, 0x1E, sits from
    // bit 16 up. Bit 30 says that the key was down before, so the first press lacks it; bit 31
    // marks the release.
    const int64_t scan = int64_t(0x1E) << 16;
    EXPECT_EQ(hookSeen()[0].lparam, 1 | scan);
    EXPECT_EQ(hookSeen()[1].lparam, 1 | scan); // the older hook gets the same
    EXPECT_EQ(hookSeen()[2].lparam, 1 | scan | (int64_t(1) << 30));
    EXPECT_EQ(hookSeen()[4].lparam, 1 | scan | (int64_t(1) << 30) | (int64_t(1) << 31));
    EXPECT_EQ(seenOf(Msg::kKeyDown).size(), 2u);
    EXPECT_EQ(seenOf(Msg::kKeyUp).size(), 1u);
    EXPECT_FALSE(CKeyState::isDown(CKeyState::keyState('A')));

    // A hook that swallows the key keeps it from the window.
    g_newerHookResult = 1;
    headlessSeen().clear();
    CHeadlessDesktop::key('B', true);
    EXPECT_TRUE(seenOf(Msg::kKeyDown).empty());
    // The key state follows the keystroke even when a hook keeps it from the window.
    EXPECT_TRUE(CKeyState::isDown(CKeyState::keyState('B')));
    EXPECT_TRUE(CKeyState::isDown(CKeyState::asyncKeyState('B')));
    CHeadlessDesktop::key('B', false);

    EXPECT_TRUE(CThreadKeyboardHook::uninstall(newer));
    EXPECT_TRUE(CThreadKeyboardHook::uninstall(older));
}

struct CTranslationRow
{
    uint32_t virtualKey;
    bool shift;
    bool ctrl;
    bool caps;
    std::u16string units;
};

TEST_F(CHeadlessDesktopTest, UsLayoutTranslatesKeys)
{
    // Shift and Caps Lock cancel each other for letters. Control turns C into 0x03 and the key of
    // the opening bracket into 0x1B. Function, Insert and Shift keys produce no text.
    const CTranslationRow rows[] = {
        {'A', false, false, false, u"a"},        {'A', true, false, false, u"A"},
        {'A', false, false, true, u"A"},         {'A', true, false, true, u"a"},
        {'C', false, true, false, u"\x03"},      {'2', true, false, false, u"@"},
        {CVirtualKey::kOem7, true, false, false, u"\""}, {CVirtualKey::kOem4, false, true, false, u"\x1B"},
        {CVirtualKey::kBack, false, false, false, u"\b"}, {CVirtualKey::kReturn, false, false, false, u"\r"},
        {CVirtualKey::kEscape, false, false, false, u"\x1B"}, {CVirtualKey::kNumpad0 + 7, false, false, false, u"7"},
        {CVirtualKey::kF1, false, false, false, u""}, {CVirtualKey::kInsert, false, false, false, u""},
        {CVirtualKey::kShift, true, false, false, u""},
    };
    for (const CTranslationRow& row : rows) {
        uint8_t state[256] = {};
        // In a key state byte the high bit 0x80 means held down and the low bit means switched on,
        // so Caps Lock uses 1 and the other two use 0x80.
        state[CVirtualKey::kShift] = row.shift ? 0x80 : 0;
        state[CVirtualKey::kControl] = row.ctrl ? 0x80 : 0;
        state[CVirtualKey::kCapital] = row.caps ? 1 : 0;
        char16_t buffer[8] = {};
        const int32_t n = CKeyState::toUnicode(row.virtualKey, 0, state, buffer, 8, false);
        // A dead key returns a negative count, which is taken as no text so that it cannot become
        // a huge length.
        EXPECT_EQ(std::u16string(buffer, size_t(n > 0 ? n : 0)), row.units) << std::hex << row.virtualKey;
    }
}

TEST_F(CHeadlessDesktopTest, DeadKeysComposeAndKeyUpTranslationLeavesThemPending)
{
    CHeadlessDesktop::setDeadKeys(true);
    // The state stays all zero, so no Shift is held and letters come out in lower case. The
    // pending accent lives outside this array and carries over from call to call, which makes the
    // order of the calls below matter.
    uint8_t state[256] = {};
    char16_t buffer[8] = {};
    // A negative result announces a dead key: the buffer shows the accent by itself, and the
    // accent waits for the next key.
    EXPECT_LT(CKeyState::toUnicode(CVirtualKey::kOem7, 0, state, buffer, 8, false), 0);
    EXPECT_EQ(buffer[0], 0x00B4);
    // The release of the accent key and of another key read the state only.
    EXPECT_LT(CKeyState::toUnicode(CVirtualKey::kOem7, 0, state, buffer, 8, true), 0);
    EXPECT_EQ(CKeyState::toUnicode('E', 0, state, buffer, 8, true), 1);
    // The call before this one, with true as its last argument, left the accent pending. This one
    // uses it up and gives the composed U+00E9, so the same key then gives a plain e.
    EXPECT_EQ(CKeyState::toUnicode('E', 0, state, buffer, 8, false), 1);
    EXPECT_EQ(buffer[0], 0x00E9);
    EXPECT_EQ(CKeyState::toUnicode('E', 0, state, buffer, 8, false), 1);
    EXPECT_EQ(buffer[0], u'e');
    // An accent that cannot combine comes out before the character.
    EXPECT_LT(CKeyState::toUnicode(CVirtualKey::kOem3, 0, state, buffer, 8, false), 0);
    ASSERT_EQ(CKeyState::toUnicode('X', 0, state, buffer, 8, false), 2);
    EXPECT_EQ(std::u16string(buffer, 2), u"`x");
}

TEST_F(CHeadlessDesktopTest, SurfaceWritesAsPng)
{
    CBitmapSurface surface;
    uint32_t code = 0;
    ASSERT_EQ(surface.create(3, 2, code), CBitmapSurface::Step::kNone);
    // Six pixels in two rows. The fourth byte of each is 9, and the expected bytes below show that
    // it is dropped.
    const uint8_t bgrx[] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 10, 11, 12, 9, 13, 14, 15, 9, 16, 17, 18, 9};
    std::memcpy(surface.pixels(), bgrx, sizeof bgrx);
    const std::string png = CSurfacePng::encode(surface);
    // 8 bytes of signature, 25 for the header chunk (13 of data and 12 around it), 12 for the
    // empty end chunk and 12 around the image data, which must not be empty.
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The type follows the 8-byte signature and a 4-byte length; width and height are the first
    // header fields, at 16 and 20.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));
    // The data chunk inflates to filtered RGB rows.
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A chunk's length stands in the four bytes before its type, highest byte first.
    const auto* lengthBytes = reinterpret_cast<const uint8_t*>(png.data() + idat - 4);
    const uint32_t length = uint32_t(lengthBytes[0]) << 24 | uint32_t(lengthBytes[1]) << 16 |
                            uint32_t(lengthBytes[2]) << 8 | lengthBytes[3];
    // Larger than the 20 bytes expected, so surplus output would show in rawSize and not as a
    // failed call.
    uint8_t raw[32] = {};
    uLongf rawSize = sizeof raw;
    ASSERT_EQ(uncompress(raw, &rawSize, reinterpret_cast<const Bytef*>(png.data() + idat + 4), length), Z_OK);
    // Each row starts with filter type 0, then the pixels with red first: 1, 2, 3 becomes 3, 2, 1.
    // Two rows of 1 + 9 bytes make 20.
    const uint8_t expected[] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 12, 11, 10, 15, 14, 13, 18, 17, 16};
    ASSERT_EQ(rawSize, sizeof expected);
    EXPECT_EQ(std::memcmp(raw, expected, sizeof expected), 0);
    // The end chunk is the last 12 bytes (length, type, CRC), so its type starts 8 bytes before
    // the end.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

} // namespace
} // namespace zyn
