// The editor as a host reaches it: through the module's one entry point and
// the dispatcher's editor calls. A test build of the module on a fixture
// user-interface document offers it, also on the headless backend.

#include "Platform/CDesktop.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

class EditorHostTest : public ::testing::Test
{
protected:
    std::unique_ptr<CHostPlugin> create(const char* path)
    {
        std::string error;
        if (!m_module.open(path, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        auto plugin = std::make_unique<CHostPlugin>(m_host);
        if (!plugin->create(m_module, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        plugin->open();
        plugin->setSampleRate(48000.0f);
        plugin->setBlockSize(512);
        plugin->resume();
        return plugin;
    }

    static ERect rectOf(CHostPlugin& plugin)
    {
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect ? *rect : ERect{};
    }

    CHost m_host;
    CHostModule m_module;
};

TEST_F(EditorHostTest, TheShippedModuleOffersNoEditorWhereThePlatformShowsNoWindows)
{
    if (CDesktop::showsWindows())
        GTEST_SKIP() << "this platform shows windows: the editor comes with its document";
    auto plugin = create(ZYN_PLUGIN_PATH);
    ASSERT_TRUE(plugin);
    EXPECT_FALSE(plugin->effect()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(plugin->dispatch(effEditOpen), 0);
    plugin->dispatch(effEditIdle);
    plugin->dispatch(effEditClose);
}

TEST_F(EditorHostTest, TheEditorOpensIdlesAndClosesThroughTheEntryPoint)
{
    auto plugin = create(ZYN_EDITOR_PLUGIN_PATH);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->effect()->flags & effFlagsHasEditor);
    const ERect closed = rectOf(*plugin);
    EXPECT_EQ(closed.top, 0);
    EXPECT_EQ(closed.left, 0);
    EXPECT_GT(closed.right, 0);
    EXPECT_GT(closed.bottom, 0);

    const int32_t wheel = vstFourCharCode('W', 'h', 'e', 'e');
    const int32_t extension = vstFourCharCode('s', 't', 'C', 'A');
    EXPECT_EQ(plugin->dispatch(effVendorSpecific, extension, wheel, nullptr, 1.0f), 0);
    const int32_t count = std::max(plugin->numInputs(), plugin->effect()->numOutputs);
    std::vector<std::vector<float>> buffers(size_t(count), std::vector<float>(64, 0.0f));
    std::vector<float*> channels;
    for (std::vector<float>& buffer : buffers)
        channels.push_back(buffer.data());
    for (int cycle = 0; cycle < 8; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(plugin->dispatch(effEditOpen), 1);
        EXPECT_EQ(plugin->dispatch(effEditOpen), 0);
        for (int i = 0; i < 4; ++i)
            plugin->dispatch(effEditIdle);
        EXPECT_EQ(plugin->dispatch(effVendorSpecific, extension, wheel, nullptr, -1.0f), 1);
        const ERect open = rectOf(*plugin);
        EXPECT_EQ(open.right, closed.right);
        EXPECT_EQ(open.bottom, closed.bottom);
        // Audio runs on while the editor is open.
        plugin->process(channels.data(), channels.data(), 64);
        plugin->dispatch(effEditClose);
        plugin->dispatch(effEditClose);
        plugin->dispatch(effEditIdle);
    }
}

TEST_F(EditorHostTest, AnInstanceClosedWithItsEditorOpenTakesTheEditorWithIt)
{
    for (int round = 0; round < 3; ++round) {
        auto plugin = create(ZYN_EDITOR_PLUGIN_PATH);
        ASSERT_TRUE(plugin);
        ASSERT_EQ(plugin->dispatch(effEditOpen), 1);
        plugin->dispatch(effEditIdle);
        plugin->close();
    }
}

} // namespace
} // namespace zyn
