// Whatever the editor's framework stores in these tests (window positions
// among it) goes to a folder of the build tree, never to the user's own: the
// stores take their folders at their first use, so they are pointed there
// before any test runs. Suites that need a folder of their own still set
// one and compute their store's folders again.

#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"

#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace zyn {
namespace {

class CUIAppDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folders = std::make_unique<CTempAppDataFolders>("ui-app-data");
        CGlobalData::instance().computeFolders();
        CLocalData::instance().computeFolders();
    }
    void TearDown() override { m_folders.reset(); }

private:
    std::unique_ptr<CTempAppDataFolders> m_folders;
};

::testing::Environment* const g_uiAppData = ::testing::AddGlobalTestEnvironment(new CUIAppDataEnvironment);

} // namespace
} // namespace zyn
