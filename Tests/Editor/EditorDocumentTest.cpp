// The editor's definition document as the module embeds it, loaded into an
// editor root with the real shared definitions and every element class.

#include "Tests/Editor/CEditorDocumentFixture.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CStyle.h"
#include "UI/CView.h"
#include "UI/CVizExchange.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CParamGroupController.h"

#include <algorithm>
#include <set>

namespace zyn {
namespace {

::testing::Environment* const kEditorApplication =
    ::testing::AddGlobalTestEnvironment(new CEditorApplicationEnvironment);

// Classes of the document whose element classes are still being built: until
// they are registered, their elements load as plain objects. None is awaited.
// Loading shows the main window: where no window can be made (wine without a
// display) the tests report skipped.
const std::set<std::string> kAwaitedTags = {};

using EditorDocumentTest = CEditorDocumentFixture;

TEST_F(EditorDocumentTest, OpensWithEveryFixedPathAndEveryReferenceTarget)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    EXPECT_EQ(traceLinesWith("Target object not found"), std::vector<std::string>{});

    struct Row
    {
        const char* path;
        bool (*isOfClass)(CObject*);
    };
    const Row rows[] = {
        {"ui", [](CObject* o) { return dynamic_cast<CStdEventBridge*>(o) != nullptr; }},
        {"ui.window-shared-data", [](CObject* o) { return dynamic_cast<CWindowSharedData*>(o) != nullptr; }},
        {"ui.window-shared-data.window-closer", [](CObject* o) { return dynamic_cast<CWindowCloser*>(o) != nullptr; }},
        {"ui.window-shared-data.window-opener", [](CObject* o) { return dynamic_cast<CWindowOpener*>(o) != nullptr; }},
        {"ui.global-settings", [](CObject* o) { return dynamic_cast<CGlobalSettings*>(o) != nullptr; }},
        {"ui.style", [](CObject* o) { return dynamic_cast<CStyle*>(o) != nullptr; }},
        {"ui.main-window", [](CObject* o) { return dynamic_cast<CView*>(o) != nullptr; }},
        {"ui.main-window.window-renderer", [](CObject* o) { return dynamic_cast<CWindowRenderer*>(o) != nullptr; }},
        {"ui.main-window.window-renderer.render-timer", [](CObject* o) { return dynamic_cast<CTimer*>(o) != nullptr; }},
        {"ui.main-window.window-renderer.auto-click-timer",
         [](CObject* o) { return dynamic_cast<CTimer*>(o) != nullptr; }},
        {"ui.main-window.window-renderer.cursor-timer", [](CObject* o) { return dynamic_cast<CTimer*>(o) != nullptr; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_TRUE(row.isOfClass(root->findObject(CString(row.path))));
    }

    // The main window takes the project's size and is the first of the editor's windows.
    CObject* main = root->findObject(CString("ui.main-window"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getAttrDouble("width"), 800.0);
    EXPECT_EQ(main->getAttrDouble("height"), 480.0);
    EXPECT_EQ(narrowText(main->getAttrString("palette")), "Military");
    auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
    ASSERT_NE(shared, nullptr);
    ASSERT_FALSE(shared->openWindows().isEmpty());
    EXPECT_EQ(narrowText(*shared->openWindows()[0]), "ui.main-window.window-renderer");
}

TEST_F(EditorDocumentTest, EveryTagIsARegisteredClassOrOneStillAwaited)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    for (const std::string& line : traceLinesWith("Creating CObject"))
    {
        const size_t tag = line.find("(tag \"");
        ASSERT_NE(tag, std::string::npos) << line;
        const std::string name = line.substr(tag + 6, line.find('"', tag + 6) - tag - 6);
        EXPECT_TRUE(kAwaitedTags.count(name)) << line;
    }
}

// The settings reach their readers through live references: a changed
// setting changes what the style and the windows read.
TEST_F(EditorDocumentTest, SettingsReachTheirReadersThroughLiveReferences)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    struct Row
    {
        const char* setting;
        const char* attribute;
        const char* reader;
        const char* readerAttribute;
    };
    const Row rows[] = {
        {"ui.global-data.winpos-store", "winpos-store", "ui.main-window", "is-window-position-storing-enabled"},
        {"ui.global-data.ui-shadows", "ui-shadows", "ui.style", "ui-shadows"},
        {"ui.global-data.drag-precision", "drag-precision", "ui.global-settings", "drag-precision"},
        {"ui.global-data.tablet-mode", "tablet-mode", "ui.global-settings", "tablet-mode"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.setting);
        CObject* setting = root->findObject(CString(row.setting));
        CObject* reader = root->findObject(CString(row.reader));
        ASSERT_NE(setting, nullptr);
        ASSERT_NE(reader, nullptr);
        const std::string before = narrowText(reader->getAttrString(row.readerAttribute));
        EXPECT_EQ(before, narrowText(setting->getAttrString(row.attribute)));
        const std::string changed = before == "0.25" ? "0.75" : "0.25";
        ASSERT_EQ(takeMessage(setting->setAttrValue(row.attribute, CAttrValue::fromString(changed.c_str()), true)),
                  "");
        EXPECT_EQ(narrowText(reader->getAttrString(row.readerAttribute)), changed);
        ASSERT_EQ(takeMessage(setting->setAttrValue(row.attribute, CAttrValue::fromString(before.c_str()), true)),
                  "");
    }
}

// Every bridge names a parameter of the shared definitions: each has its
// description once the editor is open, so a misspelt name fails here.
TEST_F(EditorDocumentTest, TheParameterInterfaceJoinsTheInstanceAndEveryBridgeFollowsItsParameter)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    auto* client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->groupCount(), 8);
    EXPECT_NE(dynamic_cast<CVizExchange*>(root->findObject(CString("ui.viz-exchange"))), nullptr);

    CObject* ui = root->findObject(CString("ui"));
    int32_t bridges = 0;
    for (int32_t i = 0; i < ui->getChildCount(); ++i) {
        const auto* bridge = dynamic_cast<const CParamBridge*>(ui->getChild(i));
        if (!bridge)
            continue;
        ++bridges;
        SCOPED_TRACE(narrowText(bridge->getFullName()));
        EXPECT_TRUE(bridge->hasParamInfo());
        EXPECT_GT(bridge->componentCount(), 0);
    }
    EXPECT_GE(bridges, 13);

    // The two selectors start from their parameters' defaults.
    struct Selector
    {
        const char* path;
        int32_t group;
    };
    for (const Selector& row : {Selector{"ui.groupsel", 0}, Selector{"ui.groupsel2", 1}}) {
        SCOPED_TRACE(row.path);
        const auto* selector = dynamic_cast<CParamGroupSelector*>(root->findObject(CString(row.path)));
        ASSERT_NE(selector, nullptr);
        EXPECT_TRUE(selector->isActive);
        EXPECT_EQ(selector->currentGroup(), row.group);
    }
    struct Controller
    {
        const char* path;
        int32_t bridges;
    };
    for (const Controller& row : {Controller{"ui.group-controller", 2}, Controller{"ui.uistyle-group-controller", 1}}) {
        SCOPED_TRACE(row.path);
        const auto* controller = dynamic_cast<CParamGroupController*>(root->findObject(CString(row.path)));
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->bridgeCount(), row.bridges);
        for (int32_t i = 0; i < row.bridges; ++i)
            EXPECT_NE(controller->bridgeAt(i), nullptr);
    }
}

} // namespace
} // namespace zyn
