#include "Platform/CSysFileDialog.h"

#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

using SystemMode = CSysFileDialog::Mode;
using SystemOutcome = CSysFileDialog::Outcome;

// The system's own dialogs, up to the system call and back: each is shown
// with what it was asked and cancelled at once. The headless backend has no
// dialogs and keeps what it would have shown.
TEST(CSysFileDialogTest, EachDialogIsShownWithItsNameAndCancelled)
{
    struct Case
    {
        const char* name;
        SystemMode mode;
        bool multiple;
        std::u16string fileName;
        std::vector<CSysFileDialog::Filter> filters;
        int32_t filterIndex;
    };
    const std::u16string longName(600, u'n');
    const Case cases[] = {
        {"open", SystemMode::kOpen, false, u"Preset \u00c4\u266b.cpf", {{u"Preset file (*.cpf)", u"*.cpf"}}, 1},
        {"open several",
         SystemMode::kOpen,
         true,
         u"a.csv",
         {{u"Bank file (*.cbf)", u"*.cbf"}, {u"Points (*.csv)", u"*.csv"}},
         2},
        {"save", SystemMode::kSave, false, u"Bright Mix", {}, 0},
        {"save a name longer than a path buffer", SystemMode::kSave, false, longName, {{u"Any (*.)", u""}}, 0},
    };
    CTempFolder temp;
    CSysFileDialog::setCancelAtOnce(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSysFileDialog::Request request;
        request.mode = c.mode;
        request.fileName = c.fileName;
        request.initialFolder = temp.path();
        request.filters = c.filters;
        request.filterIndex = c.filterIndex;
        request.multiple = c.multiple;
        std::vector<std::u16string> results{u"stale"};
        uint32_t code = 1;
        EXPECT_EQ(CSysFileDialog::run(request, results, code), SystemOutcome::kCancelled);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(code, 0u);
        CSysFileDialog::Shown shown;
        ASSERT_TRUE(CSysFileDialog::lastShown(shown));
        EXPECT_EQ(shown.mode, c.mode);
        if (c.fileName.size() < 260) {
            EXPECT_EQ(shown.text, c.fileName);
        }
    }
    CSysFileDialog::Request folder;
    folder.mode = SystemMode::kFolder;
    std::vector<std::u16string> results;
    uint32_t code = 0;
    EXPECT_EQ(CSysFileDialog::run(folder, results, code), SystemOutcome::kCancelled);
    CSysFileDialog::Shown shown;
    ASSERT_TRUE(CSysFileDialog::lastShown(shown));
    EXPECT_EQ(shown.mode, SystemMode::kFolder);
    CSysFileDialog::setCancelAtOnce(false);
}

std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save dialog confirmed on the name it offers asks about the file the
// caller will write, the name with the default extension: a bank saved
// twice under its offered name must not be replaced unasked. Answered No,
// the dialog chooses nothing and the file keeps its bytes; answered Yes, it
// chooses the name with the extension. A name that has an extension of its
// own is taken as it is.
TEST(CSysFileDialogTest, SavingUnderTheOfferedNameAsksBeforeReplacingTheFileWithTheExtension)
{
    using TestUser = CSysFileDialog::TestUser;
    struct Case
    {
        const char* name;
        std::u16string offered;
        TestUser user;
        bool asked;
        SystemOutcome outcome;
        std::u16string chosen; // below the folder, when chosen
    };
    const Case cases[] = {
        {"replace: No", u"My Bank", TestUser::kSavesKeeping, true, SystemOutcome::kCancelled, u""},
        {"replace: Yes", u"My Bank", TestUser::kSavesReplacing, true, SystemOutcome::kChosen, u"My Bank.cbf"},
        {"the extension typed", u"My Bank.cbf", TestUser::kSavesKeeping, true, SystemOutcome::kCancelled, u""},
        {"a new file", u"Fresh Bank", TestUser::kSavesKeeping, false, SystemOutcome::kChosen, u"Fresh Bank.cbf"},
        {"a name with an extension of its own", u"My.Bank", TestUser::kSavesKeeping, false, SystemOutcome::kChosen,
         u"My.Bank"},
    };
    CTempFolder temp;
    const char firstSave[] = "abnk\0\x01 first save";
    const std::string saved(firstSave, sizeof firstSave - 1);
    for (const char* file : {"My Bank.cbf", "My.Bank.cbf"}) {
        std::ofstream out(temp.root() / file, std::ios::binary);
        out << saved;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSysFileDialog::Request request;
        request.mode = SystemMode::kSave;
        request.initialFolder = temp.path();
        request.fileName = c.offered;
        request.defaultExtension = u"cbf";
        request.filters = {{u"Compressed bank files (*.cbf)", u"*.cbf"}};
        request.filterIndex = 1;
        CSysFileDialog::setTestUser(c.user);
        std::vector<std::u16string> results;
        uint32_t code = 1;
        const SystemOutcome outcome = CSysFileDialog::run(request, results, code);
        CSysFileDialog::setTestUser(TestUser::kNone);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(code, 0u);
        CSysFileDialog::Shown shown;
        ASSERT_TRUE(CSysFileDialog::lastShown(shown));
        EXPECT_EQ(shown.askedToReplace, c.asked);
        if (c.chosen.empty()) {
            EXPECT_TRUE(results.empty());
        } else {
            ASSERT_EQ(results.size(), 1u);
            std::replace(results[0].begin(), results[0].end(), u'\\', u'/');
            EXPECT_EQ(results[0], temp.path(c.chosen));
        }
        EXPECT_EQ(fileBytes(temp.root() / "My Bank.cbf"), saved);
    }
}

} // namespace
} // namespace zyn
