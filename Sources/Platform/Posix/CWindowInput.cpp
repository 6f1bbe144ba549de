/*
 * Manages the mouse capture, the keyboard focus and the notice that the pointer has left, all kept
 * in the shared desktop state and the window records. Capture calls only change a handle. A focus
 * change also produces messages, which are run once the lock is released.
 */
#include "Platform/CWindowInput.h"

#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessWindows.h"

namespace zyn {

// The previous holder is returned even when the new window is unknown and the capture stays put,
// so the result does not show success.
void* CWindowInput::setCapture(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
    void* old = desktop.capture;
    if (CHeadlessWindows::findDesktopWindow(window))
        desktop.capture = window;
    return old;
}

bool CWindowInput::releaseCapture()
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::desktop().capture = nullptr;
    return true;
}

void* CWindowInput::getCapture()
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::desktop().capture;
}

void* CWindowInput::setFocus(void* window)
{
    std::vector<CHeadlessSend> sends;
    void* old = nullptr;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        // Null is let through as a request to take the focus away. A null result can mean an
        // unknown window or that nothing had the focus before.
        if (window && !CHeadlessWindows::findDesktopWindow(window))
            return nullptr;
        old = CHeadlessWindows::setFocusLocked(window, sends);
    }
    runHeadlessSends(sends);
    return old;
}

void* CWindowInput::getFocus()
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::desktop().focus;
}

bool CWindowInput::trackMouseLeave(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    if (!record)
        return false;
    CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
    // A pointer that is elsewhere already has left: the notice comes at once.
    if (CHeadlessWindows::windowAt(desktop.cursorX, desktop.cursorY) != window) {
        // An earlier request is cancelled, so it cannot bring a second notice. The message is
        // queued, not sent, so no procedure runs under the lock.
        record->trackingLeave = false;
        CHeadlessWindows::queueOf(record->ownerThread).push_back({window, CWindowMessageId::kMouseLeave, 0, 0});
        return true;
    }
    record->trackingLeave = true;
    return true;
}

} // namespace zyn
