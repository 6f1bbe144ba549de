// The undo history panel against the real audio side: real parameter edits
// become its entries, the current one marked and undo and redo disabled at
// the ends; undo, redo and a pick in the change log move the audio side's
// history (its parameter values checked), and the panel follows the answer.

#include "UI/Controls/CHistory.h"
#include "Core/CTrace.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowSharedData.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

#include <algorithm>

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

const char kPanel[] = "ui.main-window.buttons.history";
const char kUndo[] = "ui.main-window.buttons.history.button-undo";
const char kSelect[] = "ui.main-window.buttons.history.button-select";
const char kRedo[] = "ui.main-window.buttons.history.button-redo";

class CHistoryTest : public CUIControlsFixture
{
protected:
    const char* documentName() const override { return "UIHistoryEditor.xml"; }

    CHistory* panel() const { return find<CHistory>(kPanel); }
    // The panel's list, as the change log shows it.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> texts;
        for (const CString* text : panel()->historyList()->values())
            texts.push_back(narrowText(*text));
        return texts;
    }
    // Every entry the client holds, the start included.
    std::vector<std::string> held() const
    {
        std::vector<std::string> texts;
        for (const CString* text : client->undoHistoryTitles())
            texts.push_back(narrowText(*text));
        return texts;
    }
    int32_t marked() const { return button(kSelect)->getAttrInt("selected-item"); }
    // "undo redo" as enabled (+) or disabled (-), by attribute and by view.
    std::string enabled() const
    {
        auto of = [&](const char* path) {
            const CButton* b = button(path);
            const bool attr = b->getAttrInt("is-disabled") != 0;
            return std::string(attr != b->isDisabled() ? "?" : attr ? "-" : "+");
        };
        return of(kUndo) + of(kRedo);
    }
    // The positions the panel asked for since the record was cleared.
    std::vector<uint32_t> asked() const
    {
        std::vector<uint32_t> positions;
        for (const CRequest& r : requestsNamed("set-undo-history-pos"))
            positions.push_back(r.u32(0));
        return positions;
    }
    double bypass() const { return audioValues("bypass-enable", 0)[0]; }
    double gain() const { return audioValues("modOutGain.gain", 0)[0]; }
    void toggleBypass()
    {
        click("ui.main-window.buttons.bypass");
        CMessageQueue::pump();
    }
    void stepGain()
    {
        wheel("ui.main-window.buttons.readout", 1);
        CMessageQueue::pump();
    }
    // Moves the audio side's history directly, as another editor would.
    void moveTo(int32_t position)
    {
        client->setUndoHistoryPos(position);
        CMessageQueue::pump();
    }
    ZYN_MUST_CHECK std::string command(const char* name)
    {
        CAttrMap none;
        return takeMessage(panel()->runEvent(CString(name), none));
    }
};

TEST_F(CHistoryTest, TheListFollowsRealEditsAndMarksTheCurrentStep)
{
    EXPECT_EQ(listed(), std::vector<std::string>{"Undo history start"});
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(enabled(), "--");

    toggleBypass();
    EXPECT_EQ(listed(), held());
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(enabled(), "+-");

    stepGain();
    EXPECT_EQ(listed(), held());
    ASSERT_EQ(listed().size(), 3u);
    EXPECT_NE(listed()[2], listed()[1]);
    EXPECT_EQ(marked(), 2);
    EXPECT_EQ(enabled(), "+-");
    // The entries are the panel's copies: the titles list of the change log
    // holds the same texts.
    EXPECT_EQ(panel()->historyList()->rawValues().count(), 3);
}

TEST_F(CHistoryTest, UndoAndRedoClicksMoveTheAudioSideThroughItsHistory)
{
    const double bypass0 = bypass();
    const double gain0 = gain();
    toggleBypass();
    stepGain();
    const double bypass1 = bypass();
    const double gain1 = gain();
    ASSERT_NE(bypass1, bypass0);
    ASSERT_NE(gain1, gain0);
    clearRecord();

    click(kUndo);
    CMessageQueue::pump();
    EXPECT_EQ(asked(), std::vector<uint32_t>{1});
    EXPECT_EQ(gain(), gain0);
    EXPECT_EQ(bypass(), bypass1);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(enabled(), "++");

    click(kUndo);
    CMessageQueue::pump();
    EXPECT_EQ(asked(), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(bypass(), bypass0);
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(enabled(), "-+");
    // At the start the undo button takes no click.
    click(kUndo);
    CMessageQueue::pump();
    EXPECT_EQ(asked().size(), 2u);

    click(kRedo);
    click(kRedo);
    CMessageQueue::pump();
    EXPECT_EQ(asked(), (std::vector<uint32_t>{1, 0, 1, 2}));
    EXPECT_EQ(bypass(), bypass1);
    EXPECT_EQ(gain(), gain1);
    EXPECT_EQ(marked(), 2);
    EXPECT_EQ(enabled(), "+-");
    // The steps themselves stay: moving never changes the list.
    EXPECT_EQ(listed(), held());
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(CHistoryTest, EachPlaceInTheHistoryEnablesItsButtonsAndAsksForItsNeighbours)
{
    toggleBypass();
    stepGain();
    toggleBypass();
    stepGain();
    ASSERT_EQ(listed().size(), 5u);
    struct Case
    {
        int32_t position;
        const char* enabled;
        uint32_t undo, redo;
    };
    const Case cases[] = {
        {4, "+-", 3, 5},
        {0, "-+", 0xFFFFFFFFu, 1},
        {2, "++", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        moveTo(c.position);
        EXPECT_EQ(marked(), c.position);
        EXPECT_EQ(enabled(), c.enabled);
        // Each command asks once; the audio side refuses what lies outside
        // the history, and the others are undone again.
        clearRecord();
        EXPECT_EQ(command("undo-clicked"), "");
        moveTo(c.position);
        EXPECT_EQ(command("redo-clicked"), "");
        moveTo(c.position);
        EXPECT_EQ(asked(), (std::vector<uint32_t>{c.undo, uint32_t(c.position), c.redo, uint32_t(c.position)}));
        EXPECT_EQ(marked(), c.position);
    }
    // A pick is the position itself; one without an index goes to the start.
    clearRecord();
    CAttrMap pick;
    pick.setInt("index", 4);
    EXPECT_EQ(takeMessage(panel()->runEvent(CString("popup-result"), pick)), "");
    EXPECT_EQ(marked(), 4);
    EXPECT_EQ(command("popup-result"), "");
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(asked(), (std::vector<uint32_t>{4, 0}));
}

TEST_F(CHistoryTest, TheChangeLogListsTheStepsAndAPickGoesThere)
{
    const double bypass0 = bypass();
    toggleBypass();
    const double gain1 = gain();
    stepGain();
    toggleBypass();
    ASSERT_EQ(listed().size(), 4u);
    auto* shared = find<CWindowSharedData>("ui.window-shared-data");

    // Opens the change log, and the list in it laid out.
    auto open = [&]() -> CTextView* {
        mouse(Msg::kMouseMove, kSelect);
        mouse(Msg::kLButtonDown, kSelect);
        mouse(Msg::kLButtonUp, kSelect);
        CMessageQueue::pump();
        CWindowRenderer* popup = shared->getPopupWindow();
        if (!popup)
            return nullptr;
        EXPECT_EQ(takeMessage(popup->renderPass()), "");
        return dynamic_cast<CTextView*>(popup->contentView()->findChild(CString("list")));
    };
    auto pickRow = [&](CTextView* list, int32_t row) {
        CWindowRenderer* popup = shared->getPopupWindow();
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        const int32_t x = int32_t(popup->actualX() + list->lastTotalRect().x + 10);
        const int32_t y = int32_t(popup->actualY() + list->lastTotalRect().y + paragraph.y + paragraph.height / 2);
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kMouseMove, x, y));
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonDown, x, y));
        ASSERT_TRUE(CHeadlessDesktop::mouse(Msg::kLButtonUp, x, y));
        CMessageQueue::pump();
    };

    CTextView* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->wrapper()->paragraphCount(), 4);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < 4; ++i)
        rows.push_back(narrowText(list->wrapper()->getParagraph(i).text));
    EXPECT_EQ(rows, held());
    EXPECT_EQ(list->wrapper()->selectedParagraph(), 3) << "the current step is selected";
    clearRecord();
    pickRow(list, 1);
    EXPECT_EQ(asked(), std::vector<uint32_t>{1});
    EXPECT_EQ(bypass(), 1.0 - bypass0);
    EXPECT_EQ(gain(), gain1);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(shared->getPopupWindow(), nullptr);

    // The current step, picked again, closes the log and asks for nothing.
    list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->wrapper()->selectedParagraph(), 1);
    pickRow(list, 1);
    EXPECT_TRUE(asked() == std::vector<uint32_t>{1});
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
}

TEST_F(CHistoryTest, AShorterHistoryLeavesNoEntryOfTheLongerOne)
{
    toggleBypass();
    stepGain();
    toggleBypass();
    ASSERT_EQ(listed().size(), 4u);
    const std::string dropped = listed()[3];
    moveTo(0);
    // A new step after undoing everything drops the steps that could have
    // been redone.
    stepGain();
    EXPECT_EQ(listed(), held());
    ASSERT_EQ(listed().size(), 2u);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(enabled(), "+-");
    const std::vector<std::string> now = listed();
    EXPECT_EQ(std::count(now.begin(), now.end(), dropped), 0);
    EXPECT_EQ(panel()->historyList()->rawValues().count(), 2);
}

TEST_F(CHistoryTest, AClientThatDoesNotResolveIsReportedAndNothingIsSentOrShown)
{
    toggleBypass();
    const std::vector<std::string> before = listed();
    ASSERT_EQ(takeMessage(panel()->storeAttr(CString("interface-client"), CString("ui.nowhere"), true)), "");
    clearRecord();
    for (const char* name : {"undo-clicked", "redo-clicked", "popup-result"}) {
        SCOPED_TRACE(name);
        CTraceCapture trace;
        EXPECT_EQ(command(name), "");
        EXPECT_GE(std::count(trace.lines.begin(), trace.lines.end(), "NULL pointer usage detected!"), 1);
    }
    EXPECT_TRUE(asked().empty());
    // A new step reaches the client, not the panel.
    stepGain();
    EXPECT_EQ(held().size(), 3u);
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(marked(), 1);

    // The path named again, the next use finds the client and shows its
    // history.
    ASSERT_EQ(takeMessage(panel()->storeAttr(CString("interface-client"), CString("ui.interface-client"), true)), "");
    EXPECT_EQ(command("history-change"), "");
    EXPECT_EQ(listed(), held());
    EXPECT_EQ(marked(), 2);
}

TEST_F(CHistoryTest, APanelWithoutItsButtonsOrList)
{
    struct Case
    {
        const char* document;
        const char* message;
    };
    const Case cases[] = {
        {"UIHistoryBadList.xml", "Incompatible type of object '.history-list' ('ui.panel.history.history-list')"},
        {"UIHistoryNoRedo.xml", "Unable to find object '.button-redo' ('ui.panel.history.button-redo')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        auto* other = new CObject();
        other->initBase();
        other->setNotifyServer(new CNotifyServer());
        const std::vector<std::string> lines = takeLines(other->loadDefinition(CString(c.document), true));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << ::testing::PrintToString(lines);
        CObject::destroyTree(other);
    }
}

} // namespace
} // namespace zyn::test
