#pragma once

// What every editor benchmark starts from: the application as the module
// starts it (every element class, the real shared definitions, the timers'
// and windows' classes), its settings in a folder of its own, the instance's
// audio side, and a shown 800 x 480 host window on the headless desktop to
// open the editor's real document in, joined to that audio side.

#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTimerClass.h"
#include "Core/ResourceDirectory.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Support/Instance/CAllElementClasses.h"
#include "Tests/Support/Instance/CEditorAudioSide.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <cstdlib>
#include <memory>
#include <string>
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
        m_folders = std::make_unique<CTempAppDataFolders>("editor-bench");
        m_app = std::make_unique<CApplication>(CAllElementClasses::rows(), g_resourceDirectory);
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
        m_folders.reset();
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
    std::unique_ptr<CTempAppDataFolders> m_folders;
    std::unique_ptr<CApplication> m_app;
};

} // namespace zyn
