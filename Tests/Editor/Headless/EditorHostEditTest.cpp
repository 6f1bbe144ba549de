// What the host hears of each edit a user makes in the shipped editor: every
// row drives one edit with mouse and key messages on the headless desktop,
// against the real audio side, and compares the begin, automate and end
// calls of every host parameter with what the row expects. An edit that the
// editor makes as an undo step of value changes is heard between a begin and
// an end of each element the step changes; resets, undo and redo, the A/B
// switch and presets change the parameters without such a step and are
// heard as automation alone.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CPresetManager.h"

#include "Tests/Support/Instance/CEditorHostLog.h"

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kHostEditHostClass = u"ZynEditorHostEditHostWindow";

class EditorHostEditTest;

// What one host parameter is to hear: its calls in order, a run of automate
// calls written once ("begin automate end" for a drag of many steps). A name
// ending in '*' stands for every host parameter it begins; the first entry
// that names a parameter counts, and a parameter no entry names is to hear
// nothing.
struct Heard
{
    const char* name;
    const char* calls;
};

struct HostEditRow
{
    const char* name;
    // Brings the editor to where the edit starts; the host forgets what it
    // heard of it.
    std::function<void(EditorHostEditTest&)> prepare;
    std::function<void(EditorHostEditTest&)> edit;
    // The entries the edit adds to the undo history; -1: not looked at.
    int32_t steps;
    std::vector<Heard> heard;
    // Every host parameter whose value the edit changed, and no other, is
    // to hear "automate" (for presets, whose values the row does not list);
    // the entries of heard come first.
    bool changedHearAutomate = false;
};

void PrintTo(const HostEditRow& row, std::ostream* out)
{
    *out << row.name;
}

class EditorHostEditTest : public CMainWindowUserTest, public ::testing::WithParamInterface<HostEditRow>
{
public:
    // The rows are plain functions; they use the window as the fixture's
    // own methods would.
    using CHeadlessEditorTest::main;

    void SetUp() override
    {
        // The preset rows add a bank; the store's user banks are put back.
        CLocalData::instance().read(CString("shared-banks"), m_storedBanks, CApplicationData::kTypeList, false);
        ASSERT_NO_FATAL_FAILURE(openWithTheAudioSide(kHostEditHostClass));
        ASSERT_EQ(takeMessage(instance->audioRoot->findObjectChecked(m_hostParams, CString("plugin.ext-param-list"))),
                  "");
        // The curve every row starts from: two bands of the first group
        // apart from 0 dB, one of the second.
        setBandDb(1, 6.0);
        setBandDb(5, -3.0);
        setBandDb(1, 4.0, 1);
    }
    void TearDown() override
    {
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
        hostLog.detach();
        closeHostWindow();
        EXPECT_EQ(takeMessage(CLocalData::instance().write(CString("shared-banks"), m_storedBanks, nullptr,
                                                           CApplicationData::kTypeList)),
                  "");
    }

    // --- what the user does ---

    // Wheel turns over a band's knob, one message each.
    void wheelOnBand(int32_t band, int32_t turns)
    {
        double x = 0.0;
        double y = 0.0;
        knob(band, x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y)));
        settle();
        for (int32_t i = 0; i < turns; ++i) {
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseWheel, int32_t(x), int32_t(y),
                                                CWindowMessageId::kWheelDelta));
            settle();
        }
    }
    // A double click on a band's knob, Ctrl held or not.
    void doubleClickBand(int32_t band, bool ctrl)
    {
        double x = 0.0;
        double y = 0.0;
        knob(band, x, y);
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, ctrl);
        for (const uint32_t message :
             {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp,
              CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kLButtonUp})
            EXPECT_TRUE(CHeadlessDesktop::mouse(message, int32_t(x), int32_t(y)));
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
        settle();
    }
    // Erases the text of the field with the keyboard focus, types and
    // presses Enter.
    void typeAndEnter(const std::string& text)
    {
        eraseAndType(text);
        pressKey(CVirtualKey::kReturn);
        settle();
    }
    // A drag on a view from its middle.
    void dragOn(const CView* view, double dy, int32_t steps)
    {
        ASSERT_NE(view, nullptr);
        const CViewRect r = view->lastTotalRect();
        dragFollowingThePointer(main->actualX() + r.x + r.width / 2.0, main->actualY() + r.y + r.height / 2.0, dy,
                                steps);
    }
    // A band's gain typed after a double click on its value.
    void typeBandGain(int32_t band, const std::string& text)
    {
        CView* label = gainLabel(band);
        ASSERT_NE(label, nullptr);
        doubleClickAt(main, label, label->lastTotalRect().width / 2, label->lastTotalRect().height / 2);
        settle();
        ASSERT_NE(editBoxOf(label), nullptr) << "the double click opened the box";
        typeAndEnter(text);
    }
    // The row of a popup list that names something, picked.
    void pickInPopup(const std::function<bool(const std::string&)>& wanted)
    {
        CWindowRenderer* popup = popupWindow();
        CTextView* list = popupList(popup);
        ASSERT_NE(list, nullptr);
        for (int32_t row = 0; row < list->wrapper()->paragraphCount(); ++row)
            if (wanted(narrowText(list->wrapper()->getParagraph(row).text))) {
                pickPopupRow(popup, list, row);
                settle();
                return;
            }
        ADD_FAILURE() << "no row to pick";
    }
    // The second factory preset, picked from the preset button's quick list.
    void pickFactoryPresetFromTheQuickList()
    {
        click(main, button("presets-quick"));
        CWindowRenderer* popup = popupWindow();
        CTextView* banks = popupList(popup);
        ASSERT_NE(banks, nullptr);
        pickPopupRow(popup, banks, 1);
        auto* nested = dynamic_cast<CWindowRenderer*>(root->findObject(banks->popupWindowName()));
        CTextView* presets = popupList(nested);
        ASSERT_NE(presets, nullptr);
        ASSERT_GT(presets->wrapper()->paragraphCount(), 1);
        pickPopupRow(nested, presets, 1);
        settle();
    }
    // The preset manager with a user bank holding the live state as one
    // preset, that preset selected.
    void storeTheLiveStateAsAUserPreset()
    {
        managerWindow = nullptr;
        const int32_t before = windowData()->openWindows().count();
        click(main, button("presets"));
        ASSERT_EQ(windowData()->openWindows().count(), before + 1);
        managerWindow = lastWindow();
        auto* manager = dynamic_cast<CPresetManager*>(managerWindow->contentView());
        ASSERT_NE(manager, nullptr);
        for (const char* list : {"banks", "presets"}) {
            click(managerWindow, inWindow(managerWindow, std::string(".c.") + list + ".buttons.add"));
            typeAndEnter(std::string(list) == "banks" ? "Mixes" : "One");
        }
        ASSERT_EQ(manager->presetList()->wrapper()->paragraphCount(), 1);
    }
    // A double click on the manager's first preset activates it.
    void activateTheUserPreset()
    {
        auto* manager = dynamic_cast<CPresetManager*>(managerWindow->contentView());
        ASSERT_NE(manager, nullptr);
        const CTextParagraph& paragraph = manager->presetList()->wrapper()->getParagraph(0);
        doubleClickAt(managerWindow, manager->presetList(), 12, paragraph.y + paragraph.height / 2);
        CMessageQueue::pump();
        settle();
    }

    // --- what the audio side and the host see ---

    // Every host parameter's value as the host last learned it, by name.
    std::map<std::string, double> hostValues() const
    {
        std::map<std::string, double> values;
        for (int32_t i = 0; i < m_hostParams->count(); ++i)
            if (const CAudioExtParam* item = m_hostParams->entry(i))
                values[narrowText(item->extName())] = item->lastNormalized();
        return values;
    }
    static std::string expectedFor(const std::vector<Heard>& heard, const std::string& name)
    {
        for (const Heard& h : heard)
            if (test::CEditorHostLog::namesParam(h.name, name))
                return h.calls;
        return "";
    }

    CWindowRenderer* managerWindow = nullptr;

private:
    CAudioExtParamList* m_hostParams = nullptr;
    CMemoryBlock m_storedBanks;
};

TEST_P(EditorHostEditTest, TheHostHearsWhatTheEditMakes)
{
    const HostEditRow& row = GetParam();
    if (row.prepare) {
        ASSERT_NO_FATAL_FAILURE(row.prepare(*this));
    }
    const std::map<std::string, double> before = hostValues();
    const int32_t entries = client->undoHistoryTitles().count();
    hostLog.calls.clear();
    ASSERT_NO_FATAL_FAILURE(row.edit(*this));
    if (row.steps >= 0) {
        EXPECT_EQ(client->undoHistoryTitles().count() - entries, row.steps);
    }
    writeOpenWindows(std::string("hostedit-") + row.name);
    const std::map<std::string, double> after = hostValues();
    size_t changed = 0;
    for (const auto& [name, value] : after) {
        SCOPED_TRACE(name);
        std::string expected = expectedFor(row.heard, name);
        const bool isChanged = before.at(name) != value;
        changed += isChanged ? 1 : 0;
        if (expected.empty() && row.changedHearAutomate && isChanged)
            expected = "automate";
        EXPECT_EQ(hostLog.runsOf(name), expected);
    }
    EXPECT_GT(changed, 0u) << "the edit changed no host parameter";
}

// The rows: the curve starts at +6 dB on band 1 and -3 dB on band 5 of the
// first group and +4 dB on band 1 of the second (SetUp).
const HostEditRow kHostEditRows[] = {
    // Value changes made as one undo step: each element the step changes is
    // heard bracketed, once for the whole step.
    {"DragABand",
     {},
     [](EditorHostEditTest& t) { t.dragBand(3, -3.0 * t.pixelsPerDb()); },
     1,
     {{"1EQ3", "begin automate end"}}},
    {"DragABandWithCtrlCarryingTheUnderlay",
     [](EditorHostEditTest& t) { t.click(t.main, t.eq("bands.groups.underlay.selector.button1")); },
     [](EditorHostEditTest& t) {
         CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
         t.dragBand(3, 3.0 * t.pixelsPerDb());
         CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
     },
     1,
     {{"1EQ3", "begin automate end"}, {"2EQ3", "begin automate end"}}},
    // Each wheel turn is a step of its own; the history joins them.
    {"TurnTheWheelOverABand",
     {},
     [](EditorHostEditTest& t) { t.wheelOnBand(3, 2); },
     1,
     {{"1EQ3", "begin automate end begin automate end"}}},
    {"DrawAcrossBandsWithTheRightButton",
     {},
     [](EditorHostEditTest& t) { t.strokeAcross(2, 4, 3.0); },
     1,
     {{"1EQ2", "begin automate end"}, {"1EQ3", "begin automate end"}, {"1EQ4", "begin automate end"}}},
    {"TypeABandGain",
     {},
     [](EditorHostEditTest& t) { t.typeBandGain(4, "-4.5"); },
     1,
     {{"1EQ4", "begin automate end"}}},
    // The curve tools write every band of the edited group; those whose
    // value stays are begun and ended with nothing between.
    {"DragScale",
     {},
     [](EditorHostEditTest& t) { t.dragOn(t.eq("bands.tools.scale.button"), -40.0, 8); },
     1,
     {{"1EQ1", "begin automate end"}, {"1EQ5", "begin automate end"}, {"1EQ*", "begin end"}}},
    {"ClickInvert",
     {},
     [](EditorHostEditTest& t) { t.click(t.main, t.eq("bands.tools.invert.button")); },
     1,
     {{"1EQ1", "begin automate end"}, {"1EQ5", "begin automate end"}, {"1EQ*", "begin end"}}},
    {"CopyTheGroupToTheSecond",
     {},
     [](EditorHostEditTest& t) {
         t.click(t.main, t.eq("bands.tools.copy-group.button"));
         t.pickInPopup([](const std::string& text) { return text.find('2') != std::string::npos; });
     },
     1,
     {{"2EQ1", "begin automate end"}, {"2EQ5", "begin automate end"}, {"2EQ*", "begin end"}, {"2OGain", "begin end"}}},
    // Resets: no edit is begun; the host follows the values.
    {"ResetTheGroup",
     {},
     [](EditorHostEditTest& t) { t.click(t.main, t.eq("bands.tools.reset-group.button")); },
     1,
     {{"1EQ1", "automate"}, {"1EQ5", "automate"}}},
    {"DoubleClickABand", {}, [](EditorHostEditTest& t) { t.doubleClickBand(1, false); }, 1, {{"1EQ1", "automate"}}},
    // Each band's reset is a step of its own.
    {"DoubleClickABandWithCtrlResettingTheUnderlay",
     [](EditorHostEditTest& t) { t.click(t.main, t.eq("bands.groups.underlay.selector.button1")); },
     [](EditorHostEditTest& t) { t.doubleClickBand(1, true); },
     2,
     {{"1EQ1", "automate"}, {"2EQ1", "automate"}}},
    {"ResetEverything",
     {},
     [](EditorHostEditTest& t) { t.click(t.main, t.button("reset")); },
     1,
     {{"1EQ1", "automate"}, {"1EQ5", "automate"}, {"2EQ1", "automate"}}},
    // Moves through the history: the host follows the values.
    {"Undo",
     {},
     [](EditorHostEditTest& t) { t.click(t.main, t.button("history.button-undo")); },
     0,
     {{"2EQ1", "automate"}}},
    {"Redo",
     [](EditorHostEditTest& t) { t.click(t.main, t.button("history.button-undo")); },
     [](EditorHostEditTest& t) { t.click(t.main, t.button("history.button-redo")); },
     0,
     {{"2EQ1", "automate"}}},
    // The A/B switch and presets: the host follows the values. Each side
    // keeps a history of its own.
    {"SwitchBackFromB",
     [](EditorHostEditTest& t) {
         t.click(t.main, t.button("ab"));
         t.setBandDb(3, -6.0);
     },
     [](EditorHostEditTest& t) { t.click(t.main, t.button("ab")); },
     -1,
     {{"1EQ3", "automate"}}},
    {"PickAFactoryPresetFromTheQuickList",
     {},
     [](EditorHostEditTest& t) { t.pickFactoryPresetFromTheQuickList(); },
     1,
     {},
     true},
    {"ActivateAUserPreset",
     [](EditorHostEditTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.storeTheLiveStateAsAUserPreset());
         t.setBandDb(1, 0.0);
     },
     [](EditorHostEditTest& t) { t.activateTheUserPreset(); },
     1,
     {{"1EQ1", "automate"}}},
};

INSTANTIATE_TEST_SUITE_P(Row, EditorHostEditTest, ::testing::ValuesIn(kHostEditRows),
                         [](const ::testing::TestParamInfo<HostEditRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zyn
