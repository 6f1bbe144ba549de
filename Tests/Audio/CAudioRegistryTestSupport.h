/*
 * Builds a small plug-in instance from compiled definitions for each test, with helpers to create
 * registries, presets and parameters and to read back values and undo history. The fixture sets up
 * the shared definitions first, then the instance, then the undo object; a test then adds the
 * registries and parameters it needs. Changes go in through a change record and are read back as
 * copies taken under the parameter's lock. Class registration and the resource map are
 * process-wide and outlast a test, while the shared object and the instance are new for each one.
 */
#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Tests/Audio/CAudioInstanceTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zyn {

// Whatever the application-data stores read or write in these tests stays in
// one temporary folder: the stores are process-wide and keep their folders.
class CAudioAppDataEnvironment : public ::testing::Environment
{
public:
    // Takes effect only when the test program registers this environment with GoogleTest, which
    // then calls it once before the first test.
    void SetUp() override { m_folders = std::make_unique<CTempAppDataFolders>("audio-app-data"); }
    void TearDown() override { m_folders.reset(); }

private:
    std::unique_ptr<CTempAppDataFolders> m_folders;
};

// The undo object as the interface base uses it: counts its history changes.
class CTestUndo : public CAudioParamUndo
{
public:
    void onHistoryChange() override { ++changes; }
    int changes = 0;
};

// The wrapper's side of host-visible parameters: what it was told.
class CTestHostBridge : public CAudioExtParamHostBridge
{
public:
    // Keeps the calls in order and passes nothing on, so a test can check both the values and how
    // often the host was told.
    void automateParam(int32_t hostIndex, double normalised) override { reports.push_back({hostIndex, normalised}); }
    std::vector<std::pair<int32_t, double>> reports;
};

// A state block of a real parameter: name, then one storage of element size
// 1 with the given groups.
inline CMemoryBlock realState(const std::vector<std::vector<double>>& groups, const char* name = "x")
{
    CMemoryWriteBuffer out;
    // EXPECT is used because ASSERT cannot return from a function that has a result; a failed
    // write is recorded and the block is still returned.
    EXPECT_EQ(out.writeString(name), nullptr);
    EXPECT_EQ(out.writeInt(1u), nullptr);
    EXPECT_EQ(out.writeInt(1u), nullptr);
    EXPECT_EQ(out.writeInt(0u), nullptr);
    // For groups {{1, 2}, {3}} this writes 2, then the count 2 with doubles 1 and 2, then the
    // count 1 with double 3. An empty group is a count of 0 with no doubles.
    EXPECT_EQ(out.writeInt(uint32_t(groups.size())), nullptr);
    for (const auto& g : groups) {
        EXPECT_EQ(out.writeInt(uint32_t(g.size())), nullptr);
        for (double v : g)
            EXPECT_EQ(out.writeDouble(v), nullptr);
    }
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

inline Bytes presetBytes(const CAudioPreset& preset)
{
    CMemoryWriteBuffer out;
    EXPECT_EQ(takeMessage(preset.write(out)), "");
    return bytesOf(out);
}

inline Bytes bankBytes(const CAudioPresetBank& bank)
{
    CMemoryWriteBuffer out;
    EXPECT_EQ(takeMessage(bank.write(out)), "");
    return bytesOf(out);
}

// The instance of the registry tests over the compiled "RegistryDefs.xml":
// "plugin" with its environment, collector, the undo object
// "interface-base", and registries made by each test.
class CRegistryFixture : public ::testing::Test
{
protected:
    // The name embedBank enters in the resource directory; a test can pass it to makeMaster as the
    // file.
    static constexpr const char* kRom = "TestROM.cbf";

    void SetUp() override
    {
        // Set only at the end of the block: a failed ASSERT leaves SetUp earlier, so the next test
        // tries the registration again.
        static bool registered = false;
        if (!registered) {
            CObject::Factory factory;
            CClassInfo* info;
            // Other tests in the same process may have registered the audio classes already; the
            // two output arguments are not used further.
            if (!CObject::findCreator("audio:param", factory, info)) {
                ASSERT_EQ(takeMessage(CAudioElementClassTable::registerAll()), "");
            }
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:param-undo", &CObject::createInstance<CTestUndo>,
                                                           &CObject::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
            registered = true;
        }
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        ASSERT_EQ(takeMessage(shared->loadDefinition("RegistryDefs.xml", false)), "");
        makeTestInstance(root, plugin, env, collector);
        // A fatal failure inside a helper ends only that helper, so without this check SetUp would
        // go on with an unfinished instance.
        if (HasFatalFailure())
            return;
        CAttrMap attrs;
        attrs.setText("undo-count-max", "32");
        // The name has to agree with the "param-undo" attribute in makeRegistry, which refers to
        // "interface-base".
        ASSERT_EQ(takeMessage(plugin->createChild(undo, "test:param-undo", "interface-base", false, nullptr, &attrs)),
                  "");
        undo->setCollector(collector);
    }

    void TearDown() override
    {
        // The instance goes while its definitions still exist, and the shared pointer is cleared
        // before its object is destroyed, so it never refers to a deleted one.
        CObject::destroyTree(root);
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // Embeds a bank as the resource kRom, as the build embeds the factory bank.
    static void embedBank(const CAudioPresetBank& bank)
    {
        CMemoryWriteBuffer content;
        ASSERT_EQ(takeMessage(bank.write(content)), "");
        CMemoryBlock block;
        content.getData(block, true);
        CMemoryWriteBuffer record;
        ASSERT_EQ(takeMessage(record.writeCompressedData(block, CAudioPresetBank::kRecordTag)), "");
        // Static because the directory entry holds only a pointer to these bytes, which must
        // outlive the call. Each call refills the same vector, so it holds one bank at a time.
        static std::vector<uint8_t> payload;
        payload = {0, 0, 0, 0};
        const Bytes b = bytesOf(record);
        // The first four bytes give the record's length, lowest byte first and without counting
        // themselves: 300 bytes give 44, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            payload[size_t(i)] = uint8_t(b.size() >> (8 * i));
        payload.insert(payload.end(), b.begin(), b.end());
        static ResourceDirectoryEntry directory[2];
        // The address is taken after the insert, which may move the vector's storage.
        directory[0] = {payload.data(), kRom};
        // The null entry marks the end, as fill is given no count.
        directory[1] = {nullptr, nullptr};
        ASSERT_EQ(takeMessage(CResourceMap::fill(directory)), "");
    }

    // The master registry of the definitions, the routing and the style
    // registries, as the instance template makes them.
    CAudioParamRegistry* makeRegistry(const char* name, std::vector<std::pair<const char*, const char*>> extra)
    {
        CAttrMap attrs;
        attrs.setText("param-collector", "^param-collector");
        attrs.setText("param-undo", "^interface-base");
        // Instance names begin with "plugin" and definition names with "audio"; param() pairs the
        // two in the same way.
        attrs.setText("def-name-remap", "plugin=audio");
        attrs.setText("group-names-param", "plugin.modMain.io-params.group-names");
        for (const auto& [k, v] : extra)
            attrs.setText(k, v);
        CAudioParamRegistry* r = nullptr;
        // On failure the message is recorded and the caller gets whatever createChild left in r,
        // which starts as null.
        EXPECT_EQ(takeMessage(plugin->createChild(r, "audio:param-registry", name, false, nullptr, &attrs)), "");
        return r;
    }
    CAudioParamRegistry* makeMaster(const char* file = "")
    {
        return makeRegistry("param-registry", {{"hierarchy", "plugin.modMain"},
                                               {"id", "168a"},
                                               {"is-master", "true"},
                                               {"preset-naming", "Master preset"},
                                               {"preset-name-param", "plugin.modMain.preset-name"},
                                               {"file", file}});
    }
    CAudioParamRegistry* makeRouting()
    {
        return makeRegistry("param-registry-io",
                            {{"hierarchy", "plugin.modMain.io-params"}, {"id", "ZYIO"}, {"preset-naming", "Routing preset"}});
    }

    // A parameter of the definitions, made by its instance name with its
    // description, as process creation leaves it.
    CAudioParam* param(const std::string& relative)
    {
        CAudioParam* p = collector->getParam(("plugin.modMain." + relative).c_str());
        // The cast gives null both for a missing definition and for one of another class; the
        // parameter is then returned without its description being set.
        auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject(("audio.modMain." + relative).c_str()));
        EXPECT_NE(def, nullptr) << relative;
        if (def)
            p->setInfo(def->info(), nullptr, CAudioParamChangeContext());
        return p;
    }
    // Every parameter of the definitions.
    void makeAllParams()
    {
        for (const char* name : {"bypass-enable", "preset-name", "instance-name", "modBrisalBSQ.gains",
                                 "modOutGain.gain", "io-params.group-names", "io-params.ms-pairs",
                                 "io-params.sidechain", "io-params.sidechain-mute"})
            param(name);
    }

    static std::vector<double> values(CAudioParam* p, int32_t group)
    {
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& s = p->values();
        if (group >= s.groupCount())
            return {};
        // The copy is finished before the lock is released, so the caller can keep it. A group
        // past the end gives an empty vector, just as a group without elements does.
        return std::vector<double>(s.values(group), s.values(group) + s.elementCount(group));
    }
    static std::string text(CAudioParam* p, int32_t group = 0, int32_t element = 0)
    {
        CCriticalSectionLock hold(p->lock());
        return narrowText(p->getStringValue(group, element));
    }
    // Writes values from element 0 of the group, recorded into the step.
    static void set(CAudioParam* p, int32_t group, std::vector<double> v, CAudioParamUndoItem* step = nullptr,
                    const void* source = nullptr)
    {
        CAudioParamChange c;
        c.group = group;
        c.elementCount = int32_t(v.size());
        c.source = source;
        // The layout comes from the parameter's own description, so param() should have set that
        // before values are written.
        c.layout = p->info().layout();
        // Points into the by-value argument, which lives until setValues has returned.
        c.values = v.data();
        CAudioParamChangeContext context;
        context.undoItem = step;
        p->setValues(c, nullptr, context);
    }
    // A preset of the master registry holding the items given.
    static CAudioPreset preset(const char* name, std::vector<std::pair<const char*, CMemoryBlock>> items)
    {
        // Items are stored by key, so if a key is given twice the last block stays.
        CAudioPreset p;
        p.setName(name);
        for (auto& [k, v] : items)
            p.items().findOrInsert(k)->value = v;
        return p;
    }
    std::vector<std::string> historyOf()
    {
        CPtrArray<CString> list;
        uint32_t position = 0;
        undo->getHistory(list, position);
        std::vector<std::string> out;
        for (const CString* s : list)
            out.push_back(narrowText(*s));
        // The position joins the step names so that one comparison checks both: steps "A" and "B"
        // at position 1 give {"A", "B", "@1"}.
        out.push_back("@" + std::to_string(position));
        return out;
    }

    // TearDown destroys only shared and root; the pointers below are not released on their own.
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CObject* plugin = nullptr;
    CAudioEnv* env = nullptr;
    CAudioParamCollector* collector = nullptr;
    CTestUndo* undo = nullptr;
};

} // namespace zyn
