// How long the editor takes to open: its document loaded into a fresh root
// inside a host window, the main window created and its first full frame
// drawn, on the headless desktop. The closing is outside the timing.

#include "Audio/CAudioElementClassTable.h"
#include "Core/CApplication.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTimerClass.h"
#include "Core/ResourceDirectory.h"
#include "Other/COtherElementClassTable.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zyn {
namespace {

void mustSucceed(CError* error)
{
    if (error) {
        CError::logAndDelete(error);
        std::abort();
    }
}

const char16_t* const kBenchHostClass = u"ZynEditorBenchHostWindow";

// The application as the module starts it, its settings in a folder of its
// own, and a shown host window to open the editor in.
struct EditorBenchEnvironment
{
    EditorBenchEnvironment()
    {
        folder = std::filesystem::temp_directory_path() / ("zyn-editor-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::u16string user = (folder / "user").u16string();
        const std::u16string common = (folder / "common").u16string();
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
        for (const CElementClassRow* table : {CElementClassTable::rows(), COtherElementClassTable::rows(),
                                              CAudioElementClassTable::rows(), CUIElementClassTable::rows(),
                                              CUIControlsElementClassTable::rows()})
            for (const CElementClassRow* row = table; row->factory; ++row)
                rows.push_back(*row);
        rows.push_back({nullptr, nullptr, nullptr});
        app = std::make_unique<CApplication>(rows.data(), g_resourceDirectory);
        mustSucceed(app->init());
        mustSucceed(CTimerClass::instance().init("Zynthar Brisal BSQ vst "));
        mustSucceed(CWindowClass::instance().init("Zynthar Brisal BSQ vst "));
        if (CSysWindow::registerClass(kBenchHostClass, &CSysWindow::defaultProc, 0) != 0)
            std::abort();
        CWindowSpec spec;
        spec.className = kBenchHostClass;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        if (!host)
            std::abort();
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
    }

    ~EditorBenchEnvironment()
    {
        CSysWindow::destroy(host);
        CSysWindow::unregisterClass(kBenchHostClass);
        app.reset();
        CAppDataFolders::clearOverride();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::vector<CElementClassRow> rows;
    std::unique_ptr<CApplication> app;
    void* host = nullptr;
};

EditorBenchEnvironment& environment()
{
    static EditorBenchEnvironment instance;
    return instance;
}

void BM_EditorOpen(benchmark::State& state)
{
    EditorBenchEnvironment& env = environment();
    for (auto _ : state) {
        CObject* root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        mustSucceed(root->setAttrPtr("ParentWindow", env.host));
        mustSucceed(root->loadDefinition("UserInterface.xml", true));
        auto* renderer = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
        CObject* main = root->findObject(CString("ui.main-window"));
        if (!renderer || !main)
            std::abort();
        mustSucceed(renderer->renderPass());
        mustSucceed(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height")));
        mustSucceed(renderer->renderPass());
        CMessageQueue::pump();

        state.PauseTiming();
        CObject::destroyTree(root);
        CMessageQueue::pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
