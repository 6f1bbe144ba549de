// The editor as a host reaches it: through the module's one entry point and
// the dispatcher's editor calls. A test build of the module on a fixture
// user-interface document offers it, also on the headless backend.

#include "Platform/CBitmapSurface.h"
#include "Platform/CDesktop.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowProbe.h"
#include "Platform/CWindowSpec.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include "Tests/Platform/CSurfacePng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// The host's side of a window message: the client point packed as the
// system packs it.
int64_t clientPoint(int32_t x, int32_t y)
{
    return int64_t((uint32_t(y) & 0xFFFFu) << 16 | (uint32_t(x) & 0xFFFFu));
}

// Whether two pictures of one window hold the same 11 x 11 pixels around a
// point; false when the block does not lie inside both.
bool sameBlock(const CBitmapSurface& a, const CBitmapSurface& b, int32_t x, int32_t y)
{
    constexpr int32_t kHalf = 5;
    if (a.isEmpty() || b.isEmpty() || a.width() != b.width() || a.height() != b.height() || x < kHalf || y < kHalf ||
        x + kHalf >= a.width() || y + kHalf >= a.height())
        return false;
    for (int32_t row = y - kHalf; row <= y + kHalf; ++row) {
        const size_t at = (size_t(row) * size_t(a.width()) + size_t(x - kHalf)) * 4;
        if (std::memcmp(a.pixels() + at, b.pixels() + at, (2 * kHalf + 1) * 4) != 0)
            return false;
    }
    return true;
}

// The shipped module's editor in a real window of the host, as a host runs
// it: the system's mouse messages drag a band slider, and the host hears the
// edit of that band's parameter begin, change and end; then the editor and
// the instance close. The editor's picture goes under the build folder.
TEST_F(EditorHostTest, AMouseDragInTheEditorsWindowReachesTheHostAsOneEdit)
{
    if (!CDesktop::showsWindows())
        GTEST_SKIP() << "the shipped module has an editor where the platform shows windows";
    auto plugin = create(ZYN_PLUGIN_PATH);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->effect()->flags & effFlagsHasEditor);
    const char16_t* const hostClass = u"ZynHostTestEditorParent";
    ASSERT_EQ(CSysWindow::registerClass(hostClass, &CSysWindow::defaultProc, 0), 0u);
    CWindowSpec spec;
    spec.className = hostClass;
    spec.title = u"Host";
    spec.x = 40;
    spec.y = 40;
    spec.width = 800;
    spec.height = 480;
    uint32_t code = 0;
    void* hostWindow = CSysWindow::create(spec, code);
    ASSERT_NE(hostWindow, nullptr) << code;
    CWindowGeometry::show(hostWindow, CWindowGeometry::Show::kShow);
    const auto idle = [&](int32_t rounds) {
        for (int32_t i = 0; i < rounds; ++i) {
            plugin->dispatch(effEditIdle);
            CMessageQueue::pump();
        }
    };
    // The editor draws on its render timer: half a second of idling lets
    // it show what the messages changed.
    const auto settle = [&] {
        for (int32_t i = 0; i < 25; ++i) {
            idle(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };

    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, hostWindow), 1);
    idle(8);
    void* editor = CWindowProbe::firstChild(hostWindow);
    ASSERT_NE(editor, nullptr) << "the editor placed its window in the host's";

    // The knob of the band at 2 kHz (host parameter 11, after "Bypass"), at
    // 0 dB in the main window at scale 1; up a quarter of the 254-pixel
    // plot over -12..12 dB.
    constexpr int32_t kParameter = 11;
    const int32_t x = 436;
    const int32_t y = 258;
    const float before = plugin->getParameter(kParameter);
    settle();
    CBitmapSurface shownBefore;
    ASSERT_TRUE(CWindowProbe::capture(editor, shownBefore)) << "no picture of the editor's window";
    m_host.clearCalls();
    constexpr uint64_t kLeftButton = 1;
    CMessageQueue::postMessage(editor, CWindowMessageId::kMouseMove, 0, clientPoint(x, y));
    CMessageQueue::postMessage(editor, CWindowMessageId::kLButtonDown, kLeftButton, clientPoint(x, y));
    idle(2);
    for (int32_t step = 1; step <= 8; ++step) {
        CMessageQueue::postMessage(editor, CWindowMessageId::kMouseMove, kLeftButton, clientPoint(x, y - 8 * step));
        idle(1);
    }
    CMessageQueue::postMessage(editor, CWindowMessageId::kLButtonUp, 0, clientPoint(x, y - 64));
    idle(4);

    EXPECT_GT(plugin->getParameter(kParameter), before);
    std::vector<int32_t> edits;
    int32_t automated = 0;
    for (const CHost::SCall& call : m_host.calls()) {
        if (call.index != kParameter)
            continue;
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit)
            edits.push_back(call.opcode);
        if (call.opcode == audioMasterAutomate && edits.size() == 1)
            ++automated;
    }
    EXPECT_EQ(edits, (std::vector<int32_t>{audioMasterBeginEdit, audioMasterEndEdit}));
    EXPECT_GT(automated, 0) << "the changes within the edit";

    // The window shows the knob where the drag left it, and the other
    // bands' knobs where they were.
    settle();
    CBitmapSurface picture;
    ASSERT_TRUE(CWindowProbe::capture(editor, picture)) << "no picture of the editor's window";
    std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
    EXPECT_TRUE(CSurfacePng::write(picture, ZYN_SCREENSHOT_DIR "/host-editor-window.png"));
    EXPECT_FALSE(sameBlock(shownBefore, picture, x, y - 64)) << "the knob's new place";
    EXPECT_FALSE(sameBlock(shownBefore, picture, x, y)) << "the knob's old place";
    EXPECT_TRUE(sameBlock(shownBefore, picture, x - 39, y)) << "the next band's knob";

    plugin->dispatch(effEditClose);
    idle(2);
    EXPECT_EQ(CWindowProbe::firstChild(hostWindow), nullptr) << "the editor took its window with it";
    CSysWindow::destroy(hostWindow);
    CSysWindow::unregisterClass(hostClass);
    plugin->close();
}

} // namespace
} // namespace zyn
