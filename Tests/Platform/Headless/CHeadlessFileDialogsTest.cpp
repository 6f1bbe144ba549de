#include "Platform/Posix/CHeadlessFileDialogs.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using ScriptMode = CSysFileDialog::Mode;
using ScriptOutcome = CSysFileDialog::Outcome;

// The script answers dialogs in order and records each one asked for; a
// dialog it has no answer for is cancelled. What runs while a dialog is open
// may ask for a dialog of its own, which takes the next answer.
TEST(CHeadlessFileDialogsTest, TheScriptAnswersInOrderAndRecordsEveryDialog)
{
    CHeadlessFileDialogs::reset();
    CSysFileDialog::Request open;
    open.initialFolder = u"C:/Presets";
    open.fileName = u"Init";
    CSysFileDialog::Request save = open;
    save.mode = ScriptMode::kSave;

    CHeadlessFileDialogs::Answer first;
    first.outcome = ScriptOutcome::kChosen;
    first.results = {u"C:\\D", u"a.csv", u"b.csv"};
    std::vector<std::u16string> inner;
    ScriptOutcome innerOutcome = ScriptOutcome::kFailed;
    first.whileOpen = [&] {
        uint32_t code = 0;
        innerOutcome = CSysFileDialog::run(save, inner, code);
    };
    CHeadlessFileDialogs::answer(first);
    CHeadlessFileDialogs::choose({u"C:\\D\\x.cpf"});
    CHeadlessFileDialogs::Answer failed;
    failed.outcome = ScriptOutcome::kFailed;
    failed.errorCode = 12290;
    failed.results = {u"ignored"};
    CHeadlessFileDialogs::answer(failed);
    EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 3);

    std::vector<std::u16string> results;
    uint32_t code = 0;
    EXPECT_EQ(CSysFileDialog::run(open, results, code), ScriptOutcome::kChosen);
    EXPECT_EQ(results, first.results);
    EXPECT_EQ(innerOutcome, ScriptOutcome::kChosen);
    EXPECT_EQ(inner, std::vector<std::u16string>{u"C:\\D\\x.cpf"});

    EXPECT_EQ(CSysFileDialog::run(open, results, code), ScriptOutcome::kFailed);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(code, 12290u);
    EXPECT_EQ(CSysFileDialog::run(open, results, code), ScriptOutcome::kCancelled);
    EXPECT_EQ(code, 0u);

    const std::vector<CSysFileDialog::Request> asked = CHeadlessFileDialogs::asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].mode, ScriptMode::kOpen);
    EXPECT_EQ(asked[1].mode, ScriptMode::kSave);
    EXPECT_EQ(asked[1].fileName, u"Init");
    EXPECT_EQ(asked[3].initialFolder, u"C:/Presets");

    // Cancelling at once takes no answer from the script.
    CHeadlessFileDialogs::cancel();
    CSysFileDialog::setCancelAtOnce(true);
    EXPECT_EQ(CSysFileDialog::run(open, results, code), ScriptOutcome::kCancelled);
    CSysFileDialog::setCancelAtOnce(false);
    EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 1);
    CHeadlessFileDialogs::reset();
    EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0);
    EXPECT_TRUE(CHeadlessFileDialogs::asked().empty());
}

} // namespace
} // namespace zyn
