/*
 * Wraps Win32 window classes and windows behind untyped pointers and UTF-16 text. A class is
 * registered first, then create or createHidden makes windows of it, and unregisterClass can
 * succeed only once those windows are gone. Registration, removal and creation pass the same
 * module instance, so a class name is looked up where it was registered. Creation returns null on
 * failure and puts the reason in errorCode.
 */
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
    // The detour through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

uint32_t CSysWindow::registerClass(const char16_t* name, CWindowProc proc, uint32_t styles)
{
    if (!name || !*name || !proc)
        return CSystemError::kInvalidParameter;
    // The fields left at zero matter too: without a background brush the system does not erase
    // these windows, so their procedure has to paint the whole area.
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
    // The error is read before another system call can overwrite it, and a zero code is replaced
    // so that a failure is not returned as 0.
    const DWORD code = GetLastError();
    return code ? uint32_t(code) : CSystemError::kInvalidParameter;
}

bool CSysWindow::unregisterClass(const char16_t* name)
{
    return name && UnregisterClassW(wide(name), instance());
}

void* CSysWindow::createHidden(const char16_t* className, uint32_t& errorCode)
{
    // HWND_MESSAGE makes a message-only window: it is not shown or enumerated and gets no
    // broadcast messages.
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

void* CSysWindow::create(const CWindowSpec& spec, uint32_t& errorCode)
{
    const bool child = spec.kind == CWindowSpec::Kind::kChild;
    if (!spec.className || (child && !spec.parent)) {
        errorCode = CSystemError::kInvalidParameter;
        return nullptr;
    }
    // WS_VISIBLE is left out, so the window starts hidden. For a popup, spec.parent becomes the
    // owner rather than the parent.
    DWORD style = WS_CLIPSIBLINGS | (child ? WS_CHILD : WS_POPUP);
    DWORD exStyle = 0;
    if (spec.tool)
        exStyle |= WS_EX_TOOLWINDOW;
    if (spec.topmost && !child)
        exStyle |= WS_EX_TOPMOST;
    // The system sends WM_NCCREATE and WM_CREATE before this call returns, so the procedure
    // already runs while the user data is still null.
    HWND window = CreateWindowExW(exStyle, wide(spec.className), spec.title ? wide(spec.title) : nullptr, style,
                                  spec.x, spec.y, spec.width, spec.height, static_cast<HWND>(spec.parent), nullptr,
                                  instance(), nullptr);
    if (!window) {
        const DWORD code = GetLastError();
        errorCode = code ? uint32_t(code) : CSystemError::kInvalidWindowHandle;
        return nullptr;
    }
    errorCode = CSystemError::kSuccess;
    return window;
}

void CSysWindow::destroy(void* window)
{
    // Windows lets only the thread that created a window destroy it.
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

bool CSysWindow::setTitle(void* window, const char16_t* title)
{
    return SetWindowTextW(static_cast<HWND>(window), title ? wide(title) : L"");
}

std::u16string CSysWindow::getTitle(void* window)
{
    const int length = GetWindowTextLengthW(static_cast<HWND>(window));
    if (length <= 0)
        return std::u16string();
    // One unit more for the terminator: a title of four units needs five, GetWindowTextW returns
    // 4, and the resize drops the spare one. The reported length can exceed the real one, so the
    // copied count decides.
    std::u16string title(size_t(length) + 1, u'\0');
    const int copied = GetWindowTextW(static_cast<HWND>(window), reinterpret_cast<wchar_t*>(title.data()), length + 1);
    title.resize(size_t(copied > 0 ? copied : 0));
    return title;
}

int64_t CSysWindow::send(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    return SendMessageW(static_cast<HWND>(window), message, WPARAM(wparam), LPARAM(lparam));
}

int64_t CSysWindow::defaultProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // The classes are registered as Unicode classes, so their messages carry
    // UTF-16 text (WM_SETTEXT, WM_GETTEXT): the ANSI default would read the
    // title as bytes and keep its first character only.
    return DefWindowProcW(static_cast<HWND>(window), message, WPARAM(wparam), LPARAM(lparam));
}

} // namespace zyn
