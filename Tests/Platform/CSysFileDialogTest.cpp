#include "Platform/CSysFileDialog.h"

#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zyn
