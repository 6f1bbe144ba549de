/*
 * Forwards mouse capture, keyboard focus and leave tracking to the system. Capture and focus
 * belong to the calling thread, and their setters return the previous holder.
 */
#include "Platform/CWindowInput.h"

#include <windows.h>

namespace zyn {

void* CWindowInput::setCapture(void* window)
{
    return SetCapture(static_cast<HWND>(window));
}

bool CWindowInput::releaseCapture()
{
    return ReleaseCapture();
}

void* CWindowInput::getCapture()
{
    return GetCapture();
}

void* CWindowInput::setFocus(void* window)
{
    return SetFocus(static_cast<HWND>(window));
}

void* CWindowInput::getFocus()
{
    return GetFocus();
}

bool CWindowInput::trackMouseLeave(void* window)
{
    TRACKMOUSEEVENT track;
    ZeroMemory(&track, sizeof track);
    track.cbSize = sizeof track;
    // Leave tracking is a one-time request: after WM_MOUSELEAVE arrives it has to be made again.
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = static_cast<HWND>(window);
    track.dwHoverTime = 0;
    return TrackMouseEvent(&track);
}

} // namespace zyn
