/*
 * Exercises window renderers, which give a root view its system window, on a headless desktop:
 * creation and parenting, placement, popup state and key routing. The base fixture loads a view
 * tree, finds its shared window data and destroys the main window that loading opened, so a test
 * decides when that window exists. Two fixtures derive from it: one renders the trees first so
 * that view rectangles are known, the other adds two logging views and creates the main window.
 * Tests call a renderer or run a named event on it, then compare its attributes, the shared data
 * and the desktop's own record of the window.
 */
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowInput.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CUIClock.h"
#include "UI/CViewArea.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/KeyboardHook.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kHostWindowClass = u"ZynRendererSetupHostWindow";

class CWindowRendererSetupTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        CHeadlessDesktop::reset();
        // Both window classes are registered before the document is loaded, because loading it
        // already opens the main window.
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(CSysWindow::registerClass(kHostWindowClass, &CSysWindow::defaultProc, 0), 0u);
        ASSERT_EQ(load("WindowTree.xml"), "");
        shared = view<CWindowSharedData>("ui.window-shared-data");
        // The document showed the main window; these tests make their own.
        renderer("main")->destroyWindow(true);
    }
    void TearDown() override
    {
        // The renderers' windows go with the tree; the host's window after it.
        CViewTreeFixture::TearDown();
        // Only tests that call makeHost have a host window. It must be gone before its class is
        // unregistered, since a window class cannot be removed while a window of it exists.
        if (host)
            CSysWindow::destroy(host);
        CSysWindow::unregisterClass(kHostWindowClass);
        CHeadlessDesktop::reset();
    }

    // Takes the path of the root view, not of the renderer: "main.panel.popup" looks up
    // "main.panel.popup.window-renderer".
    CWindowRenderer* renderer(const char* viewPath) const
    {
        return view<CWindowRenderer>((std::string(viewPath) + ".window-renderer").c_str());
    }

    // Creates and shows a plain window for an editor to be embedded in. The handle is kept in the
    // fixture's single host field for TearDown, so call this at most once per test; a second call
    // would lose the first handle.
    void* makeHost(const CScreenRect& rect)
    {
        CWindowSpec spec;
        spec.className = kHostWindowClass;
        spec.x = rect.left;
        spec.y = rect.top;
        spec.width = rect.width();
        spec.height = rect.height();
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        EXPECT_NE(host, nullptr);
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
        return host;
    }

    // Lists renderers rather than system windows: "main.window-renderer" is still among the names
    // after SetUp has destroyed the main window. The order is that of the shared list, and the
    // first test compares it exactly.
    std::vector<std::string> openWindowNames() const
    {
        std::vector<std::string> names;
        for (const CString* name : shared->openWindows())
            names.push_back(narrowText(*name));
        return names;
    }

    // Belongs to the loaded tree, so it must not be used after CViewTreeFixture::TearDown.
    CWindowSharedData* shared = nullptr;
    void* host = nullptr;
};

TEST_F(CWindowRendererSetupTest, RenderersNeedARootViewWithItsGridOnTheirOwnThread)
{
    EXPECT_EQ(openWindowNames(),
              (std::vector<std::string>{"main.window-renderer", "main.panel.popup.window-renderer",
                                        "main.panel.keyboard.window-renderer", "loose.window-renderer"}));
    EXPECT_EQ(shared->getPopupWindow(), renderer("main.panel.popup"));
    EXPECT_TRUE(renderer("main.panel.keyboard")->isHelperWindow());

    // Each row tries to add a second renderer under a parent that lacks one requirement, and names
    // the message expected for it.
    struct Row
    {
        const char* parent;
        bool unbound; // the parent's subtree is owned by no thread
        const char* message;
    };
    const Row rows[] = {
        {"ui", false, "Unable to find root view."},
        {"main.panel", false, "Unable to find sector map."},
        {"main", true, "Unable to locate a suitable event bridge."},
    };
    CSameThreadBridge otherBridge;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parent);
        CObject* parent = root->findObject(row.parent);
        ASSERT_NE(parent, nullptr);
        // An id other than the current thread's makes the parent look as if another thread owned
        // it. The binding is put back below, so that the tree is usable again for teardown.
        if (row.unbound)
            parent->setThreadBinding(CThread::currentId() + 1, &otherBridge);
        CObject* child = nullptr;
        // The message is searched for the expected text, not compared whole, so any context added
        // around it does not matter.
        const std::string message =
            takeMessage(parent->createChild(child, "ui:window-renderer", "second-renderer", false, nullptr, nullptr));
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        if (row.unbound)
            parent->setThreadBinding(CThread::currentId(), &bridge);
        // A renderer that failed leaves no open-window entry.
        EXPECT_EQ(openWindowNames().size(), 4u);
    }
}

TEST_F(CWindowRendererSetupTest, TheEmbeddedEditorIsAChildOfTheHostWindowAtItsOrigin)
{
    // The host starts at a negative x, as on a monitor left of the primary one, so a mix-up of
    // client and screen coordinates or a lost sign would show in the rectangle below.
    void* hostWindow = makeHost(CScreenRect{-900, 50, -100, 650});
    ASSERT_EQ(takeMessage(root->setAttrPtr("ParentWindow", hostWindow)), "");
    CWindowRenderer* main = renderer("main");
    main->setWindowPosition(400, 300); // ignored inside the host
    CWindowGeometry::activate(hostWindow);
    // Fractional sizes become whole pixels, 300.4 x 199.5 giving 300 x 200. From the host's origin
    // at -900, 50 the child therefore ends at -600, 250.
    ASSERT_EQ(takeMessage(main->createWindow(300.4, 199.5)), "");
    EXPECT_TRUE(main->isChildWindow());
    EXPECT_EQ(main->topLevelWindow(), hostWindow);
    CHeadlessDesktop::CWindowInfo info;
    ASSERT_TRUE(CHeadlessDesktop::info(main->windowHandle(), info));
    EXPECT_EQ(info.kind, CWindowSpec::Kind::kChild);
    EXPECT_EQ(info.parent, hostWindow);
    EXPECT_EQ(info.screenRect, (CScreenRect{-900, 50, -600, 250}));
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(info.tool);
    EXPECT_EQ(CSysWindow::getTitle(main->windowHandle()), std::u16string(u"Main window"));
    EXPECT_EQ(CWindowGeometry::getActive(), hostWindow); // shown without activation
    // The window's user data holds the renderer, which lets code that has only a handle get back
    // to its object.
    EXPECT_EQ(CSysWindow::getUserData(main->windowHandle()), main);
    EXPECT_EQ(main->windowX(), -900.0);
    EXPECT_EQ(main->getAttrDouble("actual-y"), 50.0);
}

TEST_F(CWindowRendererSetupTest, PopupsAreOwnedByTheWindowTheyWereOpenedIn)
{
    CWindowRenderer* main = renderer("main");
    main->setWindowPosition(-1000.5, 20); // stand-alone: a popup at its position
    ASSERT_EQ(takeMessage(main->createWindow(300, 200)), "");
    EXPECT_FALSE(main->isChildWindow());
    EXPECT_EQ(main->topLevelWindow(), main->windowHandle());

    CWindowRenderer* popup = renderer("main.panel.popup");
    // The popup's view lies inside the main view's tree, so its parent is found by way of the
    // tree, and that parent's window becomes the owner checked below.
    EXPECT_EQ(popup->findParentWindow(), main);
    popup->setWindowPosition(100, 120);
    ASSERT_EQ(takeMessage(popup->createWindow(80, 40)), "");
    CHeadlessDesktop::CWindowInfo info;
    ASSERT_TRUE(CHeadlessDesktop::info(popup->windowHandle(), info));
    EXPECT_EQ(info.kind, CWindowSpec::Kind::kPopup);
    EXPECT_EQ(info.parent, main->windowHandle());
    // The position is in screen coordinates, not relative to the owner: 100, 120 plus 80 x 40
    // gives 180, 160, although the main window lies at a negative x.
    EXPECT_EQ(info.screenRect, (CScreenRect{100, 120, 180, 160}));
    EXPECT_TRUE(info.tool);
    EXPECT_EQ(CWindowGeometry::getActive(), popup->windowHandle());

    CWindowRenderer* keyboard = renderer("main.panel.keyboard");
    // The keyboard is a helper window, so creating it after the popup must leave the popup active.
    // Its tool flag is off, unlike the popup's, because of its own attribute.
    ASSERT_EQ(takeMessage(keyboard->createWindow(80, 40)), "");
    ASSERT_TRUE(CHeadlessDesktop::info(keyboard->windowHandle(), info));
    EXPECT_FALSE(info.tool); // "is-taskbar"
    EXPECT_EQ(CWindowGeometry::getActive(), popup->windowHandle()); // helpers do not take the activation

    // The popup was created last, so it lies above the main window.
    EXPECT_FALSE(popup->isCoveredBy(main));
    EXPECT_TRUE(main->isCoveredBy(popup));
    // A renderer without a window counts as covered, so callers need no separate test for a
    // missing handle.
    EXPECT_TRUE(renderer("loose")->isCoveredBy(main)); // no window yet

    // "loose" has no window above it to be owned by. Creation must fail with a message and leave
    // the handle null, not fall back to an unowned window.
    const std::string message = takeMessage(renderer("loose")->createWindow(10, 10));
    EXPECT_NE(message.find("Unable to locate parent window."), std::string::npos) << message;
    EXPECT_EQ(renderer("loose")->windowHandle(), nullptr);
}

TEST_F(CWindowRendererSetupTest, APositionThatCannotBeReadIsKept)
{
    CWindowRenderer* main = renderer("main");
    main->setWindowPosition(40, 60);
    ASSERT_EQ(takeMessage(main->createWindow(300, 200)), "");
    // Moves the system window without telling the renderer, which still holds 40, 60 until
    // updateActualPosition reads the screen position back into its fields and its "x" attribute.
    ASSERT_TRUE(CWindowGeometry::setBounds(main->windowHandle(), -300, 10, 300, 200, CWindowGeometry::kNoZOrder));
    ASSERT_EQ(takeMessage(main->updateActualPosition()), "");
    EXPECT_EQ(main->windowX(), -300.0);
    EXPECT_EQ(main->getAttrDouble("x"), -300.0);
    void* window = main->windowHandle();
    // Destroyed directly, not through the renderer. The next update finds no position to read,
    // reports no error and keeps the last known -300, 10.
    CSysWindow::destroy(window);
    ASSERT_EQ(takeMessage(main->updateActualPosition()), "");
    EXPECT_EQ(main->windowX(), -300.0);
    EXPECT_EQ(main->windowY(), 10.0);
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

class CWindowPlacementTest : public CWindowRendererSetupTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to load the tree before it can be rendered. The layout made by
        // these passes fills the view rectangles that alignment works from.
        CWindowRendererSetupTest::SetUp();
        // Lay both trees out.
        ASSERT_EQ(takeMessage(renderer("main")->renderPass()), "");
        ASSERT_EQ(takeMessage(renderer("main.panel.popup")->renderPass()), "");
    }
};

TEST_F(CWindowPlacementTest, AlignmentPlacesThePopupRelativeToItsOpener)
{
    // Origin 420, 340; the opener's rectangle O in its 300 x 200 window as
    // the layout placed it; popup 80 x 40; pointer at -1500, -40.
    const CViewRect o = view("main.panel.button")->area()->totalRect();
    ASSERT_EQ(o.width, 40.0);
    ASSERT_EQ(o.height, 10.0);
    struct Row
    {
        const char* alignment;
        double x, y;
    };
    // The main window's left edge is 420 - o.x and its top is 340 - o.y - 10, the 10 being the
    // opener's height. Centring on the window adds (300 - 80) / 2 = 110 across and (200 - 40) / 2
    // = 80 down. Centring on the opener gives 420 + (40 - 80) / 2 = 400 across, and the overlay
    // row 340 + (10 - 40) / 2 = 325 down. The pointer row is offset by 5 and 3. Keep "cursor"
    // last, as the check after the loop expects its result.
    const Row rows[] = {
        {"bottom", 420, 340},
        {"bottom-center", 420 - o.x + 110, 340},
        {"bottom-local-center", 400, 340},
        {"center", 420 - o.x + 110, 340 - o.y - 10 + 80},
        {"center-overlay", 400, 325},
        {"left", 420 - 80 - o.x, 340 - o.y - 10},
        {"right", 420 - o.x + 300, 340 - o.y - 10},
        {"cursor", -1495, -37},
    };
    shared->hidInfo().x = -1500;
    shared->hidInfo().y = -40;
    CView* popupRoot = view("main.panel.popup");
    CWindowRenderer* popup = renderer("main.panel.popup");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.alignment);
        ASSERT_EQ(set(popupRoot, "window-alignment", row.alignment), "");
        ASSERT_EQ(takeMessage(popup->alignWindow()), "");
        EXPECT_EQ(popup->windowX(), row.x);
        EXPECT_EQ(popup->windowY(), row.y);
        EXPECT_EQ(popup->getAttrDouble("x"), row.x);
    }
    // An unknown alignment is reported and the window stays where the last row put it, at -1500 +
    // 5 = -1495.
    ASSERT_EQ(set(popupRoot, "window-alignment", "middle"), "");
    EXPECT_NE(takeMessage(popup->alignWindow()).find("Invalid window alignment 'middle'"), std::string::npos);
    EXPECT_EQ(popup->windowX(), -1495.0);

    // A free-standing main window is centred on the desktop instead.
    ASSERT_EQ(set(view("main"), "window-alignment", "left"), "");
    ASSERT_EQ(takeMessage(renderer("main")->alignWindow()), "");
    // With a 1920 x 1080 desktop this is 810, 440; the "left" just set has no effect, because
    // there is no opener to align to.
    EXPECT_EQ(renderer("main")->windowX(), (1920 - 300) / 2);
    EXPECT_EQ(renderer("main")->windowY(), (1080 - 200) / 2);
}

TEST_F(CWindowPlacementTest, WindowsAreKeptInsideTheWorkAreaOfTheirMonitor)
{
    // The second monitor lies left of the primary and 200 higher, so valid positions on it are
    // negative. Its work area ends 30 pixels above its bottom edge.
    CHeadlessDesktop::addMonitor(CScreenRect{-1920, -200, 0, 880}, CScreenRect{-1920, -200, 0, 850});
    struct Row
    {
        int32_t x, y;
        int32_t clampedX, clampedY;
    };
    // A window belongs to the monitor that shows most of it. At -250, 800 the secondary shows 250
    // x 80 = 20000 pixels and the primary 50 x 200 = 10000, so the window is pushed to 0 - 300 =
    // -300 and 850 - 200 = 650. At -100, 700 it is 100 x 180 = 18000 against 200 x 200 = 40000, so
    // only x moves, to 0. The first row implies a primary work area ending at 840 + 200 = 1040.
    const Row rows[] = {
        {1800, 1000, 1620, 840},  // over the primary's right and task-bar edges
        {-2100, -300, -1920, -200}, // beyond the secondary's outer corner
        {-250, 800, -300, 650},     // mostly on the secondary, across its right and bottom edges
        {-100, 700, 0, 700},        // mostly on the primary
        {500, 300, 500, 300},       // inside: left alone
    };
    CWindowRenderer* main = renderer("main");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        main->setWindowPosition(row.x, row.y);
        if (!main->windowHandle()) {
            ASSERT_EQ(takeMessage(main->createWindow(300, 200)), "");
        }
        // Places the system window at the exact test position, whatever creation or the previous
        // row's clamping did to it.
        ASSERT_TRUE(CWindowGeometry::setBounds(main->windowHandle(), row.x, row.y, 300, 200,
                                               CWindowGeometry::kNoZOrder));
        // Clears what the move itself may have set, so the flag checked below tells only whether
        // constraining moved the window. It must stay false for the row that already fits.
        main->clearPositionChanged();
        ASSERT_EQ(takeMessage(main->runEvent("constrain-window")), "");
        CScreenRect rect;
        ASSERT_TRUE(CWindowGeometry::getScreenRect(main->windowHandle(), rect));
        EXPECT_EQ(rect, (CScreenRect{row.clampedX, row.clampedY, row.clampedX + 300, row.clampedY + 200}));
        EXPECT_EQ(main->isPositionChanged(), row.x != row.clampedX || row.y != row.clampedY);
    }
}

TEST_F(CWindowPlacementTest, APopupIsMarkedDeactivatedOnlyByWindowsOutsideItsTree)
{
    CWindowRenderer* popup = renderer("main.panel.popup");
    // Loading the document has already made this the current popup, with the button as its opener;
    // no popup window needs to be opened here.
    ASSERT_EQ(shared->getPopupWindow(), popup);
    EXPECT_EQ(narrowText(shared->popupOpenerName()), "main.panel.button");
    ASSERT_EQ(takeMessage(renderer("main")->runEvent("deactivate-window")), "");
    EXPECT_FALSE(popup->getAttrBool("popup-deactivated")); // not the popup
    // The mark is set by the popup's own deactivation and cleared by its own activation. The same
    // events on the main window, checked before and in between, leave it as it is.
    ASSERT_EQ(takeMessage(popup->runEvent("deactivate-window")), "");
    EXPECT_TRUE(popup->getAttrBool("popup-deactivated"));
    ASSERT_EQ(takeMessage(renderer("main")->runEvent("activate-window")), "");
    EXPECT_TRUE(popup->getAttrBool("popup-deactivated")); // outside its tree
    ASSERT_EQ(takeMessage(popup->runEvent("activate-window")), "");
    EXPECT_FALSE(popup->getAttrBool("popup-deactivated"));

    // "popup-changed" with no popup forgets it.
    CAttrMap change;
    change.setText("opener", "main.panel.button");
    change.setText("popup", "");
    ASSERT_EQ(takeMessage(renderer("main")->runEvent("popup-changed", change)), "");
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
    EXPECT_EQ(shared->getPopupRootView(), nullptr);
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

// A focusable view that logs its focus and key events.
class CKeyLogView : public CView
{
public:
    // The flag is logged because the tests tell focus gained by Tab from focus set directly.
    // Returning null means success.
    ZYN_MUST_CHECK CError* onFocus(CAttrMap& attrs) override
    {
        logEvent("focus " + name() + " tab=" + std::to_string(attrs.findOrInsertCStr("is-tab")->value.toInt()));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onBlur() override
    {
        logEvent("blur " + name());
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onKeyPress(CAttrMap& attrs) override { return logKey("press", attrs); }
    ZYN_MUST_CHECK CError* onKeyRelease(CAttrMap& attrs) override { return logKey("release", attrs); }

private:
    std::string name() const
    {
        const std::string full = narrowText(getFullName());
        // Keeps the last part of the path, "main.panel.field" giving "field". Without a dot, rfind
        // returns npos, and npos + 1 wraps to 0, so the whole name is kept.
        return full.substr(full.rfind('.') + 1);
    }
    CError* logKey(const char* what, CAttrMap& attrs)
    {
        // Codes are logged as upper-case hex without a prefix, such as "7F16"; an unsigned int
        // needs at most eight digits and the terminator. The expected lists depend on this exact
        // form.
        char code[16];
        std::snprintf(code, sizeof code, "%X", unsigned(attrs.findOrInsertCStr("keycode")->value.toInt()));
        logEvent(std::string(what) + " " + name() + " " + code +
                 (attrs.findOrInsertCStr("is-ctrl")->value.toInt() ? " ctrl" : ""));
        return nullptr;
    }
};

class CKeyFocusTest : public CWindowRendererSetupTest
{
protected:
    void SetUp() override
    {
        CWindowRendererSetupTest::SetUp();
        // The creator registration outlives a single test while SetUp runs before each one, so it
        // is done once per process. Deleting the returned error discards it, and deleting null
        // does nothing.
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:key-log-view", &CObject::createInstance<CKeyLogView>,
                                            &CView::registerHandlers);
        }
        for (const char* name : {"field", "other"}) {
            CAttrMap early;
            // Passed with the creation call so that the view is focusable from the start.
            early.setText("is-focusable", "true");
            CKeyLogView* created = nullptr;
            ASSERT_EQ(takeMessage(view("main.panel")->createChild(created, "test:key-log-view", name, false, nullptr,
                                                                   &early)),
                      "");
        }
        main = renderer("main");
        ASSERT_EQ(takeMessage(main->createWindow(300, 200)), "");
        // Drops whatever creation logged, so each test's log starts with its own events.
        eventLog().clear();
    }
    void TearDown() override
    {
        // The base teardown must run first: the check is that destroying the tree also removes the
        // hook, even when a view still held the focus.
        CWindowRendererSetupTest::TearDown();
        EXPECT_FALSE(isKeyboardHookAttached()); // the focused window went with the tree
    }

    // Moves the keyboard focus by the same event the renderer handles in use, and returns the
    // error text, empty on success.
    std::string focus(const char* path, bool tab)
    {
        CAttrMap event;
        event.setText("key-focus-view", path);
        event.setInt("is-tab", tab ? 1 : 0);
        return takeMessage(main->runEvent("change-key-focus", event));
    }
    static void type(uint32_t virtualKey)
    {
        CHeadlessDesktop::key(virtualKey, true);
        CHeadlessDesktop::key(virtualKey, false);
    }

    CWindowRenderer* main = nullptr;
};

TEST_F(CKeyFocusTest, KeysReachTheFocusedViewThroughTheHookAsEditingCodes)
{
    // The log stays empty because the hook is attached only while a view has the keyboard focus.
    type('A'); // no view holds the focus: the keys are not diverted
    EXPECT_TRUE(eventLog().empty());
    ASSERT_EQ(focus("main.panel.field", false), "");
    EXPECT_TRUE(isKeyboardHookAttached());
    type('A');
    CHeadlessDesktop::key(CVirtualKey::kControl, true);
    type('C');
    type('B'); // no shortcut: nothing
    CHeadlessDesktop::key(CVirtualKey::kControl, false);
    type(CVirtualKey::kLeft);
    // Ctrl going down is read with Ctrl down and dropped as a shortcut
    // without letter; its release, read with Ctrl up, arrives as the key.
    const std::vector<std::string> expected = {
        "focus field tab=0",  "press field 61",   "release field 61",  "press field 7F16 ctrl", "release field 7F16 ctrl",
        "release field 7F12", "press field 7F0B", "release field 7F0B",
    };
    EXPECT_EQ(eventLog(), expected);

    // Tab to the next field, then a window of another program takes the
    // system focus: the keyboard focus and the diversion end.
    eventLog().clear();
    ASSERT_EQ(focus("main.panel.other", true), "");
    CUIClock::set(10.0);
    // The window must hold the system focus before it can lose it; setting the focus to null then
    // plays the part of another program taking it.
    CWindowInput::setFocus(main->windowHandle());
    CWindowInput::setFocus(nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"blur field", "focus other tab=1", "blur other"}));
    EXPECT_FALSE(isKeyboardHookAttached());
    EXPECT_EQ(shared->getKeyFocusView(), nullptr);
}

TEST_F(CKeyFocusTest, ABlockedWindowOrAFreshTextFocusKeepsItsKeysOrFocus)
{
    ASSERT_EQ(focus("main.panel.field", false), "");
    // Blocking drops the key but not the focus: the log keeps its single focus entry, and the view
    // is still focused below.
    ASSERT_EQ(set(main, "is-blocked", "true"), "");
    type('A');
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"focus field tab=0"}));
    // A text view that just took the focus keeps it through a focus loss.
    CUIClock::set(10.0);
    // At 10.0 the guard time of 10.2 is still ahead, so the first loss is ignored. At 10.3 it has
    // passed and the same event clears the focus.
    main->setFocusLostGuardTime(10.2);
    ASSERT_EQ(takeMessage(main->runEvent("focus-lost")), "");
    EXPECT_EQ(narrowText(shared->getKeyFocusView()->getFullName()), "main.panel.field");
    CUIClock::set(10.3);
    ASSERT_EQ(takeMessage(main->runEvent("focus-lost")), "");
    EXPECT_EQ(shared->getKeyFocusView(), nullptr);
}

} // namespace
} // namespace zyn
