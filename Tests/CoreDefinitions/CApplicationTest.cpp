/*
 * Takes application start-up through its stages: a class table goes in, its creators are
 * registered, the process-wide shared object is built from a definition, and root objects are then
 * created on top of it. Most cases call init() and check the returned error, the captured trace
 * and CObject::sharedObject(). The shared object survives the application object, so the fixture
 * removes it after each test. Roots belong to the test that asked for them and are destroyed
 * there.
 */
#include "Core/CApplication.h"
#include "Core/CNotifyServer.h"

#include "Tests/CoreDefinitions/CDefinitionTestSupport.h"

#include <algorithm>
#include <memory>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Tags are registered once per process, so each test names its own.
class CApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDefinitionTestClasses();
        // The event log outlives a single test, so entries of an earlier one have to go before
        // this test reads it.
        eventLog().clear();
    }
    // Without this the next test's initSharedObject would answer "Shared object already exists."
    // It also runs after the case where init failed and there is no shared object.
    void TearDown() override { CApplication::destroySharedObject(); }

    static CElementClassRow row(const char* tag)
    {
        return {tag, &CObject::createInstance<CRecorder>, &CRecorder::registerHandlers};
    }
    // Closes every table here, the empty one included; the constructor is given no row count.
    static constexpr CElementClassRow kEnd = {nullptr, nullptr, nullptr};
};

TEST_F(CApplicationTest, InitRegistersTheClassesAndBuildsTheSharedTree)
{
    const CElementClassRow table[] = {row("app:one"), row("app:two"), kEnd};
    CTraceCapture trace;
    auto app = std::make_unique<CApplication>(table, g_resourceDirectory);
    ASSERT_EQ(takeMessage(app->init()), "");
    // The whole trace is compared, so a complaint from loading the shared definition would fail
    // here even though init returned no error.
    EXPECT_EQ(trace.lines, Lines{"Initializing application..."});
    CObject::Factory factory = nullptr;
    CClassInfo* info = nullptr;
    // The last row before kEnd is looked up, which shows that registration went through the whole
    // table.
    EXPECT_TRUE(CObject::findCreator("app:two", factory, info));
    EXPECT_NE(CClassInfo::defaultInfo().eventHandlers.find(CString("release-child-bridged")), nullptr);

    CObject* shared = CObject::sharedObject();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getLifeState(), CObject::kLoaded);
    EXPECT_EQ(shared->getListenerId(), -1);
    EXPECT_NE(shared->findChild("project"), nullptr);

    // Roots: their own servers, numbered one after the other, and the shared
    // templates within reach.
    CObject* first = nullptr;
    CObject* second = nullptr;
    ASSERT_EQ(takeMessage(CApplication::initRootObject(first, "")), "");
    ASSERT_EQ(takeMessage(CApplication::initRootObject(second, "Small.xml")), "");
    // Only the difference is checked, so the absolute server numbers do not matter.
    EXPECT_EQ(second->getNotifyServerId(), first->getNotifyServerId() + 1);
    EXPECT_EQ(first->getListenerId(), 0);
    EXPECT_EQ(first->getLifeState(), CObject::kChildsInitialized);
    // A root with a document ends in kLoaded, while one given an empty name stops at
    // kChildsInitialized.
    EXPECT_EQ(second->getLifeState(), CObject::kLoaded);
    EXPECT_NE(second->findChild("a"), nullptr);
    CObject* plugin = nullptr;
    ASSERT_EQ(takeMessage(first->createChild(plugin, "plugin", "plugin", true, nullptr, nullptr)), "");
    // The root took listener 0 on its own server, so the first child created below it gets 1.
    EXPECT_EQ(plugin->getListenerId(), 1);
    EXPECT_NE(plugin->findChild("engine"), nullptr);
    CObject::destroyTree(first);
    CObject::destroyTree(second);

    // The shared tree outlives the application object.
    app.reset();
    EXPECT_EQ(trace.lines.back(), "Finalizing application...");
    EXPECT_EQ(CObject::sharedObject(), shared);
}

TEST_F(CApplicationTest, ATagListedTwiceFailsInitBeforeAnythingIsBuilt)
{
    // The third row is there to show where registration stops: the second "app:dup" fails, so
    // "app:after-dup" must stay unknown and no shared object may appear.
    const CElementClassRow table[] = {row("app:dup"), row("app:dup"), row("app:after-dup"), kEnd};
    CApplication app(table, g_resourceDirectory);
    const Lines lines = takeLines(app.init());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Creator for 'app:dup' has already been registered.");
    // The message comes first, then one location line per function the error passed through,
    // innermost first. rfind with position 0 is a prefix test, and the prefix ends before the line
    // number so that edits to those sources do not break it.
    EXPECT_EQ(lines[1].rfind("Sources/Core/CObject(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Sources/Core/CApplication(", 0), 0u) << lines[2];
    CObject::Factory factory = nullptr;
    CClassInfo* info = nullptr;
    EXPECT_FALSE(CObject::findCreator("app:after-dup", factory, info));
    EXPECT_EQ(CObject::sharedObject(), nullptr);
}

TEST_F(CApplicationTest, ABrokenSharedDefinitionOnlyReachesTheTrace)
{
    const CElementClassRow table[] = {row("app:failing"), kEnd};
    CTraceCapture trace;
    CApplication app(table, g_resourceDirectory, "BrokenShared.xml");
    ASSERT_EQ(takeMessage(app.init()), "");
    // init returned no error above, so the trace is the one place where the handler's failure
    // shows.
    EXPECT_TRUE(contains(trace.lines, "Handler failed.")) << ::testing::PrintToString(trace.lines);
    CObject* shared = CObject::sharedObject();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->findChild("project"), nullptr);
    // What was built before the failing element stays; the failing element is gone and the one
    // after it was never built.
    EXPECT_EQ(shared->findChild("broken"), nullptr);
    EXPECT_EQ(shared->findChild("after"), nullptr);
    CObject* root = nullptr;
    ASSERT_EQ(takeMessage(CApplication::initRootObject(root, "")), "");
    CObject::destroyTree(root);
}

TEST_F(CApplicationTest, MissingSharedDefinitionLeavesAnEmptySharedObject)
{
    // A table holding nothing but the end row is valid: init succeeds without registering a class.
    const CElementClassRow table[] = {kEnd};
    CTraceCapture trace;
    CApplication app(table, g_resourceDirectory, "Absent.xml");
    ASSERT_EQ(takeMessage(app.init()), "");
    ASSERT_NE(CObject::sharedObject(), nullptr);
    EXPECT_TRUE(std::any_of(trace.lines.begin(), trace.lines.end(),
                            [](const std::string& line) { return line.find("Absent.xml") != std::string::npos; }))
        << ::testing::PrintToString(trace.lines);
}

TEST_F(CApplicationTest, RootsNeedASharedObjectAndAFailedRootIsNotHandedOut)
{
    // No application object is needed here: initRootObject and initSharedObject are static, and
    // SetUp has registered the classes and resources they use.
    CObject* root = nullptr;
    EXPECT_EQ(takeMessage(CApplication::initRootObject(root, "")), "No shared object created.");
    ASSERT_EQ(takeMessage(CApplication::initSharedObject("")), "");
    EXPECT_EQ(CObject::sharedObject()->getLifeState(), CObject::kChildsInitialized);
    EXPECT_EQ(takeMessage(CApplication::initSharedObject("")), "Shared object already exists.");

    const Lines lines = takeLines(CApplication::initRootObject(root, "Failing.xml"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Handler failed.");
    // The output pointer stays null on failure, so the caller has nothing to destroy.
    EXPECT_EQ(root, nullptr);
    // The failed root and its built children were destroyed, last first.
    EXPECT_TRUE(contains(eventLog(), "delete two")) << ::testing::PrintToString(eventLog());
    // Both iterators point into the same log, so the smaller one is the earlier event.
    EXPECT_LT(std::find(eventLog().begin(), eventLog().end(), "delete two"),
              std::find(eventLog().begin(), eventLog().end(), "delete one"));
}

} // namespace
} // namespace zyn
