/*
 * Looks at windows from outside and acts on them as a user would: it finds windows, injects
 * keyboard and mouse input and copies a window's client area into a bitmap. Injected input goes to
 * the system's input stream, so it reaches whichever window has the focus or lies under the
 * pointer.
 */
#include "Platform/CWindowProbe.h"

#include "Platform/CBitmapSurface.h"

#include <windows.h>

namespace zyn {

void* CWindowProbe::firstChild(void* window)
{
    return window ? GetWindow(static_cast<HWND>(window), GW_CHILD) : nullptr;
}

void* CWindowProbe::shownWindowTitled(const char16_t* title)
{
    HWND found = title ? FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(title)) : nullptr;
    return found && IsWindowVisible(found) ? found : nullptr;
}

bool CWindowProbe::isOfThisProgram(void* window)
{
    DWORD process = 0;
    return window && GetWindowThreadProcessId(static_cast<HWND>(window), &process) &&
           process == GetCurrentProcessId();
}

void CWindowProbe::typeKey(uint32_t virtualKey)
{
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = WORD(virtualKey);
    }
    // The second entry is the release; sending both in one call keeps other input from getting
    // between them.
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

void CWindowProbe::pressLeftButton(bool down)
{
    INPUT button = {};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &button, sizeof(INPUT));
}

bool CWindowProbe::capture(void* window, CBitmapSurface& out)
{
    HWND handle = static_cast<HWND>(window);
    RECT client{};
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    if (!handle || !IsWindow(handle) || !GetClientRect(handle, &client) || client.right <= 0 || client.bottom <= 0)
        return false;
    uint32_t code = 0;
    if (out.create(client.right, client.bottom, code) != CBitmapSurface::Step::kNone)
        return false;
    HDC screen = GetDC(handle);
    if (!screen)
        return false;
    const BOOL copied =
        BitBlt(static_cast<HDC>(out.context()), 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    // Released whether or not the copy worked, as each GetDC needs its ReleaseDC.
    ReleaseDC(handle, screen);
    // GDI may batch drawing, so it is flushed before anyone reads the bitmap's memory directly.
    GdiFlush();
    return copied != 0;
}

} // namespace zyn
