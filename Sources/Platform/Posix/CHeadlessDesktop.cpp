/*
 * Plays the system's part for the headless windows: tests feed in mouse, key and activation events
 * and read back window records, surfaces and counters. The functions work on the desktop state
 * that CHeadlessWindows keeps, under its lock. An event changes that state first and gathers what
 * must be delivered; the messages go out only once the lock is released, because the mutex is not
 * recursive and a window procedure may come back into these functions.
 */
#include "Platform/Posix/CHeadlessDesktop.h"

#include "Platform/CSysWindow.h"
#include "Platform/CThread.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <cstring>

namespace zyn {

namespace {

using Msg = CWindowMessageId;

// The button key of a mouse message and whether it goes down; 0 for none.
uint32_t headlessButtonOf(uint32_t message, int32_t high, bool& down)
{
    // Stays true for a message that names no button, so the caller must test the returned key
    // first. Each Up case clears it and falls through to the key it shares with Down and the
    // double click.
    down = true;
    switch (message) {
    case Msg::kLButtonUp: down = false; [[fallthrough]];
    case Msg::kLButtonDown:
    case Msg::kLButtonDoubleClick: return CVirtualKey::kLButton;
    case Msg::kRButtonUp: down = false; [[fallthrough]];
    case Msg::kRButtonDown:
    case Msg::kRButtonDoubleClick: return CVirtualKey::kRButton;
    case Msg::kMButtonUp: down = false; [[fallthrough]];
    case Msg::kMButtonDown:
    case Msg::kMButtonDoubleClick: return CVirtualKey::kMButton;
    case Msg::kXButtonUp: down = false; [[fallthrough]];
    case Msg::kXButtonDown:
    // Only 2 names the second extended button; any other value, 0 included, gives the first.
    case Msg::kXButtonDoubleClick: return high == 2 ? CVirtualKey::kXButton2 : CVirtualKey::kXButton1;
    default: return 0;
    }
}

// The flags of a mouse message's wparam from the key state.
uint64_t headlessMouseFlags(const uint8_t* keys)
{
    uint64_t flags = 0;
    const struct
    {
        uint32_t key;
        uint32_t flag;
    } map[] = {{CVirtualKey::kLButton, Msg::kMouseLeft},   {CVirtualKey::kRButton, Msg::kMouseRight},
               {CVirtualKey::kShift, Msg::kMouseShift},    {CVirtualKey::kControl, Msg::kMouseControl},
               {CVirtualKey::kMButton, Msg::kMouseMiddle}, {CVirtualKey::kXButton1, Msg::kMouseX1},
               {CVirtualKey::kXButton2, Msg::kMouseX2}};
    // Only the down bit counts, not the toggle bit. A left press with Shift held gives kMouseLeft
    // | kMouseShift.
    for (const auto& row : map)
        if (keys[row.key] & 0x80)
            flags |= row.flag;
    return flags;
}

// A scan code for the keystroke flags, as a US keyboard sends them.
uint32_t headlessScanCode(uint32_t virtualKey)
{
    // The two tables run in parallel: a letter's index picks its code, so 'A' at index 10 gives
    // 0x1E. Both must keep the same 26 entries in the same order.
    static const char kLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    static const uint8_t kLetterCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                           0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                           0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (size_t i = 0; kLetters[i]; ++i)
        if (uint32_t(kLetters[i]) == virtualKey)
            return kLetterCodes[i];
    // The digits 1 to 9 have consecutive codes, so '5' gives 0x06. '0' comes after '9' on the
    // keyboard and needs its own case below.
    if (virtualKey >= '1' && virtualKey <= '9')
        return 0x02 + (virtualKey - '1');
    switch (virtualKey) {
    case '0': return 0x0B;
    case CVirtualKey::kEscape: return 0x01;
    case CVirtualKey::kBack: return 0x0E;
    case CVirtualKey::kTab: return 0x0F;
    case CVirtualKey::kReturn: return 0x1C;
    case CVirtualKey::kControl: return 0x1D;
    case CVirtualKey::kShift: return 0x2A;
    case CVirtualKey::kMenu: return 0x38;
    case CVirtualKey::kSpace: return 0x39;
    // A key without an entry is still delivered, with 0 in the scan code bits.
    default: return 0;
    }
}

} // namespace

void CHeadlessDesktop::reset()
{
    // Windows, their z-order, keyboard hooks and post counts stay as they are. No message is sent
    // either: a window that was active or had the focus is not told.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::resetMonitors();
    CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
    std::memset(desktop.keys, 0, sizeof desktop.keys);
    desktop.cursorX = 0;
    desktop.cursorY = 0;
    desktop.cursorCount = 0;
    desktop.active = nullptr;
    desktop.focus = nullptr;
    desktop.capture = nullptr;
    desktop.underPointer = nullptr;
    desktop.deadKeys = false;
    desktop.pendingDeadKey = 0;
}

void CHeadlessDesktop::addMonitor(const CScreenRect& rect, const CScreenRect& workArea)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::desktop().monitors.push_back(CHeadlessMonitor{rect, workArea});
}

bool CHeadlessDesktop::mouse(uint32_t message, int32_t x, int32_t y, int32_t high)
{
    std::vector<CHeadlessSend> sends;
    bool delivered = false;
    {
        // The lock covers only this block; the sends after it run without it.
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
        bool down = false;
        const uint32_t button = headlessButtonOf(message, high, down);
        // The state changes before wparam is built from it, so a press carries its own button's
        // flag and a release no longer does. The toggle bit is left alone.
        if (button)
            desktop.keys[button] = uint8_t(down ? (desktop.keys[button] | 0x80) : (desktop.keys[button] & ~0x80));
        desktop.cursorX = x;
        desktop.cursorY = y;

        void* under = CHeadlessWindows::windowAt(x, y);
        void* left = nullptr;
        // Tracking is good for one leave message: the flag is cleared here and the window has to
        // ask again. A window destroyed meanwhile has no record and is skipped. This also runs
        // during a capture, when the message itself goes elsewhere.
        if (desktop.underPointer && desktop.underPointer != under) {
            CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(desktop.underPointer);
            if (record && record->trackingLeave) {
                record->trackingLeave = false;
                left = desktop.underPointer;
            }
        }
        desktop.underPointer = under;

        // With no window to take it the message is dropped and the result is false, but the key
        // state, the pointer position and a leave message still take effect.
        void* target = desktop.capture ? desktop.capture : under;
        if (CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(target)) {
            // The activation messages enter the list first, so the window hears of its activation
            // before it gets the press. A press in the window already active adds none.
            if (button && down && desktop.active != CHeadlessWindows::topLevelOf(target))
                CHeadlessWindows::activateLocked(target, sends);
            uint64_t wparam = headlessMouseFlags(desktop.keys);
            int64_t lparam = 0;
            if (message == Msg::kMouseWheel) {
                lparam = Msg::packPoint(x, y);
            } else {
                // For a window whose corner is at 100, 50, the screen point 130, 70 becomes 30,
                // 20. The result is negative when a captured pointer is left of or above the
                // window.
                const CScreenRect origin = CHeadlessWindows::screenRectOf(*record);
                lparam = Msg::packPoint(x - origin.left, y - origin.top);
            }
            // Going through 16 bits keeps a negative distance from spreading its sign into the
            // upper half of wparam: -120 becomes 0xFF88 in the high word.
            if (message == Msg::kMouseWheel || button == CVirtualKey::kXButton1 || button == CVirtualKey::kXButton2)
                wparam |= uint64_t(uint16_t(int16_t(high))) << 16;
            sends.push_back({target, message, wparam, lparam});
            delivered = true;
        }
        // As the systems do, the window the pointer left hears of it only
        // after the window under the pointer has had the message.
        if (left)
            sends.push_back({left, Msg::kMouseLeave, 0, 0});
    }
    runHeadlessSends(sends);
    return delivered;
}

void CHeadlessDesktop::key(uint32_t virtualKey, bool down)
{
    if (virtualKey > 255)
        return;
    std::vector<CKeyboardHookProc> hooks;
    int64_t lparam = 0;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
        // Read before the state changes, since both the toggle and the previous-state bit depend
        // on it.
        const bool wasDown = (desktop.keys[virtualKey] & 0x80) != 0;
        // Bit 1 flips on the first press only, not on repeats. From 0x00, a press gives 0x81, a
        // repeat keeps 0x81 and the release leaves 0x01; the next press gives 0x80.
        uint8_t& state = desktop.keys[virtualKey];
        // A key going down flips its toggle, as Caps Lock does.
        state = down ? uint8_t((wasDown ? state : state ^ 1) | 0x80) : uint8_t(state & ~0x80);
        // For 'A', a first press gives 0x001E0001 and the release 0xC01E0001. Building it unsigned
        // in 64 bits keeps bit 31 from making the value negative.
        lparam = int64_t(uint64_t(1) | (uint64_t(headlessScanCode(virtualKey)) << 16) |
                         (wasDown ? uint64_t(1) << 30 : 0) | (down ? 0 : uint64_t(1) << 31));
        // Only hooks of the calling thread count. The newest one is copied out so that it can be
        // called without the lock.
        const uint32_t self = CThread::currentId();
        for (auto it = desktop.hooks.rbegin(); it != desktop.hooks.rend(); ++it)
            if (it->thread == self) {
                hooks.push_back(it->proc);
                break;
            }
    }
    // The latest hook runs first and passes on through callNext.
    if (!hooks.empty() && hooks.front()(0, virtualKey, lparam) != 0)
        return;
    // Read only after the hook has run, because the hook may have moved the focus. A swallowed key
    // has returned by now, but its key state stays changed.
    void* focus = nullptr;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        focus = CHeadlessWindows::desktop().focus;
    }
    if (focus)
        CSysWindow::send(focus, down ? Msg::kKeyDown : Msg::kKeyUp, virtualKey, lparam);
}

void CHeadlessDesktop::setKeyState(uint32_t virtualKey, bool down, bool toggled)
{
    if (virtualKey > 255)
        return;
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    // Both bits are replaced, whereas key() flips the toggle: calling this without toggled clears
    // it.
    CHeadlessWindows::desktop().keys[virtualKey] = uint8_t((down ? 0x80 : 0) | (toggled ? 1 : 0));
}

void CHeadlessDesktop::activateApp(bool active)
{
    std::vector<CHeadlessSend> sends;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        // Hidden top-level windows are told too; children are not. The messages follow the z-order
        // from the top.
        for (void* handle : CHeadlessWindows::desktop().zOrder) {
            const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(handle);
            if (record && record->kind == CWindowSpec::Kind::kPopup)
                sends.push_back({handle, Msg::kActivateApp, active ? 1u : 0u, 0});
        }
        // Losing the activation queues the deactivation and focus messages behind the ones above.
        // Gaining it only sends messages: no window is made active or given the focus here.
        if (!active)
            CHeadlessWindows::activateLocked(nullptr, sends);
    }
    runHeadlessSends(sends);
}

void CHeadlessDesktop::setDeadKeys(bool enabled)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::desktop().deadKeys = enabled;
    // A dead key still waiting is dropped, even when the setting does not change.
    CHeadlessWindows::desktop().pendingDeadKey = 0;
}

int32_t CHeadlessDesktop::cursorShowCount()
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::desktop().cursorCount;
}

uint64_t CHeadlessDesktop::postsBy(uint32_t threadId)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const auto& counts = CHeadlessWindows::postCounts();
    // Looked up with find, so that asking about a thread that never posted adds no entry for it.
    const auto found = counts.find(threadId);
    return found == counts.end() ? 0 : found->second;
}

bool CHeadlessDesktop::info(void* window, CWindowInfo& info)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    // An unknown or message-only window leaves info untouched.
    if (!record)
        return false;
    info.className = record->className;
    info.title = record->title;
    info.kind = record->kind;
    info.parent = record->parent;
    info.screenRect = CHeadlessWindows::screenRectOf(*record);
    info.visible = record->visible;
    info.tool = record->tool;
    info.topmost = record->topmost;
    info.trackingLeave = record->trackingLeave;
    return true;
}

const CBitmapSurface* CHeadlessDesktop::surface(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    // The window's record keeps ownership, so the pointer must not be used after the window is
    // gone. A surface without pixels is reported as none.
    return record && record->surface && !record->surface->isEmpty() ? record->surface.get() : nullptr;
}

void* CHeadlessDesktop::windowAt(int32_t x, int32_t y)
{
    // CHeadlessWindows::windowAt takes no lock itself and relies on this one.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::windowAt(x, y);
}

} // namespace zyn
