/*
 * Runs CSysFileDialog::run() against answers queued in CHeadlessFileDialogs and compares what the
 * caller gets with what the script recorded. One test covers the order of answers, a dialog opened
 * from inside another, failure and cancelling. The other covers how a save dialog completes a name
 * and asks before replacing, using real files in a temporary folder. The queue and the records are
 * static state shared by the tests, so both begin from reset() and end with it.
 */
#include "Platform/Posix/CHeadlessFileDialogs.h"

#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
    // The callback opens the save dialog while the open dialog is still being answered. The first
    // answer has left the queue by then, so the inner dialog takes the second, x.cpf, and the
    // outer call still returns its own three results.
    first.whileOpen = [&] {
        uint32_t code = 0;
        innerOutcome = CSysFileDialog::run(save, inner, code);
    };
    CHeadlessFileDialogs::answer(first);
    CHeadlessFileDialogs::choose({u"C:\\D\\x.cpf"});
    CHeadlessFileDialogs::Answer failed;
    failed.outcome = ScriptOutcome::kFailed;
    failed.errorCode = 12290;
    // A failure hands back its code but no names; run() must also empty the results left in the
    // vector by the call before.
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
    // The queue is empty now, so this dialog is cancelled, and the 12290 of the previous call
    // gives way to 0.
    EXPECT_EQ(CSysFileDialog::run(open, results, code), ScriptOutcome::kCancelled);
    EXPECT_EQ(code, 0u);

    const std::vector<CSysFileDialog::Request> asked = CHeadlessFileDialogs::asked();
    // Four dialogs for three answers: the outer open, the save nested in it, the failed open and
    // the unanswered one. A dialog is recorded before its callback runs, which puts the outer open
    // ahead of the save.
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
    // A scripted cancel and the immediate one both return kCancelled; the answer still waiting
    // shows which it was.
    EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 1);
    CHeadlessFileDialogs::reset();
    EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0);
    EXPECT_TRUE(CHeadlessFileDialogs::asked().empty());
}

// A save dialog hands back the name the system's would: the default
// extension appended to a name without one, and a question before an
// existing file is replaced. Answered No, the dialog stays open and takes the
// next answer; with none left, the user cancels.
TEST(CHeadlessFileDialogsTest, ASaveCompletesTheNameAndAsksBeforeReplacingAFile)
{
    CTempFolder temp;
    // Bank.cbf is there to be replaced. My.Bank.cbf and Take.cbf would raise a question if the
    // extension were wrongly added to "My.Bank" or "Take." in the cases below.
    for (const char* file : {"Bank.cbf", "My.Bank.cbf", "Take.cbf"})
        std::ofstream(temp.root() / file) << "saved";
    const std::u16string dir = temp.path() + u"/";
    struct Case
    {
        const char* name;
        ScriptMode mode;
        std::u16string defaultExtension;
        std::vector<std::pair<std::u16string, bool>> answers; // chosen name, replace
        ScriptOutcome outcome;
        std::u16string result;
        // Names the dialog asked about replacing, in order; empty where no question is due.
        std::vector<std::u16string> asked;
    };
    const Case cases[] = {
        {"the extension appended, replacing",
         ScriptMode::kSave,
         u"cbf",
         {{u"Bank", true}},
         ScriptOutcome::kChosen,
         u"Bank.cbf",
         {u"Bank.cbf"}},
        {"not replacing, then another name",
         ScriptMode::kSave,
         u"cbf",
         {{u"Bank", false}, {u"New", true}},
         ScriptOutcome::kChosen,
         u"New.cbf",
         {u"Bank.cbf"}},
        {"not replacing, then nothing",
         ScriptMode::kSave,
         u"cbf",
         {{u"Bank.cbf", false}},
         ScriptOutcome::kCancelled,
         u"",
         {u"Bank.cbf"}},
        {"a final dot is an extension",
         ScriptMode::kSave,
         u"cbf",
         {{u"Take.", true}},
         ScriptOutcome::kChosen,
         u"Take.",
         {}},
        {"so is a dot inside the name",
         ScriptMode::kSave,
         u"cbf",
         {{u"My.Bank", true}},
         ScriptOutcome::kChosen,
         u"My.Bank",
         {}},
        {"no default extension", ScriptMode::kSave, u"", {{u"Bank", true}}, ScriptOutcome::kChosen, u"Bank", {}},
        {"an open dialog names what exists",
         ScriptMode::kOpen,
         u"cbf",
         {{u"Bank.cbf", false}},
         ScriptOutcome::kChosen,
         u"Bank.cbf",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHeadlessFileDialogs::reset();
        for (const auto& [name, replace] : c.answers) {
            CHeadlessFileDialogs::Answer answer;
            answer.outcome = ScriptOutcome::kChosen;
            answer.results = {dir + name};
            answer.replaceExisting = replace;
            CHeadlessFileDialogs::answer(answer);
        }
        CSysFileDialog::Request request;
        request.mode = c.mode;
        request.defaultExtension = c.defaultExtension;
        std::vector<std::u16string> results;
        uint32_t code = 0;
        EXPECT_EQ(CSysFileDialog::run(request, results, code), c.outcome);
        // An empty result stands for no results at all, not for the bare folder path.
        EXPECT_EQ(results,
                  c.result.empty() ? std::vector<std::u16string>() : std::vector<std::u16string>{dir + c.result});
        std::vector<std::u16string> asked;
        for (const std::u16string& name : c.asked)
            asked.push_back(dir + name);
        EXPECT_EQ(CHeadlessFileDialogs::askedToReplace(), asked);
        EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0);
        // Refusing to replace keeps the same dialog open: "Bank" answered No and then "New" use
        // two answers but make one record.
        EXPECT_EQ(CHeadlessFileDialogs::asked().size(), 1u);
    }
    CHeadlessFileDialogs::reset();
    EXPECT_TRUE(CHeadlessFileDialogs::askedToReplace().empty());
}

} // namespace
} // namespace zyn
