/*
 * Shows an error window with a notice and a read-only, scrollable details field, and blocks in its
 * own message loop until the window is closed. show() registers the window class, places the
 * window where remember() says, fills it as layout() divides it, and afterwards takes down window,
 * font and class in that order. If the window cannot be set up, it returns without telling the
 * caller.
 */
#include "Platform/CErrorWindow.h"

#include "Platform/CModule.h"
#include "Platform/Win32/CWidePath.h"

#include <windows.h>

namespace zyn {

namespace {

// The raw system-colour number, as the class has always been registered.
constexpr INT_PTR kBackgroundColour = 5;
// A negative height asks for 12 units of character height rather than cell height.
constexpr LONG kFontHeight = -12;

LRESULT CALLBACK errorWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Closing only ends the loop in show(), which then destroys the window itself. DefWindowProcW
    // would destroy it here, and the loop would go on waiting without a quit message.
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createChild(const wchar_t* className, DWORD style, const char16_t* text, const CScreenRect& r, HWND parent,
                 HINSTANCE instance)
{
    return CreateWindowExW(WS_EX_TOPMOST, className, CWidePath::of(text), WS_CHILD | style, r.left, r.top, r.width(),
                           r.height(), parent, nullptr, instance, nullptr);
}

} // namespace

void CErrorWindow::show(const char16_t* title, const char16_t* notice, const char16_t* details)
{
    auto instance = static_cast<HINSTANCE>(CModule::handle());
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = errorWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundColour);
    wc.lpszClassName = CWidePath::of(kClassName);
    if (!RegisterClassExW(&wc))
        return;
    RECT area;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        // Left registered, the class would refuse every later call.
        UnregisterClassW(wc.lpszClassName, instance);
        return;
    }
    CScreenRect place = remember(title, notice, details,
                                 {int32_t(area.left), int32_t(area.top), int32_t(area.right), int32_t(area.bottom)});

    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, wc.lpszClassName, CWidePath::of(title),
                                  WS_POPUP | WS_OVERLAPPEDWINDOW, place.left, place.top, kSize, kSize, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) {
        UnregisterClassW(wc.lpszClassName, instance);
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    // The frame and title bar take part of kSize, so the layout starts from the client area that
    // is left.
    RECT client = {};
    GetClientRect(window, &client);
    CScreenRect noticeRect;
    CScreenRect detailsRect;
    layout(int32_t(client.right), int32_t(client.bottom), noticeRect, detailsRect);
    HWND children[2] = {
        createChild(L"STATIC", 0, notice, noticeRect, window, instance),
        createChild(L"EDIT",
                    WS_VSCROLL | WS_HSCROLL | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE,
                    details, detailsRect, window, instance),
    };
    LOGFONTW logFont = {};
    logFont.lfHeight = kFontHeight;
    lstrcpyW(logFont.lfFaceName, L"Verdana");
    HFONT font = CreateFontIndirectW(&logFont);
    for (HWND child : children) {
        if (!child)
            continue;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ShowWindow(child, SW_SHOW);
    }

    // Posted rather than sent, so it waits in the queue until the loop below runs and ends in the
    // normal way.
    if (closeAtOnce())
        PostMessageW(window, WM_CLOSE, 0, 0);
    MSG msg;
    // GetMessage gives -1 on failure: stop rather than spin.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // This destroys the child windows too. UnregisterClassW below would fail while a window of the
    // class still exists.
    DestroyWindow(window);
    // The children used the font until now; it is ours to free.
    if (font)
        DeleteObject(font);
    UnregisterClassW(wc.lpszClassName, instance);
}

} // namespace zyn
