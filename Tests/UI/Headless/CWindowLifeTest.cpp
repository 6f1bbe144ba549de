/*
 * Drives windows of the UI library on a simulated desktop and checks how they open, store their
 * position, close, drag and read the pointer. The fixture builds one main window from a document,
 * moves it to a known corner and looks up the shared objects that the tests talk to. Tests act by
 * running named events or ticking timers by hand, then compare screen rectangles, attributes and
 * window handles. Closing works in two stages: the native window goes at once, while its view
 * object stays until the posted events in the queue are delivered.
 */
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CTrace.h"
#include "Core/LibraryStartup.h"
#include "Platform/CClipboard.h"
#include "Platform/CCursor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CHIDInfo.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CWinDrag.h"

#include "Tests/UI/CQueuedEventBridge.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A window view that refuses to be closed.
class CStubbornView : public CView
{
public:
    // The refusal is an answer, not an error: the caller gets no error message back, and the other
    // windows learn of it only by staying open. The log line carries the full name, so a test can
    // tell which window in the tree was asked.
    ZYN_MUST_CHECK CError* onPreCloseWindow(CAttrMap& attrs) override
    {
        logEvent("refused by " + narrowText(getFullName()));
        return answerCloseWindow(attrs, false);
    }
};

// WindowLifeTree.xml: the main window of 300 x 200 on the primary monitor,
// and a second monitor left of it. The stand-alone main window opens
// centred on the desktop; the tests move it to 100, 50 as its user would.
class CWindowLifeTest : public CViewTreeFixture
{
protected:
    // Runs before each test. The desktop, scale and tick offset are set before the document is
    // loaded, because loading already creates and places the main window.
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        // The creator registry outlives a single test while SetUp runs for each one, so the static
        // flag keeps the tag from being registered twice in one process. Deleting the result
        // discards a possible error; deleting null does nothing.
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:stubborn-view", &CObject::createInstance<CStubbornView>,
                                            &CView::registerHandlers);
        }
        CHeadlessDesktop::reset();
        // The second monitor spans x from -1920 to 0, so negative screen coordinates are valid in
        // these tests. Its work area ends at 1040 instead of 1080, which lets the drag test tell
        // the work area from the full monitor.
        CHeadlessDesktop::addMonitor(CScreenRect{-1920, 0, 0, 1080}, CScreenRect{-1920, 0, 0, 1040});
        setUiScaleForTests(1.0);
        CWindowOpener::setTickOffsetForTests(0.0);
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        // Binds the tree to this thread with the test's own queue, so posted events wait there
        // until a test calls deliver. That makes the moment when closed views are released
        // explicit.
        root->setThreadBinding(CThread::currentId(), &queue);
        ASSERT_EQ(load("WindowLifeTree.xml"), "");
        main = view("main");
        mainRenderer = view<CWindowRenderer>("main.window-renderer");
        shared = view<CWindowSharedData>("ui.window-shared-data");
        opener = view<CWindowOpener>("ui.window-shared-data.window-opener");
        button = view("main.button");
        // Taken before the move below, since it records where the window opened by itself. Later
        // expectations build on the corner 100, 50 instead.
        shownRect = screenRect(mainRenderer);
        ASSERT_EQ(takeMessage(mainRenderer->setAttrReal("x", 100, false)), "");
        ASSERT_EQ(takeMessage(mainRenderer->setAttrReal("y", 50, true)), "");
        ASSERT_EQ(takeMessage(mainRenderer->runEvent("update-window-origin")), "");
        ASSERT_EQ(screenRect(mainRenderer), (CScreenRect{100, 50, 400, 250}));
    }
    // The base fixture goes first, while the simulated desktop is still in place, and pending
    // messages are pumped after it. Scale and tick offset are not members of the fixture, so they
    // are put back here or the next test would inherit them.
    void TearDown() override
    {
        CViewTreeFixture::TearDown();
        CMessageQueue::pump();
        CHeadlessDesktop::reset();
        setUiScaleForTests(1.0);
        CWindowOpener::setTickOffsetForTests(0.0);
    }

    // A window from a run-time template, as a child of the parent view.
    CView* open(CView* parent, const char* tag, const char* name, const CAttrMap& attrs, std::string* message = nullptr)
    {
        CView* created = nullptr;
        const std::string text = takeMessage(parent->createChild(created, tag, name, true, &attrs, nullptr));
        if (message)
            *message = text;
        else
            EXPECT_EQ(text, "") << name;
        return created;
    }
    // Gives null for a null view or one without a renderer child, so a caller that is not sure the
    // window opened has to check before using the result.
    static CWindowRenderer* rendererOf(CObject* view)
    {
        return view ? dynamic_cast<CWindowRenderer*>(view->findChild("window-renderer")) : nullptr;
    }
    // Fires a timer by hand instead of waiting for it. The fatal assertion requires a void
    // function and leaves only this helper, not the calling test.
    static void tick(CObject* renderer, const char* timer)
    {
        CObject* object = renderer->findChild(timer);
        ASSERT_NE(object, nullptr) << timer;
        EXPECT_EQ(takeMessage(object->sendEvent("tick")), "");
    }
    // On failure the rectangle keeps its default value and the test goes on, so the comparison in
    // the caller fails as well.
    static CScreenRect screenRect(CWindowRenderer* renderer)
    {
        CScreenRect rect;
        EXPECT_TRUE(renderer && CWindowGeometry::getScreenRect(renderer->windowHandle(), rect));
        return rect;
    }
    // Copies the names out of the shared list in its order. Comparisons with the result therefore
    // check the order of the windows as well as their number.
    std::vector<std::string> openWindowNames() const
    {
        std::vector<std::string> names;
        for (const CString* name : shared->openWindows())
            names.push_back(narrowText(*name));
        return names;
    }
    // The smallest data a "popup-toggle" event needs: the template to open. Tests add placement
    // and other attributes to the returned map.
    static CAttrMap toggleData(const char* tag)
    {
        CAttrMap data;
        data.setText("popup-tag", tag);
        return data;
    }

    // Holds posted events until deliver is called. An empty posted list shows that a refused close
    // scheduled nothing.
    CQueuedEventBridge queue;
    CView* main = nullptr;
    CView* button = nullptr;
    CWindowRenderer* mainRenderer = nullptr;
    CWindowSharedData* shared = nullptr;
    CWindowOpener* opener = nullptr;
    CScreenRect shownRect; // where the document showed the main window
};

// Plants a stored position as if an earlier session had written it. It must run before the window
// opens, because the text is read during opening.
void writePositionItem(CApplicationData& store, const char* name, const char* text)
{
    CMemoryWriteBuffer buffer;
    ASSERT_EQ(buffer.writeString(text), nullptr);
    CMemoryBlock value;
    buffer.getData(value, true);
    // The store keeps the value even where the test machine has no folder
    // for it.
    delete store.write(name, value, nullptr, CApplicationData::kTypeString);
}

// The centred corner follows from the sizes: (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440.
// Frame numbers then serve as a counter of renderings, one for each timer tick or "content-ready"
// event.
TEST_F(CWindowLifeTest, TheDocumentShowsItsWindowOnceAndItsTimersDriveIt)
{
    ASSERT_TRUE(mainRenderer->isWindowCreated());
    void* window = mainRenderer->windowHandle();
    // Centred on the primary desktop of 1920 x 1080.
    EXPECT_EQ(shownRect, (CScreenRect{810, 440, 1110, 640}));
    EXPECT_EQ(CSysWindow::getTitle(window), std::u16string(u"Main window"));

    const uint32_t frame = mainRenderer->frameNumber();
    tick(mainRenderer, "render-timer");
    EXPECT_EQ(mainRenderer->frameNumber(), frame + 1);
    // A second "content-ready" renders, but makes no second window and no
    // second listener.
    ASSERT_EQ(takeMessage(mainRenderer->runEvent("content-ready")), "");
    EXPECT_EQ(mainRenderer->windowHandle(), window);
    EXPECT_EQ(mainRenderer->frameNumber(), frame + 2);
    // One tick must still add exactly one frame. Had the second "content-ready" attached another
    // listener, the number would rise by two here.
    tick(mainRenderer, "render-timer");
    EXPECT_EQ(mainRenderer->frameNumber(), frame + 3);

    mainRenderer->destroyWindow(true);
    EXPECT_FALSE(CSysWindow::exists(window));
    EXPECT_FALSE(mainRenderer->isWindowCreated());
    // The timer object outlives the window, so a late tick has to be harmless: it renders nothing
    // and the frame number stays.
    tick(mainRenderer, "render-timer");
    EXPECT_EQ(mainRenderer->frameNumber(), frame + 3);
    mainRenderer->destroyWindow(true); // nothing left to destroy
}

// A position is stored as the offset from the parent window divided by the UI scale, and
// multiplied by the scale in force when it is read. First row: (350 - 100) / 1.25 = 200 and (15 -
// 50) / 1.25 = -28; at scale 1 that gives 100 + 200 = 300 and 50 - 28 = 22.
TEST_F(CWindowLifeTest, PositionsAreStoredPerParentAndIdAndRestoredAtTheScaleInForce)
{
    struct Row
    {
        bool global;
        double storeScale;
        int32_t movedX, movedY;
        const char* stored;
        double restoreScale;
        int32_t restoredX, restoredY;
    };
    // The main window is at 100, 50.
    const Row rows[] = {
        {false, 1.25, 350, 15, "200 -28", 1.0, 300, 22},
        {true, 1.0, -400, 300, "-500 250", 2.0, -900, 550},
        {false, 9.0, 500, 450, "100 100", 0.1, 150, 100}, // scales clamped to 4 and 0.5
    };
    // In the last row the offset 400, 400 is divided by 4, not 9, which stores 100 100. Reading it
    // multiplies by 0.5, not 0.1, and gives 100 + 50 = 150 and 50 + 50 = 100. Clamping applies in
    // both directions, on writing and on reading.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        CApplicationData& store = row.global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                             : static_cast<CApplicationData&>(CLocalData::instance());
        CAttrMap attrs;
        attrs.setText("is-window-position-stored-globally", row.global ? "true" : "false");
        // The scale has to be set before the window opens and its store timer ticks, because the
        // stored offset is divided by it.
        setUiScaleForTests(row.storeScale);
        CView* settings = open(button, "test:settings", "settings", attrs);
        CWindowRenderer* renderer = rendererOf(settings);
        ASSERT_TRUE(renderer && renderer->isWindowCreated());
        CString item;
        ASSERT_TRUE(renderer->windowPositionItemName(item));
        EXPECT_EQ(narrowText(item), "winpos-plugin-settings");

        // The window may have opened at a place left by an earlier row, since the rows use the
        // same item name. Setting both coordinates makes the result independent of that.
        ASSERT_EQ(takeMessage(renderer->setAttrReal("x", row.movedX, false)), "");
        ASSERT_EQ(takeMessage(renderer->setAttrReal("y", row.movedY, true)), "");
        tick(renderer, "winpos-store-timer");
        EXPECT_EQ(narrowText(CApplicationData::readString(store, item, "none")), row.stored);
        // The old window must be gone before the second one opens under the same name. The text in
        // the store survives it, which is what the reopening relies on.
        CObject::destroyTree(settings);

        setUiScaleForTests(row.restoreScale);
        settings = open(button, "test:settings", "settings", attrs);
        // Sizes follow the scale too: only the corner is compared.
        const CScreenRect restored = screenRect(rendererOf(settings));
        EXPECT_EQ(restored.left, row.restoredX);
        EXPECT_EQ(restored.top, row.restoredY);
        CObject::destroyTree(settings);
    }
    // The main window has no parent window to measure from: nothing is
    // stored for it.
    CString item;
    EXPECT_FALSE(mainRenderer->windowPositionItemName(item));
}

// A text that does not consist of exactly two parts is ignored as a whole and the template's place
// is used. With two parts each is read as a number: "abc" counts as 0, giving 100 + 0 and 50 + 20,
// and "0x10" is read as hexadecimal 16, giving 116 and 50 - 5 = 45.
TEST_F(CWindowLifeTest, StoredTextsAreReadWithCareAndItemNamesAreSafe)
{
    // The template's own place is 150, 80; the parent is at 100, 50.
    struct Row
    {
        const char* stored;
        int32_t x, y;
    };
    const Row rows[] = {
        {"", 150, 80}, {"7", 150, 80}, {"1 2 3", 150, 80}, {"abc 20", 100, 70}, {"0x10 -5", 116, 45},
    };
    CAttrMap attrs;
    // Dots, slashes and blanks each turn into an underscore in the item name, so "../x y" becomes
    // "___x_y" and an id cannot lead out of the folder of the store.
    attrs.setText("window-position-id", "../x y");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        writePositionItem(CLocalData::instance(), "winpos-plugin-___x_y", row.stored);
        CView* settings = open(button, "test:settings", "settings", attrs);
        CString item;
        ASSERT_TRUE(rendererOf(settings)->windowPositionItemName(item));
        EXPECT_EQ(narrowText(item), "winpos-plugin-___x_y");
        EXPECT_EQ(screenRect(rendererOf(settings)), (CScreenRect{row.x, row.y, row.x + 100, row.y + 60}));
        CObject::destroyTree(settings);
    }

    // Without an id of its own the window cannot be shown; with storing
    // switched off it opens at its own place.
    CAttrMap noId;
    noId.setText("window-position-id", "");
    std::string message;
    // Opening fails but the view is made all the same, so it has to be destroyed before "settings"
    // can be used again.
    CView* settings = open(button, "test:settings", "settings", noId, &message);
    EXPECT_NE(message.find("Window position ID is empty."), std::string::npos) << message;
    CObject::destroyTree(settings);
    // Copied from attrs so that the id stays valid and only the switch differs. The stored "0 0"
    // would put the window at 100, 50; finding it at 150, 80 shows that the text was not read.
    CAttrMap off = attrs;
    off.setText("is-window-position-storing-enabled", "false");
    writePositionItem(CLocalData::instance(), "winpos-plugin-___x_y", "0 0");
    settings = open(button, "test:settings", "settings", off);
    EXPECT_EQ(screenRect(rendererOf(settings)), (CScreenRect{150, 80, 250, 140}));
}

// Closing first asks the whole tree below a window and destroys only when nobody refused. The
// dialog is nested in the popup, while settings hangs under another view, so closing the popup
// must take the first and leave the second.
TEST_F(CWindowLifeTest, ClosingAsksEveryNestedWindowAndDestroysThemWhenAllAgreed)
{
    CAttrMap popupAttrs;
    popupAttrs.setText("opener", "main.button");
    CView* popup = open(button, "test:popup", "popup-1", popupAttrs);
    CView* dialog = open(popup, "test:dialog", "dialog", CAttrMap());
    CView* settings = open(view("main.low"), "test:settings", "settings", CAttrMap());
    ASSERT_TRUE(popup && dialog && settings);
    EXPECT_EQ(shared->getPopupWindow(), rendererOf(popup));
    // Native handles are kept because the views and renderers disappear during the test. The order
    // is main 0, popup 1, dialog 2, settings 3.
    std::vector<void*> windows;
    for (CView* window : {main, popup, dialog, settings})
        windows.push_back(rendererOf(window)->windowHandle());

    // One refusal anywhere in the tree keeps every window open.
    CView* stubborn = open(dialog, "test:stubborn-dialog", "stubborn", CAttrMap());
    // Opening the windows may have logged something, so the log is emptied to hold just the
    // answers to the close request.
    eventLog().clear();
    ASSERT_EQ(takeMessage(mainRenderer->runEvent("close-window")), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"refused by main.button.popup-1.dialog.stubborn"}));
    for (void* window : windows)
        EXPECT_TRUE(CSysWindow::exists(window));
    EXPECT_TRUE(queue.posted.empty());
    CObject::destroyTree(stubborn);

    // The popup with its dialog: the opener hears of it, the record goes.
    ASSERT_EQ(takeMessage(rendererOf(popup)->runEvent("close-window")), "");
    EXPECT_FALSE(CSysWindow::exists(windows[1]));
    EXPECT_FALSE(CSysWindow::exists(windows[2]));
    EXPECT_TRUE(CSysWindow::exists(windows[3]));
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
    // The native windows are already gone; only this delivery releases the view objects. Until
    // then "popup-1" could still be found under the button.
    queue.deliver(root);
    EXPECT_EQ(button->findChild("popup-1"), nullptr);
    EXPECT_EQ(openWindowNames(), (std::vector<std::string>{"main.window-renderer",
                                                           "main.low.settings.window-renderer"}));

    // The system's close of the free-standing main window closes the rest.
    ASSERT_EQ(takeMessage(rendererOf(settings)->runEvent("close-app")), "");
    EXPECT_FALSE(CSysWindow::exists(windows[0]));
    EXPECT_FALSE(CSysWindow::exists(windows[3]));
    queue.deliver(root);
    EXPECT_EQ(root->findObject("main"), nullptr);
    EXPECT_TRUE(openWindowNames().empty());
}

// "close-app" has no effect on an embedded main window: its native window stays and nothing is
// posted, because its end is up to the host.
TEST_F(CWindowLifeTest, TheEditorInsideAHostIsNotClosedByTheSystem)
{
    // The same document opened as the host's editor.
    CObject::destroyTree(main);
    CWindowSpec spec;
    spec.className = CWindowClass::instance().getWindowClassName().wchars();
    spec.width = spec.height = 400;
    uint32_t code = 0;
    void* host = CSysWindow::create(spec, code);
    ASSERT_NE(host, nullptr);
    // Must be set before the document is loaded, since the renderer takes its parent window while
    // it is being created.
    ASSERT_EQ(takeMessage(root->setAttrPtr("ParentWindow", host)), "");
    ASSERT_EQ(load("WindowLifeTree.xml"), "");
    CWindowRenderer* embedded = view<CWindowRenderer>("main.window-renderer");
    ASSERT_TRUE(embedded->isChildWindow());
    ASSERT_EQ(takeMessage(embedded->runEvent("close-app")), "");
    EXPECT_TRUE(CSysWindow::exists(embedded->windowHandle()));
    EXPECT_TRUE(queue.posted.empty());
    // The embedded tree goes while the host window around it still exists; the host is destroyed
    // last.
    CObject::destroyTree(view("main"));
    CSysWindow::destroy(host);
}

// A main window of the program's own ends the thread's message loop when it
// goes; a host's editor never does, also when the host gave no window.
TEST_F(CWindowLifeTest, OnlyAMainWindowOutsideAHostEndsTheMessageLoop)
{
    // kNull sets the attribute to a null pointer, which differs from kNone, where it is absent.
    // Its presence, not its value, marks a host.
    enum class Parent { kNone, kNull, kHostWindow };
    const struct
    {
        Parent parent;
        bool quits;
    } cases[] = {{Parent::kNone, true}, {Parent::kNull, false}, {Parent::kHostWindow, false}};
    CWindowSpec spec;
    spec.className = CWindowClass::instance().getWindowClassName().wchars();
    spec.width = spec.height = 400;
    uint32_t code = 0;
    void* host = CSysWindow::create(spec, code);
    ASSERT_NE(host, nullptr);
    // The case without a parent has to come first: "ParentWindow" is set on the root and is not
    // removed between the cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.parent));
        // Finds a tree only in the first round, the one SetUp loaded; the later rounds start after
        // the main window was destroyed below.
        if (CObject* old = root->findObject("main"))
            CObject::destroyTree(old);
        if (c.parent != Parent::kNone) {
            ASSERT_EQ(takeMessage(root->setAttrPtr("ParentWindow", c.parent == Parent::kNull ? nullptr : host)), "");
        }
        ASSERT_EQ(load("WindowLifeTree.xml"), "");
        CPostedMessage message;
        // Empties the thread's queue. The main window from SetUp is a stand-alone one, so
        // destroying it has just posted a quit message that would otherwise be mistaken for one
        // from this case.
        while (CMessageQueue::takeThreadMessage(message)) {
        }
        // Opening and destroying a secondary window must leave the queue empty and the recorded
        // main window name untouched, also where the main window itself would end the loop.
        CView* settings = open(view("main.button"), "test:settings", "settings", CAttrMap());
        CObject::destroyTree(settings);
        EXPECT_FALSE(CMessageQueue::takeThreadMessage(message));
        EXPECT_EQ(narrowText(shared->mainWindowName()), "main.window-renderer");

        CObject::destroyTree(view("main"));
        EXPECT_EQ(narrowText(shared->mainWindowName()), "");
        EXPECT_EQ(CMessageQueue::takeThreadMessage(message), c.quits);
        if (c.quits) {
            EXPECT_EQ(message.message, CWindowMessageId::kQuit);
            EXPECT_EQ(message.wparam, 0u);
        }
    }
    CSysWindow::destroy(host);
}

// A request names the view, the template, the new child and optionally an object that must vanish
// first. With no such object it is carried out within addRequest; otherwise it stays in the list
// and a timer retries it.
TEST_F(CWindowLifeTest, TheOpenerWaitsForTheOldObjectOnTheTickClock)
{
    CView* low = view("main.low");
    // Nothing to wait for: opened at once, no timer.
    ASSERT_EQ(takeMessage(opener->addRequest("main.button", "test:popup", "popup-a", toggleData("x"), "", false)),
              "");
    EXPECT_NE(button->findChild("popup-a"), nullptr);
    EXPECT_EQ(narrowText(button->popupWindowName()), "main.button.popup-a.window-renderer");
    EXPECT_TRUE(button->isPopupOpen());
    EXPECT_EQ(opener->timer(), nullptr);
    EXPECT_EQ(opener->requestCount(), 0);

    // Waiting for an object that still exists: the timer polls, and a
    // second request of the same view and template replaces the first.
    ASSERT_EQ(takeMessage(opener->addRequest("main.button", "test:dialog", "first", CAttrMap(), "main.low", false)),
              "");
    ASSERT_EQ(takeMessage(opener->addRequest("main.button", "test:dialog", "second", CAttrMap(), "main.low", false)),
              "");
    ASSERT_EQ(opener->requestCount(), 1);
    EXPECT_EQ(narrowText(opener->request(0)->name), "second");
    ASSERT_NE(opener->timer(), nullptr);
    // Kept in a local because the opener forgets its timer in the very tick that serves the last
    // request, while the object is released through the queue afterwards.
    CObject* timer = opener->timer();
    EXPECT_EQ(takeMessage(timer->sendEvent("tick")), "");
    EXPECT_EQ(button->findChild("second"), nullptr);
    // The awaited object disappears, so the next tick can open "second". The replaced request
    // "first" must never show up.
    CObject::destroyTree(low);
    EXPECT_EQ(takeMessage(timer->sendEvent("tick")), "");
    EXPECT_NE(button->findChild("second"), nullptr);
    EXPECT_EQ(button->findChild("first"), nullptr);
    EXPECT_EQ(opener->timer(), nullptr);
    queue.deliver(root);
    EXPECT_EQ(opener->findChild("update-timer"), nullptr);

    // The timeout (5 s) counts on the tick clock, whether or not windows
    // render: exactly 5 s still waits.
    ASSERT_EQ(takeMessage(opener->addRequest("main.button", "test:dialog", "late", CAttrMap(), "main", false)), "");
    CWindowOpener::setTickOffsetForTests(4.9);
    EXPECT_EQ(takeMessage(opener->runEvent("update-timer")), "");
    EXPECT_EQ(opener->requestCount(), 1);
    CWindowOpener::setTickOffsetForTests(5.5);
    EXPECT_EQ(takeMessage(opener->runEvent("update-timer")), "");
    EXPECT_EQ(opener->requestCount(), 0);
    EXPECT_EQ(button->findChild("late"), nullptr);
}

// The last argument of addRequest selects the path. With true the failure goes to an error window,
// the request is removed and the caller sees no error; with false the error is returned and the
// request is kept.
TEST_F(CWindowLifeTest, ACreationFailureIsShownInTheErrorWindowOrReturned)
{
    // Shown: the error window is requested from inside the pass, and opens
    // in a pass of its own right after it.
    ASSERT_EQ(takeMessage(opener->addRequest("main", "test:missing", "popup-y", CAttrMap(), "", true)), "");
    EXPECT_EQ(opener->requestCount(), 0);
    CView* errorWindow = dynamic_cast<CView*>(main->findChild("popup-1"));
    ASSERT_NE(errorWindow, nullptr);
    EXPECT_EQ(narrowText(errorWindow->getAttrString("title-message")),
              "Run-time template 'test:missing' does not exist.");
    EXPECT_EQ(shared->getPopupWindow(), rendererOf(errorWindow));
    EXPECT_EQ(main->findChild("popup-y"), nullptr);

    // Returned: the request stays for the next pass, which fails again.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass runs inside addRequest, the second through the event that the timer would
        // normally trigger. Both must report the same reason and leave one request, neither more
        // nor fewer.
        const std::string message = pass == 0 ? takeMessage(opener->addRequest("main.button", "test:missing",
                                                                               "popup-x", CAttrMap(), "", false))
                                              : takeMessage(opener->runEvent("update-timer"));
        EXPECT_NE(message.find("Run-time template 'test:missing' does not exist."), std::string::npos) << message;
        EXPECT_EQ(opener->requestCount(), 1);
        EXPECT_EQ(button->findChild("popup-x"), nullptr);
    }
}

// A window other than the main one is shown only from the window its root
// was made in, and placed only by one of the eight alignments: otherwise its
// content fails with the reason and nothing appears where it would be.
TEST_F(CWindowLifeTest, AWindowNeedsAParentWindowAndAnAlignmentToBeShown)
{
    // The requested corner 1500, 900 is far from the main window at 100, 50, so the probe at 1510,
    // 910 can hit nothing but the new popup. It checks the desktop itself, independently of what
    // the renderer reports.
    struct Row
    {
        const char* name;
        bool inWindow; // made under the main window's button, else under the tree root
        const char* tag;
        const char* alignment; // given with the request; null: the template's
        const char* message;   // "" when the window opens
    };
    const Row rows[] = {
        {"opened", true, "test:popup", nullptr, ""},
        {"loose", false, "test:popup", nullptr, "Unable to locate parent window."},
        {"unaligned", true, "test:unaligned-popup", nullptr, "Invalid window alignment ''"},
        {"sideways", true, "test:popup", "sideways", "Invalid window alignment 'sideways'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAttrMap attrs;
        attrs.setText("window-x", "1500");
        attrs.setText("window-y", "900");
        if (row.alignment)
            attrs.setText("window-alignment", row.alignment);
        CObject* parent = row.inWindow ? static_cast<CObject*>(button) : root;
        CView* created = nullptr;
        const std::string message = takeMessage(parent->createChild(created, row.tag, row.name, true, &attrs, nullptr));
        // The view exists even in the failing rows. Only its window is missing, so each row can
        // inspect the renderer and must destroy the view.
        ASSERT_NE(created, nullptr);
        CWindowRenderer* renderer = rendererOf(created);
        ASSERT_NE(renderer, nullptr);
        if (*row.message) {
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
            EXPECT_FALSE(renderer->isWindowCreated());
            EXPECT_EQ(renderer->windowHandle(), nullptr);
            EXPECT_EQ(CHeadlessDesktop::windowAt(1510, 910), nullptr);
        } else {
            EXPECT_EQ(message, "");
            EXPECT_TRUE(renderer->isWindowCreated());
            EXPECT_EQ(CHeadlessDesktop::windowAt(1510, 910), renderer->windowHandle());
        }
        CObject::destroyTree(created);
    }
}

// The popup starts at the left edge of its view, just below it. For "button" that is 100 + 20 =
// 120 and 50 + 30 + 10 + 2 = 92. A view in the lower half also gets constrain-y, the limit for
// opening above: for "low", whose top is at 200, it is 196 with a shift of 2 and 200 without one.
// Otherwise constrain-y is -1.
TEST_F(CWindowLifeTest, APopupOpensBelowOrAboveItsViewAndTogglesClosed)
{
    struct Row
    {
        const char* view;
        double shiftX, shiftY, widthModif, scale;
        bool sameWidth, manual;
        double x, y, constrainY;
        double width; // -1: "compact"
    };
    // Main window at 100, 50, 200 pixels high; "button" 40 x 10 at 20, 30,
    // "low" 150 x 20 at 100, 150 (its middle in the lower half).
    const Row rows[] = {
        {"main.button", 0, 2, 0, 1.0, false, false, 120, 92, -1, -1},
        {"main.low", 0, 2, 0, 1.0, false, false, 200, 222, 196, -1},
        {"main.low", 0, 0, 10, 1.25, true, false, 200, 220, 200, 130},
        {"main.button", 10, 5, 0, 1.0, false, true, 110, 55, -1, -1},
    };
    // Popup names are numbered across all views, so the count runs on from "main.button" to
    // "main.low". A toggle that merely closes uses up no number.
    int popupNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        setUiScaleForTests(row.scale);
        CView* from = view(row.view);
        CAttrMap data = toggleData("test:popup");
        data.findOrInsertCStr("shift-x")->value = CAttrValue::fromDouble(row.shiftX);
        data.findOrInsertCStr("shift-y")->value = CAttrValue::fromDouble(row.shiftY);
        data.findOrInsertCStr("width-modif")->value = CAttrValue::fromDouble(row.widthModif);
        data.setInt("is-same-width", row.sameWidth);
        data.setInt("is-manual-coords", row.manual);
        // An attribute the toggle does not use itself is passed on to the popup, while placement
        // inputs such as shift-y are consumed and must not appear there.
        data.setText("title", "kept");
        ASSERT_EQ(takeMessage(from->runEvent("popup-toggle", data)), "");
        const std::string name = "popup-" + std::to_string(++popupNumber);
        CView* popup = dynamic_cast<CView*>(from->findChild(name.c_str()));
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(popup->getAttrDouble("window-x"), row.x);
        EXPECT_EQ(popup->getAttrDouble("window-y"), row.y);
        EXPECT_EQ(popup->getAttrDouble("constrain-y"), row.constrainY);
        if (row.width < 0)
            EXPECT_EQ(narrowText(popup->getAttrString("popup-width")), "compact");
        else
            EXPECT_EQ(popup->getAttrDouble("popup-width"), row.width);
        EXPECT_EQ(narrowText(popup->getAttrString("opener")), row.view);
        EXPECT_EQ(narrowText(popup->getAttrString("title")), "kept");
        EXPECT_EQ(popup->findAttr("shift-y"), nullptr);
        EXPECT_TRUE(from->isPopupOpen());

        // The same toggle again closes it and opens nothing new.
        void* window = rendererOf(popup)->windowHandle();
        ASSERT_EQ(takeMessage(from->runEvent("popup-toggle", data)), "");
        EXPECT_FALSE(CSysWindow::exists(window));
        EXPECT_FALSE(from->isPopupOpen());
        EXPECT_TRUE(from->popupWindowName().isEmpty());
        queue.deliver(root);
        EXPECT_EQ(from->findChild(name.c_str()), nullptr);
    }
}

// With always-create set, a toggle on an open popup closes it and asks for a new one. The new one
// waits for the renderer of the old popup, whose object lives until the queue is delivered, and is
// then opened by the next tick.
TEST_F(CWindowLifeTest, AReopenedPopupWaitsUntilTheOldOneIsGone)
{
    CAttrMap data = toggleData("test:popup");
    ASSERT_EQ(takeMessage(button->runEvent("popup-toggle", data)), "");
    ASSERT_NE(button->findChild("popup-1"), nullptr);
    data.setInt("is-popup-toggle-always-create", 1);
    ASSERT_EQ(takeMessage(button->runEvent("popup-toggle", data)), "");
    EXPECT_EQ(button->findChild("popup-2"), nullptr); // popup-1 is released later
    ASSERT_EQ(opener->requestCount(), 1);
    EXPECT_EQ(narrowText(opener->request(0)->awaited), "main.button.popup-1.window-renderer");
    queue.deliver(root);
    EXPECT_EQ(button->findChild("popup-1"), nullptr);
    ASSERT_EQ(takeMessage(opener->findChild("update-timer")->sendEvent("tick")), "");
    EXPECT_NE(button->findChild("popup-2"), nullptr);
    EXPECT_EQ(narrowText(button->popupWindowName()), "main.button.popup-2.window-renderer");

    // A popup closed by other means is found gone: the next toggle opens.
    ASSERT_EQ(takeMessage(view("main.button.popup-2")->runEvent("close-window")), "");
    queue.deliver(root);
    data.setInt("is-popup-toggle-always-create", 0);
    ASSERT_EQ(takeMessage(button->runEvent("popup-toggle", data)), "");
    EXPECT_NE(button->findChild("popup-3"), nullptr);
}

// A result is handed from view to view by their targets. A chain that returns to a view it has
// already passed must end with exactly one trace line and without an error for the caller.
TEST_F(CWindowLifeTest, PopupResultLoopsStopWithATraceLine)
{
    CView* low = view("main.low");
    struct Row
    {
        const char* buttonTarget;
        const char* lowTarget;
        const char* source;
    };
    const Row rows[] = {
        {"main.low", "main.button", ""},   // round the two views
        {"main.button", "", ""},           // back to itself
        {"", "", "main.button"},           // sent back by its own name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.buttonTarget) + "/" + row.lowTarget);
        // Both targets are set in every row, including the empty ones, so that no target from the
        // row before remains.
        ASSERT_EQ(set(button, "popup-result-target", row.buttonTarget), "");
        ASSERT_EQ(set(low, "popup-result-target", row.lowTarget), "");
        CAttrMap result;
        result.setInt("index", 3);
        if (*row.source)
            result.setText("source", row.source);
        // Created anew for each row, so the count below covers just this event.
        CTraceCapture trace;
        EXPECT_EQ(takeMessage(button->runEvent("popup-result", result)), "");
        EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                                [](const std::string& line) {
                                    return line.find("Infinite loop caused by popup-result-target") !=
                                           std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(trace.lines);
    }
}

// Without an error there is nothing to show: the call returns false and opens no window. Otherwise
// the text appears without its leading "@" tag, and the title is trimmed of blanks and line ends.
TEST_F(CWindowLifeTest, ErrorsAreShownInTheErrorWindowWhichCopiesItsMessage)
{
    EXPECT_FALSE(button->showErrorWindow(nullptr, "Title", true));
    EXPECT_EQ(button->findChild("popup-1"), nullptr);

    CError* error = CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_show Something failed.");
    error = CError::add(error, ZYN_HERE, CString("main.button"));
    // The last argument decides whether the log is included. With false the message is the first
    // line alone and the copy button is marked hidden, as the attribute 1 below shows; with true
    // it is 0.
    EXPECT_TRUE(button->showErrorWindow(error, " \tBad thing\r\n", false));
    CView* shown = dynamic_cast<CView*>(button->findChild("popup-1"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(narrowText(shown->getAttrString("title-message")), "Something failed."); // no log: first line only
    EXPECT_EQ(narrowText(shown->getAttrString("title")), "Bad thing");
    EXPECT_EQ(shown->getAttrInt("is-copy-to-clipboard-hidden"), 1);
    EXPECT_EQ(narrowText(shown->getAttrString("owner-window")), "main");

    ASSERT_EQ(takeMessage(shown->runEvent("copy-to-clipboard")), "");
    std::u16string text;
    ASSERT_TRUE(CClipboard::getText(text));
    EXPECT_EQ(text, u"Something failed.");
    // Copying reads the attribute at the time of the event, and an empty message replaces the
    // earlier clipboard text instead of leaving it there.
    ASSERT_EQ(set(shown, "title-message", ""), "");
    ASSERT_EQ(takeMessage(shown->runEvent("copy-to-clipboard")), "");
    ASSERT_TRUE(CClipboard::getText(text));
    EXPECT_EQ(text, u"");

    // An empty title keeps the template's.
    EXPECT_TRUE(button->showErrorWindow(CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_b B."), "", true));
    queue.deliver(root); // the first one goes, the second waited for that
    ASSERT_EQ(takeMessage(opener->runEvent("update-timer")), "");
    CView* second = dynamic_cast<CView*>(button->findChild("popup-2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(narrowText(second->getAttrString("title")), "Error occured");
    EXPECT_EQ(second->getAttrInt("is-copy-to-clipboard-hidden"), 0);
}

// While dragging, the window follows the pointer without limits; the release pulls it back. Second
// row: 300 + 2000 = 2300 during the drag, then 1920 - 80 = 1840. Third row: -2050, 1190 becomes
// -1920 and 1040 - 40 = 1000, using the work area of the left monitor.
TEST_F(CWindowLifeTest, DragWindowsFollowThePointerAndStayOnAMonitorWhenReleased)
{
    struct Row
    {
        bool draggable;
        double pressX, pressY, moveX, moveY;
        int32_t movedX, movedY;     // during the drag
        int32_t releasedX, releasedY; // after the release
    };
    // The window starts at 300, 200 (80 x 40); the primary monitor is
    // 1920 x 1080, the other one left of it has its task bar at 1040.
    const Row rows[] = {
        {true, 350, 210, 380, 250, 330, 240, 330, 240},
        {true, 350, 210, 2350, 260, 2300, 250, 1840, 250},
        {true, 350, 210, -2000, 1200, -2050, 1190, -1920, 1000},
        {false, 350, 210, 380, 250, 300, 200, 300, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.moveX) + "," + std::to_string(row.moveY));
        CAttrMap attrs;
        attrs.setText("window-x", "300");
        attrs.setText("window-y", "200");
        attrs.setText("is-window-draggable", row.draggable ? "true" : "false");
        auto* drag = dynamic_cast<CWinDrag*>(open(button, "test:popup", "dragged", attrs));
        ASSERT_NE(drag, nullptr);
        CWindowRenderer* renderer = rendererOf(drag);
        CHIDInfo& mouse = shared->hidInfo();
        // The events carry no coordinates; the position comes from this shared record. Current and
        // last position are set equal, so the distance must be measured from the point of the
        // press and not from the previous move.
        mouse.x = mouse.lastX = row.pressX;
        mouse.y = mouse.lastY = row.pressY;
        CAttrMap event;
        ASSERT_EQ(takeMessage(drag->runEvent("mouse-press", event)), "");
        EXPECT_EQ(drag->isDragging(), row.draggable);
        mouse.x = mouse.lastX = row.moveX;
        mouse.y = mouse.lastY = row.moveY;
        ASSERT_EQ(takeMessage(drag->runEvent("mouse-move", event)), "");
        EXPECT_EQ(screenRect(renderer), (CScreenRect{row.movedX, row.movedY, row.movedX + 80, row.movedY + 40}));
        ASSERT_EQ(takeMessage(drag->runEvent("mouse-release", event)), "");
        EXPECT_FALSE(drag->isDragging());
        EXPECT_EQ(screenRect(renderer),
                  (CScreenRect{row.releasedX, row.releasedY, row.releasedX + 80, row.releasedY + 40}));
        CObject::destroyTree(drag);
    }
}

// The left edge of the button is at 100 + 20 = 120 on the screen and its right edge at 160. Both
// edges count as inside, and the position in the view is reported even when the pointer is
// outside.
TEST_F(CWindowLifeTest, ThePointerIsReadAndMovedInScreenPixelsOfAnyMonitor)
{
    // "button" is 40 x 10 at 20, 30 of the window at 100, 50.
    struct Row
    {
        double mouseX;
        bool inside;
    };
    const Row rows[] = {{120, true}, {160, true}, {160.02, false}, {119.98, false}};
    CHIDInfo* mouse = button->getMouseInfo();
    ASSERT_NE(mouse, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mouseX);
        mouse->x = row.mouseX;
        mouse->y = 85;
        double x = 0, y = 0;
        EXPECT_EQ(button->getMousePosInView(x, y, false), row.inside);
        // Compared with a tolerance because a difference such as 160.02 - 120 is not exact in
        // floating point.
        EXPECT_NEAR(x, row.mouseX - 120, 1e-9);
        EXPECT_EQ(y, 5.0);
    }
    EXPECT_EQ(button->getWindowHandle(), mainRenderer->windowHandle());

    int32_t cx = 0, cy = 0;
    // The cursor takes whole pixels, and halves go up: 10.5 becomes 11 and 20.5 becomes 21.
    button->setMousePosition(10.5, 20.5, false);
    ASSERT_TRUE(CCursor::getPosition(cx, cy));
    EXPECT_EQ(cx, 11);
    EXPECT_EQ(cy, 21);
    EXPECT_FALSE(mouse->skipNextMove);
    // Left of the primary monitor, and relative to the view.
    button->setMousePosition(-1500.4, 300, true);
    // The cursor gets the rounded -1500 while the record keeps -1500.4. Passing true also marks
    // the next move to be skipped, so that the jump is not taken for a movement by the user.
    ASSERT_TRUE(CCursor::getPosition(cx, cy));
    EXPECT_EQ(cx, -1500);
    EXPECT_EQ(mouse->x, -1500.4);
    EXPECT_EQ(mouse->lastX, -1500.4);
    EXPECT_TRUE(mouse->skipNextMove);
    // The offset counts from the corner of the button, not of the window: 120 + 5 = 125 and 80 + 2
    // = 82.
    button->setMousePositionInWindow(5, 2, false);
    ASSERT_TRUE(CCursor::getPosition(cx, cy));
    EXPECT_EQ(cx, 125);
    EXPECT_EQ(cy, 82);
    // A coordinate that is not a number is ignored as a whole; the record still holds 125 from the
    // call before.
    button->setMousePosition(std::nan(""), 3, false);
    EXPECT_EQ(mouse->x, 125.0);

    // The desktop keeps a counter, not a flag. Hiding twice may lower it only once, or a single
    // show would not bring the cursor back.
    const int32_t shown = CHeadlessDesktop::cursorShowCount();
    button->showCursor(false);
    button->showCursor(false);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), shown - 1);
    button->showCursor(true);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), shown);
}

// Popups opened and closed many times over: nothing is left behind and
// nothing is used after it was released (run under the sanitizer).
TEST_F(CWindowLifeTest, ManyOpenCloseCyclesLeaveNothingBehind)
{
    // Even cycles close the popup through the main window's "popup-close", odd ones through a
    // second toggle, so both ways are repeated and alternate.
    CAttrMap data = toggleData("test:popup");
    for (int cycle = 0; cycle < 40; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(takeMessage(button->runEvent("popup-toggle", data)), "");
        ASSERT_TRUE(button->isPopupOpen());
        CObject* popup = button->findObject(button->popupWindowName());
        ASSERT_NE(popup, nullptr);
        if (cycle % 2) {
            ASSERT_EQ(takeMessage(button->runEvent("popup-toggle", data)), "");
        } else {
            ASSERT_EQ(takeMessage(mainRenderer->runEvent("popup-close")), "");
        }
        // Releases the closed popup before the next cycle, so that each toggle starts without an
        // old object to wait for.
        queue.deliver(root);
        EXPECT_EQ(openWindowNames(), (std::vector<std::string>{"main.window-renderer"}));
    }
    EXPECT_EQ(button->getChildCount(), 0);
    ASSERT_EQ(takeMessage(mainRenderer->runEvent("close-window")), "");
    queue.deliver(root);
    EXPECT_EQ(root->findObject("main"), nullptr);
}

} // namespace
} // namespace zyn
