// A user's everyday tasks in the shipped editor, end to end, against the real
// audio side: each row drives one task with mouse and key messages on the
// headless desktop, clicking what the user would click, and checks what the
// user sees (windows, list texts, the pictures written after the task) and
// what the audio side and the host see (values, undo steps, the begin,
// automate and end calls of the host's parameters).

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "UI/CFileDialog.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CPresetManager.h"
#include "UI/KeyboardHook.h"

#include "Tests/Platform/CTempFolder.h"
#include "Tests/Support/Instance/CEditorHostLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kUserTaskHostClass = u"ZynEditorUserTaskHostWindow";

class EditorUserTaskTest;

// One task: what it is called and the task itself with its checks.
struct UserTask
{
    const char* name;
    std::function<void(EditorUserTaskTest&)> run;
};

void PrintTo(const UserTask& task, std::ostream* out)
{
    *out << task.name;
}

// The user items of the program's stores that tasks change, kept before
// each task and written back after it, so that every task starts from the
// shipped ones.
struct StoredItem
{
    bool global;
    const char* name;
    uint32_t type;
};
const StoredItem kStoredItems[] = {
    {false, "shared-banks", CApplicationData::kTypeList},
    {false, "default-preset", CApplicationData::kTypePreset},
    {true, "routing-presets", CApplicationData::kTypeList},
};

CApplicationData& storeOf(const StoredItem& item)
{
    return item.global ? static_cast<CApplicationData&>(CGlobalData::instance())
                       : static_cast<CApplicationData&>(CLocalData::instance());
}

class EditorUserTaskTest : public CMainWindowUserTest, public ::testing::WithParamInterface<UserTask>
{
public:
    // The tasks are plain functions of the rows; they drive the fixture's
    // harness as the fixture's own methods would.
    using CHeadlessEditorTest::abState;
    using CHeadlessEditorTest::audioParam;
    using CHeadlessEditorTest::audioReadValue;
    using CHeadlessEditorTest::audioValue;
    using CHeadlessEditorTest::doubleClickAt;
    using CHeadlessEditorTest::editBoxOf;
    using CHeadlessEditorTest::expectKeyboardUnderItsField;
    using CHeadlessEditorTest::find;
    using CHeadlessEditorTest::gainLabel;
    using CHeadlessEditorTest::instance;
    using CHeadlessEditorTest::inWindow;
    using CHeadlessEditorTest::lastWindow;
    using CHeadlessEditorTest::main;
    using CHeadlessEditorTest::mouseAt;
    using CHeadlessEditorTest::pickPopupRow;
    using CHeadlessEditorTest::popupList;
    using CHeadlessEditorTest::popupWindow;
    using CHeadlessEditorTest::pressKey;
    using CHeadlessEditorTest::root;
    using CHeadlessEditorTest::settle;
    using CHeadlessEditorTest::typeText;
    using CHeadlessEditorTest::windowData;

    void SetUp() override
    {
        for (const StoredItem& item : kStoredItems) {
            m_stored.emplace_back();
            storeOf(item).read(CString(item.name), m_stored.back(), item.type, false);
        }
        ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
        ASSERT_NO_FATAL_FAILURE(openWithTheAudioSide(kUserTaskHostClass));
    }
    void TearDown() override
    {
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
        CHeadlessFileDialogs::reset();
        // Settings live in the program's store: the next task starts from
        // the shipped ones.
        for (const auto& [path, value] :
             std::vector<std::pair<const char*, const char*>>{{"ui.local-data.ui-min-infrastructure", "false"},
                                                              {"ui.local-data.ui-color-scheme", "Military"}})
            if (auto* setting = root ? dynamic_cast<CSharedAttribute*>(root->findObject(CString(path))) : nullptr) {
                EXPECT_EQ(takeMessage(setting->storeValue(CString(value))), "");
            }
        hostLog.detach();
        closeHostWindow();
        for (size_t i = 0; i < m_stored.size(); ++i) {
            EXPECT_EQ(takeMessage(
                          storeOf(kStoredItems[i])
                              .write(CString(kStoredItems[i].name), m_stored[i], nullptr, kStoredItems[i].type)),
                      "");
        }
    }

    // --- what the user does ---

    // A click that opens a window: the window, or null when none opened.
    CWindowRenderer* clickToOpen(CWindowRenderer* window, const CView* opener)
    {
        const int32_t before = windowData()->openWindows().count();
        click(window, opener);
        EXPECT_EQ(windowData()->openWindows().count(), before + 1)
            << (opener ? narrowText(opener->getFullName()) : "") << " opened no window";
        return windowData()->openWindows().count() == before + 1 ? lastWindow() : nullptr;
    }
    // Whether the window is still open; the window may be gone, so it is
    // only compared, never used.
    bool isOpen(const CWindowRenderer* window) const
    {
        for (const CString* name : windowData()->openWindows())
            if (window && root->findObject(*name) == window)
                return true;
        return false;
    }
    // A click on a paragraph of a list.
    void clickRow(CWindowRenderer* window, CTextView* list, int32_t row)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->wrapper()->paragraphCount());
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        mouseAt(CWindowMessageId::kMouseMove, window, list, 12, paragraph.y + paragraph.height / 2);
        mouseAt(CWindowMessageId::kLButtonDown, window, list, 12, paragraph.y + paragraph.height / 2);
        mouseAt(CWindowMessageId::kLButtonUp, window, list, 12, paragraph.y + paragraph.height / 2);
        CMessageQueue::pump();
        settle();
    }
    // The preset manager, opened with its button and drawn.
    CPresetManager* openPresetManager()
    {
        managerWindow = clickToOpen(main, button("presets"));
        settle();
        return managerWindow ? dynamic_cast<CPresetManager*>(managerWindow->contentView()) : nullptr;
    }
    // The routing presets, opened from the routing window as a user opens
    // them; null when a window did not open.
    CPresetManager* openRoutingPresets()
    {
        CWindowRenderer* routing = clickToOpen(main, button("routing"));
        managerWindow = routing ? clickToOpen(routing, inWindow(routing, ".body.buttons.presets")) : nullptr;
        return managerWindow ? dynamic_cast<CPresetManager*>(managerWindow->contentView()) : nullptr;
    }
    CView* managerButton(const char* list, const char* name) const
    {
        return inWindow(managerWindow, std::string(".c.") + list + ".buttons." + name);
    }
    // A double click on a paragraph of a list.
    void doubleClickRow(CWindowRenderer* window, CTextView* list, int32_t row)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->wrapper()->paragraphCount());
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        const double y = paragraph.y + paragraph.height / 2;
        doubleClickAt(window, list, 12, y);
        CMessageQueue::pump();
        settle();
    }
    // A new bank in the manager, named as typed.
    void addBank(const std::string& name) { addToList(false, name); }
    // The live state as a new preset of the selected bank, named as typed.
    void addPreset(const std::string& name) { addToList(true, name); }
    // The manager's "add" of the preset or bank list, the new row named as
    // typed into the box it opens in that list.
    void addToList(bool presets, const std::string& name)
    {
        auto* manager = dynamic_cast<CPresetManager*>(managerWindow->contentView());
        ASSERT_NE(manager, nullptr);
        click(managerWindow, managerButton(presets ? "presets" : "banks", "add"));
        ASSERT_NE(editBoxOf(presets ? manager->presetList() : manager->bankList()), nullptr);
        eraseAndType(name);
        pressKey(CVirtualKey::kReturn);
        settle();
    }
    // --- what the user sees ---

    static std::vector<std::string> shown(const CTextView* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; list && i < list->wrapper()->paragraphCount(); ++i)
            texts.push_back(narrowText(list->wrapper()->getParagraph(i).text));
        return texts;
    }
    static std::string textOf(const CTextView* view)
    {
        return view && view->wrapper()->paragraphCount() ? narrowText(view->wrapper()->getParagraph(0).text) : "";
    }
    // A caption as the user reads it: its mark-up ("[B]", "[/B]") left out.
    static std::string readText(const CTextView* view)
    {
        std::string read;
        bool inTag = false;
        for (const char c : textOf(view)) {
            if (c == '[')
                inTag = true;
            else if (c == ']')
                inTag = false;
            else if (!inTag)
                read.push_back(c);
        }
        return read;
    }
    // The pictures of every open window after the task, to be looked at.
    void picture(const std::string& step) { writeOpenWindows(std::string("task-") + GetParam().name + "-" + step); }

    // --- what the audio side and the host see ---

    std::string lastStep() const
    {
        const auto& titles = client->undoHistoryTitles();
        const int32_t at = client->undoHistoryPos();
        return at >= 0 && at < titles.count() ? narrowText(*titles[at]) : "";
    }
    // What the host heard since the last forgetHost: one parameter's calls as
    // "begin automate end", whether any came at all, and the first call
    // outside a begin and its end ("" for none).
    std::string hostSequence(const std::string& name) const { return hostLog.sequenceOf(name); }
    bool hostHeardNothing() const { return hostLog.calls.empty(); }
    bool hostAutomatedAnything() const { return hostLog.automatedAny(); }
    std::string hostFault() const { return hostLog.bracketFault(); }
    // The host heard each parameter named as one edit, "begin automate end",
    // and nothing outside a begin and its end.
    ::testing::AssertionResult hostHeardOneEditOf(std::initializer_list<const char*> names) const
    {
        std::string faults;
        for (const char* name : names)
            if (hostSequence(name) != "begin automate end")
                faults += std::string(faults.empty() ? "" : "; ") + name + " heard \"" + hostSequence(name) + "\"";
        if (!hostFault().empty())
            faults += std::string(faults.empty() ? "" : "; ") + "outside a begin and its end: " + hostFault();
        if (faults.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults;
    }
    // The host followed each parameter named with automation alone, and no
    // parameter's edit was begun or ended.
    ::testing::AssertionResult hostFollowedWithoutAnEdit(std::initializer_list<const char*> names) const
    {
        std::string faults;
        for (const char* name : names)
            if (hostSequence(name) != "automate")
                faults += std::string(faults.empty() ? "" : "; ") + name + " heard \"" + hostSequence(name) + "\"";
        for (const test::CEditorHostLog::Call& call : hostLog.calls)
            if (call.kind != "automate") {
                faults += std::string(faults.empty() ? "" : "; ") + call.kind + " " + call.name;
                break;
            }
        if (faults.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults;
    }
    // The number of colours a window shows inside a view's rectangle: one
    // for an empty box, more where a text is drawn in it.
    static size_t coloursIn(const CWindowRenderer* window, const CView* view)
    {
        return view ? coloursIn(window, view->lastTotalRect()) : 0;
    }
    // The same for one row of a list: one for a row that shows no text.
    static size_t coloursInRow(const CWindowRenderer* window, const CTextView* list, int32_t row)
    {
        if (!list || row >= list->wrapper()->paragraphCount())
            return 0;
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        CViewRect r = list->lastTotalRect();
        r.y += paragraph.y;
        r.height = paragraph.height;
        return coloursIn(window, r);
    }
    static size_t coloursIn(const CWindowRenderer* window, const CViewRect& r)
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(window->windowHandle());
        if (!surface)
            return 0;
        std::vector<uint32_t> seen;
        for (int32_t y = std::max(0, int32_t(r.y)); y < std::min(surface->height(), int32_t(r.y + r.height)); ++y)
            for (int32_t x = std::max(0, int32_t(r.x)); x < std::min(surface->width(), int32_t(r.x + r.width)); ++x) {
                const uint8_t* p = surface->pixels() + (size_t(y) * surface->width() + x) * 4;
                const uint32_t colour = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                if (std::find(seen.begin(), seen.end(), colour) == seen.end())
                    seen.push_back(colour);
            }
        return seen.size();
    }
    // A window's pixels as drawn last.
    static std::vector<uint8_t> pixelsOf(const CWindowRenderer* window)
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(window->windowHandle());
        return surface ? std::vector<uint8_t>(surface->pixels(),
                                              surface->pixels() + size_t(surface->width()) * surface->height() * 4)
                       : std::vector<uint8_t>();
    }
    void forgetHost() { hostLog.calls.clear(); }

    CWindowRenderer* managerWindow = nullptr;
    CTempFolder folder;

private:
    std::vector<CMemoryBlock> m_stored;
};

TEST_P(EditorUserTaskTest, Task)
{
    GetParam().run(*this);
}

// --- the tasks ---------------------------------------------------------------

// The live curve saved as a preset file from the session bank, the instance
// reset, and the file loaded back: the curve returns.
void saveAPresetToAFileAndLoadItBack(EditorUserTaskTest& t)
{
    t.dragBand(3, -6.0 * t.pixelsPerDb());
    const double saved = t.bandDb(3);
    EXPECT_NEAR(saved, 6.0, 0.3);
    CPresetManager* manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM"}));
    EXPECT_EQ(manager->bankList()->wrapper()->selectedParagraph(), 0);
    ASSERT_GE(manager->presetList()->wrapper()->paragraphCount(), 1);
    t.clickRow(t.managerWindow, manager->presetList(), 0);

    const std::filesystem::path file = t.folder.root() / "bright.cpf";
    CHeadlessFileDialogs::choose({file.generic_u16string()});
    t.click(t.managerWindow, t.managerButton("presets", "save"));
    ASSERT_EQ(CHeadlessFileDialogs::asked().size(), 1u);
    EXPECT_EQ(CHeadlessFileDialogs::asked()[0].mode, CSysFileDialog::Mode::kSave);
    EXPECT_EQ(CHeadlessFileDialogs::asked()[0].fileName.rfind(u"BrisalBSQ_", 0), 0u);
    ASSERT_TRUE(std::filesystem::exists(file)) << "the answer wrote the file";
    EXPECT_GT(std::filesystem::file_size(file), 16u);
    t.picture("saved");

    t.click(t.main, t.button("reset"));
    EXPECT_NEAR(t.bandDb(3), 0.0, 0.01);
    t.forgetHost();
    CHeadlessFileDialogs::choose({file.generic_u16string()});
    t.click(t.managerWindow, t.managerButton("presets", "load"));
    EXPECT_EQ(CHeadlessFileDialogs::asked().back().mode, CSysFileDialog::Mode::kOpen);
    EXPECT_NEAR(t.bandDb(3), saved, 0.01) << "the loaded preset brought the curve back";
    EXPECT_NEAR(t.bandDb(2), 0.0, 0.01);
    // The host's band parameter follows the loaded value, without an edit.
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ3"}));
    t.picture("loaded");
}

// "Add" in the bank row makes a bank and opens its name for typing; the
// typed name is the bank's.
void addABankAndNameIt(EditorUserTaskTest& t)
{
    CPresetManager* manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    const size_t steps = t.undoTitles().size();
    t.click(t.managerWindow, t.managerButton("banks", "add"));
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM", "Bank"}));
    EXPECT_EQ(manager->bankList()->wrapper()->selectedParagraph(), 2);
    CTextView* box = t.editBoxOf(manager->bankList());
    ASSERT_NE(box, nullptr) << "the new bank's name is open for typing";
    EXPECT_EQ(t.textOf(box), "Bank");
    t.picture("naming");
    t.eraseAndType("Mixes");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_EQ(t.editBoxOf(manager->bankList()), nullptr);
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mixes"}));
    ASSERT_EQ(manager->userBanks().count(), 1);
    EXPECT_EQ(narrowText(manager->userBanks().bank(0)->name()), "Mixes");
    EXPECT_EQ(t.undoTitles().size(), steps) << "banks are no edit of the sound";
    EXPECT_TRUE(t.hostHeardNothing());
    t.picture("named");
}

// "Add" in the preset row stores the live state as a new preset of the
// selected bank and opens its name for typing; a double click on it later
// brings that state back.
void addAPresetAndNameIt(EditorUserTaskTest& t)
{
    t.dragBand(5, -3.0 * t.pixelsPerDb());
    const double stored = t.bandDb(5);
    EXPECT_NEAR(stored, 3.0, 0.3);
    CPresetManager* manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NO_FATAL_FAILURE(t.addBank("Mixes"));
    t.click(t.managerWindow, t.managerButton("presets", "add"));
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"Preset"}));
    CTextView* box = t.editBoxOf(manager->presetList());
    ASSERT_NE(box, nullptr) << "the new preset's name is open for typing";
    t.picture("naming");
    t.eraseAndType("Bright");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"Bright"}));
    ASSERT_EQ(manager->userBanks().count(), 1);
    ASSERT_EQ(manager->userBanks().bank(0)->count(), 1);
    EXPECT_EQ(narrowText(manager->userBanks().bank(0)->preset(0)->name()), "168a:Bright");
    t.picture("named");

    t.click(t.main, t.button("reset"));
    EXPECT_NEAR(t.bandDb(5), 0.0, 0.01);
    t.doubleClickRow(t.managerWindow, manager->presetList(), 0);
    EXPECT_NEAR(t.bandDb(5), stored, 0.01) << "the double click activated the stored preset";
}

// A name cleared in its box and confirmed: a new bank and a renamed preset
// take their list's name for no name, which they keep when the editor is
// opened again and which shows in their rows; a new routing preset too.
void clearANameInItsBox(EditorUserTaskTest& t)
{
    CPresetManager* manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NO_FATAL_FAILURE(t.addBank(""));
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM", "Unnamed bank"}));
    ASSERT_NO_FATAL_FAILURE(t.addPreset("One"));
    // A click on the selected preset, and a while, open its box again; the
    // first click after a box closed opens none.
    t.clickRow(t.managerWindow, manager->presetList(), 0);
    t.clickRow(t.managerWindow, manager->presetList(), 0);
    t.letTimePass(600);
    t.settle();
    ASSERT_NE(t.editBoxOf(manager->presetList()), nullptr) << "the preset's name is open for typing";
    t.eraseAndType("");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"Unnamed preset"}));
    ASSERT_EQ(manager->userBanks().count(), 1);
    EXPECT_EQ(narrowText(manager->userBanks().bank(0)->name()), "Unnamed bank");
    ASSERT_EQ(manager->userBanks().bank(0)->count(), 1);
    const std::string stored = narrowText(manager->userBanks().bank(0)->preset(0)->name());
    EXPECT_EQ(stored.substr(stored.find(':') + 1), "Unnamed preset");
    t.picture("cleared");

    ASSERT_NO_FATAL_FAILURE(t.reopenTheEditor());
    manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM", "Unnamed bank"}));
    t.clickRow(t.managerWindow, manager->bankList(), 2);
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"Unnamed preset"}));
    t.clickRow(t.managerWindow, manager->bankList(), 0);
    EXPECT_GT(t.coloursInRow(t.managerWindow, manager->bankList(), 2), 1u) << "the bank's row shows its name";
    t.picture("reopened");
    t.click(t.managerWindow, t.inWindow(t.managerWindow, ".title-frame.close"));

    manager = t.openRoutingPresets();
    ASSERT_NE(manager, nullptr);
    ASSERT_NO_FATAL_FAILURE(t.addPreset(""));
    EXPECT_EQ(t.shown(manager->presetList()).back(), "Unnamed preset");
}

// A factory preset picked in the manager and activated becomes the curve,
// as one undo step the host follows without an edit.
void activateAFactoryPreset(EditorUserTaskTest& t)
{
    CPresetManager* manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    t.clickRow(t.managerWindow, manager->bankList(), 1);
    const std::vector<std::string> presets = t.shown(manager->presetList());
    ASSERT_GT(presets.size(), 2u);
    t.clickRow(t.managerWindow, manager->presetList(), 2);
    t.forgetHost();
    t.click(t.managerWindow, t.managerButton("presets", "activate"));
    std::vector<double> gains;
    bool flat = true;
    for (int32_t band = 0; band < 16; ++band) {
        gains.push_back(t.bandDb(band));
        flat = flat && gains.back() == 0.0;
    }
    EXPECT_FALSE(flat) << presets[2] << " shapes the curve";
    EXPECT_EQ(t.lastStep(), "ROM preset activate");
    EXPECT_TRUE(t.hostAutomatedAnything());
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({}));
    t.picture("activated");
}

// A user preset to work on: a bank named "Mixes" holding "One" (the live
// state with band 2 at +6 dB) and "Two", the second one selected.
void prepareTwoPresets(EditorUserTaskTest& t, CPresetManager*& manager)
{
    t.setBandDb(2, 6.0);
    manager = t.openPresetManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NO_FATAL_FAILURE(t.addBank("Mixes"));
    ASSERT_NO_FATAL_FAILURE(t.addPreset("One"));
    ASSERT_NO_FATAL_FAILURE(t.addPreset("Two"));
    ASSERT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One", "Two"}));
    ASSERT_EQ(manager->presetList()->wrapper()->selectedParagraph(), 1);
}

// The confirmation a manager button opens, with its texts as the user reads
// them; confirm or cancel with its buttons.
struct Confirmation
{
    const char* button;  // of the preset or bank row
    const char* title;   // the window's title
    const char* confirm; // the confirm button's caption
};

CWindowRenderer* openConfirmation(EditorUserTaskTest& t, const char* list, const Confirmation& c)
{
    CWindowRenderer* popup = t.clickToOpen(t.managerWindow, t.managerButton(list, c.button));
    if (!popup)
        return nullptr;
    EXPECT_EQ(narrowText(popup->contentView()->getAttrString("title")), c.title);
    EXPECT_EQ(t.readText(t.inWindow<CTextView>(popup, ".body.buttons.confirm.caption")), c.confirm);
    EXPECT_EQ(t.readText(t.inWindow<CTextView>(popup, ".body.buttons.close.caption")), "Cancel");
    EXPECT_TRUE(t.main->contentView()->getAttrBool("is-blocked")) << "the confirmation is modal";
    return popup;
}

// The two presets prepared, then what comes before the question, the
// confirmation opened and its confirm button clicked: the popup is gone.
void confirmOnce(EditorUserTaskTest& t, const char* list, const Confirmation& c, CPresetManager*& manager,
                 const std::function<void()>& before = {})
{
    ASSERT_NO_FATAL_FAILURE(prepareTwoPresets(t, manager));
    if (before)
        before();
    CWindowRenderer* popup = openConfirmation(t, list, c);
    ASSERT_NE(popup, nullptr);
    t.click(popup, t.inWindow(popup, ".body.buttons.confirm"));
    EXPECT_FALSE(t.isOpen(popup));
}

const Confirmation kDeletePreset{"delete", "Delete preset?", "Delete"};
const Confirmation kReplacePreset{"replace", "Update preset?", "Update"};
const Confirmation kDeleteBank{"delete", "Delete bank?", "Delete"};
const Confirmation kSetDefault{"set-default", "Set as Default?", "Set as Default"};

// Cancel closes the confirmation and changes nothing.
void cancelEachConfirmation(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(prepareTwoPresets(t, manager));
    const struct
    {
        const char* list;
        const Confirmation* confirmation;
    } rows[] = {{"presets", &kDeletePreset},
                {"presets", &kReplacePreset},
                {"presets", &kSetDefault},
                {"banks", &kDeleteBank}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.confirmation->title);
        CWindowRenderer* popup = openConfirmation(t, row.list, *row.confirmation);
        ASSERT_NE(popup, nullptr);
        t.picture(std::string("asked-") + row.list + "-" + row.confirmation->button);
        t.click(popup, t.inWindow(popup, ".body.buttons.close"));
        EXPECT_FALSE(t.isOpen(popup));
        EXPECT_FALSE(t.main->contentView()->getAttrBool("is-blocked"));
        EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One", "Two"}));
        EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mixes"}));
    }
    // Nothing replaced: "Two" still holds the state it was stored with.
    t.setBandDb(2, -6.0);
    t.doubleClickRow(t.managerWindow, manager->presetList(), 1);
    EXPECT_NEAR(t.bandDb(2), 6.0, 0.01);
}

// "Delete" in "Delete preset?" deletes the selected preset.
void deleteAPreset(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(confirmOnce(t, "presets", kDeletePreset, manager));
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One"}));
    ASSERT_EQ(manager->userBanks().count(), 1);
    EXPECT_EQ(manager->userBanks().bank(0)->count(), 1);
    t.picture("deleted");
}

// "Update" in "Update preset?" stores the live state in the selected preset
// under its name.
void replaceAPreset(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(confirmOnce(t, "presets", kReplacePreset, manager, [&t] { t.setBandDb(2, -3.0); }));
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One", "Two"}));
    t.setBandDb(2, 0.0);
    t.doubleClickRow(t.managerWindow, manager->presetList(), 1);
    EXPECT_NEAR(t.bandDb(2), -3.0, 0.01) << "the replaced preset holds the state it was updated with";
    t.picture("replaced");
}

// "Delete" in "Delete bank?" deletes the selected bank with its presets.
void deleteABank(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(confirmOnce(t, "banks", kDeleteBank, manager));
    EXPECT_EQ(t.shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM"}));
    EXPECT_EQ(manager->userBanks().count(), 0);
    t.picture("deleted");
}

// "Set as Default" makes the selected preset what the master reset brings.
void setTheDefaultPreset(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(confirmOnce(t, "presets", kSetDefault, manager));
    t.setBandDb(2, -9.0);
    t.click(t.main, t.button("reset"));
    EXPECT_NEAR(t.bandDb(2), 6.0, 0.01) << "the reset brought the default preset";
}

// A confirmation is answered with its buttons: Esc and Enter leave it open
// and delete nothing, the keys going on to the host; its Cancel closes it.
void pressKeysOnAConfirmation(EditorUserTaskTest& t)
{
    CPresetManager* manager = nullptr;
    ASSERT_NO_FATAL_FAILURE(prepareTwoPresets(t, manager));
    CWindowRenderer* popup = openConfirmation(t, "presets", kDeletePreset);
    ASSERT_NE(popup, nullptr);
    for (const uint32_t key : {CVirtualKey::kEscape, CVirtualKey::kReturn}) {
        t.pressKey(key);
        t.settle();
        ASSERT_TRUE(t.isOpen(popup)) << key;
        EXPECT_FALSE(isKeyboardHookAttached()) << key;
    }
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One", "Two"}));
    t.picture("keys-pressed");
    t.click(popup, t.inWindow(popup, ".body.buttons.close"));
    EXPECT_FALSE(t.isOpen(popup));
    EXPECT_EQ(t.shown(manager->presetList()), (std::vector<std::string>{"One", "Two"}));
}

// The box of a new name opened in a list of the manager window: it shows
// what is typed, and the on-screen keyboard opens centred under it. Enter
// ends the naming. The keyboard is placed once, when the box first lays
// out; the interface clock stands still, so the box is read as it was then
// (a scroller sliding in later narrows the box and leaves the keyboard).
void expectTheKeyboardUnderTheBox(EditorUserTaskTest& t, const char* list, const std::string& picture)
{
    auto* manager = dynamic_cast<CPresetManager*>(t.managerWindow->contentView());
    ASSERT_NE(manager, nullptr);
    t.click(t.managerWindow, t.managerButton(list, "add"));
    CTextView* named = std::string(list) == "banks" ? manager->bankList() : manager->presetList();
    CTextView* box = t.editBoxOf(named);
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->lastTotalRect().width, 40.0) << "the box has room for the name";
    EXPECT_GT(t.coloursIn(t.managerWindow, box), 2u) << "the name being typed is drawn";
    CWindowRenderer* keyboard = t.lastWindow();
    ASSERT_NE(keyboard, t.managerWindow) << "the keyboard opened";
    t.picture(picture);
    EXPECT_EQ(t.expectKeyboardUnderItsField(keyboard), box);
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_EQ(t.lastWindow(), t.managerWindow) << "Enter closed the keyboard";
}

// While a new name is typed, its box shows it and the on-screen keyboard
// lies under it: a new bank, a new preset in a short bank and at the bottom
// of a long one, a new routing preset in its narrower window.
void typeANewNameWithTheKeyboardUnderIt(EditorUserTaskTest& t)
{
    ASSERT_NE(t.openPresetManager(), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardUnderTheBox(t, "banks", "typing-bank"));
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardUnderTheBox(t, "presets", "typing-preset"));
    for (int32_t i = 0; i < 14; ++i)
        ASSERT_NO_FATAL_FAILURE(t.addPreset("P" + std::to_string(i)));
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardUnderTheBox(t, "presets", "typing-preset-long-bank"));
    t.click(t.managerWindow, t.inWindow(t.managerWindow, ".title-frame.close"));

    ASSERT_NE(t.openRoutingPresets(), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardUnderTheBox(t, "presets", "typing-routing-preset"));
}

// The routing presets window: a new preset holds the live routing under the
// typed name, beside the shipped ones.
void storeARoutingPreset(EditorUserTaskTest& t)
{
    CPresetManager* manager = t.openRoutingPresets();
    ASSERT_NE(manager, nullptr);
    const std::vector<std::string> shipped = t.shown(manager->presetList());
    ASSERT_EQ(shipped.size(), 9u);
    t.clickRow(t.managerWindow, manager->presetList(), 8);
    t.click(t.managerWindow, t.managerButton("presets", "add"));
    ASSERT_NE(t.editBoxOf(manager->presetList()), nullptr);
    t.eraseAndType("Live");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    std::vector<std::string> expected = shipped;
    expected.push_back("Live");
    EXPECT_EQ(t.shown(manager->presetList()), expected);
    t.picture("stored");
}

// A/B: the first swap gives side B the live state to start from; each side
// keeps its own edits, which the host follows at every swap; "copy" puts the
// live side on the other.
void compareAWithBAndCopy(EditorUserTaskTest& t)
{
    auto* ab = dynamic_cast<CButtonAB*>(t.button("ab"));
    ASSERT_NE(ab, nullptr);
    t.dragBand(3, -6.0 * t.pixelsPerDb());
    const double onA = t.bandDb(3);
    EXPECT_NEAR(onA, 6.0, 0.3);
    EXPECT_EQ(narrowText(t.button("copy")->getAttrString("title")), "A[IMG=is.button#ArrowRight:Action]B");
    t.click(t.main, ab);
    EXPECT_FALSE(ab->isStateA());
    EXPECT_EQ(t.abState(), 1.0);
    EXPECT_NEAR(t.bandDb(3), onA, 0.01) << "B starts from A";
    EXPECT_EQ(narrowText(t.button("copy")->getAttrString("title")), "B[IMG=is.button#ArrowRight:Action]A");
    t.dragBand(3, 9.0 * t.pixelsPerDb());
    const double onB = t.bandDb(3);
    EXPECT_NEAR(onB, -3.0, 0.3);
    t.picture("side-b");

    t.forgetHost();
    t.click(t.main, ab);
    EXPECT_TRUE(ab->isStateA());
    EXPECT_NEAR(t.bandDb(3), onA, 0.01) << "A kept its own edit";
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ3"})) << "the host follows the swap";
    EXPECT_EQ(t.lastStep().rfind("Band gains change", 0), 0u) << "A's own history: " << t.lastStep();
    t.picture("side-a");
    t.click(t.main, ab);
    EXPECT_NEAR(t.bandDb(3), onB, 0.01);
    t.click(t.main, t.button("copy"));
    t.click(t.main, ab);
    EXPECT_TRUE(ab->isStateA());
    EXPECT_EQ(t.abState(), 0.0);
    EXPECT_NEAR(t.bandDb(3), onB, 0.01) << "A took B's state";
}

// The master reset: every band back to 0 dB in one undo step; the host
// follows each band's value without an edit of it.
void resetEveryParameter(EditorUserTaskTest& t)
{
    t.setBandDb(3, 6.0);
    t.setBandDb(9, -4.0);
    t.forgetHost();
    t.click(t.main, t.button("reset"));
    EXPECT_NEAR(t.bandDb(3), 0.0, 0.01);
    EXPECT_NEAR(t.bandDb(9), 0.0, 0.01);
    EXPECT_EQ(t.lastStep(), "Master reset");
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ3", "1EQ9"}));
    t.picture("reset");
}

// Undo and redo with the history's buttons, the change log naming the step.
void undoAndRedoAnEdit(EditorUserTaskTest& t)
{
    t.dragBand(7, 3.0 * t.pixelsPerDb());
    const double edited = t.bandDb(7);
    EXPECT_NEAR(edited, -3.0, 0.3);
    const std::string step = t.lastStep();
    EXPECT_EQ(step.rfind("Band gains change", 0), 0u) << step;
    t.forgetHost();
    t.click(t.main, t.button("history.button-undo"));
    EXPECT_NEAR(t.bandDb(7), 0.0, 0.01);
    EXPECT_NE(t.lastStep(), step);
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ7"}));
    t.picture("undone");
    t.click(t.main, t.button("history.button-redo"));
    EXPECT_NEAR(t.bandDb(7), edited, 0.01);
    EXPECT_EQ(t.lastStep(), step);
    t.picture("redone");
}

// Ctrl held while a band is dragged moves the underlay group's band by as
// much, at every step, one undo step for both, each touched for the host.
void dragWithCtrlMovesTheUnderlay(EditorUserTaskTest& t)
{
    t.click(t.main, t.eq("bands.groups.underlay.selector.button1"));
    EXPECT_EQ(t.find<CParamGroupSelector>("ui.groupsel2")->currentGroup(), 1);
    t.setBandDb(3, 6.0);
    const size_t steps = t.undoTitles().size();
    t.forgetHost();
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    t.dragBand(3, 8.0 * t.pixelsPerDb(), 8, [&t](int32_t step) {
        EXPECT_NEAR(t.bandDb(3, 0), 6.0 - double(step), 0.3) << "the dragged band follows at step " << step;
        EXPECT_NEAR(t.bandDb(3, 1) - t.bandDb(3, 0), -6.0, 0.1) << "the underlay keeps its distance at step " << step;
        EXPECT_EQ(t.hostLog.countOf("2EQ3", "automate"), size_t(step))
            << "the host follows the underlay at step " << step;
    });
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    EXPECT_NEAR(t.bandDb(3, 0), -2.0, 0.3);
    EXPECT_NEAR(t.bandDb(3, 1), t.bandDb(3, 0) - 6.0, 0.1) << "the underlay's band moved as much";
    EXPECT_EQ(t.undoTitles().size(), steps + 1);
    for (const char* name : {"1EQ3", "2EQ3"}) {
        const std::vector<std::string> calls = t.hostLog.callsOf(name);
        ASSERT_GE(calls.size(), 2u) << name;
        EXPECT_EQ(calls.front(), "begin") << name;
        EXPECT_EQ(calls.back(), "end") << name;
        EXPECT_EQ(t.hostLog.countOf(name, "begin"), 1u) << name << ": one touch for the whole drag";
    }
    EXPECT_EQ(t.hostFault(), "");
    t.picture("dragged");
}

// A drag on "Scale" stretches the curve about 0 dB (up) or flattens it
// (down) by its whole travel, at the drag precision of the settings, as one
// undo step the host sees bracketed.
void scaleTheCurveUpAndDown(EditorUserTaskTest& t)
{
    t.setBandDb(1, 6.0);
    t.setBandDb(5, -3.0);
    const CView* scale = t.eq("bands.tools.scale.button");
    ASSERT_NE(scale, nullptr);
    const double perPixel = t.find<CGlobalSettings>("ui.global-settings")->dragFactor();
    for (const double dy : {-40.0, 80.0}) {
        SCOPED_TRACE(dy);
        const double before = t.bandDb(1);
        const size_t steps = t.undoTitles().size();
        t.forgetHost();
        t.dragFollowingThePointer(t.main->actualX() + scale->lastTotalRect().x + scale->lastTotalRect().width / 2.0,
                                  t.main->actualY() + scale->lastTotalRect().y + scale->lastTotalRect().height / 2.0,
                                  dy, 8);
        // The distance from 0 dB changes by the drag factor per pixel.
        EXPECT_NEAR(t.bandDb(1), before * (1.0 - perPixel * dy), 0.05);
        EXPECT_NEAR(t.bandDb(1) / t.bandDb(5), -2.0, 0.05) << "about 0 dB";
        EXPECT_EQ(t.undoTitles().size(), steps + 1);
        EXPECT_EQ(t.hostSequence("1EQ1").rfind("begin automate", 0), 0u) << t.hostSequence("1EQ1");
        EXPECT_EQ(t.hostFault(), "");
    }
    t.picture("scaled");
}

// "Invert" turns boosts into cuts, one undo step the host sees bracketed.
void invertTheCurve(EditorUserTaskTest& t)
{
    t.setBandDb(1, 6.0);
    t.setBandDb(5, -3.0);
    const size_t steps = t.undoTitles().size();
    t.forgetHost();
    t.click(t.main, t.eq("bands.tools.invert.button"));
    EXPECT_NEAR(t.bandDb(1), -6.0, 0.05);
    EXPECT_NEAR(t.bandDb(5), 3.0, 0.05);
    EXPECT_NEAR(t.bandDb(0), 0.0, 0.01);
    EXPECT_EQ(t.undoTitles().size(), steps + 1);
    EXPECT_TRUE(t.hostHeardOneEditOf({"1EQ1"}));
    t.picture("inverted");
}

// "Reset group" flattens the edited group only, one undo step the host
// follows without an edit.
void resetTheEditedGroup(EditorUserTaskTest& t)
{
    t.setBandDb(1, 6.0);
    t.setBandDb(1, 4.0, 1);
    t.forgetHost();
    t.click(t.main, t.eq("bands.tools.reset-group.button"));
    EXPECT_NEAR(t.bandDb(1), 0.0, 0.01);
    EXPECT_NEAR(t.bandDb(1, 1), 4.0, 0.01);
    EXPECT_EQ(t.lastStep(), "Group 1 reset");
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ1"}));
    t.picture("reset");
}

// "Copy to" offers the other groups; a pick copies the edited group there as
// one undo step the host sees bracketed.
void copyTheGroupToAnother(EditorUserTaskTest& t)
{
    t.setBandDb(1, 6.0);
    t.setBandDb(5, -3.0);
    t.forgetHost();
    t.click(t.main, t.eq("bands.tools.copy-group.button"));
    CTextView* list = t.popupList(t.popupWindow());
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> offered = t.shown(list);
    ASSERT_GE(offered.size(), 2u);
    t.picture("offered");
    int32_t second = -1;
    for (size_t i = 0; i < offered.size(); ++i)
        if (offered[i].find('2') != std::string::npos && second < 0)
            second = int32_t(i);
    ASSERT_GE(second, 0) << "group 2 is offered";
    t.pickPopupRow(t.popupWindow(), list, second);
    t.settle();
    EXPECT_EQ(t.popupWindow(), nullptr);
    EXPECT_NEAR(t.bandDb(1, 1), 6.0, 0.01);
    EXPECT_NEAR(t.bandDb(5, 1), -3.0, 0.01);
    EXPECT_NEAR(t.bandDb(1, 0), 6.0, 0.01);
    EXPECT_EQ(t.lastStep(), "Group 1 to 2 copy");
    EXPECT_TRUE(t.hostHeardOneEditOf({"2EQ1"}));
    t.picture("copied");
}

// "Copy to" with group 2 edited: every other group can be picked; group 2
// is not to be picked, and a click on it copies nothing.
void copyToOffersTheOtherGroups(EditorUserTaskTest& t)
{
    t.click(t.main, t.eq("bands.groups.edit-group.selector.button1"));
    t.setBandDb(4, 5.0, 1);
    t.click(t.main, t.eq("bands.tools.copy-group.button"));
    CTextView* list = t.popupList(t.popupWindow());
    ASSERT_NE(list, nullptr);
    t.picture("offered");
    CString edited;
    t.client->getGroupName(edited, 1);
    const std::vector<std::string> offered = t.shown(list);
    ASSERT_EQ(offered.size(), size_t(t.find<CValueList>("ui.active-groups")->count()));
    int32_t own = -1;
    for (int32_t i = 0; i < int32_t(offered.size()); ++i) {
        const bool isEdited = offered[size_t(i)] == narrowText(edited);
        own = isEdited ? i : own;
        EXPECT_EQ(bool(list->wrapper()->getParagraph(i).isDisabled), isEdited) << offered[size_t(i)];
    }
    if (own >= 0) {
        const size_t steps = t.undoTitles().size();
        t.pickPopupRow(t.popupWindow(), list, own);
        t.settle();
        EXPECT_EQ(t.undoTitles().size(), steps) << "the edited group copies nothing onto itself";
    }
}

// A band's gain typed after a double-click on its value: the band takes it,
// one undo step the host sees bracketed.
void typeABandGain(EditorUserTaskTest& t)
{
    CView* label = t.gainLabel(4);
    ASSERT_NE(label, nullptr);
    t.doubleClickAt(t.main, label, label->lastTotalRect().width / 2, label->lastTotalRect().height / 2);
    t.settle();
    ASSERT_NE(t.editBoxOf(label), nullptr) << "the double click opened the box";
    CWindowRenderer* keyboard = t.lastWindow();
    ASSERT_NE(keyboard, t.main) << "the digits' keyboard opened";
    // The keyboard the gain ruler names: digits with the minus, no letters.
    EXPECT_NE(keyboard->contentView()->findObject(CString(".main.digits.row4.dminus")), nullptr);
    EXPECT_EQ(keyboard->contentView()->findObject(CString(".main.alpha")), nullptr);
    EXPECT_EQ(t.expectKeyboardUnderItsField(keyboard), t.editBoxOf(label));
    t.picture("typing");
    t.forgetHost();
    t.eraseAndType("-4.5");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_NEAR(t.bandDb(4), -4.5, 0.01);
    EXPECT_EQ(narrowText(label->getAttrString("title")), "-4.5");
    EXPECT_EQ(t.lastStep().rfind("Band gains change", 0), 0u) << t.lastStep();
    EXPECT_TRUE(t.hostHeardOneEditOf({"1EQ4"}));
    t.picture("typed");
}

// Tab in a typed gain commits it and opens the next band's box with its
// keyboard: two bands typed one after the other, one step and one bracketed
// edit each.
void tabToTheNextBandGain(EditorUserTaskTest& t)
{
    CView* label = t.gainLabel(4);
    CView* next = t.gainLabel(5);
    ASSERT_TRUE(label && next);
    t.doubleClickAt(t.main, label, label->lastTotalRect().width / 2, label->lastTotalRect().height / 2);
    t.settle();
    ASSERT_NE(t.editBoxOf(label), nullptr);
    const size_t steps = t.undoTitles().size();
    t.forgetHost();
    t.eraseAndType("-4.5");
    t.pressKey(CVirtualKey::kTab);
    t.settle();
    EXPECT_NEAR(t.bandDb(4), -4.5, 0.01);
    EXPECT_EQ(t.undoTitles().size(), steps + 1);
    EXPECT_TRUE(t.hostHeardOneEditOf({"1EQ4"}));
    EXPECT_EQ(t.editBoxOf(label), nullptr) << "the first box closed";
    ASSERT_NE(t.editBoxOf(next), nullptr) << "Tab opened the next band's box";
    CWindowRenderer* keyboard = t.lastWindow();
    ASSERT_NE(keyboard, t.main) << "with its keyboard";
    EXPECT_EQ(t.expectKeyboardUnderItsField(keyboard), t.editBoxOf(next));
    t.picture("tabbed");
    t.forgetHost();
    t.eraseAndType("3");
    t.pressKey(CVirtualKey::kReturn);
    t.settle();
    EXPECT_NEAR(t.bandDb(5), 3.0, 0.01);
    EXPECT_NEAR(t.bandDb(4), -4.5, 0.01);
    EXPECT_EQ(t.undoTitles().size(), steps + 2);
    EXPECT_TRUE(t.hostHeardOneEditOf({"1EQ5"}));
}

// A double click on a band's knob resets that band, one undo step the host
// follows without an edit.
void doubleClickResetsABand(EditorUserTaskTest& t)
{
    t.setBandDb(6, 5.0);
    t.setBandDb(7, 2.0);
    t.forgetHost();
    double x = 0.0;
    double y = 0.0;
    t.knob(6, x, y);
    for (const uint32_t message :
         {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp,
          CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kLButtonUp})
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, int32_t(x), int32_t(y)));
    t.settle();
    EXPECT_NEAR(t.bandDb(6), 0.0, 0.01);
    EXPECT_NEAR(t.bandDb(7), 2.0, 0.01);
    EXPECT_TRUE(t.hostFollowedWithoutAnEdit({"1EQ6"}));
    t.picture("reset");
}

// The level in dB of each host output channel while a sine at 1 kHz plays
// on one host input only: enough blocks for the filter's latency, then the
// last 0.3 s measured; -200 for silence.
std::vector<double> outputLevelsDb(CEditorAudioSide& audio, int32_t input = 0)
{
    constexpr double kRate = 48000.0;
    constexpr int32_t kBlock = 4800;
    constexpr int32_t kBlocks = 12;
    constexpr int32_t kMeasured = 3;
    const size_t channels = size_t(audio.hostChannels());
    std::vector<double> sine(kBlock), silent(kBlock, 0.0);
    std::vector<std::vector<double>> out(channels, std::vector<double>(kBlock, 0.0));
    std::vector<const double*> inputs(channels, silent.data());
    std::vector<double*> outputs;
    for (std::vector<double>& channel : out)
        outputs.push_back(channel.data());
    inputs[size_t(input)] = sine.data();
    std::vector<double> sums(channels, 0.0);
    int64_t phase = 0;
    for (int32_t block = 0; block < kBlocks; ++block) {
        for (int32_t i = 0; i < kBlock; ++i, ++phase)
            sine[size_t(i)] = 0.25 * std::sin(2.0 * M_PI * 1000.0 * double(phase) / kRate);
        audio.process(inputs.data(), outputs.data(), kBlock);
        if (block >= kBlocks - kMeasured)
            for (size_t c = 0; c < channels; ++c)
                for (const double v : out[c])
                    sums[c] += v * v;
    }
    std::vector<double> levels;
    for (const double sum : sums) {
        const double rms = std::sqrt(sum / (kBlock * kMeasured));
        levels.push_back(rms > 1e-10 ? 20.0 * std::log10(rms / (0.25 / std::sqrt(2.0))) : -200.0);
    }
    return levels;
}

// The host outputs that play what comes in on a host input.
std::vector<int32_t> outputsHearing(CEditorAudioSide& audio, int32_t input)
{
    std::vector<int32_t> heard;
    const std::vector<double> levels = outputLevelsDb(audio, input);
    for (size_t c = 0; c < levels.size(); ++c)
        if (levels[c] > -60.0)
            heard.push_back(int32_t(c));
    return heard;
}

// A pick in the routing window's popup list of one element.
void pickRoute(EditorUserTaskTest& t, CWindowRenderer* routing, const std::string& column, int32_t element,
               const std::string& choice)
{
    CView* picker = t.inWindow(routing, column + ".object" + std::to_string(element) + ".button");
    ASSERT_NE(picker, nullptr);
    t.click(routing, picker);
    CTextView* list = t.popupList(t.popupWindow());
    ASSERT_NE(list, nullptr) << "the picker opened its choices";
    const std::vector<std::string> choices = t.shown(list);
    const auto at = std::find(choices.begin(), choices.end(), choice);
    ASSERT_NE(at, choices.end()) << choice;
    t.pickPopupRow(t.popupWindow(), list, int32_t(at - choices.begin()));
    t.settle();
    EXPECT_EQ(narrowText(picker->getAttrString("title")), choice);
}

// Output 2 set to play channel A in the routing window: a sine on input 1,
// heard before on output 1 only, is heard on both, as one undo step.
void routeAChannelToAnotherOutputAndHearIt(EditorUserTaskTest& t)
{
    std::vector<double> levels = outputLevelsDb(*t.instance);
    EXPECT_NEAR(levels[0], 0.0, 0.5);
    EXPECT_LT(levels[1], -100.0) << "input 1 reaches output 1 only";
    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    const size_t steps = t.undoTitles().size();
    ASSERT_NO_FATAL_FAILURE(pickRoute(t, routing, ".body.outputs.out-routing", 1, "A"));
    EXPECT_EQ(t.undoTitles().size(), steps + 1);
    EXPECT_EQ(t.audioValue("plugin.modMain.io-params.out-routing", 1), 1.0);
    t.picture("routed");
    levels = outputLevelsDb(*t.instance);
    EXPECT_NEAR(levels[0], 0.0, 0.5);
    EXPECT_NEAR(levels[1], 0.0, 0.5) << "output 2 plays channel A";
}

// Every picker of the routing window shows the choice the audio side holds
// for its element.
void seeTheRoutesTheAudioHas(EditorUserTaskTest& t)
{
    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    t.picture("opened");
    const struct
    {
        const char* column;
        const char* param;
    } columns[] = {
        {".body.inputs.in-routing", "plugin.modMain.io-params.in-routing"},
        {".body.groups.grouping", "plugin.modMain.io-params.grouping"},
        {".body.ms-pairs.ms-pairs", "plugin.modMain.io-params.ms-pairs"},
        {".body.outputs.out-routing", "plugin.modMain.io-params.out-routing"},
    };
    for (const auto& column : columns) {
        auto* choices = t.inWindow<CValueList>(routing, std::string(column.column) + ".choices");
        ASSERT_NE(choices, nullptr);
        for (int32_t element = 0;; ++element) {
            auto* picker = dynamic_cast<CView*>(routing->contentView()->findObject(
                CString((std::string(column.column) + ".object" + std::to_string(element) + ".button").c_str())));
            if (!picker)
                break;
            SCOPED_TRACE(std::string(column.column) + " " + std::to_string(element + 1));
            const double value = t.audioReadValue(column.param, element);
            ASSERT_FALSE(std::isnan(value)) << "the audio side reads the element";
            ASSERT_GE(value, 0.0);
            ASSERT_LT(value, choices->count());
            EXPECT_EQ(narrowText(picker->getAttrString("title")), narrowText(choices->item(int32_t(value))));
        }
    }
}

// A channel label and a group name typed in their windows: the audio side
// holds them, and the main window shows them where channels and groups
// appear.
void nameAChannelAndAGroup(EditorUserTaskTest& t)
{
    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    struct Name
    {
        const char* opener;
        const char* param;
        const char* typed;
    };
    const Name names[] = {{".body.buttons.chanlabels", "plugin.modMain.io-params.in-channel-names", "Kick"},
                          {".body.buttons.groupnames", "plugin.modMain.io-params.group-names", "Bass"}};
    for (const Name& name : names) {
        SCOPED_TRACE(name.typed);
        CWindowRenderer* window = t.clickToOpen(routing, t.inWindow(routing, name.opener));
        ASSERT_NE(window, nullptr);
        auto* field = t.inWindow<CTextView>(window, ".body.names.object0.frame.name");
        ASSERT_NE(field, nullptr);
        const size_t steps = t.undoTitles().size();
        t.click(window, field);
        ASSERT_NE(t.editBoxOf(field), nullptr) << "a click opened the name's box";
        t.eraseAndType(name.typed);
        t.pressKey(CVirtualKey::kReturn);
        t.settle();
        EXPECT_EQ(t.textOf(field), name.typed);
        CAudioParam* param = t.audioParam(name.param);
        ASSERT_NE(param, nullptr);
        {
            CCriticalSectionLock hold(param->lock());
            EXPECT_EQ(narrowText(param->getStringValue(0, 0)), name.typed);
        }
        EXPECT_EQ(t.undoTitles().size(), steps + 1);
        t.picture(std::string("named-") + name.typed);
        t.click(window, t.inWindow(window, ".title-frame.close"));
    }
    // The group label lists the edited group's channels by their labels; the
    // group rows show the group's name.
    const std::string channels = t.eq("bands.tools.group-label")->getAttrString("title").isEmpty()
                                     ? ""
                                     : narrowText(t.eq("bands.tools.group-label")->getAttrString("title"));
    EXPECT_NE(channels.find("Kick"), std::string::npos) << channels;
    EXPECT_EQ(narrowText(t.eq("bands.groups.edit-group.selector.button0")->getAttrString("title")), "Bass");
    t.picture("main");
}

// A colour scheme picked in the settings recolours every window and is kept.
void chooseAColourScheme(EditorUserTaskTest& t)
{
    CWindowRenderer* settings = t.clickToOpen(t.main, t.button("settings"));
    ASSERT_NE(settings, nullptr);
    const std::string before = narrowText(t.main->contentView()->getAttrString("palette"));
    const std::vector<uint8_t> pixels = t.pixelsOf(t.main);
    const size_t steps = t.undoTitles().size();
    t.click(settings, t.inWindow(settings, ".body.palette.selector.button1"));
    const std::string after = narrowText(t.main->contentView()->getAttrString("palette"));
    EXPECT_NE(after, before);
    EXPECT_EQ(narrowText(settings->contentView()->getAttrString("palette")), after);
    EXPECT_EQ(narrowText(t.find<CObject>("ui.local-data.ui-color-scheme")->getAttrString("palette-name")), after);
    EXPECT_NE(t.pixelsOf(t.main), pixels) << "the main window was drawn in the new colours";
    EXPECT_EQ(t.undoTitles().size(), steps) << "a look is no edit of the sound";
    EXPECT_TRUE(t.hostHeardNothing());
    t.picture("recoloured");
}

// The minimal interface: the title goes, the compact group selector takes
// the place of A/B and copy; the switch brings it all back.
void switchToTheMinimalInterfaceAndBack(EditorUserTaskTest& t)
{
    CWindowRenderer* settings = t.clickToOpen(t.main, t.button("settings"));
    ASSERT_NE(settings, nullptr);
    CView* box = t.inWindow(settings, ".body.min-infrastructure.checkbox");
    const size_t steps = t.undoTitles().size();
    for (const bool minimal : {true, false}) {
        SCOPED_TRACE(minimal);
        t.click(settings, box);
        EXPECT_EQ(box->getAttrBool("is-active"), minimal);
        EXPECT_EQ(t.find("ui.main-window.background.title")->getAttrBool("is-hidden"), minimal);
        EXPECT_EQ(t.button("ab")->isShown(), !minimal);
        EXPECT_EQ(t.button("copy")->isShown(), !minimal);
        EXPECT_EQ(t.button("group-sel")->isShown(), minimal);
        t.picture(minimal ? "minimal" : "full");
    }
    EXPECT_EQ(t.undoTitles().size(), steps) << "a look is no edit of the sound";
    EXPECT_TRUE(t.hostHeardNothing());
}

// Input 9 is routed nowhere by default, and the routing window says so;
// routed in the window to channel I and channel I to output 9, a sine on
// input 9 is heard on output 9 only, and the window shows the routes the
// audio side holds.
void routeInput9ThroughTheWindowAndHearIt(EditorUserTaskTest& t)
{
    EXPECT_EQ(outputsHearing(*t.instance, 8), std::vector<int32_t>()) << "input 9 reaches no output by default";
    EXPECT_EQ(outputsHearing(*t.instance, 0), std::vector<int32_t>{0});
    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    const struct
    {
        const char* column;
        const char* param;
    } columns[] = {{".body.inputs.in-routing", "plugin.modMain.io-params.in-routing"},
                   {".body.outputs.out-routing", "plugin.modMain.io-params.out-routing"}};
    for (const auto& column : columns) {
        SCOPED_TRACE(column.column);
        auto* choices = t.inWindow<CValueList>(routing, std::string(column.column) + ".choices");
        ASSERT_NE(choices, nullptr);
        ASSERT_GT(choices->count(), 9);
        CView* picker = t.inWindow(routing, std::string(column.column) + ".object8.button");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(narrowText(picker->getAttrString("title")), narrowText(choices->item(0))) << "not routed";
        const size_t steps = t.undoTitles().size();
        ASSERT_NO_FATAL_FAILURE(pickRoute(t, routing, column.column, 8, narrowText(choices->item(9))));
        EXPECT_EQ(t.audioValue(column.param, 8), 9.0) << "channel I";
        EXPECT_EQ(t.undoTitles().size(), steps + 1);
    }
    t.picture("routed");
    EXPECT_EQ(outputsHearing(*t.instance, 8), std::vector<int32_t>{8}) << "input 9 plays through channel I on output 9";
    EXPECT_EQ(outputsHearing(*t.instance, 0), std::vector<int32_t>{0}) << "the other routes stay";
    EXPECT_NEAR(outputLevelsDb(*t.instance, 8)[8], 0.0, 0.5) << "at unity gain";
}

// The routing presets window asks before it deletes or updates a preset:
// Cancel leaves the preset as it was, the confirm button deletes it or
// stores the live routing in it.
void confirmAndCancelInTheRoutingPresets(EditorUserTaskTest& t)
{
    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    t.managerWindow = t.clickToOpen(routing, t.inWindow(routing, ".body.buttons.presets"));
    ASSERT_NE(t.managerWindow, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(t.managerWindow->contentView());
    ASSERT_NE(manager, nullptr);
    const std::vector<std::string> shipped = t.shown(manager->presetList());
    ASSERT_FALSE(shipped.empty());
    t.clickRow(t.managerWindow, manager->presetList(), int32_t(shipped.size()) - 1);
    ASSERT_NO_FATAL_FAILURE(t.addPreset("Live"));
    std::vector<std::string> withLive = shipped;
    withLive.push_back("Live");
    ASSERT_EQ(t.shown(manager->presetList()), withLive);
    const int32_t live = int32_t(shipped.size());
    constexpr const char* kOutRouting = "plugin.modMain.io-params.out-routing";
    const double stored = t.audioValue(kOutRouting, 1);
    ASSERT_EQ(stored, 2.0) << "output 2 plays channel B";

    const auto answer = [&](const Confirmation& c, const char* button) {
        CWindowRenderer* popup = openConfirmation(t, "presets", c);
        ASSERT_NE(popup, nullptr);
        t.picture(std::string(button) + "-" + c.button);
        t.click(popup, t.inWindow(popup, std::string(".body.buttons.") + button));
        EXPECT_FALSE(t.isOpen(popup));
    };
    const auto activateLive = [&] {
        t.clickRow(t.managerWindow, manager->presetList(), live);
        t.click(t.managerWindow, t.managerButton("presets", "activate"));
    };
    // The live routing differs from the stored one: output 2 plays A.
    ASSERT_NO_FATAL_FAILURE(pickRoute(t, routing, ".body.outputs.out-routing", 1, "A"));
    t.clickRow(t.managerWindow, manager->presetList(), live);
    for (const Confirmation* c : {&kDeletePreset, &kReplacePreset}) {
        SCOPED_TRACE(c->title);
        ASSERT_NO_FATAL_FAILURE(answer(*c, "close"));
        EXPECT_EQ(t.shown(manager->presetList()), withLive);
    }
    activateLive();
    EXPECT_EQ(t.audioValue(kOutRouting, 1), stored) << "Cancel stored nothing in the preset";

    ASSERT_NO_FATAL_FAILURE(pickRoute(t, routing, ".body.outputs.out-routing", 1, "A"));
    t.clickRow(t.managerWindow, manager->presetList(), live);
    ASSERT_NO_FATAL_FAILURE(answer(kReplacePreset, "confirm"));
    EXPECT_EQ(t.shown(manager->presetList()), withLive);
    ASSERT_NO_FATAL_FAILURE(pickRoute(t, routing, ".body.outputs.out-routing", 1, "B"));
    activateLive();
    EXPECT_EQ(t.audioValue(kOutRouting, 1), 1.0) << "Update stored the live routing in the preset";

    t.clickRow(t.managerWindow, manager->presetList(), live);
    ASSERT_NO_FATAL_FAILURE(answer(kDeletePreset, "confirm"));
    EXPECT_EQ(t.shown(manager->presetList()), shipped);
    t.picture("deleted");
}

// The popups that are no confirmation take no keys either: Esc leaves a
// list open and picks nothing, a press outside it closes it; Enter and Esc
// leave an error message open, its Close button closes it.
void pressKeysOnThePopups(EditorUserTaskTest& t)
{
    const size_t steps = t.undoTitles().size();
    CView* outside = t.find("ui.main-window.background.title.title-panel.logo");
    t.click(t.main, t.eq("bands.tools.copy-group.button"));
    ASSERT_NE(t.popupList(t.popupWindow()), nullptr);
    t.pressKey(CVirtualKey::kEscape);
    t.settle();
    EXPECT_NE(t.popupWindow(), nullptr) << "Esc closed the Copy to list";
    EXPECT_FALSE(isKeyboardHookAttached());
    t.click(t.main, outside);
    EXPECT_EQ(t.popupWindow(), nullptr) << "a press outside closed the Copy to list";
    EXPECT_EQ(t.undoTitles().size(), steps) << "nothing copied";

    CWindowRenderer* routing = t.clickToOpen(t.main, t.button("routing"));
    ASSERT_NE(routing, nullptr);
    CView* picker = t.inWindow(routing, ".body.outputs.out-routing.object1.button");
    ASSERT_NE(picker, nullptr);
    const std::string route = narrowText(picker->getAttrString("title"));
    t.click(routing, picker);
    ASSERT_NE(t.popupList(t.popupWindow()), nullptr);
    t.pressKey(CVirtualKey::kEscape);
    t.settle();
    EXPECT_NE(t.popupWindow(), nullptr) << "Esc closed the routing choices";
    t.click(routing, t.inWindow(routing, ".title-frame.title"));
    EXPECT_EQ(t.popupWindow(), nullptr) << "a press outside closed the routing choices";
    EXPECT_EQ(narrowText(picker->getAttrString("title")), route);
    EXPECT_EQ(t.undoTitles().size(), steps);
    t.click(routing, t.inWindow(routing, ".title-frame.close"));

    // A file that is no preset: its error opens in front of the manager.
    const std::filesystem::path file = t.folder.root() / "broken.cpf";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("no preset in here", out);
        std::fclose(out);
    }
    ASSERT_NE(t.openPresetManager(), nullptr);
    for (const uint32_t key : {CVirtualKey::kReturn, CVirtualKey::kEscape}) {
        SCOPED_TRACE(key);
        CHeadlessFileDialogs::choose({file.generic_u16string()});
        CWindowRenderer* error = t.clickToOpen(t.managerWindow, t.managerButton("presets", "load"));
        ASSERT_NE(error, nullptr);
        t.picture("error");
        t.pressKey(key);
        t.settle();
        ASSERT_TRUE(t.isOpen(error)) << "a key closed the error";
        t.click(error, t.inWindow(error, ".body.buttons.close"));
        EXPECT_FALSE(t.isOpen(error));
        EXPECT_TRUE(t.isOpen(t.managerWindow));
        EXPECT_FALSE(t.main->contentView()->getAttrBool("is-blocked"));
    }
    EXPECT_EQ(t.undoTitles().size(), steps);
}

// The status line of a window shows the hint of the control under the
// pointer: the curve tools in the main window, every button of both preset
// managers. The hints speak of all bands, as the tools act on all of them.
void readTheHints(EditorUserTaskTest& t)
{
    const auto hover = [&t](CWindowRenderer* window, const CView* view, const char* statusPath) {
        t.mouseAt(CWindowMessageId::kMouseMove, window, view, view->lastTotalRect().width / 2,
                  view->lastTotalRect().height / 2);
        CMessageQueue::pump();
        t.settle();
        std::string hint;
        for (const CView* v = view; v && hint.empty(); v = v->parentAsView())
            hint = narrowText(v->getAttrString("hint"));
        EXPECT_NE(hint, "") << narrowText(view->getFullName()) << " has a hint";
        EXPECT_EQ(t.readText(t.inWindow<CTextView>(window, statusPath)), hint) << narrowText(view->getFullName());
        return hint;
    };
    for (const char* tool : {"scale", "invert", "reset-group", "copy-group"}) {
        SCOPED_TRACE(tool);
        CView* button = t.eq(std::string("bands.tools.") + tool + ".button");
        ASSERT_NE(button, nullptr);
        const std::string hint = hover(t.main, button, ".background.status-panel.status");
        EXPECT_EQ(hint.find("selected"), std::string::npos) << "the tools act on every band: " << hint;
    }
    t.picture("main");

    const auto walkManager = [&](const char* name) {
        SCOPED_TRACE(name);
        auto* manager = dynamic_cast<CPresetManager*>(t.managerWindow->contentView());
        ASSERT_NE(manager, nullptr);
        for (const char* list : {"banks", "presets"}) {
            auto* row = dynamic_cast<CView*>(
                t.managerWindow->contentView()->findObject(CString((std::string(".c.") + list + ".buttons").c_str())));
            if (!row)
                continue;
            for (int32_t i = 0; i < row->getChildCount(); ++i)
                if (auto* button = dynamic_cast<CView*>(row->getChild(i)); button && button->isShown())
                    hover(t.managerWindow, button, ".status-frame.status");
        }
        t.picture(name);
    };
    ASSERT_NE(t.openPresetManager(), nullptr);
    walkManager("presets");
    t.click(t.managerWindow, t.inWindow(t.managerWindow, ".title-frame.close"));
    ASSERT_NE(t.openRoutingPresets(), nullptr);
    walkManager("routing-presets");
}

const UserTask kTasks[] = {
    {"SaveAPresetToAFileAndLoadItBack", saveAPresetToAFileAndLoadItBack},
    {"AddABankAndNameIt", addABankAndNameIt},
    {"AddAPresetAndNameIt", addAPresetAndNameIt},
    {"ClearANameInItsBox", clearANameInItsBox},
    {"ActivateAFactoryPreset", activateAFactoryPreset},
    {"CancelEachConfirmation", cancelEachConfirmation},
    {"DeleteAPreset", deleteAPreset},
    {"ReplaceAPreset", replaceAPreset},
    {"DeleteABank", deleteABank},
    {"SetTheDefaultPreset", setTheDefaultPreset},
    {"PressKeysOnAConfirmation", pressKeysOnAConfirmation},
    {"TypeANewNameWithTheKeyboardUnderIt", typeANewNameWithTheKeyboardUnderIt},
    {"StoreARoutingPreset", storeARoutingPreset},
    {"CompareAWithBAndCopy", compareAWithBAndCopy},
    {"ResetEveryParameter", resetEveryParameter},
    {"UndoAndRedoAnEdit", undoAndRedoAnEdit},
    {"DragWithCtrlMovesTheUnderlay", dragWithCtrlMovesTheUnderlay},
    {"ScaleTheCurveUpAndDown", scaleTheCurveUpAndDown},
    {"InvertTheCurve", invertTheCurve},
    {"ResetTheEditedGroup", resetTheEditedGroup},
    {"CopyTheGroupToAnother", copyTheGroupToAnother},
    {"CopyToOffersTheOtherGroups", copyToOffersTheOtherGroups},
    {"TypeABandGain", typeABandGain},
    {"TabToTheNextBandGain", tabToTheNextBandGain},
    {"DoubleClickResetsABand", doubleClickResetsABand},
    {"RouteAChannelToAnotherOutputAndHearIt", routeAChannelToAnotherOutputAndHearIt},
    {"RouteInput9ThroughTheWindowAndHearIt", routeInput9ThroughTheWindowAndHearIt},
    {"ConfirmAndCancelInTheRoutingPresets", confirmAndCancelInTheRoutingPresets},
    {"PressKeysOnThePopups", pressKeysOnThePopups},
    {"ReadTheHints", readTheHints},
    {"SeeTheRoutesTheAudioHas", seeTheRoutesTheAudioHas},
    {"NameAChannelAndAGroup", nameAChannelAndAGroup},
    {"ChooseAColourScheme", chooseAColourScheme},
    {"SwitchToTheMinimalInterfaceAndBack", switchToTheMinimalInterfaceAndBack},
};

std::string taskName(const ::testing::TestParamInfo<UserTask>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Row, EditorUserTaskTest, ::testing::ValuesIn(kTasks), taskName);

} // namespace
} // namespace zyn
