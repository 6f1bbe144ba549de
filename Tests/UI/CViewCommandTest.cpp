#include "UI/CViewCommand.h"
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CThread.h"
#include "UI/CUIClock.h"

#include "Tests/Support/Platform/CTempAppDataFolders.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char* typeLetter(CAttrValue::Type type)
{
    switch (type) {
    case CAttrValue::kBool: return "b";
    case CAttrValue::kDouble: return "d";
    case CAttrValue::kInt: return "i";
    case CAttrValue::kString: return "s";
    case CAttrValue::kPointer: return "p";
    default: return "e";
    }
}

// "name=text:type ..." of a map.
std::string describe(const CAttrMap& attrs)
{
    std::string text;
    for (auto* n = attrs.begin(); n; n = attrs.next(n)) {
        CAttrValue value = n->value;
        text += (text.empty() ? "" : " ") + narrowText(n->key) + "=" + narrowText(value.toText()) + ":" +
                typeLetter(value.type());
    }
    return text;
}

// Records "take" events with their data, and answers "focus-lost".
class CCommandSink : public CObject
{
public:
    ZYN_MUST_CHECK CError* onTake(CAttrMap& attrs)
    {
        logEvent("take " + describe(attrs));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onFocusLost()
    {
        logEvent("focus-lost");
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("take", ZYN_EVENT_DATA_THUNK(CCommandSink, onTake));
        info.setEventHandler("focus-lost", ZYN_EVENT_THUNK(CCommandSink, onFocusLost));
    }
};

// "reap" destroys the object that the data's "victim" names.
class CReaper : public CObject
{
public:
    ZYN_MUST_CHECK CError* onReap(CAttrMap& attrs)
    {
        const CString victim = attrs.findOrInsertCStr("victim")->value.toText();
        if (CObject* object = findObject(victim)) {
            logEvent("reap " + narrowText(victim));
            CObject::destroyTree(object);
        }
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("reap", ZYN_EVENT_DATA_THUNK(CReaper, onReap));
    }
};

// Keeps what the tree posts instead of delivering it.
class CRecordingBridge : public CObjectEventBridge
{
public:
    CError* post(const CAttrMap& attrs) override
    {
        posted.push_back(describe(attrs));
        return nullptr;
    }
    std::vector<std::string> posted;
};

void registerCommandTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    delete CObject::registerCreator("test:sink", &CObject::createInstance<CCommandSink>,
                                    &CCommandSink::registerHandlers);
    delete CObject::registerCreator("test:reaper", &CObject::createInstance<CReaper>, &CReaper::registerHandlers);
}

// CommandTree.xml, its posts recorded; the application-data stores write
// into a temporary folder.
class CViewCommandTest : public CViewTreeFixture
{
protected:
    static void SetUpTestSuite() { s_folder = new CTempAppDataFolders("view-command"); }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        registerCommandTestClasses();
        root->setThreadBinding(CThread::currentId(), &recorder);
        CUIClock::set(0.0);
        ASSERT_EQ(load("CommandTree.xml"), "");
        btn = view("cw.btn");
        // The first application of the states comes to rest.
        settle(0.01);
        eventLog().clear();
    }

    // Renders twice, the clock first moved by after, then by a little: a
    // motion of zero duration needs a step after the clock moved to end.
    void settle(double after)
    {
        CObject* window = root->findObject("cw.window-renderer");
        for (double step : {after, 0.01}) {
            CUIClock::set(CUIClock::now() + step);
            ASSERT_EQ(takeMessage(window->sendEvent("render")), "");
        }
    }

    // Runs the event on the view with "x" 5 and "y" "abc" when withData;
    // "" or the error's first line.
    static std::string run(CObject* target, const char* event, bool withData = false)
    {
        CAttrMap data;
        if (withData) {
            data.setInt("x", 5);
            data.setText("y", "abc");
        }
        return takeMessage(target->runEvent(event, data));
    }

    static std::string text(CObject* object, const char* attr) { return narrowText(object->getAttrString(attr)); }

    CRecordingBridge recorder;
    CView* btn = nullptr;
    static CTempAppDataFolders* s_folder;
};

CTempAppDataFolders* CViewCommandTest::s_folder = nullptr;

// What the control events of a plain view do through its commands.
TEST_F(CViewCommandTest, ControlEventsRunTheirCommands)
{
    struct Case
    {
        const char* event;
        bool withData;
        std::string error;
        std::vector<std::string> log;
        std::vector<std::string> traces;
        const char* states;   // active states afterwards
        const char* attrName; // an attribute of the view to check, or null
        const char* attrText;
    };
    const std::string fromParams = "count=13:i flag=true:b none=:e popup-tag=menu:s x=5:i y=abc:s";
    const Case cases[] = {
        // Two targets found, each with its own map; a parameter child of the
        // same name overwrites an earlier one; forwarded values win.
        {"mouse-press",
         true,
         "",
         {"take " + fromParams, "take " + fromParams},
         {"Target not found: 'nowhere' (command mouse-press) // cw.btn"},
         "pushed",
         nullptr,
         nullptr},
        {"mouse-release", true, "", {}, {}, "", "label", "released"},
        {"mouse-move", true, "", {}, {}, "", "flag", "1"},
        {"mouse-move", true, "", {}, {}, "", "flag", "0"},
        // Bridged: posted, not run (see the recorder).
        {"mouse-press-r", true, "", {}, {}, "", nullptr, nullptr},
        // The first command fails: the second does not run.
        {"mouse-release-r", true, "Unknown event 'no-such-event'.", {}, {}, "", "after", ""},
        // A state target that is no view changes nothing; an attribute target
        // that is not found is the view itself.
        {"mouse-cancel", false, "", {}, {}, "", "label", "fallback"},
        {"mouse-cancel-r", false, "", {}, {}, "", "cond", "unset"},
        // Enter runs its commands without data, then sets "hover".
        {"mouse-enter", false, "", {"take "}, {}, "hover", "title", "over"},
        {"mouse-exit", false, "", {}, {}, "", "exited", "yes"},
        // Events a plain view ignores.
        {"key-press", true, "", {}, {}, "", nullptr, nullptr},
        {"key-release", true, "", {}, {}, "", nullptr, nullptr},
        {"focus", true, "", {}, {}, "", nullptr, nullptr},
        {"blur", false, "", {}, {}, "", nullptr, nullptr},
        {"mouse-wheel", true, "", {}, {}, "", nullptr, nullptr},
        {"mouse-top-exit", false, "", {}, {}, "", nullptr, nullptr},
        {"mouse-xbutton-press", true, "", {}, {}, "", nullptr, nullptr},
        {"mouse-xbutton-release", true, "", {}, {}, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        eventLog().clear();
        CTraceCapture trace;
        EXPECT_EQ(run(btn, c.event, c.withData), c.error);
        EXPECT_EQ(eventLog(), c.log);
        EXPECT_EQ(trace.lines, c.traces);
        std::string states;
        for (auto* s = btn->activeStates().begin(); s; s = btn->activeStates().next(s))
            states += (states.empty() ? "" : " ") + narrowText(s->key);
        EXPECT_EQ(states, c.states);
        if (c.attrName) {
            EXPECT_EQ(text(btn, c.attrName), c.attrText);
        }
        // State changes move the width, which conditions wait for.
        settle(0.01);
    }
    ASSERT_EQ(recorder.posted.size(), 1u);
    const int32_t logId = root->findObject("cw.log")->getListenerId();
    EXPECT_EQ(recorder.posted[0], "listener=cw.log:s listener-id=" + std::to_string(logId) +
                                      ":i listener-proc=take:s sender=cw.btn:s x=5:i");
}

// Conditions name one state each, and hold only while the view is settled.
TEST_F(CViewCommandTest, ConditionsWaitForTheViewToSettle)
{
    EXPECT_EQ(takeMessage(btn->setState("grow", false)), "");
    ASSERT_TRUE(btn->isTransitioning());
    EXPECT_EQ(run(btn, "mouse-cancel-r"), "");
    EXPECT_EQ(text(btn, "cond"), "");
    settle(0.5);
    ASSERT_TRUE(btn->isTransitioning());
    EXPECT_EQ(run(btn, "mouse-cancel-r"), "");
    EXPECT_EQ(text(btn, "cond"), "");
    settle(0.6);
    ASSERT_TRUE(btn->isSettled());
    EXPECT_EQ(run(btn, "mouse-cancel-r"), "");
    EXPECT_EQ(text(btn, "cond"), "set");
    // No command, no error.
    EXPECT_EQ(takeMessage(btn->runCommand("popup-result", nullptr)), "");
    EXPECT_EQ(btn->commandCount("mouse-press"), 2);
}

TEST_F(CViewCommandTest, ParameterObjectsHoldOnlyParameters)
{
    // Not an event of the view: run through runCommand, as controls do.
    EXPECT_EQ(takeLines(btn->runCommand("stray", nullptr)).front(),
              "Unexpected tag 'test:recorder', expected <param>.");
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CViewCommandTest, ResetSharedAttributeStoresItsDefault)
{
    CObject* holder = add(view("cw"), "shared-holder", "core:object");
    CSharedAttribute* setting = nullptr;
    CAttrMap attrs;
    attrs.setText("attribute", "value");
    attrs.setText("def-value", "Default look");
    attrs.setText("data-name", "view-command-test-setting");
    ASSERT_EQ(takeMessage(holder->createChild(setting, "core:shared-attribute", "setting", false, &attrs, nullptr)),
              "");
    ASSERT_EQ(takeMessage(setting->storeValue("Changed")), "");
    EXPECT_EQ(narrowText(CApplicationData::readString(CLocalData::instance(), "view-command-test-setting", "none")),
              "Changed");
    EXPECT_EQ(takeMessage(btn->runCommand("reset", nullptr)), "");
    EXPECT_EQ(narrowText(CApplicationData::readString(CLocalData::instance(), "view-command-test-setting", "none")),
              "Default look");
}

// An action that destroys the view, or the command that runs, ends the
// walk: nothing after it runs and nothing touches what is gone.
TEST_F(CViewCommandTest, ActionsThatDestroyTheirViewOrCommandEndTheWalk)
{
    EXPECT_EQ(run(view("cw.victim"), "mouse-press", true), "");
    EXPECT_EQ(root->findObject("cw.victim"), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"reap cw.victim"}));

    // Destroyed by a "mouse-enter" command: "hover" is not set on it.
    EXPECT_EQ(run(view("cw.entered"), "mouse-enter"), "");
    EXPECT_EQ(root->findObject("cw.entered"), nullptr);

    eventLog().clear();
    CView* lonely = view("cw.lonely");
    EXPECT_EQ(run(lonely, "mouse-press"), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"reap cw.lonely.first"}));
    EXPECT_EQ(text(lonely, "after"), "");
    EXPECT_EQ(lonely->commandCount("mouse-press"), 1);
    // The next run finds only the second command.
    eventLog().clear();
    EXPECT_EQ(run(lonely, "mouse-press"), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"take "}));
}

// A command leaves its view under the event it registered with, whatever
// its "on-event" says by then.
TEST_F(CViewCommandTest, ACommandUnregistersUnderItsRegisteredEvent)
{
    CView* lonely = view("cw.lonely");
    auto* second = dynamic_cast<CViewCommand*>(root->findObject("cw.lonely.second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(set(second, "on-event", "other"), "");
    CObject::destroyTree(second);
    EXPECT_EQ(lonely->commandCount("mouse-press"), 1);
    EXPECT_EQ(lonely->commandCount("other"), 0);

    CObject* holder = add(root, "holder", "core:object");
    CViewCommand* orphan = nullptr;
    EXPECT_EQ(takeMessage(holder->createChild(orphan, "ui:view-command", "c", false, nullptr, nullptr)),
              "Parent object is not a view.");
}

// The four flags are read at init, absent reading false; only
// "is-click-through" follows later changes.
TEST_F(CViewCommandTest, InputFlagsComeFromTheDefinition)
{
    struct Case
    {
        const char* path;
        bool flags;
    };
    for (const Case& c : {Case{"cw.flags", true}, Case{"cw.noflags", false}}) {
        auto* v = view(c.path);
        EXPECT_EQ(v->isClickThrough(), c.flags) << c.path;
        EXPECT_EQ(v->isFocusable(), c.flags) << c.path;
        EXPECT_EQ(v->isIntercepting(), c.flags) << c.path;
        EXPECT_EQ(v->isInterceptingAllowChilds(), c.flags) << c.path;
    }
    CView fresh;
    EXPECT_TRUE(fresh.isClickThrough());
    EXPECT_EQ(set(view("cw.flags"), "is-click-through", "maybe"), "");
    EXPECT_FALSE(view("cw.flags")->isClickThrough());
}

TEST_F(CViewCommandTest, FocusLostGoesToTheWindowObject)
{
    CView* noflags = view("cw.noflags");
    // The renderer of this tree knows no "focus-lost": point the root at the
    // sink instead.
    EXPECT_EQ(set(view("cw"), "window", "cw.log"), "");
    EXPECT_EQ(takeMessage(noflags->sendFocusLost()), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"focus-lost"}));
    EXPECT_EQ(set(view("cw"), "window", "cw.nothing"), "");
    EXPECT_EQ(takeMessage(noflags->sendFocusLost()), "");
    EXPECT_EQ(eventLog().size(), 1u);
}

} // namespace
} // namespace zyn
