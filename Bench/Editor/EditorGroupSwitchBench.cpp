// A channel-group switch in the editor's real document joined to the real
// audio side: the edit group's selector picks the other group, every
// ui-param of the document follows it to its bridge's values of that group,
// and the main window lays out and draws the frame that shows it, on the
// headless desktop. Target: under 2 ms.
//
// On a shared, loaded machine read the fastest of several repetitions:
// --benchmark_repetitions=10

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContextObject.h"
#include "Core/CApplication.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CTimerClass.h"
#include "Core/ResourceDirectory.h"
#include "Other/COtherElementClassTable.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIElementClassTable.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CUIControlsElementClassTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zyn {
namespace {

void mustWork(CError* error)
{
    if (error) {
        for (int32_t i = 0; i < error->lineCount(); ++i) {
            CString line = error->line(i);
            line.narrow();
            std::fprintf(stderr, "%s\n", line.chars());
        }
        delete error;
        std::abort();
    }
}

const char16_t* const kGroupBenchHostClass = u"ZynEditorGroupBenchHostWindow";

// The project's channels and groups, as the wrapper answers them.
class CGroupBenchDataProvider : public CAudioInterfaceDataProvider
{
public:
    uint32_t getInternalChannelCount() override { return 16; }
    uint32_t getGroupCount() override { return 8; }
    uint32_t getInputChannelCount() override { return 2; }
    uint32_t getOutputChannelCount() override { return 2; }
    uint32_t getSidechainChannelCount() override { return 0; }
    double getSampleRate() override { return 48000.0; }
    void beginParamEdit(CAudioParam*, int32_t, int32_t) override {}
    void endParamEdit(CAudioParam*, int32_t, int32_t) override {}
    void importChannelLabels() override {}
};

// The parameters the processes describe at the first block, described now.
void describeParams(CAudioParamCollector& collector, const CObject& definition)
{
    for (int32_t i = 0; i < definition.getChildCount(); ++i) {
        const CObject* child = definition.getChild(i);
        if (const auto* def = dynamic_cast<const CAudioParamDef*>(child)) {
            CString name("plugin");
            name.append(def->getFullName().mid(CString("audio").length()));
            CAudioParam* param = collector.getParam(name);
            if (param && !param->info().isValid())
                param->setInfo(def->info(), nullptr, CAudioParamChangeContext());
        }
        describeParams(collector, *child);
    }
}

// The application as the module starts it, the instance's audio side from
// the real shared definitions, and the editor's document opened in a shown
// host window, its main window drawn once.
struct GroupSwitchEditor
{
    GroupSwitchEditor()
    {
        folder = std::filesystem::temp_directory_path() / ("zyn-group-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::u16string user = (folder / "user").u16string();
        const std::u16string common = (folder / "common").u16string();
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
        for (const CElementClassRow* table :
             {CElementClassTable::rows(), COtherElementClassTable::rows(), CAudioElementClassTable::rows(),
              CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
            for (const CElementClassRow* row = table; row->factory; ++row)
                rows.push_back(*row);
        rows.push_back({nullptr, nullptr, nullptr});
        app = std::make_unique<CApplication>(rows.data(), g_resourceDirectory);
        mustWork(app->init());
        mustWork(CTimerClass::instance().init("Zynthar Brisal BSQ vst "));
        mustWork(CWindowClass::instance().init("Zynthar Brisal BSQ vst "));
        openAudioSide();
        if (CSysWindow::registerClass(kGroupBenchHostClass, &CSysWindow::defaultProc, 0) != 0)
            std::abort();
        CWindowSpec spec;
        spec.className = kGroupBenchHostClass;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        if (!host)
            std::abort();
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);

        editor = new CObject();
        editor->initBase();
        editor->setNotifyServer(new CNotifyServer());
        mustWork(editor->setAttrPtr("BaseConnectorRootPtr", &audioRoot));
        mustWork(editor->setAttrPtr("ParentWindow", host));
        mustWork(editor->loadDefinition("UserInterface.xml", true));
        renderer = dynamic_cast<CWindowRenderer*>(editor->findObject(CString("ui.main-window.window-renderer")));
        selector = dynamic_cast<CParamGroupSelector*>(editor->findObject(CString("ui.groupsel")));
        CObject* main = editor->findObject(CString("ui.main-window"));
        if (!renderer || !selector || !main)
            std::abort();
        mustWork(renderer->renderPass());
        mustWork(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height")));
        mustWork(renderer->renderPass());
        CMessageQueue::pump();
    }

    void openAudioSide()
    {
        mustWork(CApplication::initRootObject(audioRoot, CString()));
        CObject* plugin = nullptr;
        mustWork(audioRoot->createChild(plugin, CString("plugin"), CString("plugin"), true, nullptr, nullptr));
        COrvikContextObject* context = nullptr;
        CAudioEnv* env = nullptr;
        CAudioParamCollector* collector = nullptr;
        CAudioInterfaceBase* base = nullptr;
        CAudioProcessDefBase* mainDef = nullptr;
        mustWork(audioRoot->findObjectChecked(context, CString("plugin.orvik-context")));
        mustWork(audioRoot->findObjectChecked(env, CString("plugin.audio-env")));
        mustWork(audioRoot->findObjectChecked(collector, CString("plugin.param-collector")));
        mustWork(audioRoot->findObjectChecked(base, CString("plugin.interface-base")));
        mustWork(audioRoot->findObjectChecked(mainDef, CString("shared::audio.modMain")));
        const CAudioCreationContext creation{env, context->context(), collector};
        mustWork(mainDef->createProcess(&mainProcess, CString("plugin.modMain"), creation, 0.0, 0, 0, {}));
        describeParams(*collector, *mainDef);
        base->setDataProvider(&provider);
    }

    ~GroupSwitchEditor()
    {
        CObject::destroyTree(editor);
        CMessageQueue::pump();
        if (mainProcess)
            mainProcess->disconnect();
        delete mainProcess;
        CObject::destroyTree(audioRoot);
        CSysWindow::destroy(host);
        CSysWindow::unregisterClass(kGroupBenchHostClass);
        app.reset();
        CAppDataFolders::clearOverride();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::vector<CElementClassRow> rows;
    std::unique_ptr<CApplication> app;
    CGroupBenchDataProvider provider;
    CObject* audioRoot = nullptr;
    CAudioProcessBase* mainProcess = nullptr;
    void* host = nullptr;
    CObject* editor = nullptr;
    CWindowRenderer* renderer = nullptr;
    CParamGroupSelector* selector = nullptr;
};

// Once for the program: the benchmark runs its function more than once.
GroupSwitchEditor& groupSwitchEditor()
{
    static GroupSwitchEditor instance;
    return instance;
}

void BM_GroupSwitchRelayoutAndRedraw(benchmark::State& state)
{
    GroupSwitchEditor& editor = groupSwitchEditor();
    int32_t next = 1;
    for (auto _ : state) {
        mustWork(editor.selector->selectGroup(next));
        mustWork(editor.renderer->renderPass());
        if (editor.selector->currentGroup() != next) {
            state.SkipWithError("the edit group stayed where it was");
            break;
        }
        next = 1 - next;
    }
}
BENCHMARK(BM_GroupSwitchRelayoutAndRedraw)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
