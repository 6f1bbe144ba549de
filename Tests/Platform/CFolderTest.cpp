/*
 * Checks folder creation and the existence test against the real file system, below a temporary
 * folder that each test makes for itself. A table test starts from a plain file and an existing
 * folder and compares error codes and the state afterwards. A second test makes nested folders and
 * compares the process's current directory before and after.
 */
#include "Tests/Platform/CTempFolder.h"

#include "Platform/CFolder.h"
#include "Platform/CSystemError.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zyn {
namespace {

TEST(CFolderTest, CreateMakesOneFolderAndNamesWhyNot)
{
    CTempFolder tmp;
    std::ofstream(tmp.root() / "file") << "x";
    std::filesystem::create_directory(tmp.root() / "existing");
    struct Case
    {
        const char16_t* name;
        uint32_t error;
        bool folderAfter;
    };
    // A file and a folder in the way give the same error, so folderAfter tells them apart.
    // "missing/new" fails because create makes one level and no parents.
    const Case cases[] = {
        {u"new", 0, true},
        {u"existing", CSystemError::kAlreadyExists, true},
        {u"file", CSystemError::kAlreadyExists, false},
        {u"missing/new", CSystemError::kPathNotFound, false},
        {u"file/new", CSystemError::kPathNotFound, false},
    };
    for (const Case& c : cases) {
        std::u16string path = tmp.path(c.name);
        SCOPED_TRACE(std::filesystem::path(path).string());
        EXPECT_EQ(CFolder::create(path.c_str()), c.error);
        EXPECT_EQ(CFolder::exists(path.c_str()), c.folderAfter);
    }
}

TEST(CFolderTest, NeitherCallMovesTheCurrentDirectory)
{
    CTempFolder tmp;
    auto before = std::filesystem::current_path();
    std::u16string outer = tmp.path(u"outer");
    std::u16string inner = tmp.path(u"outer/inner");
    ASSERT_EQ(CFolder::create(outer.c_str()), 0u);
    EXPECT_TRUE(CFolder::exists(outer.c_str()));
    ASSERT_EQ(CFolder::create(inner.c_str()), 0u);
    EXPECT_TRUE(CFolder::exists(inner.c_str()));
    EXPECT_FALSE(CFolder::exists(tmp.path(u"outer/missing").c_str()));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

} // namespace
} // namespace zyn
