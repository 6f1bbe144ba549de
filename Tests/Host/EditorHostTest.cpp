// The editor as a host reaches it: through the module's one entry point and
// the dispatcher's editor calls. A test build of the module on a fixture
// user-interface document offers it, also on the headless backend. Where
// the platform shows windows, the shipped module's editor opens in a real
// window and takes the system's mouse messages: a band drag, and a preset
// deleted through the preset manager and its confirmation.

#include "Platform/CAppDataFolders.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CClipboard.h"
#include "Platform/CCursor.h"
#include "Platform/CDesktop.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowProbe.h"
#include "Platform/CWindowSpec.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include "Tests/Host/CStartedPlugin.h"
#include "Tests/Platform/CSharedClipboardLock.h"
#include "Tests/Platform/CSurfacePng.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

// The host's side of a window message: the client point packed as the
// system packs it.
int64_t clientPoint(int32_t x, int32_t y)
{
    return int64_t((uint32_t(y) & 0xFFFFu) << 16 | (uint32_t(x) & 0xFFFFu));
}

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
        std::unique_ptr<CHostPlugin> plugin = CStartedPlugin::start(m_host, m_module, error);
        if (!plugin)
            ADD_FAILURE() << error;
        return plugin;
    }

    static ERect rectOf(CHostPlugin& plugin)
    {
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect ? *rect : ERect{};
    }

    // A window of the host's own, the editor's parent as a host gives it.
    void* openHostWindow(int32_t width = 800, int32_t height = 480)
    {
        EXPECT_EQ(CSysWindow::registerClass(kHostClass, &CSysWindow::defaultProc, 0), 0u);
        CWindowSpec spec;
        spec.className = kHostClass;
        spec.title = u"Host";
        spec.x = 40;
        spec.y = 40;
        spec.width = width;
        spec.height = height;
        uint32_t code = 0;
        void* window = CSysWindow::create(spec, code);
        EXPECT_NE(window, nullptr) << code;
        if (window)
            CWindowGeometry::show(window, CWindowGeometry::Show::kShow);
        return window;
    }
    static void closeHostWindow(void* window)
    {
        CSysWindow::destroy(window);
        CSysWindow::unregisterClass(kHostClass);
    }
    // The editor opened in the host's window and idled until it has placed
    // its own window there: that window, null when it did not.
    static void* openEditor(CHostPlugin& plugin, void* hostWindow)
    {
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, hostWindow), 1) << "the editor opened";
        idle(plugin, 8);
        return CWindowProbe::firstChild(hostWindow);
    }
    // The host's idle calls, with the thread's messages between them.
    static void idle(CHostPlugin& plugin, int32_t rounds)
    {
        for (int32_t i = 0; i < rounds; ++i) {
            plugin.dispatch(effEditIdle);
            CMessageQueue::pump();
        }
    }
    // The editor draws on its render timer, its popups open on the window
    // opener's: half a second of idling lets it show what the messages
    // changed.
    static void settle(CHostPlugin& plugin)
    {
        for (int32_t i = 0; i < 25; ++i) {
            idle(plugin, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Settles, then goes on idling until `done` holds or five seconds pass:
    // a loaded machine may take longer than one settle to open or close a
    // window, and a fixed wait would then fail a working editor.
    template <class TDone>
    static bool settleUntil(CHostPlugin& plugin, TDone done)
    {
        settle(plugin);
        for (int32_t i = 0; i < 225 && !done(); ++i) {
            idle(plugin, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // A popup or list opened by `open` and found by `shown`, still shown a
    // settle later: null when three tries showed nothing that stayed. On a
    // loaded desktop the host's window, just shown, can take the activation
    // back late and so close a popup as it opens (seen about once in 20 runs
    // of the Windows set with its cores busy) or half a second after it was
    // found (seen once in CI): the user opens it again.
    template <class TOpen, class TShown>
    static void* openUntilShown(CHostPlugin& plugin, TOpen open, TShown shown)
    {
        for (int32_t attempt = 0; attempt < 3; ++attempt) {
            if (!shown()) {
                open();
                settleUntil(plugin, [&] { return shown() != nullptr; });
            }
            void* const window = shown();
            if (!window)
                continue;
            settle(plugin);
            if (shown() == window)
                return window;
        }
        return nullptr;
    }

    // A drag with the left button as the system's messages bring it, at a
    // point of the window's client area: the press, eight moves by dy in
    // all, the release.
    static void drag(CHostPlugin& plugin, void* window, int32_t x, int32_t y, int32_t dy)
    {
        constexpr uint64_t kLeftButton = 1;
        CMessageQueue::postMessage(window, CWindowMessageId::kMouseMove, 0, clientPoint(x, y));
        CMessageQueue::postMessage(window, CWindowMessageId::kLButtonDown, kLeftButton, clientPoint(x, y));
        idle(plugin, 2);
        for (int32_t step = 1; step <= 8; ++step) {
            CMessageQueue::postMessage(window, CWindowMessageId::kMouseMove, kLeftButton,
                                       clientPoint(x, y + dy * step / 8));
            idle(plugin, 1);
        }
        CMessageQueue::postMessage(window, CWindowMessageId::kLButtonUp, 0, clientPoint(x, y + dy));
        idle(plugin, 4);
    }
    // The system's own mouse input, as a hand gives it: the pointer moved to
    // a screen point, a click of the left button where it is.
    static void pointTo(CHostPlugin& plugin, int32_t x, int32_t y)
    {
        CCursor::setPosition(x, y);
        idle(plugin, 2);
    }
    static void click(CHostPlugin& plugin)
    {
        CWindowProbe::pressLeftButton(true);
        idle(plugin, 2);
        CWindowProbe::pressLeftButton(false);
        idle(plugin, 2);
    }

    static constexpr const char16_t* kHostClass = u"ZynHostTestEditorParent";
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
    void* hostWindow = openHostWindow();
    ASSERT_NE(hostWindow, nullptr);
    const auto idle = [&](int32_t rounds) { EditorHostTest::idle(*plugin, rounds); };
    const auto settle = [&] { EditorHostTest::settle(*plugin); };

    void* editor = openEditor(*plugin, hostWindow);
    ASSERT_NE(editor, nullptr) << "the editor placed its window in the host's";

    // The knob of the band at 2 kHz (host parameter 11, after "Bypass"), at
    // 0 dB in the main window at scale 1; up 64 pixels of the 224-pixel plot
    // over -12..12 dB.
    constexpr int32_t kParameter = 11;
    const int32_t x = 438;
    const int32_t y = 273;
    const float before = plugin->getParameter(kParameter);
    settle();
    CBitmapSurface shownBefore;
    ASSERT_TRUE(CWindowProbe::capture(editor, shownBefore)) << "no picture of the editor's window";
    m_host.clearCalls();
    drag(*plugin, editor, x, y, -64);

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
    closeHostWindow(hostWindow);
    plugin->close();
}

// An item of the product, as the module keeps it in the user's
// application-data folder: one compressed record (the tag, the size, the
// Adler-32 of the four size bytes, a zlib stream). The test puts its own
// there; the file that was there comes back at the end. The user banks
// ("shared-banks", tag "alst") hold the bank count and each bank (its name,
// its presets, each a name and its items); a text item ("dstr") one string.
class CUserDataItem
{
public:
    explicit CUserDataItem(const char* name)
    {
        std::u16string user;
        if (!CAppDataFolders::user(user))
            return;
        m_path = std::filesystem::path(user) / "Zynthar" / "Audio Plug-Ins" / "Brisal BSQ" / name;
        m_hadFile = std::filesystem::exists(m_path);
        if (m_hadFile)
            m_kept = content();
    }
    ~CUserDataItem()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        if (m_hadFile)
            std::ofstream(m_path, std::ios::binary) << m_kept;
        else
            std::filesystem::remove(m_path, ignored);
    }
    bool isKnown() const { return !m_path.empty(); }

    // Banks of presets with one made-up item each: {bank, {preset names}}.
    void writeBanks(const std::vector<std::pair<std::string, std::vector<std::string>>>& banks) const
    {
        std::string payload = u32(uint32_t(banks.size()));
        for (const auto& [name, presets] : banks) {
            payload += text(name) + u32(uint32_t(presets.size()));
            for (const std::string& preset : presets)
                payload += text(preset) + u32(1) + text("modOutGain.gain") + u32(2) + std::string("\x01\x02", 2);
        }
        writeRecord("alst", payload);
    }
    void writeText(const std::string& value) const { writeRecord("dstr", text(value)); }
    // The stored banks as "Bank[preset,preset] Other[...]", "?" when the
    // record does not read.
    std::string banks() const
    {
        const std::string record = content();
        if (record.size() < 12 || record.compare(0, 4, "alst") != 0)
            return "?";
        uLongf size = read32(record, 4);
        std::string payload(size, '\0');
        if (uncompress(reinterpret_cast<Bytef*>(payload.data()), &size,
                       reinterpret_cast<const Bytef*>(record.data() + 12), uLong(record.size() - 12)) != Z_OK)
            return "?";
        size_t at = 0;
        std::string shown;
        const uint32_t bankCount = read32(payload, at);
        at += 4;
        for (uint32_t b = 0; b < bankCount && at < payload.size(); ++b) {
            shown += (b ? " " : "") + readText(payload, at) + "[";
            const uint32_t presetCount = read32(payload, at);
            at += 4;
            for (uint32_t p = 0; p < presetCount && at < payload.size(); ++p) {
                shown += (p ? "," : "") + readText(payload, at);
                const uint32_t items = read32(payload, at);
                at += 4;
                for (uint32_t i = 0; i < items && at < payload.size(); ++i) {
                    readText(payload, at);
                    at += 4 + read32(payload, at);
                }
            }
            shown += "]";
        }
        return shown;
    }

private:
    void writeRecord(const char* tag, const std::string& payload) const
    {
        const std::string size = u32(uint32_t(payload.size()));
        uLongf packedSize = compressBound(uLong(payload.size()));
        std::string packed(packedSize, '\0');
        EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                           reinterpret_cast<const Bytef*>(payload.data()), uLong(payload.size())),
                  Z_OK);
        packed.resize(packedSize);
        const uint32_t check =
            uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(size.data()), 4));
        std::filesystem::create_directories(m_path.parent_path());
        std::ofstream(m_path, std::ios::binary) << std::string(tag) << size << u32(check) << packed;
    }
    std::string content() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string u32(uint32_t value)
    {
        const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
        return std::string(bytes, 4);
    }
    static std::string text(const std::string& value) { return u32(uint32_t(value.size())) + value; }
    static uint32_t read32(const std::string& bytes, size_t at)
    {
        if (at + 4 > bytes.size())
            return 0;
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    }
    static std::string readText(const std::string& bytes, size_t& at)
    {
        const uint32_t size = read32(bytes, at);
        at += 4;
        const std::string value = at + size <= bytes.size() ? bytes.substr(at, size) : std::string();
        at += size;
        return value;
    }

    std::filesystem::path m_path;
    bool m_hadFile = false;
    std::string m_kept;
};

// A click of the left (or right) button as the system delivers it, at a
// point of the window's client area.
void clickIn(void* window, int32_t x, int32_t y, bool right = false)
{
    const uint64_t button = right ? 2 : 1;
    CMessageQueue::postMessage(window, CWindowMessageId::kMouseMove, 0, clientPoint(x, y));
    CMessageQueue::postMessage(window, right ? CWindowMessageId::kRButtonDown : CWindowMessageId::kLButtonDown, button,
                               clientPoint(x, y));
    CMessageQueue::postMessage(window, right ? CWindowMessageId::kRButtonUp : CWindowMessageId::kLButtonUp, 0,
                               clientPoint(x, y));
}

// A user task through the shipped module's editor in a real window, with the
// system's mouse messages and keys: the presets button opens the preset
// manager, a click picks a user bank and a preset in it, and Delete opens
// the confirmation. Escape and Enter leave it open and delete nothing (no
// view of the editor holds the keyboard); its Cancel button closes it and
// deletes nothing; its Delete button deletes that preset, and on the next
// confirmation the preset that took its place. The stored banks lose
// exactly those presets, each confirmation closes and the manager stays.
// The windows' pictures go under the build folder.
TEST_F(EditorHostTest, APresetDeletedThroughItsConfirmationLeavesTheStoredBank)
{
    if (!CDesktop::showsWindows())
        GTEST_SKIP() << "the shipped module has an editor where the platform shows windows";
    CUserDataItem item("shared-banks");
    ASSERT_TRUE(item.isKnown()) << "no application-data folder";
    item.writeBanks({{"Host", {"168a:Keep", "168a:Gone", "168a:Also"}}});
    ASSERT_EQ(item.banks(), "Host[168a:Keep,168a:Gone,168a:Also]");
    auto plugin = create(ZYN_PLUGIN_PATH);
    ASSERT_TRUE(plugin);
    void* hostWindow = openHostWindow();
    ASSERT_NE(hostWindow, nullptr);
    void* editor = openEditor(*plugin, hostWindow);
    ASSERT_NE(editor, nullptr);
    const char16_t* const managerTitle = u"Preset Manager - Zynthar Brisal BSQ";
    const char16_t* const confirmationTitle = u"Delete preset?";
    std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
    CBitmapSurface picture;

    // Places at scale 1: the main window's presets button; in the manager
    // the third bank row (the first user bank), the second preset row and
    // the preset Delete button; the confirmation's Delete and Cancel
    // buttons.
    clickIn(editor, 36, 48);
    settleUntil(*plugin, [&] { return CWindowProbe::shownWindowTitled(managerTitle) != nullptr; });
    void* manager = CWindowProbe::shownWindowTitled(managerTitle);
    ASSERT_NE(manager, nullptr) << "the presets button opened the manager";
    clickIn(manager, 32, 101);
    settle(*plugin);
    clickIn(manager, 240, 83);
    settle(*plugin);
    const auto askDelete = [&] {
        clickIn(manager, 286, 340);
        settleUntil(*plugin, [&] { return CWindowProbe::shownWindowTitled(confirmationTitle) != nullptr; });
        return CWindowProbe::shownWindowTitled(confirmationTitle);
    };

    void* confirmation = askDelete();
    ASSERT_NE(confirmation, nullptr) << "Delete asked first";
    CWindowProbe::typeKey(CVirtualKey::kEscape);
    CWindowProbe::typeKey(CVirtualKey::kReturn);
    settle(*plugin);
    ASSERT_EQ(CWindowProbe::shownWindowTitled(confirmationTitle), confirmation) << "a key closed the confirmation";
    EXPECT_EQ(item.banks(), "Host[168a:Keep,168a:Gone,168a:Also]") << "a key deleted the preset";
    clickIn(confirmation, 316, 140);
    settleUntil(*plugin, [&] { return CWindowProbe::shownWindowTitled(confirmationTitle) == nullptr; });
    EXPECT_EQ(CWindowProbe::shownWindowTitled(confirmationTitle), nullptr) << "Cancel closed the confirmation";
    EXPECT_EQ(item.banks(), "Host[168a:Keep,168a:Gone,168a:Also]") << "Cancel deleted nothing";

    confirmation = askDelete();
    ASSERT_NE(confirmation, nullptr) << "Delete asked again";
    ASSERT_TRUE(CWindowProbe::capture(confirmation, picture));
    EXPECT_TRUE(CSurfacePng::write(picture, ZYN_SCREENSHOT_DIR "/host-delete-preset-confirmation.png"));
    clickIn(confirmation, 240, 140);
    settleUntil(*plugin, [&] { return CWindowProbe::shownWindowTitled(confirmationTitle) == nullptr; });
    EXPECT_EQ(CWindowProbe::shownWindowTitled(confirmationTitle), nullptr) << "the confirmation closed";
    EXPECT_EQ(item.banks(), "Host[168a:Keep,168a:Also]");

    // The selection stays on the second row, now the next preset.
    confirmation = askDelete();
    ASSERT_NE(confirmation, nullptr);
    clickIn(confirmation, 240, 140);
    settleUntil(*plugin, [&] { return CWindowProbe::shownWindowTitled(confirmationTitle) == nullptr; });
    EXPECT_EQ(CWindowProbe::shownWindowTitled(confirmationTitle), nullptr) << "Delete closed the confirmation";
    EXPECT_EQ(item.banks(), "Host[168a:Keep]");
    ASSERT_EQ(CWindowProbe::shownWindowTitled(managerTitle), manager);
    ASSERT_TRUE(CWindowProbe::capture(manager, picture));
    EXPECT_TRUE(CSurfacePng::write(picture, ZYN_SCREENSHOT_DIR "/host-preset-manager-after-delete.png"));

    plugin->dispatch(effEditClose);
    idle(*plugin, 2);
    EXPECT_EQ(CWindowProbe::shownWindowTitled(managerTitle), nullptr) << "the manager closed with the editor";
    closeHostWindow(hostWindow);
    plugin->close();
}

// A top-level window of this program shown at a point of the screen, other
// than the host's; null when there is none. Test programs running beside
// this one show windows of theirs on the same screen.
void* shownWindowAt(void* hostWindow, int32_t x, int32_t y)
{
    int32_t walked = 0;
    for (void* window = CWindowGeometry::firstOf(hostWindow); window && walked < 4096;
         window = CWindowGeometry::nextBelow(window), ++walked) {
        CScreenRect at;
        if (window != hostWindow && CWindowGeometry::isVisible(window) && CWindowProbe::isOfThisProgram(window) &&
            CWindowGeometry::getScreenRect(window, at) && x >= at.left && x < at.right && y >= at.top && y < at.bottom)
            return window;
    }
    return nullptr;
}

// The top-most shown top-level window at a point of the screen, of any
// program, the host's own among them: the one that takes the system's click
// there; null when there is none.
void* topWindowAt(void* hostWindow, int32_t x, int32_t y)
{
    int32_t walked = 0;
    for (void* window = CWindowGeometry::firstOf(hostWindow); window && walked < 4096;
         window = CWindowGeometry::nextBelow(window), ++walked) {
        CScreenRect at;
        if (CWindowGeometry::isVisible(window) && CWindowGeometry::getScreenRect(window, at) && x >= at.left &&
            x < at.right && y >= at.top && y < at.bottom)
            return window;
    }
    return nullptr;
}

// The shipped module's editor in a real window: a right click on a band's
// gain opens the copy/paste popup, whose Copy button puts the gain's text on
// the system's clipboard; a right click on the next band's gain and Paste
// give that band the value, which the host hears as one edit. Each button
// closes the popup. The popup's picture goes under the build folder.
TEST_F(EditorHostTest, AGainCopiedThroughTheClipboardIntoAnotherBandReachesTheHost)
{
    if (!CDesktop::showsWindows())
        GTEST_SKIP() << "the shipped module has an editor where the platform shows windows";
    // From the copy to the paste, no other test program uses the clipboard.
    test::CSharedClipboardLock shared;
    ASSERT_TRUE(shared.isHeld()) << "another test kept the clipboard";
    auto plugin = create(ZYN_PLUGIN_PATH);
    ASSERT_TRUE(plugin);
    void* hostWindow = openHostWindow();
    ASSERT_NE(hostWindow, nullptr);
    void* editor = openEditor(*plugin, hostWindow);
    ASSERT_NE(editor, nullptr);
    const std::u16string nothing;
    CClipboard::setText(nothing.data(), 0);

    // The bands at 2 kHz and 3.2 kHz (host parameters 11 and 12) and their
    // gains' read-outs below the plot, at scale 1; the first at -4.5 dB.
    constexpr int32_t kFrom = 11;
    constexpr int32_t kInto = 12;
    const int32_t readoutX[] = {438, 477};
    constexpr int32_t kReadoutY = 414;
    plugin->setParameter(kFrom, 0.3125f);
    settle(*plugin);
    // The popup opens above a read-out in the lower half of the window, its
    // left edge at the read-out's (17 pixels left of its middle), 80 x 56
    // pixels: Copy in its upper half, Paste in its lower half.
    CScreenRect editorAt;
    ASSERT_TRUE(CWindowGeometry::getScreenRect(editor, editorAt));
    const auto openPopup = [&](int32_t readout) -> void* {
        const int32_t x = editorAt.left + readoutX[readout] - 17 + 40;
        const int32_t y = editorAt.top + kReadoutY - 9 - 28;
        return openUntilShown(
            *plugin, [&] { clickIn(editor, readoutX[readout], kReadoutY, true); },
            [&] { return shownWindowAt(hostWindow, x, y); });
    };
    const auto clickAndClose = [&](void* popup, int32_t y) {
        clickIn(popup, 42, y);
        settleUntil(*plugin, [&] { return !CWindowGeometry::isVisible(popup); });
        EXPECT_FALSE(CWindowGeometry::isVisible(popup)) << "the button closed the popup";
    };

    void* popup = openPopup(0);
    ASSERT_NE(popup, nullptr) << "the right click opened the popup";
    CBitmapSurface picture;
    ASSERT_TRUE(CWindowProbe::capture(popup, picture));
    std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
    EXPECT_TRUE(CSurfacePng::write(picture, ZYN_SCREENSHOT_DIR "/host-copy-paste-popup.png"));
    m_host.clearCalls();
    clickAndClose(popup, 16);
    std::u16string copied;
    EXPECT_TRUE(CClipboard::getText(copied));
    EXPECT_EQ(std::string(copied.begin(), copied.end()), "-4.5");
    EXPECT_TRUE(m_host.calls().empty()) << "a copy changes nothing";

    popup = openPopup(1);
    ASSERT_NE(popup, nullptr) << "the right click opened the popup";
    clickAndClose(popup, 40);
    EXPECT_FLOAT_EQ(plugin->getParameter(kInto), 0.3125f);
    std::vector<int32_t> edits;
    for (const CHost::SCall& call : m_host.calls())
        if (call.index == kInto && (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit))
            edits.push_back(call.opcode);
    EXPECT_EQ(edits, (std::vector<int32_t>{audioMasterBeginEdit, audioMasterEndEdit}));

    plugin->dispatch(effEditClose);
    idle(*plugin, 2);
    closeHostWindow(hostWindow);
    plugin->close();
}

// The middle of the marked row in a list's picture: the longest run of pixel
// rows that are mostly light (the mark's background) across the list, where
// the others are mostly its dark panel; -1 when there is none.
int32_t markedRowMiddle(const CBitmapSurface& picture)
{
    const int32_t from = picture.width() / 10;
    const int32_t to = picture.width() - from;
    int32_t best = 0;
    int32_t bestEnd = -1;
    int32_t run = 0;
    for (int32_t y = 0; y < picture.height(); ++y) {
        int32_t light = 0;
        for (int32_t x = from; x < to; ++x) {
            const uint8_t* pixel = picture.pixels() + (size_t(y) * size_t(picture.width()) + size_t(x)) * 4;
            light += (pixel[0] + pixel[1] + pixel[2]) / 3 > 128 ? 1 : 0;
        }
        run = light * 5 > (to - from) * 3 ? run + 1 : 0;
        if (run > best) {
            best = run;
            bestEnd = y;
        }
    }
    return best >= 4 ? bestEnd - best / 2 : -1;
}

// The shipped module's editor in a real window at each interface scale:
// after two band drags and an undo, a new user clicks the change log's
// button with the system's own mouse input, and the log opens on its marked
// step; the pointer goes there in one move and clicks it. The log closes;
// the bands, the history (the undo and redo buttons as drawn) and what the
// host heard stay as they were. The system tells the main window that the
// pointer left it once the log has had the pointer's move. The log's and
// the editor's pictures at each scale go under the build folder.
TEST_F(EditorHostTest, AClickOnTheChangeLogsCurrentStepClosesItAndChangesNothing)
{
    if (!CDesktop::showsWindows())
        GTEST_SKIP() << "the shipped module has an editor where the platform shows windows";
    // The pointer goes back where it was for the tests that follow.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    ASSERT_TRUE(CCursor::getPosition(pointerX, pointerY));
    CUserDataItem scaleItem("ui-scale");
    ASSERT_TRUE(scaleItem.isKnown()) << "no application-data folder";
    // The bands at 1.26 and 2 kHz (host parameters 10 and 11).
    constexpr int32_t kBands[] = {10, 11};
    const std::pair<const char*, double> scales[] = {{"0.8", 0.8}, {"1.0", 1.0}, {"1.25", 1.25}};
    for (const auto& [text, scale] : scales) {
        SCOPED_TRACE(text);
        // The module reads its scale when it loads.
        scaleItem.writeText(text);
        m_module.close();
        auto plugin = create(ZYN_PLUGIN_PATH);
        ASSERT_TRUE(plugin);
        const ERect size = rectOf(*plugin);
        ASSERT_EQ(size.right, int32_t(800 * scale + 0.5)) << "the editor at its scale";
        void* hostWindow = openHostWindow(size.right, size.bottom);
        ASSERT_NE(hostWindow, nullptr);
        void* editor = openEditor(*plugin, hostWindow);
        ASSERT_NE(editor, nullptr);
        settle(*plugin);
        CScreenRect editorAt;
        ASSERT_TRUE(CWindowGeometry::getScreenRect(editor, editorAt));
        // Points of the editor at scale 1, on the screen.
        const auto at = [&](int32_t pixels) { return int32_t(pixels * scale + 0.5); };
        const auto screenX = [&](int32_t x) { return editorAt.left + at(x); };
        const auto screenY = [&](int32_t y) { return editorAt.top + at(y); };
        const std::string percent = std::to_string(at(100));
        // Until another program's window is out of the way: a click there
        // would be that program's.
        const auto uncovered = [&](void* window, int32_t x, int32_t y) {
            const auto isTop = [&] { return topWindowAt(hostWindow, x, y) == window; };
            return isTop() || settleUntil(*plugin, isTop);
        };

        // The hand rests on the editor's title while the setup's messages
        // come: two steps, the second undone, so the history stands on the
        // first and can redo the second.
        ASSERT_TRUE(uncovered(hostWindow, screenX(700), screenY(16))) << "a window over the editor";
        pointTo(*plugin, screenX(700), screenY(16));
        drag(*plugin, editor, at(399), at(273), -at(40));
        drag(*plugin, editor, at(438), at(273), -at(40));
        clickIn(editor, at(113), at(47));
        CMessageQueue::postMessage(editor, CWindowMessageId::kMouseMove, 0, clientPoint(at(700), at(16)));
        settle(*plugin);
        std::vector<float> values;
        for (const int32_t band : kBands)
            values.push_back(plugin->getParameter(band));
        EXPECT_GT(values[0], 0.5f) << "the first drag stays";
        EXPECT_FLOAT_EQ(values[1], 0.5f) << "the undo took the second back";
        CBitmapSurface before;
        ASSERT_TRUE(CWindowProbe::capture(editor, before));

        // The log's button, clicked; the log opens below it.
        void* changeLog = openUntilShown(
            *plugin,
            [&] {
                ASSERT_TRUE(uncovered(hostWindow, screenX(133), screenY(47))) << "a window over the editor";
                pointTo(*plugin, screenX(133), screenY(47));
                click(*plugin);
            },
            [&] { return shownWindowAt(hostWindow, screenX(133), screenY(70)); });
        ASSERT_NE(changeLog, nullptr) << "the button opened the change log";
        CBitmapSurface picture;
        ASSERT_TRUE(CWindowProbe::capture(changeLog, picture));
        std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
        EXPECT_TRUE(CSurfacePng::write(picture, ZYN_SCREENSHOT_DIR "/host-change-log@" + percent + ".png"));
        // Of its three steps, the middle one is marked.
        const int32_t marked = markedRowMiddle(picture);
        ASSERT_GT(marked, picture.height() / 3) << "the log marks its current step";
        ASSERT_LT(marked, picture.height() * 2 / 3) << "the log marks its current step";

        // One move from the button onto the marked step, and a click.
        CScreenRect logAt;
        ASSERT_TRUE(CWindowGeometry::getScreenRect(changeLog, logAt));
        const int32_t rowX = logAt.left + picture.width() / 2;
        const int32_t rowY = logAt.top + marked;
        ASSERT_TRUE(uncovered(changeLog, rowX, rowY)) << "a window over the change log";
        m_host.clearCalls();
        pointTo(*plugin, rowX, rowY);
        click(*plugin);
        settleUntil(*plugin, [&] { return !CWindowGeometry::isVisible(changeLog); });
        EXPECT_FALSE(CWindowGeometry::isVisible(changeLog)) << "the click on the current step closed the log";
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(plugin->getParameter(kBands[i]), values[i]) << "band parameter " << kBands[i];
        for (const CHost::SCall& call : m_host.calls())
            EXPECT_TRUE(call.opcode != audioMasterAutomate && call.opcode != audioMasterBeginEdit &&
                        call.opcode != audioMasterEndEdit)
                << "the host heard an edit (opcode " << call.opcode << ", parameter " << call.index << ")";
        CMessageQueue::postMessage(editor, CWindowMessageId::kMouseMove, 0, clientPoint(at(700), at(16)));
        settle(*plugin);
        CBitmapSurface after;
        ASSERT_TRUE(CWindowProbe::capture(editor, after));
        EXPECT_TRUE(CSurfacePng::write(after, ZYN_SCREENSHOT_DIR "/host-editor-after-change-log@" + percent + ".png"));
        EXPECT_TRUE(sameBlock(before, after, at(113), at(47))) << "the undo button as it was";
        EXPECT_TRUE(sameBlock(before, after, at(157), at(47))) << "the redo button as it was";

        plugin->dispatch(effEditClose);
        idle(*plugin, 2);
        closeHostWindow(hostWindow);
        plugin->close();
    }
    CCursor::setPosition(pointerX, pointerY);
}

} // namespace
} // namespace zyn
