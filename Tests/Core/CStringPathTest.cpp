/*
 * Checks that createPath makes the whole chain of missing folders and reports failure when it
 * cannot. Each test works in a CTempFolder and asks std::filesystem for the outcome, so the result
 * does not rest on the return value alone.
 */
#include "Core/CString.h"
#include "Tests/Core/CWideTextSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zyn {
namespace {

namespace fs = std::filesystem;

std::u16string backslashed(std::u16string text)
{
    for (char16_t& c : text) {
        if (c == u'/')
            c = u'\\';
    }
    return text;
}

TEST(CStringPathTest, CreatesEveryMissingFolderWhateverTheSeparators)
{
    struct Case
    {
        const char16_t* below; // appended to the temporary folder
        bool backslashes;
        const char16_t* created; // the deepest folder that must exist
    };
    // The cases share one temporary folder and depend on their order: "/a/b/k" finds a/b already
    // made by the first case.
    const Case cases[] = {
        {u"/a/b/c/d/e/", true, u"a/b/c/d/e"},
        {u"/f/g", false, u"f/g"},
        {u"//h//i///j", false, u"h/i/j"},
        {u"/a/b/k", true, u"a/b/k"}, // partly there already
        {u"/m\u00fcnster/\u20ac", false, u"m\u00fcnster/\u20ac"},
    };
    CTempFolder temp;
    for (const Case& c : cases) {
        std::u16string path = temp.path() + c.below;
        if (c.backslashes)
            path = backslashed(path);
        SCOPED_TRACE(fs::path(path).string());
        EXPECT_TRUE(wideText(path).createPath());
        EXPECT_TRUE(fs::is_directory(temp.root() / fs::path(std::u16string(c.created))));
    }
}

TEST(CStringPathTest, FailsOnAnEmptyPathAndOnAFileInTheWay)
{
    EXPECT_FALSE(CString().createPath());

    CTempFolder temp;
    // The unnamed stream closes at the end of this statement, so the file exists before createPath
    // meets it.
    std::ofstream(temp.root() / "file") << "x";
    EXPECT_FALSE(wideText(temp.path(u"file/below")).createPath());
    // A file with the wanted name is no folder, so this fails although the name exists.
    EXPECT_FALSE(wideText(temp.path(u"file")).createPath());
}

// createPath never enters a folder: relative paths of other threads keep
// meaning what they meant.
TEST(CStringPathTest, LeavesTheCurrentDirectoryAlone)
{
    CTempFolder temp;
    const fs::path before = fs::current_path();
    fs::current_path(temp.root());
    const bool created = CString("rel/sub").createPath();
    const fs::path during = fs::current_path();
    // The current directory belongs to the whole process, so it is restored before the results are
    // checked.
    fs::current_path(before);
    EXPECT_TRUE(created);
    EXPECT_EQ(during, temp.root());
    EXPECT_TRUE(fs::is_directory(temp.root() / "rel" / "sub"));
}

} // namespace
} // namespace zyn
