/*
 * Installs a keyboard hook for the calling thread, passes its events on and removes it. The handle
 * that install returns is the one uninstall needs, so the caller has to keep it.
 */
#include "Platform/CThreadKeyboardHook.h"

#include "Platform/CModule.h"
#include "Platform/CSystemError.h"

#include <windows.h>

namespace zyn {

namespace {

// On x64 a procedure of (32-bit, 64-bit, 64-bit) returning 64 bits is called
// exactly as the system's hook procedure.
HOOKPROC systemHookProc(CKeyboardHookProc proc)
{
    return reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

void* CThreadKeyboardHook::install(CKeyboardHookProc proc, uint32_t& errorCode)
{
    if (!proc) {
        errorCode = CSystemError::kInvalidParameter;
        return nullptr;
    }
    // The thread id limits the hook to keyboard messages of the installing thread; a zero here
    // would ask for a hook on all threads of the desktop.
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, systemHookProc(proc), static_cast<HINSTANCE>(CModule::handle()),
                                   GetCurrentThreadId());
    if (!hook) {
        const DWORD code = GetLastError();
        errorCode = code ? uint32_t(code) : CSystemError::kInvalidParameter;
        return nullptr;
    }
    errorCode = CSystemError::kSuccess;
    return hook;
}

bool CThreadKeyboardHook::uninstall(void* hook)
{
    return hook && UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

int64_t CThreadKeyboardHook::callNext(void* hook, int32_t code, uint64_t wparam, int64_t lparam)
{
    // The system requires a hook procedure to pass calls with a negative code on without
    // processing them.
    return CallNextHookEx(static_cast<HHOOK>(hook), code, WPARAM(wparam), LPARAM(lparam));
}

} // namespace zyn
