#include "UI/CWindowCloser.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// A window view that is asked and answers later, when the test says so.
class CSilentWindowView : public CView
{
public:
    ZYN_MUST_CHECK CError* onPreCloseWindow(CAttrMap&) override { return nullptr; }
};

// The object that performs the close.
class CCloseTarget : public CObject
{
public:
    ZYN_MUST_CHECK CError* onPerform()
    {
        logEvent("perform");
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("perform-close-window", ZYN_EVENT_THUNK(CCloseTarget, onPerform));
    }
};

void registerCloserTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerViewTestClasses();
    delete CObject::registerCreator("test:silent-window", &CObject::createInstance<CSilentWindowView>,
                                    &CView::registerHandlers);
    delete CObject::registerCreator("test:close-target", &CObject::createInstance<CCloseTarget>,
                                    &CCloseTarget::registerHandlers);
}

// A closer, a target and three window views "w0", "w1", "w2" that answer
// only when the test answers for them.
class CWindowCloserTest : public CRecorderFixture
{
protected:
    void SetUp() override
    {
        CRecorderFixture::SetUp();
        registerCloserTestClasses();
        closer = static_cast<CWindowCloser*>(add(root, "closer", "ui:window-closer"));
        add(root, "target", "test:close-target");
        for (const char* name : {"w0", "w1", "w2"})
            add(root, name, "test:silent-window");
    }

    // A queue of the three windows, all asked and none answered yet.
    int32_t askAll()
    {
        const int32_t id = closer->addQueue("target");
        for (const char* name : {"w0", "w1", "w2"})
            closer->addToQueue(id, name);
        EXPECT_EQ(closer->processQueue(id), nullptr);
        return id;
    }
    void answer(int32_t id, const char* window, bool confirm)
    {
        CAttrMap data;
        data.setInt("queue-id", id);
        data.setText("window", window);
        EXPECT_EQ(takeMessage(closer->runEvent(confirm ? "confirm-close-window" : "deny-close-window", data)), "");
    }

    CWindowCloser* closer = nullptr;
};

TEST_F(CWindowCloserTest, AnswersInAnyOrderDecideTheQueue)
{
    struct Step
    {
        const char* window;
        bool confirm;
        bool queueLeft;
        int performed;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"all confirm", {{"w0", true, true, 0}, {"w1", true, true, 0}, {"w2", true, false, 1}}},
        {"a refusal before an earlier answer waits for it",
         {{"w1", false, true, 0}, {"w0", false, false, 0}}},
        {"an earlier confirmation keeps the refused queue unperformed",
         {{"w1", false, true, 0}, {"w0", true, true, 0}, {"w2", true, true, 0}}},
        {"a repeated answer replaces the first",
         {{"w1", false, true, 0}, {"w1", true, true, 0}, {"w0", true, true, 0}, {"w2", true, false, 1}}},
        {"answers after the close do nothing",
         {{"w0", true, true, 0}, {"w1", true, true, 0}, {"w2", true, false, 1}, {"w0", false, false, 1}}},
        {"names not in the queue do nothing", {{"w9", false, true, 0}, {"", false, true, 0}}},
    };
    int32_t expectedId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eventLog().clear();
        const int32_t id = askAll();
        EXPECT_EQ(id, expectedId++); // ids count up from 1, never reused
        for (const Step& step : c.steps) {
            answer(id, step.window, step.confirm);
            EXPECT_EQ(closer->hasQueue(id), step.queueLeft) << step.window;
            EXPECT_EQ(int(eventLog().size()), step.performed) << step.window;
        }
    }
}

TEST_F(CWindowCloserTest, UnknownIdsAndWindowsFailOrDoNothing)
{
    // An answer without "queue-id" acts on id 0, which is never a queue.
    CAttrMap noId;
    noId.setText("window", "w0");
    EXPECT_EQ(takeMessage(closer->runEvent("confirm-close-window", noId)), "");
    EXPECT_FALSE(closer->hasQueue(0));

    // A queued name that names nothing, or no view: the queue stays and no
    // later window is asked.
    struct Row
    {
        const char* window;
        const char* message;
    };
    const Row rows[] = {{"gone", "Unable to find object 'gone'"}, {"target", "Incompatible type of object 'target'"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        const int32_t id = closer->addQueue("target");
        closer->addToQueue(id, row.window);
        const std::string message = takeMessage(closer->processQueue(id));
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        EXPECT_TRUE(closer->hasQueue(id));
    }

    // A queue with no windows is performed at once; one whose target is gone
    // is kept.
    eventLog().clear();
    EXPECT_EQ(takeMessage(closer->processQueue(closer->addQueue("target"))), "");
    EXPECT_EQ(eventLog(), std::vector<std::string>{"perform"});
    const int32_t orphan = closer->addQueue("nowhere");
    EXPECT_NE(takeMessage(closer->processQueue(orphan)).find("Unable to find object 'nowhere'"), std::string::npos);
    EXPECT_TRUE(closer->hasQueue(orphan));
}

} // namespace
} // namespace zyn
