#include "Platform/CSysWindow.h"

#include "Platform/CModule.h"
#include "Platform/CSystemError.h"

#include <windows.h>

namespace zyn {

static_assert(sizeof(void*) == 8, "window procedures are shared with the system's type only on x64");

namespace {

HINSTANCE instance()
{
    return static_cast<HINSTANCE>(CModule::handle());
}

const wchar_t* wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// On x64 a procedure of (pointer, 32-bit, 64-bit, 64-bit) returning 64 bits
// is called exactly as the system's window procedure.
WNDPROC systemProc(CWindowProc proc)
{
    return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

uint32_t CSysWindow::registerClass(const char16_t* name, CWindowProc proc, uint32_t styles)
{
    if (!name || !*name || !proc)
        return CSystemError::kInvalidParameter;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (styles & kStyleDoubleClicks)
        wc.style |= CS_DBLCLKS;
    if (styles & kStyleRedrawOnResize)
        wc.style |= CS_HREDRAW | CS_VREDRAW;
    if (styles & kStyleArrowCursor)
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpfnWndProc = systemProc(proc);
    wc.hInstance = instance();
    wc.lpszClassName = wide(name);
    if (RegisterClassExW(&wc))
        return CSystemError::kSuccess;
    const DWORD code = GetLastError();
    return code ? uint32_t(code) : CSystemError::kInvalidParameter;
}

bool CSysWindow::unregisterClass(const char16_t* name)
{
    return name && UnregisterClassW(wide(name), instance());
}

void* CSysWindow::createHidden(const char16_t* className, uint32_t& errorCode)
{
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, wide(className), nullptr, WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, instance(), nullptr);
    if (!window) {
        const DWORD code = GetLastError();
        errorCode = code ? uint32_t(code) : CSystemError::kCannotFindWindowClass;
        return nullptr;
    }
    errorCode = CSystemError::kSuccess;
    return window;
}

void CSysWindow::destroy(void* window)
{
    DestroyWindow(static_cast<HWND>(window));
}

bool CSysWindow::exists(void* window)
{
    return window && IsWindow(static_cast<HWND>(window));
}

void CSysWindow::setUserData(void* window, void* data)
{
    SetWindowLongPtrA(static_cast<HWND>(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void* CSysWindow::getUserData(void* window)
{
    return reinterpret_cast<void*>(GetWindowLongPtrA(static_cast<HWND>(window), GWLP_USERDATA));
}

int64_t CSysWindow::defaultProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    return DefWindowProcA(static_cast<HWND>(window), message, WPARAM(wparam), LPARAM(lparam));
}

} // namespace zyn
