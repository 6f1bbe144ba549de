#pragma once

#include "Core/CApplication.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CTimerClass.h"
#include "Core/CTrace.h"
#include "Core/ResourceDirectory.h"
#include "UI/CUIClock.h"
#include "UI/CWindowClass.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Support/Instance/CAllElementClasses.h"
#include "Tests/Support/Instance/CEditorAudioSide.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zyn {

// The application as the module starts it, with every element class and the
// real shared definitions, once for the test program. The settings stores
// live in a temporary folder, so no test touches the user's settings.
class CEditorApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folders = std::make_unique<CTempAppDataFolders>("editor-app-data");
        m_app = std::make_unique<CApplication>(CAllElementClasses::rows(), g_resourceDirectory);
        ASSERT_EQ(takeMessage(m_app->init()), "");
        initWindowClasses();
    }
    void TearDown() override
    {
        m_app.reset();
        m_folders.reset();
    }

    // The timers' and the windows' classes, as the module registers them at
    // start (again after a test reset the desktop).
    static void initWindowClasses()
    {
        ASSERT_EQ(takeMessage(CTimerClass::instance().init("Zynthar Brisal BSQ vst ")), "");
        ASSERT_EQ(takeMessage(CWindowClass::instance().init("Zynthar Brisal BSQ vst ")), "");
    }

private:
    std::unique_ptr<CTempAppDataFolders> m_folders;
    std::unique_ptr<CApplication> m_app;
};

// The wrapper's answers to the interface base: the project's channels and
// groups.
using CEditorTestDataProvider = CEditorAudioSideProvider;

// The instance's audio side that an editor joins (shared with the editor
// benchmarks), opened with the error's lines as a text.
class CEditorTestInstance : public CEditorAudioSide
{
public:
    std::string open() { return takeMessage(CEditorAudioSide::open()); }
};

// An editor root as the editor builds it: its own notify server, the host's
// window and the instance it joins, then the editor document loaded into it.
class CEditorDocumentFixture : public ::testing::Test
{
protected:
    void TearDown() override { close(); }

    // "" or the error's lines; the trace of the load stays in `trace`.
    std::string open(void* parentWindow = nullptr)
    {
        close();
        trace = std::make_unique<CTraceCapture>();
        instance = std::make_unique<CEditorAudioSide>();
        if (CError* error = instance->open())
            return takeMessage(error);
        return openEditor(parentWindow);
    }

    // The editor opened on the instance there is, as a host opens it again
    // after closing it; "" or the error's lines.
    std::string openEditor(void* parentWindow = nullptr)
    {
        closeEditor();
        holdInterfaceClock();
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        if (CError* error = root->setAttrPtr("BaseConnectorRootPtr", &instance->audioRoot))
            return takeMessage(error);
        if (parentWindow)
            if (CError* error = root->setAttrPtr("ParentWindow", parentWindow))
                return takeMessage(error);
        return takeMessage(root->loadDefinition("UserInterface.xml", true));
    }

    // The editor goes first: it leaves the instance's interface.
    void close()
    {
        closeEditor();
        instance.reset();
    }
    // The editor closed as a host closes it; the instance stays.
    void closeEditor()
    {
        if (root)
            CObject::destroyTree(root);
        root = nullptr;
        CUIClock::release();
    }

    // The interface clock stands still from before an editor is built until
    // it is closed, a little later than any editor before it: render passes
    // take the held time instead of the machine's. Fades, slides and the
    // short grace a freshly focused field has against a focus loss then
    // move only when a test lets interface time pass, so nothing a test
    // reads depends on how fast the machine ran the steps before.
    static void holdInterfaceClock()
    {
        const double start = CUIClock::now() + 10.0;
        CUIClock::set(start);
        CUIClock::hold(start);
    }
    // Interface time passing by that much: what started earlier moves on at
    // the next render pass, and what a handler starts now starts then.
    static void passInterfaceTime(double seconds)
    {
        const double later = CUIClock::now() + seconds;
        CUIClock::set(later);
        CUIClock::hold(later);
    }

    // The object and every object below it, each before its children.
    static std::vector<CObject*> objectsOf(CObject* top)
    {
        std::vector<CObject*> found;
        std::vector<CObject*> pending{top};
        while (!pending.empty()) {
            CObject* object = pending.back();
            pending.pop_back();
            if (!object)
                continue;
            found.push_back(object);
            for (int32_t i = 0; i < object->getChildCount(); ++i)
                pending.push_back(object->getChild(i));
        }
        return found;
    }

    // The trace lines holding the text.
    std::vector<std::string> traceLinesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line : trace->lines)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

    std::unique_ptr<CEditorAudioSide> instance;
    CObject* root = nullptr;
    std::unique_ptr<CTraceCapture> trace;
};

} // namespace zyn
