#pragma once

// What every editor benchmark starts from: the application as the module
// starts it (every element class, the real shared definitions, the timers'
// and windows' classes), its settings in a folder of its own, the instance's
// audio side, and a shown 800 x 480 host window on the headless desktop to
// open the editor's real document in, joined to that audio side.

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
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CUIControlsElementClassTable.h"

#include "Tests/Support/Instance/CEditorAudioSide.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zyn {

// A benchmark's set-up cannot go on after a failure: the error's lines go to
// the trace and the program stops.
inline void benchMustSucceed(CError* error)
{
    if (error) {
        CError::logAndDelete(error);
        std::abort();
    }
}

// One T for the program, made at its first use: a benchmark runs its
// functions more than once.
template <class T>
T& benchOnce()
{
    static T instance;
    return instance;
}

class CEditorBenchSession
{
public:
    explicit CEditorBenchSession(const char16_t* hostClass) : m_hostClass(hostClass)
    {
        m_folder = test::tempRoot() / ("zyn-editor-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        const std::u16string user = (m_folder / "user").u16string();
        const std::u16string common = (m_folder / "common").u16string();
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
        for (const CElementClassRow* table :
             {CElementClassTable::rows(), COtherElementClassTable::rows(), CAudioElementClassTable::rows(),
              CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
            for (const CElementClassRow* row = table; row->factory; ++row)
                m_rows.push_back(*row);
        m_rows.push_back({nullptr, nullptr, nullptr});
        m_app = std::make_unique<CApplication>(m_rows.data(), g_resourceDirectory);
        benchMustSucceed(m_app->init());
        benchMustSucceed(CTimerClass::instance().init("Zynthar Brisal BSQ vst "));
        benchMustSucceed(CWindowClass::instance().init("Zynthar Brisal BSQ vst "));
        benchMustSucceed(audio.open());
        if (CSysWindow::registerClass(m_hostClass, &CSysWindow::defaultProc, 0) != 0)
            std::abort();
        CWindowSpec spec;
        spec.className = m_hostClass;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        if (!host)
            std::abort();
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
    }
    CEditorBenchSession(const CEditorBenchSession&) = delete;
    CEditorBenchSession& operator=(const CEditorBenchSession&) = delete;

    ~CEditorBenchSession()
    {
        audio.close();
        CSysWindow::destroy(host);
        CSysWindow::unregisterClass(m_hostClass);
        m_app.reset();
        CAppDataFolders::clearOverride();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The editor as a host opens it: the document loaded into a fresh root
    // joined to the audio side inside the host window, the main window
    // created and its first full frame drawn.
    CObject* openEditor()
    {
        auto* root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        benchMustSucceed(root->setAttrPtr("BaseConnectorRootPtr", &audio.audioRoot));
        benchMustSucceed(root->setAttrPtr("ParentWindow", host));
        benchMustSucceed(root->loadDefinition("UserInterface.xml", true));
        CWindowRenderer* renderer = mainRenderer(root);
        CObject* main = root->findObject(CString("ui.main-window"));
        if (!renderer || !main)
            std::abort();
        benchMustSucceed(renderer->renderPass());
        benchMustSucceed(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height")));
        benchMustSucceed(renderer->renderPass());
        CMessageQueue::pump();
        return root;
    }
    static CWindowRenderer* mainRenderer(CObject* root)
    {
        return dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
    }
    static void closeEditor(CObject* root)
    {
        CObject::destroyTree(root);
        CMessageQueue::pump();
    }

    CEditorAudioSide audio;
    void* host = nullptr;

private:
    const char16_t* m_hostClass;
    std::filesystem::path m_folder;
    std::vector<CElementClassRow> m_rows;
    std::unique_ptr<CApplication> m_app;
};

} // namespace zyn
