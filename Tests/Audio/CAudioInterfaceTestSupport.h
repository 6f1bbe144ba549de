/*
 * Builds an instance with an interface base and lets tests open editors on it, without the real
 * wrapper. The fixture embeds a factory bank, loads the shared definitions, creates the plugin
 * from its template and gives the parameters their descriptions; a test then calls startInterface
 * and openEditor. Messages from the base run through the spy client, which logs them and passes
 * them on, and end in the recording listeners, which turn them into text or copied values that can
 * be compared. Teardown runs the other way: editors first, then the instance, then the shared
 * definitions.
 */
#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CApplication.h"
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/COtherElementClassTable.h"
#include "Other/CParamInterfaceBaseConnectorUni.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Audio/CAudioClassTablesTestSupport.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Core/CTestBridgeWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zyn {

// The wrapper's side of the interface base, with the values a test sets,
// and what the base asked of it.
class CTestDataProvider : public CAudioInterfaceDataProvider
{
public:
    uint32_t getInternalChannelCount() override { return internalChannels; }
    uint32_t getGroupCount() override { return groups; }
    uint32_t getInputChannelCount() override { return inputs; }
    uint32_t getOutputChannelCount() override { return outputs; }
    uint32_t getSidechainChannelCount() override { return sidechains; }
    double getSampleRate() override { return sampleRate; }
    void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        edits.push_back("begin " + narrowText(param->name()) + " " + std::to_string(group) + " " +
                        std::to_string(element));
    }
    void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        edits.push_back("end " + narrowText(param->name()) + " " + std::to_string(group) + " " +
                        std::to_string(element));
    }
    void importChannelLabels() override { ++imports; }

    uint32_t internalChannels = 8;
    uint32_t groups = 2;
    uint32_t inputs = 6;
    uint32_t outputs = 4;
    uint32_t sidechains = 0;
    double sampleRate = 48000.0;
    // One line per begin or end, in the order of the calls. A line ends with group and element, so
    // an edit of element 3 in group 1 ends in "1 3".
    std::vector<std::string> edits;
    int imports = 0;
};

// The interface client of the editor definitions, logging the name of every
// message of the base it runs (the real handlers then run).
class CSpyInterfaceClient : public CAudioInterfaceClient
{
public:
    ZYN_MUST_CHECK CError* updateUndoHistory() override
    {
        // The name is logged before the real handler runs, so a message is on record even if its
        // handler returns an error. That error goes on to the caller unchanged, and the other
        // overrides work the same way.
        received.push_back("update-undo-history");
        return CAudioInterfaceClient::updateUndoHistory();
    }
    ZYN_MUST_CHECK CError* updateParamInfo() override
    {
        received.push_back("update-param-info");
        return CAudioInterfaceClient::updateParamInfo();
    }
    ZYN_MUST_CHECK CError* updateParam() override
    {
        received.push_back("update-param");
        return CAudioInterfaceClient::updateParam();
    }
    ZYN_MUST_CHECK CError* updateRegistry() override
    {
        received.push_back("update-registry");
        return CAudioInterfaceClient::updateRegistry();
    }
    ZYN_MUST_CHECK CError* registryData() override
    {
        received.push_back("registry-data");
        return CAudioInterfaceClient::registryData();
    }
    ZYN_MUST_CHECK CError* updateInternalChannelCount() override
    {
        received.push_back("update-internal-channel-count");
        return CAudioInterfaceClient::updateInternalChannelCount();
    }
    ZYN_MUST_CHECK CError* updateGroupCount() override
    {
        received.push_back("update-group-count");
        return CAudioInterfaceClient::updateGroupCount();
    }
    ZYN_MUST_CHECK CError* updateIOChannelCounts() override
    {
        received.push_back("update-io-channel-counts");
        return CAudioInterfaceClient::updateIOChannelCounts();
    }
    ZYN_MUST_CHECK CError* updateSampleRate() override
    {
        received.push_back("update-sample-rate");
        return CAudioInterfaceClient::updateSampleRate();
    }

    ZYN_MUST_CHECK CError* clearClient() override
    {
        received.push_back("clear-client");
        return CAudioInterfaceClient::clearClient();
    }
    ZYN_MUST_CHECK CError* startViz() override
    {
        received.push_back("start-viz");
        return CAudioInterfaceClient::startViz();
    }
    ZYN_MUST_CHECK CError* stopViz() override
    {
        received.push_back("stop-viz");
        return CAudioInterfaceClient::stopViz();
    }
    ZYN_MUST_CHECK CError* vizData() override
    {
        received.push_back("viz-data");
        return CAudioInterfaceClient::vizData();
    }
    ZYN_MUST_CHECK CError* exportSlotNames() override
    {
        received.push_back("export-slot-names");
        return CAudioInterfaceClient::exportSlotNames();
    }

    // Names in the order in which the handlers ran. Nothing here empties the list, so a test that
    // looks at one action has to clear it first.
    std::vector<std::string> received;
};

// An editor object following one parameter: the description it holds and
// every change it was given.
class CRecordingParamListener : public CParamInterfaceParamListener
{
public:
    // Holds its own copy of the values, as the change passed to paramValues only points at memory
    // owned by someone else.
    struct Change
    {
        int32_t group;
        int32_t first;
        int32_t count;
        bool truncate;
        std::vector<double> values;
    };

    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override
    {
        CError* e = info.load(in);
        // The event depends on what was loaded, not on the error: a description that arrives but
        // is not valid is recorded as "info invalid".
        events.push_back(info.isValid() ? "info" : "info invalid");
        return e;
    }
    void paramValues(const CAudioParamChange& change) override
    {
        Change c{change.group, change.firstElement, change.elementCount, change.truncate, {}};
        // Values are copied as doubles only for an untyped layout; a typed or missing block leaves
        // the vector empty. The length is elements times element size, so 3 elements of size 2
        // give 6 doubles. The cast makes the product 64 bits wide before it is used as a pointer
        // offset.
        if (change.values && !change.layout.isTyped())
            c.values.assign(change.values, change.values + int64_t(change.elementCount) * change.layout.elementSize);
        changes.push_back(c);
        events.push_back("values " + std::to_string(change.group));
    }

    CAudioParamInfo info;
    std::vector<Change> changes;
    // Keeps descriptions and values in one sequence, which the separate info and changes members
    // cannot show.
    std::vector<std::string> events;
};

// An editor object following a registry: the lists, presets and banks it
// was given, one line each.
class CRecordingRegistryListener : public CParamInterfaceRegistryListener
{
public:
    void registryListenStarted() override { lines.push_back("started"); }
    void updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                        int32_t current) override
    {
        std::string line = std::string(isFactory ? "factory " : "session ") + narrowText(registryId) + " " +
                           std::to_string(current);
        // Names are joined with single spaces, so a name containing a space cannot be told from
        // two names in the recorded line.
        for (const CString* name : names)
            line += " " + narrowText(*name);
        lines.push_back(line);
    }
    void registryPresetData(uint32_t tag, const CAudioPreset& preset) override
    {
        lines.push_back("preset " + std::to_string(tag) + " " + narrowText(preset.name()));
        // The whole preset is kept as bytes, so that two presets with the same name can still be
        // compared by content. The index here counts presets only and differs from the index in
        // lines once other calls are recorded.
        presets.push_back(presetBytes(preset));
    }
    void registryBankData(uint32_t tag, const CAudioPresetBank& bank) override
    {
        // Only the number of presets in the bank is recorded, not their names or contents.
        lines.push_back("bank " + std::to_string(tag) + " " + std::to_string(bank.count()));
    }

    std::vector<std::string> lines;
    std::vector<Bytes> presets;
};

// One open editor: its root and its client.
struct CTestInterfaceEditor
{
    // Destroying the root ends the editor. The two pointers below are objects inside its tree and
    // must not be used after that.
    CObject* root = nullptr;
    CSpyInterfaceClient* client = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
};

// The two roots the wrapper makes: the instance's audio root built from the
// template "plugin" of the interface definitions, and editors each with its
// own notify server and "ui" bound to this thread, joined to the audio root
// by "BaseConnectorRootPtr". The data provider is handed over by
// startInterface, as the wrapper does at the end of initialisation.
class CInterfaceFixture : public ::testing::Test
{
protected:
    // The resource name under which embedRom registers the factory bank.
    static constexpr const char* kRom = "InterfaceROM.cbf";

    void SetUp() override
    {
        // The class tables and creators are registered once per process, not once per test. The
        // flag is set only after the last step, so a fatal failure on the way leaves it false.
        static bool registered = false;
        if (!registered) {
            registerAudioClassTables();
            if (HasFatalFailure())
                return;
            // The spy is registered with the handlers of its base class. They reach its overrides
            // through virtual calls, so the spy needs no handler table of its own.
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:interface-client",
                                                           &CObject::createInstance<CSpyInterfaceClient>,
                                                           &CAudioInterfaceClient::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
            registerTestBridgeWindowClass();
            registered = true;
        }
        CMessageQueue::pump();
        // The bank has to be in the resource map before the plugin is created, as the instance is
        // built with its factory presets.
        embedRom();
        shared = new CObject();
        shared->initBase();
        // The shared object is made known before its definitions are loaded and before the plugin
        // is created from one of them.
        CObject::setSharedObject(shared);
        ASSERT_EQ(takeMessage(shared->loadDefinition("InterfaceDefs.xml", false)), "");
        ASSERT_EQ(takeMessage(CApplication::initRootObject(audioRoot, "")), "");
        ASSERT_EQ(takeMessage(audioRoot->createChild(plugin, "plugin", "plugin", true, nullptr, nullptr)), "");
        collector = dynamic_cast<CAudioParamCollector*>(plugin->findChild("param-collector"));
        base = dynamic_cast<CAudioInterfaceBase*>(plugin->findChild("interface-base"));
        master = dynamic_cast<CAudioParamRegistry*>(plugin->findChild("param-registry"));
        routing = dynamic_cast<CAudioParamRegistry*>(plugin->findChild("param-registry-io"));
        ASSERT_NE(collector, nullptr);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(routing, nullptr);
        // What process creation leaves: every parameter with its description.
        for (const char* name : {"bypass-enable", "preset-name", "instance-name", "modBrisalBSQ.gains",
                                 "modOutGain.gain", "io-params.group-names", "io-params.ms-pairs",
                                 "io-params.sidechain", "io-params.sidechain-mute", "io-params.export-slots",
                                 "io-params.export-colors"}) {
            CAudioParam* p = collector->getParam((std::string("plugin.modMain.") + name).c_str());
            // The same relative name is used in two trees. For "bypass-enable" the live parameter
            // is "plugin.modMain.bypass-enable" and its definition is
            // "audio.modMain.bypass-enable" in the shared object.
            const std::string defName = std::string("audio.modMain.") + name;
            auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject(defName.c_str()));
            ASSERT_NE(def, nullptr) << name;
            p->setInfo(def->info(), nullptr, CAudioParamChangeContext());
        }
        // Comes after the loop, so that the registries are given parameters that already have
        // their descriptions.
        collector->assignParamsToRegistries();
    }

    void TearDown() override
    {
        // Closing index 0 removes that entry, so the loop ends when the list is empty. Editors go
        // before the audio root because each holds a pointer to it.
        while (!editors.empty())
            closeEditor(0);
        CObject::destroyTree(audioRoot);
        CMessageQueue::pump();
        // The global pointer is cleared before the object is destroyed, so it never refers to a
        // dead object. The shared definitions go last because the instance was built from them.
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // The factory bank: three presets of the master registry.
    static void embedRom()
    {
        CAudioPresetBank bank;
        bank.setName("Bank");
        const char* names[] = {"168a:Default", "168a:Presence", "168a:Lo-Fi"};
        for (int i = 0; i < 3; ++i) {
            CAudioPreset* p = bank.addPreset();
            p->setName(names[i]);
            // The presets differ only in the first gain of group 0 and in the output gain: both
            // are 1 for "Default", 2 for "Presence" and 3 for "Lo-Fi". The other gains are 1
            // throughout.
            p->items().findOrInsert("modBrisalBSQ.gains")->value = realState({{1.0 + i, 1, 1, 1}, {1, 1, 1, 1}});
            p->items().findOrInsert("modOutGain.gain")->value = realState({{1.0 + i}});
        }
        CMemoryWriteBuffer content;
        ASSERT_EQ(takeMessage(bank.write(content)), "");
        CMemoryBlock block;
        // The bank is gathered into one block first, because the compressed record is written from
        // a block and not from a buffer.
        content.getData(block, true);
        CMemoryWriteBuffer record;
        ASSERT_EQ(takeMessage(record.writeCompressedData(block, CAudioPresetBank::kRecordTag)), "");
        // Static, because the directory entry keeps a bare pointer to these bytes and the resource
        // map can be read long after this function has returned.
        static std::vector<uint8_t> payload;
        const Bytes b = bytesOf(record);
        payload.assign(4, 0);
        // The payload starts with the record's size in four bytes, lowest byte first. A record of
        // 300 bytes, which is 256 + 44, begins with 44, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            payload[size_t(i)] = uint8_t(b.size() >> (8 * i));
        payload.insert(payload.end(), b.begin(), b.end());
        static ResourceDirectoryEntry directory[2];
        // The address is taken after the insert, which may have moved the vector's memory. Each
        // SetUp refills the vector, so the entry is written anew each time as well.
        directory[0] = {payload.data(), kRom};
        // The empty entry marks the end of the directory, which is passed on without a length.
        directory[1] = {nullptr, nullptr};
        ASSERT_EQ(takeMessage(CResourceMap::fill(directory)), "");
    }

    // What the wrapper does at the end of the instance's initialisation.
    void startInterface() { base->setDataProvider(&provider); }

    // Opens an editor from the editor definitions; null client on failure.
    CTestInterfaceEditor& openEditor()
    {
        CTestInterfaceEditor e;
        e.root = new CObject();
        e.root->initBase();
        // Each editor gets a notify server of its own, so two editors open at the same time do not
        // share one.
        e.root->setNotifyServer(new CNotifyServer());
        // The link to the audio root is set before the definitions are loaded, as the objects
        // created from them include the connector that needs it. EXPECT is used here because
        // ASSERT only works in functions returning void.
        EXPECT_EQ(e.root->setAttrPtr("BaseConnectorRootPtr", &audioRoot), nullptr);
        EXPECT_EQ(takeMessage(e.root->loadDefinition("InterfaceEditorDefs.xml", true)), "");
        e.client = dynamic_cast<CSpyInterfaceClient*>(e.root->findObject("ui.interface-client"));
        e.connector =
            dynamic_cast<CParamInterfaceClientConnectorUni*>(e.root->findObject("ui.interface-client-connector"));
        EXPECT_NE(e.client, nullptr);
        editors.push_back(e);
        // The reference points into a vector, so the next openEditor or closeEditor may invalidate
        // it. Copy the client pointer out if it is needed for longer.
        return editors.back();
    }

    void closeEditor(size_t index)
    {
        CObject::destroyTree(editors[index].root);
        // Later editors move down by one: after closing index 0, the editor that was at 1 is found
        // at 0.
        editors.erase(editors.begin() + std::ptrdiff_t(index));
    }

    CAudioParam* param(const char* relative)
    {
        return collector->getParam((std::string("plugin.modMain.") + relative).c_str());
    }
    static std::vector<double> values(CAudioParam* p, int32_t group)
    {
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& s = p->values();
        // A group at or past the count yields an empty vector, so a comparison fails cleanly
        // instead of reading outside the storage.
        if (group >= s.groupCount())
            return {};
        // The vector is a copy made under the lock, so the caller can keep it and compare it after
        // later changes.
        return std::vector<double>(s.values(group), s.values(group) + s.elementCount(group));
    }
    // A change of a real parameter of element size 1; it points into v, which
    // must outlive it.
    static CAudioParamChange change(const CAudioParamInfo& info, int32_t group, int32_t first,
                                    const std::vector<double>& v)
    {
        CAudioParamChange c;
        c.group = group;
        c.firstElement = first;
        // The number of elements follows from the vector: two values with first = 3 cover elements
        // 3 and 4.
        c.elementCount = int32_t(v.size());
        c.truncate = false;
        c.layout = info.layout();
        c.values = v.data();
        return c;
    }
    std::vector<std::string> history(CParamInterfaceClient* client)
    {
        std::vector<std::string> out;
        for (const CString* s : client->undoHistoryTitles())
            out.push_back(narrowText(*s));
        // The position is added as a last entry with an "@". A fresh history gives "Undo history
        // start" and "@0"; after one edit there are two titles and "@1".
        out.push_back("@" + std::to_string(client->undoHistoryPos()));
        return out;
    }

    CObject* shared = nullptr;
    CObject* audioRoot = nullptr;
    CObject* plugin = nullptr;
    CAudioParamCollector* collector = nullptr;
    CAudioInterfaceBase* base = nullptr;
    CAudioParamRegistry* master = nullptr;
    CAudioParamRegistry* routing = nullptr;
    // The base keeps a pointer to this member after startInterface. As part of the fixture it
    // outlives the instance, which TearDown destroys.
    CTestDataProvider provider;
    std::vector<CTestInterfaceEditor> editors;
};

} // namespace zyn
