/*
 * Keeps the keyboard hooks in one desktop list, oldest first, each tied to the thread that
 * installed it. A hook procedure passes an event on through callNext, which finds its predecessor
 * under the lock and calls it after letting go.
 */
#include "Platform/CThreadKeyboardHook.h"

#include "Platform/CSystemError.h"
#include "Platform/CThread.h"
#include "Platform/Posix/CHeadlessWindows.h"

namespace zyn {

void* CThreadKeyboardHook::install(CKeyboardHookProc proc, uint32_t& errorCode)
{
    if (!proc) {
        errorCode = CSystemError::kInvalidParameter;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    void* handle = CHeadlessWindows::newHandle();
    // Appending keeps the list in order of installation, which callNext relies on.
    CHeadlessWindows::desktop().hooks.push_back(CHeadlessHook{handle, proc, CThread::currentId()});
    errorCode = CSystemError::kSuccess;
    return handle;
}

bool CThreadKeyboardHook::uninstall(void* hook)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    auto& hooks = CHeadlessWindows::desktop().hooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->handle == hook) {
            hooks.erase(it);
            return true;
        }
    }
    return false;
}

// With hooks A, B and C installed in turn by one thread, a call for B walks back from C, notes B
// and picks A. For A, or for a handle this thread did not install, the result is 0.
int64_t CThreadKeyboardHook::callNext(void* hook, int32_t code, uint64_t wparam, int64_t lparam)
{
    // The next hook is the one of the same thread installed before this one.
    CKeyboardHookProc next = nullptr;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        const auto& hooks = CHeadlessWindows::desktop().hooks;
        const uint32_t self = CThread::currentId();
        bool passed = false;
        for (auto it = hooks.rbegin(); it != hooks.rend() && !next; ++it) {
            if (it->thread != self)
                continue;
            if (passed)
                next = it->proc;
            else if (it->handle == hook)
                passed = true;
        }
    }
    // Called without the lock, since the next procedure may itself use callNext.
    return next ? next(code, wparam, lparam) : 0;
}

} // namespace zyn
