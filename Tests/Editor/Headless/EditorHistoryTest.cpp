// The undo history panel and the quick preset list of the shipped document
// in the button row: a reset becomes the panel's step, and its change log
// opens as the shipped popup list; a factory preset picked in the quick list
// is activated and becomes the next step. Each drawn and written as a
// picture.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CHistory.h"

namespace zyn {
namespace {

// Two tests drive the main window with clicks and check that separate views of one history agree:
// the panel's list, the state of its undo and redo buttons, and in the first test also the
// client's titles and the selected item. SetUp opens the host window, and each test must open the
// main window before it looks up a part by name. Popups are taken from the shared window data
// after the click that opens them, and they are rendered before their picture is written.
const char16_t* const kHistoryHostClass = u"ZynEditorHistoryHostWindow";

class EditorHistoryTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kHistoryHostClass, 100, 50)); }
    void TearDown() override { closeHostWindow(); }

    // The name is relative to the main button row, and the default type is enough where a test
    // only reads state or clicks.
    template <class T = CView>
    T* part(const std::string& name) const
    {
        // The cast gives null both for a missing object and for one of another type, so the check
        // below covers both. It is an EXPECT because ASSERT macros need a function returning void;
        // a caller that has to stop asserts on the result itself.
        T* found = dynamic_cast<T*>(root->findObject(CString((std::string(kMainButtonRow) + "." + name).c_str())));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(EditorHistoryTest, TheButtonRowsHistoryShowsAResetAndOpensItsChangeLog)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    auto* history = part<CHistory>("history");
    ASSERT_NE(history, nullptr);
    // A fresh history already holds one entry, the start, so there is nothing to undo or redo yet.
    EXPECT_EQ(history->historyList()->count(), 1);
    EXPECT_TRUE(part("history.button-undo")->isDisabled());
    EXPECT_TRUE(part("history.button-redo")->isDisabled());

    clickMiddle(renderer, part("reset"));
    auto* client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    // This has to stop the test on failure, since title 1 is read further down.
    ASSERT_EQ(client->undoHistoryTitles().count(), 2);
    EXPECT_EQ(history->historyList()->count(), 2);
    // The index counts from zero: 0 is the start and 1 the reset, which is also the last entry, so
    // redo stays disabled.
    EXPECT_EQ(part("history.button-select")->getAttrInt("selected-item"), 1);
    EXPECT_FALSE(part("history.button-undo")->isDisabled());
    EXPECT_TRUE(part("history.button-redo")->isDisabled());
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CMessageQueue::pump();
    writePicture(renderer, "zyn-editor-history-row.png", "button row with its history");

    clickMiddle(renderer, part("history.button-select"));
    auto* shared = windowData();
    ASSERT_NE(shared, nullptr);
    CWindowRenderer* popup = shared->getPopupWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(takeMessage(popup->renderPass()), "");
    auto* list = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".frame.list")));
    ASSERT_NE(list, nullptr);
    // The log lists the start as well as the reset, hence two rows; row 1 is read next.
    ASSERT_EQ(list->wrapper()->paragraphCount(), 2);
    EXPECT_EQ(narrowText(list->wrapper()->getParagraph(1).text), narrowText(*client->undoHistoryTitles()[1]));
    EXPECT_EQ(list->wrapper()->selectedParagraph(), 1);
    ASSERT_EQ(takeMessage(popup->renderPass()), "");
    CMessageQueue::pump();
    writePicture(popup, "zyn-editor-history-log.png", "change log");
    // A pick of the start undoes the reset.
    pickPopupRow(popup, list, 0);
    // The pick closes the popup, so popup and list are not used after this point.
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
    EXPECT_EQ(part("history.button-select")->getAttrInt("selected-item"), 0);
    EXPECT_TRUE(part("history.button-undo")->isDisabled());
    EXPECT_FALSE(part("history.button-redo")->isDisabled());
    // Comparing with an empty list, not a count, makes a failure print the offending trace lines.
    EXPECT_EQ(traceLinesWith("Target object not found"), std::vector<std::string>{});
}

TEST_F(EditorHistoryTest, TheQuickPresetListActivatesAFactoryPresetAsOneStep)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    auto* history = part<CHistory>("history");
    ASSERT_NE(history, nullptr);
    auto* shared = windowData();
    ASSERT_NE(shared, nullptr);

    clickMiddle(renderer, part("presets-quick"));
    CWindowRenderer* popup = shared->getPopupWindow();
    CTextView* banks = popupList(popup);
    ASSERT_NE(banks, nullptr);
    // Rows 0 and 1 are both read below, so fewer than two must end the test here.
    ASSERT_GE(banks->wrapper()->paragraphCount(), 2);
    EXPECT_EQ(narrowText(banks->wrapper()->getParagraph(0).text), "Session Bank");
    EXPECT_EQ(narrowText(banks->wrapper()->getParagraph(1).text), "Factory ROM");
    pickPopupRow(popup, banks, 1);
    // Picking a bank opens a second popup, found from the root under the name the bank list gives
    // for it.
    auto* nested = dynamic_cast<CWindowRenderer*>(root->findObject(banks->popupWindowName()));
    CTextView* presets = popupList(nested);
    ASSERT_NE(presets, nullptr);
    // Row 1 is picked below, so a single preset would not be enough.
    ASSERT_GT(presets->wrapper()->paragraphCount(), 1);
    ASSERT_EQ(takeMessage(popup->renderPass()), "");
    ASSERT_EQ(takeMessage(nested->renderPass()), "");
    CMessageQueue::pump();
    writePicture(popup, "zyn-editor-quick-banks.png", "quick list, banks");
    writePicture(nested, "zyn-editor-quick-presets.png", "quick list, factory presets");

    pickPopupRow(nested, presets, 1);
    // A pick in the nested list closes the outer popup too.
    EXPECT_EQ(shared->getPopupWindow(), nullptr);
    // The start plus one entry: the whole activation counts as a single step, and item 1 is its
    // title.
    ASSERT_EQ(history->historyList()->count(), 2);
    EXPECT_EQ(narrowText(history->historyList()->item(1)), "ROM preset activate");
    EXPECT_FALSE(part("history.button-undo")->isDisabled());
    EXPECT_EQ(traceLinesWith("Target object not found"), std::vector<std::string>{});
}

} // namespace
} // namespace zyn
