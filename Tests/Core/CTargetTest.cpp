#include "Core/CNotifyServer.h"
#include "Core/CTarget.h"
#include "Platform/CThread.h"

#include "Tests/Core/CObjectTestClasses.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// An interface that is not an object, mixed into an object class.
class CTestList
{
public:
    virtual ~CTestList() = default;
    virtual int itemCount() const = 0;
};

// A target class that answers view-area update requests.
class CAreaRecorder : public CRecorder
{
public:
    ZYN_MUST_CHECK CError* onRequestAreaUpdates()
    {
        logEvent("request " + narrowText(getFullName()));
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CRecorder::registerHandlers(info);
        info.setEventHandler("request-view-area-updates", ZYN_EVENT_THUNK(CAreaRecorder, onRequestAreaUpdates));
    }
};

class CListRecorder : public CAreaRecorder, public CTestList
{
public:
    int itemCount() const override { return 3; }
};

// An owner whose command "target-changed" records what its target finds
// now; with lookAgain set the command itself calls get once.
class CTargetOwner : public CRecorder
{
public:
    CTarget<CAreaRecorder*> target;
    bool lookAgain = false;

    ZYN_MUST_CHECK CError* onTargetChanged()
    {
        if (lookAgain) {
            lookAgain = false;
            target.get();
        }
        logEvent("changed");
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CRecorder::registerHandlers(info);
        info.setEventHandler("target-changed", ZYN_EVENT_THUNK(CTargetOwner, onTargetChanged));
    }
};

void registerTargetTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    delete CObject::registerCreator("test:area", &CObject::createInstance<CAreaRecorder>,
                                    &CAreaRecorder::registerHandlers);
    delete CObject::registerCreator("test:list", &CObject::createInstance<CListRecorder>,
                                    &CAreaRecorder::registerHandlers);
    delete CObject::registerCreator("test:target-owner", &CObject::createInstance<CTargetOwner>,
                                    &CTargetOwner::registerHandlers);
}

// root
//   ui
//     owner       (test:target-owner)
//     view        (test:area)
//     list        (test:list)
//     plain       (plain object)
// The tree has a notify server and belongs to this thread, so that events
// sent by its objects run at once.
class CTargetTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        registerTargetTestClasses();
        root->setNotifyServer(new CNotifyServer());
        root->setThreadBinding(CThread::currentId(), nullptr);
        ui = add(root, "ui");
        owner = static_cast<CTargetOwner*>(add(ui, "owner", "test:target-owner"));
        view = static_cast<CAreaRecorder*>(add(ui, "view", "test:area"));
        list = static_cast<CListRecorder*>(add(ui, "list", "test:list"));
        plain = add(ui, "plain");
        eventLog().clear();
        trace.lines.clear();
    }

    void setText(CObject* object, const char* name, const char* text)
    {
        EXPECT_EQ(object->setAttrVerbatim(name, text, true), nullptr);
    }

    // Sends both connected events from each sender and returns what the
    // owner's handlers logged.
    std::vector<std::string> heardFrom(std::initializer_list<CObject*> senders)
    {
        eventLog().clear();
        for (CObject* sender : senders) {
            for (const char* event : {"values-changed", "tick"})
                EXPECT_EQ(sender->sendEvent(event), nullptr);
        }
        return eventLog();
    }

    CObject* ui = nullptr;
    CTargetOwner* owner = nullptr;
    CAreaRecorder* view = nullptr;
    CListRecorder* list = nullptr;
    CObject* plain = nullptr;
    CTraceCapture trace;
};

TEST_F(CTargetTest, GetLooksUpThePathAndChecksTheClass)
{
    const struct {
        const char* path;     // fixed path
        const char* attrName; // owner attribute naming the path, or empty
        const char* attrText; // its value, or null for a missing attribute
        const char* expected; // full name, or "null"
        std::vector<std::string> trace;
    } cases[] = {
        {"ui.view", "", nullptr, "ui.view", {}},
        {"^view", "", nullptr, "ui.view", {}},
        {"ui.list", "", nullptr, "ui.list", {}},
        {"", "text-source", "ui.view", "ui.view", {}},
        // The attribute wins over the fixed path.
        {"ui.list", "text-source", "^view", "ui.view", {}},
        {"ui.plain", "", nullptr, "null",
         {"Target object not found: ui.plain (attr: )", "Owner: ui.owner"}},
        {"ui.none", "", nullptr, "null",
         {"Target object not found: ui.none (attr: )", "Owner: ui.owner"}},
        // A missing attribute reads as the empty path.
        {"ui.view", "text-source", nullptr, "null",
         {"Target object not found:  (attr: text-source)", "Owner: ui.owner"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.attrName);
        CObject* holder = add(ui, "holder");
        if (c.attrText)
            setText(holder, c.attrName, c.attrText);
        CTarget<CAreaRecorder*> target;
        target.init(holder, c.path, "", nullptr, c.attrName);
        target.isReportNotFound = true;
        trace.lines.clear();
        CAreaRecorder* found = target.get();
        EXPECT_EQ(found ? narrowText(found->getFullName()) : "null", c.expected);
        std::vector<std::string> expectedTrace;
        for (const std::string& line : c.trace)
            expectedTrace.push_back(line == "Owner: ui.owner" ? "Owner: ui.holder" : line);
        EXPECT_EQ(trace.lines, expectedTrace);
        target.unlistenTargets();
        CObject::destroyTree(holder);
    }
}

TEST_F(CTargetTest, UnboundTargetFindsNothingAndReportsOnlyWhenAsked)
{
    CTarget<CAreaRecorder*> target;
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_TRUE(trace.lines.empty());

    target.isReportNotFound = true;
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Target object not found:  (attr: )"}));

    // init clears the flag set before it.
    target.init(owner, "ui.none");
    trace.lines.clear();
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(CTargetTest, GetCheckedReportsEveryNullResult)
{
    CTarget<CAreaRecorder*> unbound;
    EXPECT_EQ(unbound.getChecked(), nullptr);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"NULL pointer usage detected!", "ObjectName: "}));

    CTarget<CAreaRecorder*> bound;
    bound.init(owner, "ui.plain");
    bound.isReportNotFound = true;
    for (int round = 0; round < 2; ++round) {
        trace.lines.clear();
        EXPECT_EQ(bound.getChecked(), nullptr);
        EXPECT_EQ(trace.lines, (std::vector<std::string>{"Target object not found: ui.plain (attr: )", "Owner: ui.owner",
                                                         "NULL pointer usage detected!", "Owner: ui.owner",
                                                         "ObjectName: ui.plain"}));
    }

    bound.init(owner, "ui.view");
    trace.lines.clear();
    EXPECT_EQ(bound.getChecked(), view);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(CTargetTest, ChangeCommandRunsWhenTheFoundObjectChanges)
{
    setText(owner, "source", "ui.view");
    owner->target.init(owner, "", "target-changed", nullptr, "source");
    // init runs the command once, although nothing has been looked up.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed"}));

    eventLog().clear();
    EXPECT_EQ(owner->target.get(), view);
    EXPECT_EQ(owner->target.get(), view);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed"}));

    // The attribute now names another object: followed at once, one notice.
    eventLog().clear();
    setText(owner, "source", "ui.list");
    EXPECT_EQ(owner->target.get(), list);
    EXPECT_EQ(owner->target.get(), list);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed"}));

    // A change back to nothing is a change too.
    eventLog().clear();
    setText(owner, "source", "ui.plain");
    EXPECT_EQ(owner->target.get(), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(CTargetTest, ReplacedTargetIsFoundAgainByName)
{
    owner->target.init(owner, "ui.view", "target-changed");
    owner->target.connectEvent("view-area-update", "ping");
    EXPECT_EQ(owner->target.get(), view);

    // Destroyed: null, the command runs, no request goes anywhere.
    CObject::destroyTree(view);
    eventLog().clear();
    EXPECT_EQ(owner->target.get(), nullptr);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed"}));

    // Another object takes the name: it is the target now and is asked for
    // view-area updates after the change command.
    auto* replacement = static_cast<CAreaRecorder*>(add(ui, "view", "test:area"));
    eventLog().clear();
    EXPECT_EQ(owner->target.get(), replacement);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed", "request ui.view"}));
}

TEST_F(CTargetTest, CommandThatLooksUpRunsAgainInsideInit)
{
    owner->lookAgain = true;
    owner->target.init(owner, "ui.view", "target-changed");
    // The inner run (from the lookup inside the handler) ends first.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"changed", "changed"}));
    eventLog().clear();
    EXPECT_EQ(owner->target.get(), view);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CTargetTest, CommandErrorsGoToTheTraceAndTheLookupGoesOn)
{
    // Neither the notify object nor a plain target knows these commands.
    CTarget<CObject*> target;
    target.connectEvent("view-area-update", "ping");
    target.init(owner, "ui.plain", "no-such-command", plain);
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0], "Unknown event 'no-such-command'.");

    trace.lines.clear();
    EXPECT_EQ(target.get(), plain);
    ASSERT_GE(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0], "Unknown event 'no-such-command'.");
    EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(), "Unknown event 'request-view-area-updates'."),
              trace.lines.end());
}

TEST_F(CTargetTest, ObjectTargetAndInterfaceTarget)
{
    CTarget<CObject*> anyObject;
    anyObject.init(owner, "ui.plain");
    EXPECT_EQ(anyObject.get(), plain);

    // The interface is checked on the found object; the view-area request
    // reaches the object part.
    CTarget<CTestList*> items;
    items.connectEvent("view-area-update", "ping");
    EXPECT_TRUE(items.isRequestViewAreaUpdates());
    items.init(owner, "ui.list");
    CTestList* found = items.get();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->itemCount(), 3);
    EXPECT_EQ(found, static_cast<CTestList*>(list));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"request ui.list"}));

    items.init(owner, "ui.view");
    EXPECT_EQ(items.get(), nullptr);
}

TEST_F(CTargetTest, ConnectionsAndUnbinding)
{
    CTarget<CAreaRecorder*> target;
    target.connectEvent("values-changed", "ping");
    target.connectEvent("values-changed", "ping-data");
    target.connectEvent("tick", "ping");
    EXPECT_TRUE(target.targetName().isEmpty());
    EXPECT_EQ(target.eventCommands().count(), 2);
    EXPECT_EQ(narrowText(target.eventCommands().find("values-changed")->value), "ping-data");

    target.init(owner, "^view");
    EXPECT_EQ(narrowText(target.targetName()), "ui.view");
    EXPECT_EQ(target.get(), view);

    target.unlistenTargets();
    EXPECT_EQ(target.owner(), nullptr);
    EXPECT_TRUE(target.targetName().isEmpty());
    EXPECT_EQ(target.eventCommands().count(), 0);
    EXPECT_EQ(target.get(), nullptr);
    target.unlistenTargets();
}

TEST_F(CTargetTest, ConnectionsDeliverTheTargetsEventsToTheOwner)
{
    using Lines = std::vector<std::string>;
    const Lines both{"ping ui.owner", "ping-data 2"};
    {
        CTarget<CAreaRecorder*> target;
        // One connection registered by init, one at once by connectEvent.
        target.connectEvent("values-changed", "ping");
        target.init(owner, "^view");
        target.connectEvent("tick", "ping-data");
        EXPECT_EQ(heardFrom({view}), both);

        // Rebound: only the new target is heard.
        target.init(owner, "^list");
        EXPECT_EQ(heardFrom({view}), Lines{});
        EXPECT_EQ(heardFrom({list}), both);

        // Registered by name: an object that appears later under it is heard.
        target.init(owner, "^later");
        EXPECT_EQ(heardFrom({view, list}), Lines{});
        CObject* later = add(ui, "later");
        EXPECT_EQ(heardFrom({later}), both);
        CObject::destroyTree(later);

        target.init(owner, "^list");
        target.unlistenTargets();
        EXPECT_EQ(heardFrom({list}), Lines{});
    }
    {
        // Destroying a bound target withdraws its registrations.
        CTarget<CAreaRecorder*> target;
        target.connectEvent("values-changed", "ping");
        target.init(owner, "^view");
    }
    EXPECT_EQ(heardFrom({view}), Lines{});
}

} // namespace
} // namespace zyn
