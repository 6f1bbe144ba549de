/*
 * Runs preset managers inside an open editor and drives them as a user would, with a throwaway
 * folder for files. The fixture registers its test classes and resets the stored items before the
 * base fixture opens the document. Helpers run a command or pick a row and then pump the message
 * queue, so the effects are in place on return. Error events pass through a recorder into the
 * shared log, which errors() filters. A static flag lets a test hold the audio side's answers
 * back, and free functions turn presets and banks into bytes for files and stored items.
 */
#pragma once

// Preset managers of the fixture document "UIPresetsEditor.xml" joined to
// the instance's real audio side: "ui.presets" and "ui.presets2" on the
// product's user banks and the master registry, "ui.routing" (no bank list)
// on the global routing presets and the routing registry. Commands run on
// the managers as the window's buttons and lists run them; the audio side's
// answers and the stores' notifications arrive when the thread's messages
// are pumped.

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CAppDataFolders.h"
#include "UI/CPresetUserBanks.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/Controls/CPresetManager.h"

#include "Tests/Support/UI/COffscreenRenderer.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"
#include "Tests/Platform/CTestTempRoot.h"
#include "Tests/Support/Instance/CStoreItems.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zyn::test {

// Notes each error event a manager raises, as "error <event>".
class CTestErrorRecorder : public CObject
{
public:
    static void registerHandlers(CClassInfo& info)
    {
        // Keeps the base class's handlers; the lines below add one per error event, and an event
        // without a handler here would never reach the log.
        CObject::registerHandlers(info);
        info.setEventHandler("error-bank-load", ZYN_EVENT_THUNK(CTestErrorRecorder, onBankLoad));
        info.setEventHandler("error-bank-save", ZYN_EVENT_THUNK(CTestErrorRecorder, onBankSave));
        info.setEventHandler("error-preset-load", ZYN_EVENT_THUNK(CTestErrorRecorder, onPresetLoad));
        info.setEventHandler("error-preset-save", ZYN_EVENT_THUNK(CTestErrorRecorder, onPresetSave));
        info.setEventHandler("error-preset-type", ZYN_EVENT_THUNK(CTestErrorRecorder, onPresetType));
    }

private:
    // Returns nullptr, meaning success, so recording an error does not make the event itself fail.
    // errors() relies on the "error " prefix to find these lines.
    static CError* note(const char* what)
    {
        CUIParamsRecord::note(std::string("error ") + what);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onBankLoad() { return note("error-bank-load"); }
    ZYN_MUST_CHECK CError* onBankSave() { return note("error-bank-save"); }
    ZYN_MUST_CHECK CError* onPresetLoad() { return note("error-preset-load"); }
    ZYN_MUST_CHECK CError* onPresetSave() { return note("error-preset-save"); }
    ZYN_MUST_CHECK CError* onPresetType() { return note("error-preset-type"); }
};

// The recording client connector, which can hold the audio side's answers
// back, as a busy editor thread would, until released.
class CHoldingClientConnector : public CRecordingClientConnector
{
public:
    ZYN_MUST_CHECK CError* onProcessBaseData() override
    {
        // Reports success without calling the base class, so the waiting data is left unprocessed
        // until releaseAnswers() makes the call again.
        if (isHolding())
            return nullptr;
        return CRecordingClientConnector::onProcessBaseData();
    }
    // One flag for all connectors, so a test can set it without looking one up. It outlives the
    // test, which is why TearDown clears it.
    static bool& isHolding()
    {
        static bool holding = false;
        return holding;
    }
};

inline void registerPresetsTestClasses()
{
    // A static initialiser runs once per process, while SetUp calls this function for every test;
    // the creators are therefore registered a single time.
    static const bool registered = [] {
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:holding-client-connector"),
                                                       &CObject::createInstance<CHoldingClientConnector>,
                                                       &CParamInterfaceClientConnectorUni::registerHandlers)),
                  "");
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:error-recorder"),
                                                       &CObject::createInstance<CTestErrorRecorder>,
                                                       &CTestErrorRecorder::registerHandlers)),
                  "");
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:offscreen-renderer"),
                                                       &CObject::createInstance<COffscreenRenderer>,
                                                       &CWindowRenderer::registerHandlers)),
                  "");
        return true;
    }();
    (void)registered;
}

// A preset record's name and one item.
inline CAudioPreset makePreset(const char* name, const char* key = "modOutGain.gain", const char* state = "\x01\x02")
{
    CAudioPreset preset;
    preset.setName(CString(name));
    // The length comes from strlen, so a state ends at its first zero byte: the default gives two
    // bytes, and a state with an embedded zero would be cut there.
    preset.items().findOrInsert(CString(key))->value.set(state, int32_t(std::strlen(state)));
    return preset;
}

// Gives the bare payload, without the record and tag that a file needs around it.
inline CMemoryBlock presetBytes(const CAudioPreset& preset)
{
    CMemoryWriteBuffer out;
    EXPECT_EQ(takeMessage(preset.write(out)), "");
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

// The bank counterpart of presetBytes, likewise without a record around it.
inline CMemoryBlock bankBytes(const CAudioPresetBank& bank)
{
    CMemoryWriteBuffer out;
    EXPECT_EQ(takeMessage(bank.write(out)), "");
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

// Managers are looked up by name on each call and not cached, because reopen() destroys the whole
// tree and would leave kept pointers dangling.
class CPresetsFixture : public CUIParamsFixture
{
protected:
    const char* documentName() const override { return "UIPresetsEditor.xml"; }

    void SetUp() override
    {
        // Has to precede the base SetUp, since opening the document needs the creators in place.
        registerPresetsTestClasses();
        std::random_device random;
        // The random suffix keeps test processes that run at the same time out of each other's
        // folders.
        folder = test::tempRoot() / ("zyn-presets-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        // Every test starts without user banks and with the shipped routing
        // presets.
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", CMemoryBlock());
        test::CStoreItems::write(CLocalData::instance(), "default-preset", CMemoryBlock());
        test::CStoreItems::forgetRoutingPresets();
        // Comes after the stored items are reset, so the managers start from the cleared state and
        // not from what the previous test left.
        CUIParamsFixture::SetUp();
        CMessageQueue::pump();
    }
    void TearDown() override
    {
        // Cleared here so that a test that failed while holding answers does not block the next
        // one.
        CHoldingClientConnector::isHolding() = false;
        CUIParamsFixture::TearDown();
        // The error_code overload does not throw, so a file that cannot be removed does not fail
        // the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The product's user banks as stored.
    static std::vector<std::string> storedBankNames()
    {
        CMemoryBlock bytes;
        // Reads the store itself, so the result shows what a newly opened editor would get,
        // whatever the managers hold in memory.
        CLocalData::instance().read(CString("shared-banks"), bytes, CApplicationData::kTypeList, false);
        CPtrArray<CAudioPresetBank> banks;
        EXPECT_EQ(takeMessage(CPresetUserBanks::parse(bytes, banks)), "");
        std::vector<std::string> names;
        for (const CAudioPresetBank* bank : banks)
            names.push_back(narrowText(bank->name()));
        return names;
    }
    // Writes the bank count and then the banks back to back, the layout CPresetUserBanks::parse
    // reads. An empty list gives just a count of 0.
    static CMemoryBlock bankListBytes(const std::vector<const CAudioPresetBank*>& banks)
    {
        CMemoryWriteBuffer out;
        EXPECT_EQ(takeMessage(out.writeInt(uint32_t(banks.size()))), "");
        for (const CAudioPresetBank* bank : banks)
            EXPECT_EQ(takeMessage(bank->write(out)), "");
        CMemoryBlock block;
        out.getData(block, true);
        return block;
    }

    // The editor closed and opened again on the same instance.
    void reopen()
    {
        CObject::destroyTree(root);
        root = nullptr;
        // Delivers what closing left in the queue before a new document exists; the second pump
        // then lets the new managers receive their answers.
        CMessageQueue::pump();
        openDocument();
        CMessageQueue::pump();
    }

    CPresetManager* manager(const char* name = "presets") const
    {
        return find<CPresetManager>((std::string("ui.") + name).c_str());
    }
    static std::vector<std::string> texts(CTextView* list)
    {
        std::vector<std::string> shown;
        // A window without a bank list, such as "routing", or a list without values gives no texts
        // instead of a crash.
        if (CValueList* values = list ? list->valueList().get() : nullptr)
            for (const CString* text : values->values())
                shown.push_back(narrowText(*text));
        return shown;
    }
    std::vector<std::string> banks(const char* name = "presets") const { return texts(manager(name)->bankList()); }
    std::vector<std::string> presets(const char* name = "presets") const { return texts(manager(name)->presetList()); }
    // Has no null check, unlike texts(), so selectedBank() must not be asked of "routing".
    static int32_t selected(CTextView* list) { return list->wrapper()->selectedParagraph(); }
    int32_t selectedBank(const char* name = "presets") const { return selected(manager(name)->bankList()); }
    int32_t selectedPreset(const char* name = "presets") const { return selected(manager(name)->presetList()); }

    // The user picks a paragraph: the list's selection and its event.
    static void pick(CTextView* list, int32_t index)
    {
        // The selection is set before the event is sent, so the handlers already see the new row.
        list->wrapper()->setSelectedParagraph(index);
        EXPECT_EQ(takeMessage(list->sendEvent("selected-paragraph-changed")), "");
        CMessageQueue::pump();
    }
    void pickBank(int32_t index, const char* name = "presets") { pick(manager(name)->bankList(), index); }
    void pickPreset(int32_t index, const char* name = "presets") { pick(manager(name)->presetList(), index); }

    // Runs a command on a manager, then whatever it posted.
    void run(const char* command, const char* name = "presets",
             const std::vector<std::pair<const char*, const char*>>& attrs = {})
    {
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        // The command must return no error even when a file is refused; refusals show up as error
        // events, which tests read through errors().
        EXPECT_EQ(takeMessage(manager(name)->runEvent(CString(command), map)), "") << command;
        CMessageQueue::pump();
    }
    // A file dialog's answer, as its result event brings it.
    void answer(const char* command, const std::string& file, const char* name = "presets")
    {
        // The folder and the file name travel as separate attributes, so the path carries its own
        // trailing slash.
        const std::string path = folder.generic_string() + "/";
        run(command, name, {{"path", path.c_str()}, {"filename", file.c_str()}});
    }
    std::string filePath(const std::string& file) const { return (folder / file).generic_string(); }

    // Holds the audio side's answers back, or lets them run.
    void holdAnswers() { CHoldingClientConnector::isHolding() = true; }
    void releaseAnswers()
    {
        // The flag must be cleared first, or the call below would return early and process
        // nothing.
        CHoldingClientConnector::isHolding() = false;
        auto* connector = find<CHoldingClientConnector>("ui.interface-client-connector");
        ASSERT_NE(connector, nullptr);
        EXPECT_EQ(takeMessage(connector->onProcessBaseData()), "");
        CMessageQueue::pump();
    }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines;
        // rfind with position 0 tests for a prefix, and substr(6) removes it: "error
        // error-preset-load" becomes "error-preset-load". Order and repeats are kept, so tests can
        // also count events.
        for (const std::string& line : record.log)
            if (line.rfind("error ", 0) == 0)
                lines.push_back(line.substr(6));
        return lines;
    }

    // Created anew in SetUp and deleted with its contents in TearDown, so no files pass from one
    // test to another.
    std::filesystem::path folder;
};

} // namespace zyn::test
