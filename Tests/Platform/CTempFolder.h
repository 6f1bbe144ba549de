#pragma once

#include "Tests/Platform/CTestTempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

namespace zyn {

// A fresh folder below the build tree's temporary folder (test::tempRoot),
// removed with all it holds at the end of the test.
class CTempFolder
{
public:
    CTempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::random_device random;
        // A parameterised test's name holds a '/' ("Task/3"): the folder is
        // one name, or its removal would leave the part before the '/'.
        std::string test = info ? info->name() : "test";
        std::replace(test.begin(), test.end(), '/', '-');
        std::string name = "zyn-" + test + "-" + std::to_string(random());
        m_root = test::tempRoot() / name;
        std::filesystem::create_directories(m_root);
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // The UTF-16 name of relative below the folder, with '/' separators.
    std::u16string path(const std::u16string& relative = u"") const
    {
        std::u16string base = m_root.generic_u16string();
        return relative.empty() ? base : base + u"/" + relative;
    }

private:
    std::filesystem::path m_root;
};

} // namespace zyn
