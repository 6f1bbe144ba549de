// Whatever the editor's framework stores in these tests (window positions
// among it) goes to a folder of the build tree, never to the user's own: the
// stores take their folders at their first use, so they are pointed there
// before any test runs. Suites that need a folder of their own still set
// one and compute their store's folders again.

#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Platform/CAppDataFolders.h"

#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zyn {
namespace {

class CUIAppDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder = std::make_unique<CTempFolder>();
        const std::u16string user = m_folder->path(u"user");
        const std::u16string common = m_folder->path(u"common");
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
        CGlobalData::instance().computeFolders();
        CLocalData::instance().computeFolders();
    }
    void TearDown() override
    {
        CAppDataFolders::clearOverride();
        m_folder.reset();
    }

private:
    std::unique_ptr<CTempFolder> m_folder;
};

::testing::Environment* const g_uiAppData = ::testing::AddGlobalTestEnvironment(new CUIAppDataEnvironment);

} // namespace
} // namespace zyn
