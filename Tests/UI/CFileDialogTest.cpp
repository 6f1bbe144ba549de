/*
 * Follows file dialog requests from creation to the end of their dialog, along with the window
 * class behind them and what a copied request owns. The tests on the fixture create a request,
 * count it as pending and pump the thread's messages, which runs it. CSysFileDialog then tells
 * what was shown last, and the probe what was sent back. These tests switch on cancel-at-once
 * before they pump, so no dialog waits for a user; the fixture's TearDown switches it off again.
 */
#include "UI/CFileDialog.h"

#include "Core/CError.h"
#include "Platform/CSysWindow.h"

#include "Tests/Platform/CTempFolder.h"
#include "Tests/UI/CFileDialogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zyn {
namespace {

TEST(CFileDialogTest, ClassCarriesThePrefixAndARepeatedRegistrationCountsAsDone)
{
    // The fixture registers the same prefix, so this call may be the first in the process or a
    // repeated one. It must return no error in both cases, which keeps the test independent of the
    // order of tests.
    CError* error = CFileDialog::instance().init("Zynthar Brisal BSQ vst ");
    EXPECT_EQ(error, nullptr);
    delete error;
    EXPECT_EQ(CFileDialog::instance().getClassName(), CString("Zynthar Brisal BSQ vst FileDialog"));
    uint32_t code = 0;
    // A window can only be created from a registered class, so this proves the registration itself
    // and not just the stored name.
    void* window = CSysWindow::createHidden(CFileDialog::instance().getClassName().wchars(), code);
    EXPECT_NE(window, nullptr) << code;
    if (window)
        CSysWindow::destroy(window);
    error = CFileDialog::instance().init("Zynthar Brisal BSQ vst ");
    EXPECT_EQ(error, nullptr);
    delete error;
}

TEST(CFileDialogTest, ARequestCopyOwnsItsTextsAndMaps)
{
    CFileDialogRequest original;
    EXPECT_EQ(original.mode, 0);
    EXPECT_EQ(original.initialFolder, CString("."));
    original.defaultFileName = "Bright";
    original.filters.findOrInsert(CString("cpf"))->value = "Preset file";
    original.attributes.setText("slot", "3");
    // The flag is set on the original's value only, to show below that a copy takes the value
    // without its queued state.
    original.attributes.findOrInsert(CString("slot"))->value.setSlotFlag(CAttrValue::kQueued, true);

    CFileDialogRequest copy = original;
    copy.defaultFileName.append(CString(" copy"));
    copy.filters.findOrInsert(CString("cpf"))->value = "Changed";
    copy.filters.findOrInsert(CString("cbf"))->value = "Bank file";
    copy.attributes.setText("kind", "bank");
    CAttrValue& slot = copy.attributes.find(CString("slot"))->value;
    // The text "3" is held as an integer, and the copy keeps that type.
    EXPECT_EQ(slot.type(), CAttrValue::kInt);
    EXPECT_FALSE(slot.isQueued());

    EXPECT_EQ(original.defaultFileName, CString("Bright"));
    EXPECT_EQ(original.filters.count(), 1);
    EXPECT_EQ(original.filters.find(CString("cpf"))->value, CString("Preset file"));
    EXPECT_EQ(original.attributes.find(CString("kind")), nullptr);

    CFileDialogRequest assigned;
    assigned = copy;
    // Emptying the source after the assignment shows that the assigned request has its own two
    // filters, "cpf" and "cbf".
    copy.filters.clear();
    EXPECT_EQ(assigned.filters.count(), 2);
    EXPECT_EQ(assigned.defaultFileName, CString("Bright copy"));
}

using CFileDialogRunTest = CFileDialogFixture;

// Requests wait for the thread's message pump, each on its own hidden window
// (one dialog's modal loop may start the next); a cancelled dialog sends
// nothing and leaves nothing behind.
TEST_F(CFileDialogRunTest, RequestsWaitForThePumpAndCancelledOnesSendNothing)
{
    // Must be set before the pump, or the dialogs would stay open and block the test.
    CSysFileDialog::setCancelAtOnce(true);
    CFileDialogRequest first = request(CFileDialog::kModeOpen);
    first.defaultFileName = "first.cpf";
    CFileDialogRequest second = request(CFileDialog::kModeOpen);
    second.defaultFileName = "second.cpf";
    EXPECT_EQ(create(first), "");
    EXPECT_EQ(create(second), "");
    EXPECT_EQ(pending(), 2);
    CSysFileDialog::Shown shown;
    // The last shown dialog may come from an earlier test, so only these two names would prove
    // that a request ran before the pump.
    EXPECT_FALSE(CSysFileDialog::lastShown(shown) && (shown.text == u"first.cpf" || shown.text == u"second.cpf"));

    CMessageQueue::pump();
    EXPECT_EQ(pending(), 0);
    ASSERT_TRUE(CSysFileDialog::lastShown(shown));
    EXPECT_EQ(shown.mode, CSysFileDialog::Mode::kOpen);
    // Both names are accepted because the test doesn't fix which of the two dialogs is shown last.
    EXPECT_TRUE(shown.text == u"first.cpf" || shown.text == u"second.cpf");
    EXPECT_TRUE(probe->results.empty());
}

// The save dialog never starts with a path or a pattern in its name box;
// other characters, the colon and text beyond 8 bits among them, stay, and
// the open dialog shows the name as it is.
TEST_F(CFileDialogRunTest, SaveDialogShowsTheDefaultNameWithoutPathAndPatternCharacters)
{
    CSysFileDialog::setCancelAtOnce(true);
    struct Case
    {
        int32_t mode;
        std::u16string name;
        std::u16string shown;
    };
    const Case cases[] = {
        {CFileDialog::kModeSave, u"a/b:c*d?|e\\f\"g<h>i \u266b", u"a b:c d  e f g h i \u266b"},
        {CFileDialog::kModeOpen, u"a*b \u00df", u"a*b \u00df"},
    };
    for (const Case& c : cases) {
        CFileDialogRequest r = request(c.mode);
        r.defaultFileName = frameworkText(c.name);
        EXPECT_EQ(create(r), "");
        CMessageQueue::pump();
        CSysFileDialog::Shown shown;
        ASSERT_TRUE(CSysFileDialog::lastShown(shown));
        EXPECT_EQ(shown.text, c.shown);
    }
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(probe->results.empty());
}

// The folder dialog is asked to select its initial folder, whatever
// characters it holds.
TEST_F(CFileDialogRunTest, FolderDialogIsAskedToSelectItsInitialFolder)
{
    CTempFolder temp;
    const std::u16string folder = temp.path(u"Mischpult \u00dc \u266b");
    std::filesystem::create_directories(std::filesystem::path(folder));
    CSysFileDialog::setCancelAtOnce(true);
    CFileDialogRequest r = request(CFileDialog::kModeFolder);
    r.initialFolder = frameworkText(folder);
    EXPECT_EQ(create(r), "");
    CMessageQueue::pump();
    CSysFileDialog::Shown shown;
    ASSERT_TRUE(CSysFileDialog::lastShown(shown));
    EXPECT_EQ(shown.mode, CSysFileDialog::Mode::kFolder);
    std::u16string selected = shown.text;
    // The dialog may be given the folder with backslashes, so both separators are made the same
    // before the paths are compared.
    std::replace(selected.begin(), selected.end(), u'\\', u'/');
    EXPECT_EQ(std::filesystem::path(selected), std::filesystem::path(folder));
    EXPECT_EQ(pending(), 0);
}

// The mode is not checked on creation: createDialog succeeds and the request waits like a valid
// one. The pump then logs the message and drops the request.
TEST_F(CFileDialogRunTest, AnInvalidModeIsLoggedAndShowsNoDialog)
{
    CSysFileDialog::setCancelAtOnce(true);
    CSysFileDialog::Shown before;
    const bool shownBefore = CSysFileDialog::lastShown(before);
    // One value lies above the valid modes and one below, so both ends of the range check are
    // covered.
    for (int32_t mode : {3, -1}) {
        CTraceCapture trace;
        CFileDialogRequest r = request(mode);
        r.defaultFileName = "never shown";
        EXPECT_EQ(create(r), "");
        EXPECT_EQ(pending(), 1);
        CMessageQueue::pump();
        EXPECT_EQ(pending(), 0);
        ASSERT_FALSE(trace.lines.empty());
        EXPECT_EQ(trace.lines.front(), "Invalid file dialog mode.");
    }
    // Compared with the state before the loop, since an earlier test may have shown a dialog. A
    // dialog shown here would have left "never shown" as its text.
    CSysFileDialog::Shown after;
    EXPECT_EQ(CSysFileDialog::lastShown(after), shownBefore);
    EXPECT_EQ(after.text, before.text);
    EXPECT_TRUE(probe->results.empty());
}

} // namespace
} // namespace zyn
