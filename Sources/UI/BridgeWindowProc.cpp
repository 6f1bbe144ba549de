/*
 * Offers each message to CUIEventBridge first; handled ones return 0, the rest go to the default
 * procedure, with the guard alive throughout.
 */
#include "UI/BridgeWindowProc.h"

#include "Core/CUIEventBridge.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CSysWindow.h"

namespace zyn {

int64_t bridgeWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    CFloatControlGuard guard;
    if (CUIEventBridge::handleWindowMessage(window, message, wparam, lparam))
        return 0;
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

} // namespace zyn
