#pragma once

// Plug-in instances built in-process as the module builds them, with a host
// callback that records what the instance asks of its host, and an editor
// side (root, client connector, interface client) joined to an instance as
// the editor joins it. The library is started once per test program, with
// the application-data stores redirected into a temporary folder.

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/CModuleStartup.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/LibraryStartup.h"
#include "Other/CAudioInterfaceVizProcessor.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zyn::test {

// What instances asked of the host, in order.
struct CHostCall
{
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
};

class CRecordingHost
{
public:
    static CRecordingHost& instance()
    {
        static CRecordingHost host;
        return host;
    }

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
    {
        CRecordingHost& host = instance();
        std::lock_guard<std::mutex> hold(host.m_lock);
        host.m_calls.push_back({effect, opcode, index, value});
        switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetProductString:
        case audioMasterGetVendorString:
            if (ptr)
                static_cast<char*>(ptr)[0] = 0;
            return 0;
        default: return 0;
        }
    }

    // The calls of one instance with that opcode since the last clear.
    std::vector<CHostCall> calls(AEffect* effect, int32_t opcode)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<CHostCall> found;
        for (const CHostCall& call : m_calls)
            if (call.effect == effect && call.opcode == opcode)
                found.push_back(call);
        return found;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.clear();
    }

private:
    std::mutex m_lock;
    std::vector<CHostCall> m_calls;
};

// The instance, with what the tests read of its insides.
class CTestWrapper : public CAudioWrapperVST
{
public:
    CTestWrapper() : CAudioWrapperVST(&CRecordingHost::callback) {}
    CObject** rootSlot() { return &m_root; }
    int32_t setWindowSize(int32_t width, int32_t height) override
    {
        sizes.emplace_back(width, height);
        return 1;
    }
    int32_t syncWindowSizeForTest() { return syncWindowSize(); }

    std::vector<std::pair<int32_t, int32_t>> sizes;
};

// The library started as the module starts it; the stores write below a
// temporary folder that goes at the end of the program.
class CWrapperTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folders = std::make_unique<CTempAppDataFolders>("wrapper");
        CError* error = CModuleStartup::start();
        ASSERT_EQ(error, nullptr);
    }
    void TearDown() override
    {
        destroyApplication();
        m_folders.reset();
    }

private:
    std::unique_ptr<CTempAppDataFolders> m_folders;
};

// Visualisation messages as the editor's viz exchange receives them.
class CVizRecorder : public CAudioInterfaceVizProcessor
{
public:
    void startViz() override { calls.push_back("start"); }
    void stopViz() override { calls.push_back("stop"); }
    void clearClient() override { calls.push_back("clear"); }
    ZYN_MUST_CHECK CError* vizData(CInputStream&) override { return nullptr; }
    ZYN_MUST_CHECK CError* exportSlotNames(CInputStream&) override { return nullptr; }
    double getVizRate() override { return 30.0; }

    std::vector<std::string> calls;
};

// An editor joined to an instance: its root points at the instance's root.
class CTestEditor
{
public:
    explicit CTestEditor(CTestWrapper& wrapper)
    {
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        EXPECT_EQ(root->setAttrPtr("BaseConnectorRootPtr", wrapper.rootSlot()), nullptr);
        CObject* ui = nullptr;
        EXPECT_EQ(root->addChild(ui, "ui:ui-event-bridge", "ui", false), nullptr);
        CAttrMap connectorAttrs;
        connectorAttrs.setText("base-connector", "plugin.interface-base-connector");
        CParamInterfaceClientConnectorUni* connector = nullptr;
        EXPECT_EQ(ui->createChild(connector, "other:param-interface-client-connector-uni", "interface-client-connector",
                                  false, nullptr, &connectorAttrs),
                  nullptr);
        CAttrMap clientAttrs;
        clientAttrs.setText("client-connector", "^interface-client-connector");
        EXPECT_EQ(ui->createChild(client, "audio:interface-client", "interface-client", false, nullptr, &clientAttrs),
                  nullptr);
        if (client)
            client->setVizProcessor(&viz);
    }
    ~CTestEditor()
    {
        if (client)
            client->setVizProcessor(nullptr);
        CObject::destroyTree(root);
    }
    CTestEditor(const CTestEditor&) = delete;
    CTestEditor& operator=(const CTestEditor&) = delete;

    // Runs what the audio side queued for the editor.
    std::vector<std::string> takeViz()
    {
        CMessageQueue::pump();
        std::vector<std::string> taken;
        taken.swap(viz.calls);
        return taken;
    }

    CObject* root = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CVizRecorder viz;
};

// A new initialised instance; null (with a test failure) when it fails.
inline std::unique_ptr<CTestWrapper> makeInstance()
{
    auto wrapper = std::make_unique<CTestWrapper>();
    CError* error = wrapper->init();
    if (error) {
        CString text;
        CError::takeText(error, text, true);
        text.narrow();
        ADD_FAILURE() << text.chars();
        return nullptr;
    }
    return wrapper;
}

} // namespace zyn::test
