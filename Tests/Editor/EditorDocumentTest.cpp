// The editor's definition document as the module embeds it, loaded into an
// editor root with the real shared definitions and every element class.

#include "Tests/Editor/CEditorDocumentFixture.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamChange.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"
#include "Platform/CMessageQueue.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CStyle.h"
#include "UI/CTextView.h"
#include "UI/CUIParam.h"
#include "UI/CView.h"
#include "UI/CVizExchange.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowOpener.h"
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

// Every text view of the window, those the document writes and those code
// makes from its templates (a ruler's labels, named "label", "label#1" ...),
// carries its own full name for the references of what it holds.
TEST_F(EditorDocumentTest, EveryTextViewNamesItselfInItsLabelFullName)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    auto* renderer = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    int32_t textViews = 0;
    bool madeByCode = false;
    for (CObject* object : objectsOf(root->findObject(CString("ui.main-window")))) {
        if (!dynamic_cast<CTextView*>(object))
            continue;
        ++textViews;
        const std::string name = narrowText(object->getFullName());
        madeByCode = madeByCode || name.find("label#") != std::string::npos;
        EXPECT_EQ(narrowText(object->getAttrString("label-full-name")), name);
    }
    EXPECT_GT(textViews, 0);
    EXPECT_TRUE(madeByCode);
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

// A state switch built under "ui" as the loader builds one: its attributes,
// its "ui:state-data" children with theirs, then its life steps. "" or the
// error of its set-up.
std::string buildStateSwitch(CObject* ui, const char* name,
                             const std::vector<std::pair<const char*, const char*>>& attrs,
                             const std::vector<std::vector<std::pair<const char*, const char*>>>& states)
{
    CObject* made = nullptr;
    if (CError* error = ui->addChild(made, CString("ui:state-switch"), CString(name), false))
        return takeMessage(error);
    for (const auto& [attr, text] : attrs)
        EXPECT_EQ(takeMessage(made->storeAttr(CString(attr), CString(text), false)), "");
    CError* error = made->init();
    if (!error)
        error = made->applyAttrs();
    for (size_t i = 0; !error && i < states.size(); ++i) {
        CObject* state = nullptr;
        error = made->addChild(state, CString("ui:state-data"), CString(("s" + std::to_string(i)).c_str()), false);
        for (const auto& [attr, text] : states[i])
            if (!error)
                error = state->storeAttr(CString(attr), CString(text), false);
        if (!error)
            error = state->init();
        if (!error)
            error = state->applyAttrs();
        if (!error)
            error = state->initChilds();
    }
    if (!error)
        error = made->initChilds();
    return takeMessage(error);
}

// A condition names its bridge by any path: the switch reads it by its full
// name through one ui-param per bridge, following the switch's "element".
TEST_F(EditorDocumentTest, StateSwitchConditionsShareOneUIParamPerBridgeHoweverTheyNameIt)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    CObject* ui = root->findObject(CString("ui"));
    CObject* target = nullptr;
    ASSERT_EQ(takeMessage(ui->addChild(target, CString("core:object"), CString("switch-target"), false)), "");
    ASSERT_EQ(buildStateSwitch(ui, "switch", {{"bridge", "/ui.gains-bridge"}, {"element", "2"}},
                               {{{"if", "^host-offline-bridge=1|ui.host-offline-bridge[0]=1 2"},
                                 {"state-attrs", "held"},
                                 {"state-target", "ui.switch-target"},
                                 {"held", "offline"}},
                                {{"if", "-1"},
                                 {"state-attrs", "held"},
                                 {"state-target", "ui.switch-target"},
                                 {"held", "cut"}},
                                {{"state-attrs", "held"}, {"state-target", "ui.switch-target"}, {"held", "none"}}}),
              "");
    CObject* made = ui->findObject(CString(".switch"));
    int32_t params = 0;
    for (int32_t i = 0; i < made->getChildCount(); ++i)
        params += dynamic_cast<CUIParam*>(made->getChild(i)) != nullptr;
    EXPECT_EQ(params, 2);
    EXPECT_EQ(narrowText(target->getAttrString("held")), "none");

    // Element 2 of the band gains, through the switch's "element".
    auto* gains = dynamic_cast<CParamBridge*>(root->findObject(CString("ui.gains-bridge")));
    ASSERT_NE(gains, nullptr);
    const double cut = -1.0;
    gains->setPlainValues(0, 2, 1, &cut, false);
    CMessageQueue::pump();
    EXPECT_EQ(narrowText(target->getAttrString("held")), "cut");
    ASSERT_EQ(takeMessage(made->setAttrInt(CString("element"), 3, true)), "");
    EXPECT_EQ(narrowText(target->getAttrString("held")), "none");

    // The element applies to every input: back to element 0 of both.
    ASSERT_EQ(takeMessage(made->setAttrInt(CString("element"), 0, true)), "");
    auto* offline = dynamic_cast<CParamBridge*>(root->findObject(CString("ui.host-offline-bridge")));
    ASSERT_NE(offline, nullptr);
    const double on = 1.0;
    offline->setPlainValues(0, 0, 1, &on, false);
    CMessageQueue::pump();
    EXPECT_EQ(narrowText(target->getAttrString("held")), "offline");

    // A condition on an object that is no bridge fails the switch.
    EXPECT_EQ(buildStateSwitch(ui, "bad-switch", {},
                               {{{"if", "ui.window-shared-data=1"},
                                 {"state-attrs", "held"},
                                 {"state-target", "ui.switch-target"},
                                 {"held", "x"}}}),
              "Incompatible type of object 'ui.window-shared-data' ('ui.window-shared-data')");
}

// The audio side's host-offline parameter, set as the wrapper sets it when
// the host starts or stops rendering off-line, reaches the indicator through
// the real interface client, its bridge and the state switch's ui-param.
TEST_F(EditorDocumentTest, TheOffLineIndicatorShowsOnlyWhileTheHostRendersOffLine)
{
    const std::string opened = open();
    if (opened.find("Unable to create window") != std::string::npos)
        GTEST_SKIP() << "the main window needs a display here: " << opened;
    ASSERT_EQ(opened, "");
    CObject* frame = root->findObject(CString("ui.main-window.background.title.title-panel.offline-holder.frame"));
    ASSERT_NE(frame, nullptr);
    CAudioParamCollector* collector = nullptr;
    ASSERT_EQ(takeMessage(instance->audioRoot->findObjectChecked(collector, CString("plugin.param-collector"))), "");
    CAudioParam* offline = collector->getParam(CString("plugin.modMain.host-offline"));
    ASSERT_NE(offline, nullptr);
    // One ui-param watches the bridge.
    const CObject* stateSwitch =
        root->findObject(CString("ui.main-window.background.title.title-panel.offline-switch"));
    ASSERT_NE(stateSwitch, nullptr);
    EXPECT_NE(stateSwitch->findChild(CString("ui-param-dynamic")), nullptr);

    EXPECT_TRUE(frame->getAttrBool("is-hidden"));
    for (const double value : {1.0, 0.0, 1.0, 0.0}) {
        SCOPED_TRACE(value);
        CAudioParamChange change;
        change.layout = offline->info().layout();
        change.elementCount = 1;
        change.values = &value;
        change.source = offline;
        offline->setValues(change, nullptr, CAudioParamChangeContext());
        CMessageQueue::pump();
        EXPECT_EQ(frame->getAttrBool("is-hidden"), value == 0.0);
    }
}

} // namespace
} // namespace zyn
