#pragma once

#include "Platform/CAppDataFolders.h"

#include "Tests/Platform/CTestTempRoot.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zyn {

// The application-data folders of a test or benchmark program: a fresh
// folder below the build tree's temporary folder, whose "user" and "common"
// stand for the user's and the all-users' folders, so that nothing a run
// stores reaches the user's own settings. The override ends and the folder
// goes with the object. The stores keep the folders they computed: a store
// used before must compute them again.
class CTempAppDataFolders
{
public:
    // name: who uses it, in the folder's name ("zyn-<name>-<random>").
    explicit CTempAppDataFolders(const std::string& name)
        : m_root(test::tempRoot() / ("zyn-" + name + "-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(m_root);
        CAppDataFolders::setOverride((m_root / "user").generic_u16string().c_str(),
                                     (m_root / "common").generic_u16string().c_str());
    }
    ~CTempAppDataFolders()
    {
        CAppDataFolders::clearOverride();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    CTempAppDataFolders(const CTempAppDataFolders&) = delete;
    CTempAppDataFolders& operator=(const CTempAppDataFolders&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace zyn
