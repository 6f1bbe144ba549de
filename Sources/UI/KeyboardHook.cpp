#include "UI/KeyboardHook.h"

#include "Platform/CCriticalSection.h"
#include "Platform/CSysWindow.h"
#include "Platform/CThreadKeyboardHook.h"
#include "UI/CWindowTranslation.h"

namespace zyn {

namespace {

// The lock is recursive: the window handles a diverted key while the hook
// holds it, and may move the keyboard focus, which attaches or detaches.
struct CKeyboardHookState
{
    CCriticalSection lock;
    void* window = nullptr;
    void* hook = nullptr;
};

CKeyboardHookState g_keyboardHook;

void unhookKeyboardLocked()
{
    if (g_keyboardHook.hook) {
        CThreadKeyboardHook::uninstall(g_keyboardHook.hook);
        g_keyboardHook.hook = nullptr;
    }
}

} // namespace

void attachKeyboardHook(void* window)
{
    CCriticalSectionLock hold(g_keyboardHook.lock);
    // Also for the same window: attaching twice leaves one hook.
    g_keyboardHook.window = nullptr;
    unhookKeyboardLocked();
    g_keyboardHook.window = window;
    // A failed installation leaves the window without a hook: nothing is
    // diverted then, and isKeyboardHookAttached says so.
    uint32_t errorCode = 0;
    g_keyboardHook.hook = CThreadKeyboardHook::install(&keyboardHookProc, errorCode);
}

void detachKeyboardHook(void* window)
{
    CCriticalSectionLock hold(g_keyboardHook.lock);
    if (!window || window != g_keyboardHook.window)
        return;
    g_keyboardHook.window = nullptr;
    unhookKeyboardLocked();
}

bool isKeyboardHookAttached()
{
    CCriticalSectionLock hold(g_keyboardHook.lock);
    return g_keyboardHook.hook != nullptr;
}

int64_t keyboardHookProc(int32_t code, uint64_t wparam, int64_t lparam)
{
    CCriticalSectionLock hold(g_keyboardHook.lock);
    if (code != CThreadKeyboardHook::kAction || !g_keyboardHook.window)
        return CThreadKeyboardHook::callNext(g_keyboardHook.hook, code, wparam, lparam);
    const bool up = (uint64_t(lparam) >> 31) & 1;
    CSysWindow::send(g_keyboardHook.window, up ? kHookKeyUpMessage : kHookKeyDownMessage, wparam, lparam);
    return 1;
}

} // namespace zyn
