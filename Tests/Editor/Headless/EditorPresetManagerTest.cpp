// The two preset manager windows of the shipped document on the headless
// desktop: the presets button opens the product's manager, which follows
// the master registry; the routing presets window lists the shipped routing
// presets; a preset or bank file that cannot be written, and user banks that
// cannot be stored, are reported in the document's message popup. Every
// confirmation is answered with its buttons (Enter and Escape leave it
// open), and the stored banks and the audio side are checked after it;
// the status line shows the buttons' hints; "Add" with either mouse button
// stores the new entry where the button says and opens its name; the
// on-screen keyboard for a new name opens centred under its box. The
// windows are drawn to PNG files to be looked at.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CRecordFile.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "UI/CFileDialog.h"
#include "UI/CPresetUserBanks.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CPresetManager.h"

#include "Tests/Platform/CSurfacePng.h"
#include "Tests/Platform/CTempFolder.h"
#include "Tests/Support/Instance/CStoredDefaultPreset.h"
#include "Tests/Support/Instance/CStoreItems.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kPresetsHostClass = u"ZynEditorPresetsHostWindow";

// A user preset of the master registry with one item of its own, unlike any
// live state.
CAudioPreset seededPreset(const char* name)
{
    CAudioPreset preset;
    preset.setName(CString(name));
    preset.items().findOrInsert(CString("modOutGain.gain"))->value.set("\x01\x02", 2);
    return preset;
}

std::string presetRecord(const CAudioPreset& preset)
{
    CMemoryWriteBuffer out;
    EXPECT_EQ(takeMessage(preset.write(out)), "");
    CMemoryBlock block;
    out.getData(block, true);
    return std::string(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
}

// An item of a store as banks ("alst"): "Bank[A,B] Other[C]", the presets by
// their full names.
std::string storedBanks(CApplicationData& store, const char* item, bool force = false)
{
    CMemoryBlock bytes;
    store.read(CString(item), bytes, CApplicationData::kTypeList, force);
    CPtrArray<CAudioPresetBank> banks;
    EXPECT_EQ(takeMessage(CPresetUserBanks::parse(bytes, banks)), "");
    std::string text;
    for (const CAudioPresetBank* bank : banks) {
        text += (text.empty() ? "" : " ") + narrowText(bank->name()) + "[";
        for (int32_t i = 0; i < bank->count(); ++i)
            text += (i ? "," : "") + narrowText(bank->preset(i)->name());
        text += "]";
    }
    return text;
}

class EditorPresetManagerTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kPresetsHostClass, 100, 50));
        ASSERT_EQ(open(host), "");
        main = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
        ASSERT_NE(main, nullptr);
        CObject* view = root->findObject(CString("ui.main-window"));
        ASSERT_EQ(takeMessage(main->renderPass()), "");
        ASSERT_EQ(takeMessage(main->createWindow(view->getAttrDouble("width"), view->getAttrDouble("height"))), "");
        ASSERT_EQ(takeMessage(main->renderPass()), "");
        CMessageQueue::pump();
    }
    void TearDown() override
    {
        CHeadlessFileDialogs::reset();
        closeHostWindow();
        // The next test starts without user banks or a default preset.
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", CMemoryBlock());
        test::CStoreItems::write(CLocalData::instance(), "default-preset", CMemoryBlock(),
                                 CApplicationData::kTypePreset);
    }

    // One user bank, "Long", of fourteen presets: a new one's row lies at the
    // bottom of the list.
    static void seedLongBank()
    {
        CAudioPresetBank bank;
        bank.setName(CString("Long"));
        for (int32_t i = 0; i < 14; ++i)
            bank.insertPreset(i)->assign(seededPreset(("168a:P" + std::to_string(i)).c_str()));
        CMemoryWriteBuffer out;
        EXPECT_EQ(takeMessage(out.writeInt(1u)), "");
        EXPECT_EQ(takeMessage(bank.write(out)), "");
        CMemoryBlock bytes;
        out.getData(bytes, true);
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", bytes);
    }
    // Two user banks: "Mine" with "First" and "Second", "Other" with "Third".
    static void seedUserBanks()
    {
        CAudioPresetBank mine;
        mine.setName(CString("Mine"));
        for (const char* name : {"168a:First", "168a:Second"})
            mine.insertPreset(mine.count())->assign(seededPreset(name));
        CAudioPresetBank other;
        other.setName(CString("Other"));
        other.insertPreset(0)->assign(seededPreset("168a:Third"));
        CMemoryWriteBuffer out;
        EXPECT_EQ(takeMessage(out.writeInt(2u)), "");
        EXPECT_EQ(takeMessage(mine.write(out)), "");
        EXPECT_EQ(takeMessage(other.write(out)), "");
        CMemoryBlock bytes;
        out.getData(bytes, true);
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", bytes);
    }
    // Banks of presets by their full names, as the item of a store.
    static void seedBanks(CApplicationData& store, const char* item,
                          const std::vector<std::pair<const char*, std::vector<const char*>>>& banks)
    {
        CMemoryWriteBuffer out;
        EXPECT_EQ(takeMessage(out.writeInt(uint32_t(banks.size()))), "");
        for (const auto& [name, presets] : banks) {
            CAudioPresetBank bank;
            bank.setName(CString(name));
            for (const char* preset : presets)
                bank.insertPreset(bank.count())->assign(seededPreset(preset));
            EXPECT_EQ(takeMessage(bank.write(out)), "");
        }
        CMemoryBlock bytes;
        out.getData(bytes, true);
        test::CStoreItems::write(store, item, bytes);
    }
    // The live state of the master registry as a preset of that name.
    std::string liveState(const char* name) const { return liveState("plugin.param-registry", name); }
    std::string liveState(const char* registryPath, const char* name) const
    {
        auto* registry = dynamic_cast<CAudioParamRegistry*>(instance->audioRoot->findObject(CString(registryPath)));
        EXPECT_NE(registry, nullptr);
        CAudioPreset live;
        if (registry)
            registry->captureLiveState(live, false, -1);
        live.setName(CString(name));
        return presetRecord(live);
    }
    // A user preset as the store holds it.
    static std::string storedPreset(int32_t bank, int32_t preset)
    {
        return storedPreset(CLocalData::instance(), "shared-banks", bank, preset);
    }
    static std::string storedPreset(CApplicationData& store, const char* item, int32_t bank, int32_t preset)
    {
        CMemoryBlock bytes;
        store.read(CString(item), bytes, CApplicationData::kTypeList, false);
        CPtrArray<CAudioPresetBank> banks;
        EXPECT_EQ(takeMessage(CPresetUserBanks::parse(bytes, banks)), "");
        if (bank >= banks.count() || preset >= banks[bank]->count())
            return "";
        return presetRecord(*banks[bank]->preset(preset));
    }

    // The routing presets window, opened from the main window.
    CPresetManager* openRoutingManager()
    {
        CAttrMap request;
        request.setText("popup-tag", "ui:win-preset-manager-routing");
        EXPECT_EQ(takeMessage(root->findObject(CString("ui.main-window"))->runEvent(CString("popup-toggle"), request)),
                  "");
        CMessageQueue::pump();
        CWindowRenderer* window = drawnLastWindow();
        return window ? dynamic_cast<CPresetManager*>(window->contentView()) : nullptr;
    }
    // A view of the manager's window by its path below the manager.
    CView* managerView(CPresetManager* manager, const char* path) const
    {
        return find<CView>(narrowText(manager->getFullName()) + "." + path);
    }
    // The status line of the manager's window.
    std::string statusText(CPresetManager* manager) const
    {
        auto* status = dynamic_cast<CTextView*>(managerView(manager, "status-frame.status"));
        return status && status->wrapper()->paragraphCount() > 0 ? narrowText(status->wrapper()->getParagraph(0).text)
                                                                 : "";
    }

    // How the user answers a confirmation: a button, or Enter and Escape,
    // which leave it open, and then its cancel button.
    enum class EAnswer {
        kConfirmButton,
        kCancelButton,
        kKeysThenCancel,
    };
    static const char* answerName(EAnswer answer)
    {
        switch (answer) {
        case EAnswer::kConfirmButton: return "confirm button";
        case EAnswer::kCancelButton: return "cancel button";
        case EAnswer::kKeysThenCancel: return "Enter, Escape, then the cancel button";
        }
        return "";
    }
    static void pressKey(uint32_t virtualKey)
    {
        CHeadlessDesktop::key(virtualKey, true);
        CHeadlessDesktop::key(virtualKey, false);
        CMessageQueue::pump();
    }
    // Clicks a button of the manager's window, which opens its confirmation,
    // and answers it; the popup's title, or "" when none opened. The
    // confirmation is closed afterwards, whatever the answer.
    std::string answerConfirmation(CPresetManager* manager, const char* button, EAnswer answer)
    {
        CWindowRenderer* managerWindow = drawnLastWindow();
        clickMiddle(managerWindow, managerView(manager, button));
        settle();
        CWindowRenderer* popup = drawnLastWindow();
        if (!popup || popup == managerWindow)
            return "";
        const std::string title = narrowText(popup->contentView()->getAttrString("title"));
        const CString confirmation = popup->getFullName();
        const auto isOpen = [&] {
            bool open = false;
            for (const CString* name : windowData()->openWindows())
                open = open || *name == confirmation;
            return open;
        };
        EXPECT_EQ(windowData()->getKeyFocusView(), nullptr) << "no view of the editor takes the keys";
        auto buttonOf = [&](const char* name) {
            return dynamic_cast<CView*>(popup->contentView()->findObject(CString(name)));
        };
        switch (answer) {
        case EAnswer::kConfirmButton: clickMiddle(popup, buttonOf(".body.buttons.confirm")); break;
        case EAnswer::kCancelButton: clickMiddle(popup, buttonOf(".body.buttons.close")); break;
        case EAnswer::kKeysThenCancel:
            pressKey(CVirtualKey::kReturn);
            pressKey(CVirtualKey::kEscape);
            settle();
            EXPECT_TRUE(isOpen()) << title << ": a key closed the confirmation";
            if (isOpen())
                clickMiddle(popup, buttonOf(".body.buttons.close"));
            break;
        }
        settle();
        EXPECT_FALSE(isOpen()) << title << ": the confirmation closed";
        return title;
    }

    // A click on the main window's presets button: the manager's window.
    CPresetManager* openManager()
    {
        auto* button =
            dynamic_cast<CView*>(root->findObject(CString("ui.main-window.background.buttons-panel.buttons.presets")));
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        clickAt(main, button, 10, 10);
        CWindowRenderer* window = drawnLastWindow();
        return window ? dynamic_cast<CPresetManager*>(window->contentView()) : nullptr;
    }
    static void select(CTextView* list, int32_t paragraph)
    {
        list->wrapper()->setSelectedParagraph(paragraph);
        EXPECT_EQ(takeMessage(list->sendEvent("selected-paragraph-changed")), "");
    }

    // The window opened last, rendered until its lists settled.
    CWindowRenderer* drawnLastWindow() const
    {
        CWindowSharedData* shared = windowData();
        if (!shared || shared->openWindows().count() < 2)
            return nullptr;
        CWindowRenderer* window = lastWindow();
        for (int32_t pass = 0; window && pass < 3; ++pass) {
            EXPECT_EQ(takeMessage(window->renderPass()), "");
            CMessageQueue::pump();
        }
        return window;
    }
    static std::vector<std::string> shown(CTextView* list)
    {
        std::vector<std::string> texts;
        if (CValueList* values = list ? list->valueList().get() : nullptr)
            for (const CString* text : values->values())
                texts.push_back(narrowText(*text));
        return texts;
    }
};

TEST_F(EditorPresetManagerTest, ThePresetsButtonOpensTheManagerOnTheMasterRegistry)
{
    CPresetManager* manager = openManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "168a");
    EXPECT_EQ(shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM"}));
    // The factory bank's presets, the third one selected.
    select(manager->bankList(), 1);
    select(manager->presetList(), 2);
    EXPECT_EQ(shown(manager->presetList()).size(), 7u);
    writePicture(drawnLastWindow(), "zyn-editor-preset-manager.png", "preset manager");
}

// A file the dialog names that cannot be written (its temporary file cannot
// be made) opens the document's save-error popup with its text, and the file
// that was there stays as it was. The factory bank's files are written from
// the audio side's answer.
TEST_F(EditorPresetManagerTest, AFailedSaveShowsTheSaveErrorPopupAndKeepsTheOldFile)
{
    ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
    const struct
    {
        const char* command;
        const char* file;
        const char* title;
    } cases[] = {
        {"preset-save", "kept.cpf", "Preset file save"},
        {"bank-save", "kept.cbf", "Bank file save"},
    };
    CTempFolder folder;
    CPresetManager* manager = openManager();
    ASSERT_NE(manager, nullptr);
    const std::string managerWindow = narrowText(drawnLastWindow()->getFullName());
    select(manager->bankList(), 1);
    select(manager->presetList(), 2);
    for (const auto& c : cases) {
        const std::filesystem::path kept = folder.root() / c.file;
        std::ofstream(kept, std::ios::binary) << "old content";
        std::filesystem::create_directory(narrowText(CRecordFile::temporaryFileName(CString(kept.c_str()))));
        CHeadlessFileDialogs::choose({kept.generic_u16string()});
        ASSERT_EQ(takeMessage(manager->runEvent(CString(c.command))), "") << c.command;
        CMessageQueue::pump();
        ASSERT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0) << c.command;
        CWindowRenderer* popup = drawnLastWindow();
        ASSERT_NE(popup, nullptr) << c.command;
        ASSERT_NE(narrowText(popup->getFullName()), managerWindow) << c.command << ": no popup";
        EXPECT_EQ(narrowText(popup->contentView()->getAttrString("title")), c.title);
        auto* message = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".body.message")));
        ASSERT_NE(message, nullptr) << c.command;
        EXPECT_EQ(narrowText(message->wrapper()->getParagraph(0).text), "File write error.") << c.command;
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content") << c.command;
        ASSERT_EQ(takeMessage(popup->contentView()->runEvent(CString("close-window"))), "") << c.command;
        CMessageQueue::pump();
        ASSERT_EQ(narrowText(drawnLastWindow()->getFullName()), managerWindow) << c.command;
    }
}

TEST_F(EditorPresetManagerTest, TheRoutingPresetsWindowListsTheShippedRoutingPresets)
{
    CAttrMap request;
    request.setText("popup-tag", "ui:win-preset-manager-routing");
    ASSERT_EQ(takeMessage(root->findObject(CString("ui.main-window"))->runEvent(CString("popup-toggle"), request)), "");
    CMessageQueue::pump();
    CWindowRenderer* window = drawnLastWindow();
    ASSERT_NE(window, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(window->contentView());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->bankList(), nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "ZYIO");
    EXPECT_EQ(shown(manager->presetList()).size(), 9u);
    writePicture(window, "zyn-editor-routing-presets.png", "routing presets");
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

// Every confirmation of both manager windows, answered by its confirm
// button, Enter, its cancel button and Escape: a confirmed one runs its
// command on the manager (the stored banks, the default preset and, for
// Update, the audio side's live state show it), a cancelled one changes
// nothing; either closes the popup.
TEST_F(EditorPresetManagerTest, EveryConfirmationRunsItsCommandOnTheManagerOrNothingAndCloses)
{
    // The live state that Update must store: a factory preset's, unlike the
    // seeded presets.
    auto* registry =
        dynamic_cast<CAudioParamRegistry*>(instance->audioRoot->findObject(CString("plugin.param-registry")));
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(takeMessage(registry->activateFactoryPreset(2)), "");
    const std::string seeded = "Mine[168a:First,168a:Second] Other[168a:Third]";
    const std::string live = liveState("168a:Second");
    ASSERT_NE(live, presetRecord(seededPreset("168a:Second")));
    test::CStoreItems::forgetRoutingPresets();
    const std::string routingShipped = storedBanks(CGlobalData::instance(), "routing-presets", true);
    ASSERT_EQ(routingShipped.rfind("[ZYIO:Default Stereo,ZYIO:2.1 Stereo,", 0), 0u) << routingShipped;
    std::string routingDeleted = routingShipped;
    routingDeleted.replace(0, std::string("[ZYIO:Default Stereo,").size(), "[");

    struct Case
    {
        bool routing;
        int32_t bank; // -1: the routing window's one bank
        int32_t preset;
        const char* button;
        const char* title;
        EAnswer answer;
        std::string banks;       // the product's stored banks after, or the routing presets
        std::string defaultName; // the default preset after
        bool isUpdated;          // the selected preset holds the live state after
    };
    const Case cases[] = {
        {false, 2, 0, "c.presets.buttons.delete", "Delete preset?", EAnswer::kConfirmButton,
         "Mine[168a:Second] Other[168a:Third]", "none", false},
        {false, 2, 0, "c.presets.buttons.delete", "Delete preset?", EAnswer::kCancelButton, seeded, "none", false},
        {false, 2, 0, "c.presets.buttons.delete", "Delete preset?", EAnswer::kKeysThenCancel, seeded, "none", false},
        {false, 2, 1, "c.presets.buttons.replace", "Update preset?", EAnswer::kConfirmButton, seeded, "none", true},
        {false, 2, 1, "c.presets.buttons.replace", "Update preset?", EAnswer::kCancelButton, seeded, "none", false},
        {false, 2, 1, "c.presets.buttons.replace", "Update preset?", EAnswer::kKeysThenCancel, seeded, "none", false},
        {false, 3, 0, "c.banks.buttons.delete", "Delete bank?", EAnswer::kConfirmButton, "Mine[168a:First,168a:Second]",
         "none", false},
        {false, 3, 0, "c.banks.buttons.delete", "Delete bank?", EAnswer::kKeysThenCancel, seeded, "none", false},
        {false, 2, 1, "c.presets.buttons.set-default", "Set as Default?", EAnswer::kConfirmButton, seeded,
         "168a:Second", false},
        {false, 1, 2, "c.presets.buttons.set-default", "Set as Default?", EAnswer::kConfirmButton, seeded,
         "168a:Presence", false},
        {false, 2, 1, "c.presets.buttons.set-default", "Set as Default?", EAnswer::kCancelButton, seeded, "none",
         false},
        {false, 2, 1, "c.presets.buttons.set-default", "Set as Default?", EAnswer::kKeysThenCancel, seeded, "none",
         false},
        {true, -1, 0, "c.presets.buttons.delete", "Delete preset?", EAnswer::kConfirmButton, routingDeleted, "none",
         false},
        {true, -1, 0, "c.presets.buttons.delete", "Delete preset?", EAnswer::kKeysThenCancel, routingShipped, "none",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.routing ? "routing " : "") + c.button + " answered by " + answerName(c.answer));
        seedUserBanks();
        test::CStoreItems::write(CLocalData::instance(), "default-preset", CMemoryBlock(),
                                 CApplicationData::kTypePreset);
        test::CStoreItems::forgetRoutingPresets();
        CPresetManager* manager = c.routing ? openRoutingManager() : openManager();
        ASSERT_NE(manager, nullptr);
        if (c.bank >= 0)
            select(manager->bankList(), c.bank);
        select(manager->presetList(), c.preset);
        settle();
        EXPECT_EQ(answerConfirmation(manager, c.button, c.answer), c.title);
        if (c.routing) {
            EXPECT_EQ(storedBanks(CGlobalData::instance(), "routing-presets"), c.banks);
            EXPECT_EQ(shown(manager->presetList()).size(), c.banks == routingShipped ? 9u : 8u);
        } else {
            EXPECT_EQ(storedBanks(CLocalData::instance(), "shared-banks"), c.banks);
        }
        EXPECT_EQ(test::CStoredDefaultPreset::name(), c.defaultName);
        if (!c.routing && c.bank == 2) {
            const std::string stored = storedPreset(0, c.preset);
            if (c.isUpdated) {
                EXPECT_EQ(stored, live) << "the selected preset holds the live state, under its own name";
            } else if (c.banks == seeded) {
                EXPECT_EQ(stored, presetRecord(seededPreset(c.preset ? "168a:Second" : "168a:First")));
            }
        }
        EXPECT_EQ(traceLinesWith("Unknown event"), std::vector<std::string>{});
        EXPECT_EQ(manager->pendingRequestCount(), 0);
        // The manager's window closes for the next case.
        CWindowRenderer* window = drawnLastWindow();
        ASSERT_EQ(takeMessage(window->contentView()->runEvent(CString("close-window"))), "");
        settle();
        ASSERT_EQ(windowData()->openWindows().count(), 1);
    }
    // The routing presets as shipped for the tests after this one.
    test::CStoreItems::forgetRoutingPresets();
}

// The status line of both manager windows shows the whole hint of every
// button under the pointer.
TEST_F(EditorPresetManagerTest, TheStatusLineShowsTheWholeHintOfEveryButtonUnderThePointer)
{
    for (const bool routing : {false, true}) {
        SCOPED_TRACE(routing ? "routing presets" : "preset manager");
        CPresetManager* manager = routing ? openRoutingManager() : openManager();
        ASSERT_NE(manager, nullptr);
        CWindowRenderer* window = drawnLastWindow();
        auto* status = dynamic_cast<CTextView*>(managerView(manager, "status-frame.status"));
        ASSERT_NE(status, nullptr);
        int32_t hinted = 0;
        for (const char* row : {"c.banks.buttons", "c.presets.buttons"}) {
            CObject* buttons = manager->findObject(CString((std::string(".") + row).c_str()));
            for (int32_t i = 0; buttons && i < buttons->getChildCount(); ++i) {
                auto* button = dynamic_cast<CView*>(buttons->getChild(i));
                const std::string hint = button ? narrowText(button->getAttrString("hint")) : "";
                if (hint.empty())
                    continue;
                ++hinted;
                mouseAt(CWindowMessageId::kMouseMove, window, button, 5, 5);
                settle();
                EXPECT_EQ(statusText(manager), hint);
                double width = 0.0;
                double height = 0.0;
                status->wrapper()->getContentSize(width, height);
                EXPECT_LE(width, status->lastTotalRect().width) << hint << ": cut off";
                if (i == 0)
                    writePicture(window,
                                 std::string("zyn-editor-") + (routing ? "routing-presets" : "preset-manager") + "-" +
                                     narrowText(button->getAttrString("name")) + "-hint.png",
                                 "a preset manager's hint");
            }
        }
        EXPECT_EQ(hinted, routing ? 4 : 11);
        ASSERT_EQ(takeMessage(window->contentView()->runEvent(CString("close-window"))), "");
        settle();
    }
}

// User banks that cannot be stored (the item's file cannot be written): the
// manager shows what it now holds and the document's message popup tells
// the user; once the file can be written again the next change is stored.
TEST_F(EditorPresetManagerTest, UserBanksThatCannotBeStoredShowTheStoreErrorPopup)
{
    seedUserBanks();
    std::u16string user;
    ASSERT_TRUE(CAppDataFolders::user(user));
    const std::filesystem::path item =
        std::filesystem::path(user) / "Zynthar" / "Audio Plug-Ins" / "Brisal BSQ" / "shared-banks";
    const std::filesystem::path blocker =
        narrowText(CRecordFile::temporaryFileName(CString(item.generic_string().c_str())));
    std::filesystem::create_directories(blocker);
    CPresetManager* manager = openManager();
    ASSERT_NE(manager, nullptr);
    CWindowRenderer* managerWindow = drawnLastWindow();
    select(manager->bankList(), 2);
    select(manager->presetList(), 0);
    settle();
    EXPECT_EQ(answerConfirmation(manager, "c.presets.buttons.delete", EAnswer::kConfirmButton), "Delete preset?");
    CWindowRenderer* popup = lastWindow();
    ASSERT_NE(popup, managerWindow) << "no error popup";
    EXPECT_EQ(narrowText(popup->contentView()->getAttrString("title")), "User banks save");
    auto* message = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".body.message")));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(narrowText(message->wrapper()->getParagraph(0).text),
              "File write error.[BR]The user banks could not be stored.");
    double width = 0.0;
    double height = 0.0;
    message->wrapper()->getContentSize(width, height);
    EXPECT_LE(width, message->lastTotalRect().width) << "the message is cut off";
    EXPECT_EQ(shown(manager->presetList()), std::vector<std::string>{"Second"});
    writePicture(popup, "zyn-editor-user-banks-store-error.png", "user banks store error");
    clickMiddle(popup, dynamic_cast<CView*>(popup->contentView()->findObject(CString(".body.buttons.close"))));
    settle();
    EXPECT_EQ(lastWindow(), managerWindow);

    std::filesystem::remove_all(blocker);
    select(manager->presetList(), 0);
    settle();
    EXPECT_EQ(answerConfirmation(manager, "c.presets.buttons.delete", EAnswer::kConfirmButton), "Delete preset?");
    EXPECT_EQ(storedBanks(CLocalData::instance(), "shared-banks", true), "Mine[] Other[168a:Third]");
    EXPECT_EQ(lastWindow(), managerWindow) << "no error this time";
}

// A right click on "Add" of the preset or bank row inserts the new entry
// before the selected one (a left click appends it): the live state the
// audio side answers with is stored in its place, the list selects it and
// its rename box opens on it, and the name typed there is stored.
TEST_F(EditorPresetManagerTest, ARightClickOnAddInsertsBeforeTheSelectedEntryAndNamesIt)
{
    struct Case
    {
        const char* name;
        bool routing;
        bool presets; // the preset row's "Add", else the bank row's
        bool right;   // right button, else left
        int32_t bank; // selected in the bank list, -1 for none
        int32_t preset;
        const char* banks; // the stored banks after the add
        int32_t at;        // the new entry's row
        const char* named; // the stored banks once it is named "New One"
    };
    const Case cases[] = {
        {"preset, middle selected", false, true, true, 2, 1,
         "Mine[168a:First,168a:Preset,168a:Second,168a:Third] Empty[] Other[168a:Fourth]", 1,
         "Mine[168a:First,168a:New One,168a:Second,168a:Third] Empty[] Other[168a:Fourth]"},
        {"preset, top selected", false, true, true, 2, 0,
         "Mine[168a:Preset,168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]", 0,
         "Mine[168a:New One,168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]"},
        {"preset, none selected in an empty bank", false, true, true, 3, -1,
         "Mine[168a:First,168a:Second,168a:Third] Empty[168a:Preset] Other[168a:Fourth]", 0,
         "Mine[168a:First,168a:Second,168a:Third] Empty[168a:New One] Other[168a:Fourth]"},
        {"preset, left click", false, true, false, 2, 1,
         "Mine[168a:First,168a:Second,168a:Third,168a:Preset] Empty[] Other[168a:Fourth]", 3,
         "Mine[168a:First,168a:Second,168a:Third,168a:New One] Empty[] Other[168a:Fourth]"},
        {"bank, middle selected", false, false, true, 3, -1,
         "Mine[168a:First,168a:Second,168a:Third] Bank[] Empty[] Other[168a:Fourth]", 3,
         "Mine[168a:First,168a:Second,168a:Third] New One[] Empty[] Other[168a:Fourth]"},
        {"bank, top user bank selected", false, false, true, 2, -1,
         "Bank[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]", 2,
         "New One[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]"},
        {"bank, session bank selected", false, false, true, 0, -1,
         "Bank[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]", 2,
         "New One[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]"},
        {"bank, none selected", false, false, true, -1, -1,
         "Bank[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]", 2,
         "New One[] Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth]"},
        {"bank, left click", false, false, false, 3, -1,
         "Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth] Bank[]", 5,
         "Mine[168a:First,168a:Second,168a:Third] Empty[] Other[168a:Fourth] New One[]"},
        {"routing preset, middle selected", true, true, true, -1, 1,
         "[ZYIO:First,ZYIO:Preset,ZYIO:Second,ZYIO:Third]", 1, "[ZYIO:First,ZYIO:New One,ZYIO:Second,ZYIO:Third]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.routing)
            seedBanks(CGlobalData::instance(), "routing-presets", {{"", {"ZYIO:First", "ZYIO:Second", "ZYIO:Third"}}});
        else
            seedBanks(CLocalData::instance(), "shared-banks",
                      {{"Mine", {"168a:First", "168a:Second", "168a:Third"}},
                       {"Empty", {}},
                       {"Other", {"168a:Fourth"}}});
        CApplicationData& store = c.routing ? static_cast<CApplicationData&>(CGlobalData::instance())
                                            : static_cast<CApplicationData&>(CLocalData::instance());
        const char* item = c.routing ? "routing-presets" : "shared-banks";
        CPresetManager* manager = c.routing ? openRoutingManager() : openManager();
        ASSERT_NE(manager, nullptr);
        CWindowRenderer* managerWindow = drawnLastWindow();
        if (c.bank >= 0)
            select(manager->bankList(), c.bank);
        if (c.preset >= 0)
            select(manager->presetList(), c.preset);
        settle();
        // No preset to select: a user meets it in an empty bank. No bank
        // selected: the list's own selection is cleared.
        if (c.bank < 0 && !c.routing)
            manager->bankList()->wrapper()->setSelectedParagraph(-1);
        if (c.presets && c.preset < 0) {
            ASSERT_EQ(shown(manager->presetList()), std::vector<std::string>{});
        }
        CView* add = managerView(manager, c.presets ? "c.presets.buttons.add" : "c.banks.buttons.add");
        ASSERT_NE(add, nullptr);
        const double x = add->lastTotalRect().width / 2;
        const double y = add->lastTotalRect().height / 2;
        mouseAt(CWindowMessageId::kMouseMove, managerWindow, add, x, y);
        mouseAt(c.right ? CWindowMessageId::kRButtonDown : CWindowMessageId::kLButtonDown, managerWindow, add, x, y);
        mouseAt(c.right ? CWindowMessageId::kRButtonUp : CWindowMessageId::kLButtonUp, managerWindow, add, x, y);
        CMessageQueue::pump();
        settle();
        settle();
        EXPECT_EQ(storedBanks(store, item), c.banks);
        EXPECT_EQ(manager->pendingRequestCount(), 0);
        CTextView* list = c.presets ? manager->presetList() : manager->bankList();
        EXPECT_EQ(list->wrapper()->selectedParagraph(), c.at) << "the new entry is selected";
        if (c.presets) {
            // The audio side's live state, under the new name.
            const int32_t bank = c.routing ? 0 : c.bank - CPresetUserBanks::kFirstUserBank;
            EXPECT_TRUE(storedPreset(store, item, bank, c.at) ==
                        liveState(c.routing ? "plugin.param-registry-io" : "plugin.param-registry",
                                  c.routing ? "ZYIO:Preset" : "168a:Preset"))
                << "the new preset holds the live state";
        }
        // The rename box opened over the new row.
        auto* field = dynamic_cast<CView*>(
            root->findObject(CString((narrowText(list->getFullName()) + ".temp-editbox.readout").c_str())));
        ASSERT_NE(field, nullptr) << "the rename box opened";
        EXPECT_EQ(windowData()->getKeyFocusView(), field);
        const CTextParagraph& row = list->wrapper()->getParagraph(c.at);
        const double rowMiddle = list->lastTotalRect().y + row.y + row.height / 2;
        EXPECT_LE(field->lastTotalRect().y, rowMiddle);
        EXPECT_GE(field->lastTotalRect().y + field->lastTotalRect().height, rowMiddle);
        std::string picture = std::string("zyn-editor-add-") + c.name + ".png";
        std::replace(picture.begin(), picture.end(), ' ', '-');
        picture.erase(std::remove(picture.begin(), picture.end(), ','), picture.end());
        writeDesktopPicture(picture, c.name);
        for (int32_t i = 0; i < 32; ++i)
            pressKey(CVirtualKey::kBack);
        typeText("New One");
        pressKey(CVirtualKey::kReturn);
        settle();
        EXPECT_EQ(storedBanks(store, item), c.named);
        ASSERT_EQ(takeMessage(managerWindow->contentView()->runEvent(CString("close-window"))), "");
        settle();
        ASSERT_EQ(windowData()->openWindows().count(), 1);
    }
    test::CStoreItems::forgetRoutingPresets();
}

// A new bank or preset opens its rename box with the on-screen keyboard.
// The box covers the row it names, and its list scrolls to show it whole;
// the keyboard opens centred under the box and is kept on the monitor,
// wherever that puts it: beyond the manager's window when the box is near
// its edge, and moved in at the monitor's edge.
TEST_F(EditorPresetManagerTest, TheKeyboardForANewNameOpensCentredUnderTheBox)
{
    seedUserBanks();
    struct Case
    {
        const char* name;
        bool routing;
        bool isLongBank;
        int32_t bank; // selected first, -1 for none
        const char* button;
        const char* list;
        const char* picture;
        int32_t windowX, windowY; // where the manager's window is moved first; INT_MIN: where it opened
    };
    const Case cases[] = {
        {"new bank", false, false, -1, "c.banks.buttons.add", "c.banks.frame.list", "zyn-editor-keyboard-bank.png",
         INT_MIN, INT_MIN},
        {"new preset", false, false, 3, "c.presets.buttons.add", "c.presets.frame.list",
         "zyn-editor-keyboard-preset.png", INT_MIN, INT_MIN},
        {"new preset at the bottom of a long bank", false, true, 2, "c.presets.buttons.add", "c.presets.frame.list",
         "zyn-editor-keyboard-preset-long-bank.png", INT_MIN, INT_MIN},
        // The routing window is narrower than the keyboard.
        {"new routing preset", true, false, -1, "c.presets.buttons.add", "c.presets.frame.list",
         "zyn-editor-keyboard-routing-preset.png", INT_MIN, INT_MIN},
        // The bank list lies at the window's left edge: at the monitor's
        // left edge the keyboard is moved right onto the monitor.
        {"new bank, the manager at the monitor's left edge", false, false, -1, "c.banks.buttons.add",
         "c.banks.frame.list", "zyn-editor-keyboard-bank-left-edge.png", 0, 200},
        // At the monitor's bottom the keyboard is moved up, over the box.
        {"new preset at the bottom of a long bank, the manager at the monitor's bottom", false, true, 2,
         "c.presets.buttons.add", "c.presets.frame.list", "zyn-editor-keyboard-preset-bottom-edge.png", 600,
         kWorkAreaBottom - 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CStoreItems::forgetRoutingPresets();
        if (c.isLongBank)
            seedLongBank();
        else
            seedUserBanks();
        CPresetManager* manager = c.routing ? openRoutingManager() : openManager();
        ASSERT_NE(manager, nullptr);
        CWindowRenderer* managerWindow = drawnLastWindow();
        const double openedX = managerWindow->actualX();
        const double openedY = managerWindow->actualY();
        if (c.windowX != INT_MIN) {
            ASSERT_EQ(takeMessage(managerWindow->setAttrReal("x", c.windowX, false)), "");
            ASSERT_EQ(takeMessage(managerWindow->setAttrReal("y", c.windowY, true)), "");
            ASSERT_EQ(takeMessage(managerWindow->updateActualPosition()), "");
            ASSERT_EQ(managerWindow->actualX(), c.windowX);
            ASSERT_EQ(managerWindow->actualY(), c.windowY);
        }
        if (c.bank >= 0)
            select(manager->bankList(), c.bank);
        settle();
        clickMiddle(managerWindow, managerView(manager, c.button));
        settle();
        settle();
        auto* field = dynamic_cast<CView*>(root->findObject(
            CString((narrowText(manager->getFullName()) + "." + c.list + ".temp-editbox.readout").c_str())));
        ASSERT_NE(field, nullptr) << "the rename box opened";
        EXPECT_EQ(windowData()->getKeyFocusView(), field);
        CWindowRenderer* keyboard = lastWindow();
        ASSERT_NE(keyboard, managerWindow) << "the keyboard opened";
        writeDesktopPicture(c.picture, c.name);
        EXPECT_EQ(expectKeyboardUnderItsField(keyboard), field);
        const CViewRect& box = field->lastTotalRect();
        // The list shows the whole field: it scrolls to a new row below its
        // last visible one.
        const CViewRect& shownRows = managerView(manager, c.list)->area()->clipRect();
        EXPECT_GE(box.y, shownRows.y);
        EXPECT_LE(box.y + box.height, shownRows.y + shownRows.height);
        // The field covers the row it names, as wide as the list.
        auto* rows = dynamic_cast<CTextView*>(managerView(manager, c.list));
        ASSERT_NE(rows, nullptr);
        const CTextParagraph& named = rows->wrapper()->getParagraph(rows->wrapper()->selectedParagraph());
        EXPECT_GE(box.height, named.height);
        EXPECT_GT(box.width, 0.9 * rows->lastTotalRect().width);
        // Escape ends the naming and closes the keyboard with the box.
        pressKey(CVirtualKey::kEscape);
        settle();
        EXPECT_EQ(lastWindow(), managerWindow);
        if (c.windowX != INT_MIN) {
            ASSERT_EQ(takeMessage(managerWindow->setAttrReal("x", openedX, false)), "");
            ASSERT_EQ(takeMessage(managerWindow->setAttrReal("y", openedY, true)), "");
        }
        ASSERT_EQ(takeMessage(managerWindow->contentView()->runEvent(CString("close-window"))), "");
        settle();
    }
    test::CStoreItems::forgetRoutingPresets();
}

} // namespace
} // namespace zyn
