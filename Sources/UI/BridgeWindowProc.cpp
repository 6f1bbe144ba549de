#include "UI/BridgeWindowProc.h"

#include "Core/CError.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CSysWindow.h"

namespace zyn {

int64_t bridgeWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    CFloatControlGuard guard;
    auto* bridge = static_cast<CUIEventBridge*>(CSysWindow::getUserData(window));
    if (!bridge || message != CUIEventBridge::kMessage)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    CError::logAndDelete(bridge->dispatchQueued(int32_t(uint32_t(uint64_t(lparam)))));
    return 0;
}

} // namespace zyn
