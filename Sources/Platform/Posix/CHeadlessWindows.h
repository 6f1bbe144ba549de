#pragma once

#include "Platform/CBitmapSurface.h"
#include "Platform/CPostedMessage.h"
#include "Platform/CScreenRect.h"
#include "Platform/CThreadKeyboardHook.h"
#include "Platform/CWindowProc.h"
#include "Platform/CWindowSpec.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zyn {

struct CHeadlessTimer
{
    uint32_t elapseMs = 0;
    uint64_t due = 0;
};

struct CHeadlessWindow
{
    CWindowProc proc = nullptr;
    uint32_t ownerThread = 0;
    void* userData = nullptr;
    std::map<uintptr_t, CHeadlessTimer> timers;

    // Hidden message windows have no place on the desktop.
    bool messageOnly = true;
    std::u16string className;
    std::u16string title;
    CWindowSpec::Kind kind = CWindowSpec::Kind::kPopup;
    void* parent = nullptr; // the parent of a child, the owner of a popup
    CScreenRect rect;       // screen pixels for a popup, parent client pixels for a child
    bool visible = false;
    bool tool = false;
    bool topmost = false;
    bool trackingLeave = false;
    bool hasUpdate = false;
    CScreenRect update; // client pixels
    std::unique_ptr<CBitmapSurface> surface;
};

struct CHeadlessMonitor
{
    CScreenRect rect;
    CScreenRect workArea;
};

struct CHeadlessHook
{
    void* handle = nullptr;
    CKeyboardHookProc proc = nullptr;
    uint32_t thread = 0;
};

// What a desktop would hold besides the windows: monitors, the Z order,
// activation, focus, capture, keys, pointer and hooks.
struct CHeadlessDesktopState
{
    std::vector<CHeadlessMonitor> monitors;
    std::vector<void*> zOrder; // every desktop window, top first; siblings keep their order
    void* active = nullptr;
    void* focus = nullptr;
    void* capture = nullptr;
    void* underPointer = nullptr; // where the last mouse message went, for leave tracking
    uint8_t keys[256] = {};
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t cursorCount = 0;
    std::vector<CHeadlessHook> hooks; // in installation order
    bool deadKeys = false;
    char16_t pendingDeadKey = 0;
};

// A message for a window's procedure, collected under the lock and run after it.
struct CHeadlessSend
{
    void* window = nullptr;
    uint32_t message = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};

// The state behind the headless windows, message queues and timers, all
// under one lock: posts come from any thread, dispatching happens on the
// owners' threads. Window procedures always run without the lock.
class CHeadlessWindows
{
public:
    static std::mutex& lock();
    static std::map<std::u16string, CWindowProc>& classes();
    static std::map<void*, CHeadlessWindow>& windows();
    // The window's record, or null; the lock is held.
    static CHeadlessWindow* find(void* window);
    // A desktop window's record (not a message window), or null; the lock is held.
    static CHeadlessWindow* findDesktopWindow(void* window);
    // The queue of a running thread (created on first use); the lock is held.
    static std::deque<CPostedMessage>& queueOf(uint32_t threadId);
    // The calling thread's queue; it goes away when the thread ends.
    static std::deque<CPostedMessage>& ownQueue();
    // Milliseconds of the test clock.
    static uint64_t& clock();
    // Messages each thread has posted, by the poster's thread id.
    static std::map<uint32_t, uint64_t>& postCounts();
    static void* newHandle();
    static CHeadlessDesktopState& desktop();
    // Back to one primary monitor of 1920 x 1080 with a task bar at the bottom.
    static void resetMonitors();

    // The lock is held for all of these.
    static CScreenRect screenRectOf(const CHeadlessWindow& window);
    static bool isShown(void* window);
    static void* topLevelOf(void* window);
    static bool isSameOrBelow(void* window, void* ancestor);
    // The deepest shown window under a screen point, or null.
    static void* windowAt(int32_t x, int32_t y);
    // Moves the window to the top of its siblings (below topmost windows for
    // a window that is not topmost), with the popups it owns above it.
    static void raise(void* window);
    // Adds a client rectangle (clipped to the client area) to the update region.
    static void invalidate(CHeadlessWindow& window, const CScreenRect* rect);
    // Sizes the surface to the client area; the content is cleared.
    static void resizeSurface(CHeadlessWindow& window);
    // Makes the top-level window of a window the active one (null: none),
    // collecting the activation messages; then, as on the system, a focus
    // outside the newly active window moves to it (to no window when none
    // is active), its WM_KILLFOCUS naming the window that takes it.
    static void activateLocked(void* window, std::vector<CHeadlessSend>& sends);
    // Moves the keyboard focus, activating the new focus's top-level window
    // first; returns the window that had it.
    static void* setFocusLocked(void* window, std::vector<CHeadlessSend>& sends);
};

// Runs collected messages in order, each through the procedure its window has
// when its turn comes (a window destroyed meanwhile gets nothing).
void runHeadlessSends(const std::vector<CHeadlessSend>& sends);

} // namespace zyn
