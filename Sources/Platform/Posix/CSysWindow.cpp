#include "Platform/CSysWindow.h"

#include "Platform/CSystemError.h"
#include "Platform/CThread.h"
#include "Platform/Posix/CHeadlessWindows.h"

namespace zyn {

uint32_t CSysWindow::registerClass(const char16_t* name, CWindowProc proc, uint32_t)
{
    if (!name || !*name || !proc)
        return CSystemError::kInvalidParameter;
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (!CHeadlessWindows::classes().emplace(name, proc).second)
        return CSystemError::kClassAlreadyExists;
    return CSystemError::kSuccess;
}

bool CSysWindow::unregisterClass(const char16_t* name)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return name && CHeadlessWindows::classes().erase(name) == 1;
}

void* CSysWindow::createHidden(const char16_t* className, uint32_t& errorCode)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    auto& classes = CHeadlessWindows::classes();
    auto it = className ? classes.find(className) : classes.end();
    if (it == classes.end()) {
        errorCode = CSystemError::kCannotFindWindowClass;
        return nullptr;
    }
    void* handle = CHeadlessWindows::newHandle();
    CHeadlessWindow& window = CHeadlessWindows::windows()[handle];
    window.proc = it->second;
    window.ownerThread = CThread::currentId();
    errorCode = CSystemError::kSuccess;
    return handle;
}

void CSysWindow::destroy(void* window)
{
    // Messages still queued for it are dropped by the pump.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::windows().erase(window);
}

bool CSysWindow::exists(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::find(window) != nullptr;
}

void CSysWindow::setUserData(void* window, void* data)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (CHeadlessWindow* record = CHeadlessWindows::find(window))
        record->userData = data;
}

void* CSysWindow::getUserData(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    return record ? record->userData : nullptr;
}

int64_t CSysWindow::defaultProc(void*, uint32_t, uint64_t, int64_t)
{
    return 0;
}

} // namespace zyn
