#pragma once

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CSysWindow.h"

#include <cstdint>

namespace zyn {

// The event bridges' hidden windows need a window class with the bridge
// procedure; the editor library registers it at start-up. Test programs
// without that library register this one, once.
inline int64_t testBridgeWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (CUIEventBridge::handleWindowMessage(window, message, wparam, lparam))
        return 0;
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

inline void registerTestBridgeWindowClass()
{
    static const bool done = [] {
        CString name("zyn test event bridge");
        name.widen();
        CSysWindow::registerClass(name.wchars(), &testBridgeWindowProc, 0);
        CUIEventBridge::setWindowClassName(name);
        return true;
    }();
    (void)done;
}

} // namespace zyn
