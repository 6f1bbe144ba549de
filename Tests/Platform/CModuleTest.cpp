#include "Platform/CFile.h"
#include "Platform/CModule.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zyn {
namespace {

// The tests are linked into their program, so the module is that program.
TEST(CModuleTest, PathNamesThisProgramInFull)
{
    EXPECT_NE(CModule::handle(), nullptr);
    std::u16string path;
    ASSERT_TRUE(CModule::path(path));
    std::filesystem::path asPath(path);
    EXPECT_TRUE(asPath.is_absolute());
    EXPECT_EQ(asPath.stem().string(), "zyn_platform_tests");
    CFile::SOpenOptions read;
    CFile file;
    EXPECT_EQ(file.open(path.c_str(), read), 0u);
}

} // namespace
} // namespace zyn
