// The preset manager's file dialogs, answered by the headless script: what
// each dialog is asked (mode, default name, filter), a chosen file reaching
// the transfer, a cancelled dialog running nothing.

#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "UI/CFileDialog.h"

#include "Tests/UIPresets/CPresetsTestSupport.h"

namespace zyn::test {
namespace {

using Names = std::vector<std::string>;
using DialogMode = CSysFileDialog::Mode;

// Each test starts and ends by resetting the headless dialogs, so answers queued and requests
// recorded in one test do not reach the next.
class CPresetFileDialogTest : public CPresetsFixture
{
protected:
    void SetUp() override
    {
        CPresetsFixture::SetUp();
        ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
        CHeadlessFileDialogs::reset();
    }
    void TearDown() override
    {
        CHeadlessFileDialogs::reset();
        CPresetsFixture::TearDown();
    }
    // The dialogs are answered with UTF-16 paths, and the generic form has forward slashes.
    std::u16string chosen(const std::string& file) const { return (folder / file).generic_u16string(); }
    // Each UTF-16 unit is cut to one char, which is right only for ASCII text such as the names
    // and labels compared below.
    static std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
};

TEST_F(CPresetFileDialogTest, ChosenFilesReachTheTransferAndACancelRunsNothing)
{
    run("bank-add");
    run("preset-add");
    pickPreset(0);

    // The answer is queued before the command runs, because nobody is there to give one once the
    // dialog is asked.
    CHeadlessFileDialogs::choose({chosen("saved.cpf")});
    run("preset-save");
    CMessageQueue::pump();
    ASSERT_EQ(CHeadlessFileDialogs::asked().size(), 1u);
    // A copy, so the dialogs asked later in the test cannot change what is checked here.
    const CSysFileDialog::Request asked = CHeadlessFileDialogs::asked()[0];
    EXPECT_EQ(asked.mode, DialogMode::kSave);
    EXPECT_EQ(narrow(asked.fileName), "BrisalBSQ_Preset");
    // An assert, since the next line reads the first filter and must not run on an empty list.
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(narrow(asked.filters[0].label), "Compressed preset files (*.cpf)");
    EXPECT_TRUE(std::filesystem::exists(folder / "saved.cpf"));

    CHeadlessFileDialogs::cancel();
    run("preset-load");
    CMessageQueue::pump();
    EXPECT_EQ(presets(), Names{"Preset"});

    CHeadlessFileDialogs::choose({chosen("saved.cpf")});
    run("preset-load");
    CMessageQueue::pump();
    EXPECT_EQ(CHeadlessFileDialogs::asked().back().mode, DialogMode::kOpen);
    // A load appends to the list and keeps a name already in it. It reads the file written by the
    // save above, so the save has to come first.
    EXPECT_EQ(presets(), (Names{"Preset", "Preset"}));

    CHeadlessFileDialogs::choose({chosen("bank.cbf")});
    run("bank-save");
    CMessageQueue::pump();
    EXPECT_EQ(narrow(CHeadlessFileDialogs::asked().back().fileName), "BrisalBSQ_Bank");
    EXPECT_EQ(narrow(CHeadlessFileDialogs::asked().back().filters[0].label), "Compressed bank files (*.cbf)");
    EXPECT_TRUE(std::filesystem::exists(folder / "bank.cbf"));
    CHeadlessFileDialogs::choose({chosen("bank.cbf")});
    run("bank-load");
    CMessageQueue::pump();
    // The first "Bank" comes from bank-add at the start, the second from the file just saved.
    EXPECT_EQ(banks(), (Names{"Session Bank", "Factory ROM", "Bank", "Bank"}));
    // Checked at the end, so it covers the cancelled dialog too: a cancel is not reported as an
    // error.
    EXPECT_TRUE(errors().empty());
}

} // namespace
} // namespace zyn::test
