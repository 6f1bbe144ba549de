#pragma once

// Where tests, fuzz targets and benchmarks keep what they write: temporary
// files below the build tree's "test-temp" (ZYN_TEST_TEMP_DIR), pictures in
// its "screenshots" (ZYN_SCREENSHOT_DIR). Nothing of a run goes to the
// system's temporary folder.

#include <filesystem>
#include <string>
#include <system_error>

namespace zyn::test {

// The folder, made when it is missing.
inline std::filesystem::path tempRoot()
{
    const std::filesystem::path root(ZYN_TEST_TEMP_DIR);
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    return root;
}

// A picture's path in the screenshot folder, made when it is missing.
inline std::string screenshotPath(const std::string& file)
{
    const std::filesystem::path folder(ZYN_SCREENSHOT_DIR);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / file).string();
}

} // namespace zyn::test
