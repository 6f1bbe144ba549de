/*
 * Builds a small tree of modal and plain windows and checks which content views a close asks, in
 * what order, and what their answers lead to. A close starts at a renderer, through its
 * close-window event or closeWindowTree; the closer then queues the windows of that tree, and the
 * closing window's renderer performs the close once the asked views have confirmed. The test
 * classes write "ask" and "perform" lines to one event log, so a test compares a whole close with
 * one list. Windows are opened after the shared data, which keeps the list of them.
 */
#include "Platform/CThread.h"
#include "UI/CUIElementClassTable.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tests/Core/CObjectTestClasses.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zyn {
namespace {

// A window's content view that records being asked and answers as its
// attribute "answer" says: "confirm" (default), "deny", "later" or "fail".
class CAnsweringView : public CView
{
public:
    // Logs before it looks at the answer, so a view that refuses, waits or fails still shows up as
    // asked.
    ZYN_MUST_CHECK CError* onPreCloseWindow(CAttrMap& attrs) override
    {
        logEvent("ask " + narrowText(getFullName()));
        const CString answer = getAttrString("answer");
        if (answer == "deny")
            return answerCloseWindow(attrs, false);
        // No error and no answer: the queue stays open until a confirm-close-window event names
        // this window.
        if (answer == "later")
            return nullptr;
        // An error cancels the close and goes to the log; closeWindowTree itself still returns
        // null.
        if (answer == "fail")
            return CError::add(nullptr, ZYN_HERE, getFullName(), "@zynstr_Test_fail Handler failed.");
        return CView::onPreCloseWindow(attrs);
    }
};

// A renderer that records the close it is asked to perform.
class CRecordingRenderer : public CWindowRenderer
{
public:
    // Only logs and destroys nothing, so one tree can serve several closes in a row, as the loop
    // over closing windows needs.
    ZYN_MUST_CHECK CError* onPerformClose()
    {
        logEvent("perform " + narrowText(getFullName()));
        return nullptr;
    }
    // The base registration brings the remaining renderer events, close-window among them. It runs
    // first, so the handler set after it is the one that stands for perform-close-window.
    static void registerHandlers(CClassInfo& info)
    {
        CWindowRenderer::registerHandlers(info);
        info.setEventHandler("perform-close-window", ZYN_EVENT_THUNK(CRecordingRenderer, onPerformClose));
    }
};

void registerClosingTestClasses()
{
    // SetUp runs for each test, but the creators are registered for the whole process, so only the
    // first call does the work.
    static bool done = false;
    if (done)
        return;
    done = true;
    registerViewTestClasses();
    // CView's handler table is enough here, because onPreCloseWindow is virtual and the call
    // reaches the override. The renderer below needs a registration function of its own, since it
    // adds a handler. What registerCreator returns belongs to the caller and is deleted unread.
    delete CObject::registerCreator("test:window-view", &CObject::createInstance<CAnsweringView>,
                                    &CView::registerHandlers);
    delete CObject::registerCreator("test:renderer", &CObject::createInstance<CRecordingRenderer>,
                                    &CRecordingRenderer::registerHandlers);
}

// root
//   ui
//     window-shared-data
//       window-closer
//     main                 window view, renderer opened first
//       panel              plain view
//         confirm          modal window view, renderer opened third
//         popup            window view, renderer opened fourth
//     main-window          window view sharing only a prefix with main, second
//     other                window view, fifth
class CWindowTreeClosingTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        registerClosingTestClasses();
        // Windows live on their owner's thread.
        root->setThreadBinding(CThread::currentId(), &bridge);
        // The order of the calls from here on is part of the tests: the shared data must exist
        // before a renderer can list itself there, and the order of opening decides both the order
        // of openWindows() and which modal window is the latest.
        ui = make<CObject>(root, "core:object", "ui");
        shared = make<CWindowSharedData>(ui, "ui:window-shared-data", "window-shared-data");
        closer = make<CWindowCloser>(shared, "ui:window-closer", "window-closer");
        make<CDynamicPalette>(ui, "test:dynamic-palette", "palette");
        main = openWindow(ui, "main", false);
        panel = make<CView>(main, "ui:view", "panel");
        openWindow(ui, "main-window", false);
        confirm = openWindow(panel, "confirm", true);
        popup = openWindow(panel, "popup", false);
        openWindow(ui, "other", false);
        // Drops whatever creating the tree has logged, so a test's log begins with its own
        // actions.
        eventLog().clear();
    }

    // Creates a child and returns it as its real type. The check is an EXPECT because ASSERT
    // macros return without a value and cannot stand in a function that returns a pointer; after a
    // failure the test goes on with whatever createChild left in object. The error is deleted only
    // after its text has gone into the message.
    template <class T>
    T* make(CObject* parent, const char* tag, const char* name, const CAttrMap* early = nullptr)
    {
        T* object = nullptr;
        CError* error = parent->createChild(object, tag, name, false, nullptr, early);
        EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
        delete error;
        return object;
    }

    // A window: its content view and, below it, its renderer.
    CAnsweringView* openWindow(CObject* parent, const char* name, bool modal)
    {
        // Handed to createChild, so the view has is-root-view from its creation instead of getting
        // it afterwards.
        CAttrMap early;
        early.setText("is-root-view", "true");
        auto* view = make<CAnsweringView>(parent, "test:window-view", name, &early);
        // Set before the renderer is made: the renderer enters the window in the open list, and
        // the blocking worked out on opening must already find the flag.
        if (modal) {
            EXPECT_EQ(view->setAttrValue("is-modal-window", CAttrValue::fromString("true"), true), nullptr);
        }
        make<CRecordingRenderer>(view, "test:renderer", "window-renderer");
        return view;
    }

    // Null when the view has no child of that name or the child is no renderer. The callers use
    // the result unchecked, so they pass only views made by openWindow.
    static CWindowRenderer* rendererOf(CObject* view)
    {
        return dynamic_cast<CWindowRenderer*>(view->findChild("window-renderer"));
    }

    // Copies the names, in order of opening, so the result stays valid when the list changes
    // later.
    std::vector<std::string> openWindowNames() const
    {
        std::vector<std::string> names;
        for (const CString* name : shared->openWindows())
            names.push_back(narrowText(*name));
        return names;
    }

    CSameThreadBridge bridge;
    // The tree owns these objects. After destroyTree on one of them, its pointer here and those to
    // objects below it must not be used again.
    CObject* ui = nullptr;
    CWindowSharedData* shared = nullptr;
    CWindowCloser* closer = nullptr;
    CAnsweringView* main = nullptr;
    CView* panel = nullptr;
    CAnsweringView* confirm = nullptr;
    CAnsweringView* popup = nullptr;
};

TEST_F(CWindowTreeClosingTest, RenderersListThemselvesWhileTheyExist)
{
    EXPECT_EQ(openWindowNames(),
              (std::vector<std::string>{"ui.main.window-renderer", "ui.main-window.window-renderer",
                                        "ui.main.panel.confirm.window-renderer",
                                        "ui.main.panel.popup.window-renderer", "ui.other.window-renderer"}));
    EXPECT_EQ(rendererOf(confirm)->contentView(), confirm);
    // Takes the renderer along with its view. The entry of the third window disappears and the
    // others keep their order.
    CObject::destroyTree(confirm);
    EXPECT_EQ(openWindowNames(),
              (std::vector<std::string>{"ui.main.window-renderer", "ui.main-window.window-renderer",
                                        "ui.main.panel.popup.window-renderer", "ui.other.window-renderer"}));
}

// The content views of the open windows whose "is-blocked" is true.
std::vector<std::string> blockedWindows(const CWindowSharedData* shared)
{
    // Follows the open list, so the names come in order of opening and not of the tree: a window
    // nested in confirm but opened last stands last. Entries that lead to no renderer are passed
    // over.
    std::vector<std::string> names;
    for (const CString* name : shared->openWindows()) {
        auto* renderer = dynamic_cast<CWindowRenderer*>(shared->findObject(*name));
        if (renderer && renderer->contentView()->getAttrBool("is-blocked"))
            names.push_back(narrowText(renderer->contentView()->getFullName()));
    }
    return names;
}

// The latest modal window blocks every other window but those inside it;
// opening and closing windows works it out again.
TEST_F(CWindowTreeClosingTest, TheLatestModalWindowBlocksAllButTheWindowsInsideIt)
{
    // confirm is the only modal window, so the four others are blocked. That includes main,
    // although confirm lies inside it: being an ancestor does not help, only being inside does.
    EXPECT_EQ(blockedWindows(shared),
              (std::vector<std::string>{"ui.main", "ui.main-window", "ui.main.panel.popup", "ui.other"}));
    auto* nested = openWindow(confirm, "nested", false);
    EXPECT_FALSE(nested->getAttrBool("is-blocked"));
    // late is now the latest modal window and contains nothing, so confirm and its nested window
    // join the blocked ones, six in all.
    auto* late = openWindow(ui, "late", true);
    EXPECT_EQ(blockedWindows(shared),
              (std::vector<std::string>{"ui.main", "ui.main-window", "ui.main.panel.confirm", "ui.main.panel.popup",
                                        "ui.other", "ui.main.panel.confirm.nested"}));
    // With late gone, confirm is the latest modal window again and nested, inside it, is free.
    CObject::destroyTree(late);
    EXPECT_EQ(blockedWindows(shared),
              (std::vector<std::string>{"ui.main", "ui.main-window", "ui.main.panel.popup", "ui.other"}));
    CObject::destroyTree(confirm);
    EXPECT_EQ(blockedWindows(shared), std::vector<std::string>{});
    EXPECT_TRUE(main->findAttr("is-blocked")) << "written false, not left out";
}

// Blocked views must not stay hovered or keep their hint on show.
TEST_F(CWindowTreeClosingTest, AModalWindowClearsTheHoverChainAndTheHint)
{
    // The modal window from SetUp has to go first, so that the plain window opened below is tested
    // with no modal window about.
    CObject::destroyTree(confirm);
    ASSERT_EQ(takeMessage(panel->setAttrValue("hint", CAttrValue::fromString("Panel help"), true)), "");
    ASSERT_EQ(takeMessage(shared->updateHoverView(panel)), "");
    ASSERT_EQ(takeMessage(shared->setHintView(panel, rendererOf(main))), "");
    // The hint is shown as the title of the window whose renderer was passed in, which is why the
    // title is empty again once the hint is cleared.
    EXPECT_EQ(narrowText(main->getAttrString("title")), "Panel help");
    // Without a modal window both stay.
    openWindow(ui, "plain", false);
    EXPECT_EQ(shared->hoverChain().count(), 2);
    EXPECT_EQ(shared->getHintView(), panel);
    openWindow(ui, "dialog", true);
    EXPECT_TRUE(shared->hoverChain().isEmpty());
    EXPECT_EQ(shared->getHintView(), nullptr);
    EXPECT_EQ(narrowText(main->getAttrString("title")), "");
}

// Closing main takes in main (first), confirm (third, modal) and popup (fourth). The modal one is
// asked first, then the rest from latest to earliest: popup, main. main-window stays out, since
// sharing the letters "ui.main" does not put it inside main. Only the closing window's renderer
// performs; those below it get no event of their own.
TEST_F(CWindowTreeClosingTest, TreeIsQueuedModalFirstLatestFirst)
{
    const struct {
        const char* closing; // full name of the closing window's view
        std::vector<std::string> log;
    } cases[] = {
        {"ui.main",
         {"ask ui.main.panel.confirm", "ask ui.main.panel.popup", "ask ui.main", "perform ui.main.window-renderer"}},
        {"ui.main.panel.popup", {"ask ui.main.panel.popup", "perform ui.main.panel.popup.window-renderer"}},
        {"ui.main-window", {"ask ui.main-window", "perform ui.main-window.window-renderer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        eventLog().clear();
        CError* error = rendererOf(ui->findObject(c.closing))->runEvent("close-window");
        EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
        delete error;
        EXPECT_EQ(eventLog(), c.log);
    }
}

// The closing window gets no place of its own at the end. The modal ones come first, latest first:
// nested-modal, then confirm, which is being closed; nested follows although it was opened after
// confirm.
TEST_F(CWindowTreeClosingTest, ModalClosingWindowStandsWithTheModalOnes)
{
    auto* nested = openWindow(confirm, "nested", false);
    auto* nestedModal = openWindow(confirm, "nested-modal", true);
    ASSERT_TRUE(nested && nestedModal);
    eventLog().clear();
    EXPECT_EQ(shared->closeWindowTree(rendererOf(confirm)), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.confirm.nested-modal",
                                                    "ask ui.main.panel.confirm", "ask ui.main.panel.confirm.nested",
                                                    "perform ui.main.panel.confirm.window-renderer"}));
}

// A renderer that left without taking its entry along (or a name that is no
// renderer) must not make every later close of the editor fail.
TEST_F(CWindowTreeClosingTest, StaleOpenWindowEntriesAreDroppedWithATraceLine)
{
    // The first entry names no object, the second a view that is not a renderer. Neither lies
    // inside popup, yet closing popup drops them.
    for (const char* entry : {"ui.gone.window-renderer", "ui.main.panel"}) {
        SCOPED_TRACE(entry);
        shared->addOpenWindow(entry);
        eventLog().clear();
        CTraceCapture trace;
        EXPECT_EQ(takeMessage(rendererOf(popup)->runEvent("close-window")), "");
        EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.popup",
                                                        "perform ui.main.panel.popup.window-renderer"}));
        EXPECT_TRUE(std::any_of(trace.lines.begin(), trace.lines.end(), [entry](const std::string& line) {
            return line.find(std::string("Stale open window '") + entry + "' dropped") != std::string::npos;
        })) << ::testing::PrintToString(trace.lines);
        const std::vector<std::string> names = openWindowNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(entry)), 0);
    }
}

TEST_F(CWindowTreeClosingTest, AnswersDecideTheClose)
{
    // A refusal by the second view: the third is never asked.
    EXPECT_EQ(popup->setAttrValue("answer", CAttrValue::fromString("deny"), true), nullptr);
    // Queue ids count up from 1 with each close in this test: 1 is refused, 2 fails, 3 waits. A
    // close added in between would shift the numbers checked below.
    EXPECT_EQ(shared->closeWindowTree(rendererOf(main)), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.confirm", "ask ui.main.panel.popup"}));
    EXPECT_FALSE(closer->hasQueue(1));

    // A failing view cancels the request; its error goes to the log.
    eventLog().clear();
    EXPECT_EQ(popup->setAttrValue("answer", CAttrValue::fromString("fail"), true), nullptr);
    {
        CTraceCapture trace;
        EXPECT_EQ(shared->closeWindowTree(rendererOf(main)), nullptr);
        EXPECT_TRUE(std::any_of(trace.lines.begin(), trace.lines.end(), [](const std::string& line) {
            return line.find("Handler failed.") != std::string::npos;
        })) << ::testing::PrintToString(trace.lines);
    }
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.confirm", "ask ui.main.panel.popup"}));
    EXPECT_FALSE(closer->hasQueue(2));

    // An id no queue has does nothing and makes no queue.
    EXPECT_EQ(closer->processQueue(99), nullptr);
    closer->addToQueue(99, "ui.main");
    EXPECT_FALSE(closer->hasQueue(99));
    // Unchanged since the failed close: neither call with the unknown id asked a view.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.confirm", "ask ui.main.panel.popup"}));

    // An answer given later completes the close then.
    eventLog().clear();
    EXPECT_EQ(popup->setAttrValue("answer", CAttrValue::fromString("later"), true), nullptr);
    EXPECT_EQ(shared->closeWindowTree(rendererOf(main)), nullptr);
    // A view that has not answered does not hold up the ones after it: main is asked too, and only
    // popup's answer is still missing.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"ask ui.main.panel.confirm", "ask ui.main.panel.popup",
                                                    "ask ui.main"}));
    ASSERT_TRUE(closer->hasQueue(3));
    CAttrMap answer;
    // The late answer has to say which queue it belongs to and which window it speaks for. It was
    // the last one open, so the close is performed within this event.
    answer.setInt("queue-id", 3);
    answer.setText("window", "ui.main.panel.popup");
    EXPECT_EQ(closer->runEvent("confirm-close-window", answer), nullptr);
    EXPECT_EQ(eventLog().back(), "perform ui.main.window-renderer");
    EXPECT_FALSE(closer->hasQueue(3));
}

// The missing closer is reported to the caller of the close, before a view has been asked.
TEST_F(CWindowTreeClosingTest, WithoutCloserTheCloseFails)
{
    CObject::destroyTree(closer);
    CError* error = rendererOf(main)->runEvent("close-window");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(narrowText(error->line(0)), "Window closer '.window-closer' not found.");
    delete error;
    EXPECT_TRUE(eventLog().empty());
}

} // namespace
} // namespace zyn
