/*
 * Keeps the windows of the headless desktop as records in a shared table. A class maps a name to a
 * window procedure, and a window takes its own copy of that procedure when it is created. Table
 * work happens under the one desktop lock, which send lets go of before it calls a procedure, so a
 * procedure may call back into these functions. Destroying a window takes its dependants with it
 * and clears the desktop's references to them.
 */
#include "Platform/CSysWindow.h"

#include "Platform/CSystemError.h"
#include "Platform/CThread.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <algorithm>

namespace zyn {

namespace {

// Forgets the window and, first, every window below it or owned by it; the
// lock is held.
void eraseHeadlessTree(void* window)
{
    // The handles are gathered before anything is erased: each recursive call erases from the same
    // table and would break a loop still running over it.
    std::vector<void*> dependants;
    for (auto& [handle, record] : CHeadlessWindows::windows())
        if (!record.messageOnly && record.parent == window)
            dependants.push_back(handle);
    // The deepest windows go first: if A owns B and B owns C, erasing A removes C, then B, then A.
    // The recursion ends because create accepts only a parent that already exists, so the links
    // form no cycle.
    for (void* handle : dependants)
        eraseHeadlessTree(handle);
    CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
    auto& order = desktop.zOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    // The desktop holds bare handles, so a slot still naming this window has to be emptied, or
    // getActive and getCapture would go on returning a handle with no record. No message tells the
    // window of the loss.
    for (void** slot : {&desktop.active, &desktop.focus, &desktop.capture, &desktop.underPointer})
        if (*slot == window)
            *slot = nullptr;
    // The timers and the pending update live in the record and go with it.
    CHeadlessWindows::windows().erase(window);
}

} // namespace

// A name can be registered once: emplace leaves an existing entry alone, so a second attempt fails
// and the first procedure stays. The third parameter has no effect here.
uint32_t CSysWindow::registerClass(const char16_t* name, CWindowProc proc, uint32_t)
{
    if (!name || !*name || !proc)
        return CSystemError::kInvalidParameter;
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (!CHeadlessWindows::classes().emplace(name, proc).second)
        return CSystemError::kClassAlreadyExists;
    return CSystemError::kSuccess;
}

// Windows already made from the class keep working, since each has its own copy of the procedure.
// A null name returns false before the table is searched.
bool CSysWindow::unregisterClass(const char16_t* name)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return name && CHeadlessWindows::classes().erase(name) == 1;
}

// Apart from the procedure and the owner thread the record keeps its defaults. Unlike create, this
// gives the window no surface and does not raise it in the z-order.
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

// The class, the parent and the size are checked, in that order, before a handle is made, so a
// refused call leaves no record behind.
void* CSysWindow::create(const CWindowSpec& spec, uint32_t& errorCode)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    auto& classes = CHeadlessWindows::classes();
    auto it = spec.className ? classes.find(spec.className) : classes.end();
    if (it == classes.end()) {
        errorCode = CSystemError::kCannotFindWindowClass;
        return nullptr;
    }
    const bool child = spec.kind == CWindowSpec::Kind::kChild;
    // A child's parent is always looked up. Another kind of window may leave it null, but a parent
    // it does name must be a desktop window.
    if ((child && !CHeadlessWindows::findDesktopWindow(spec.parent)) ||
        (!child && spec.parent && !CHeadlessWindows::findDesktopWindow(spec.parent))) {
        errorCode = CSystemError::kInvalidWindowHandle;
        return nullptr;
    }
    if (spec.width < 0 || spec.height < 0) {
        errorCode = CSystemError::kInvalidParameter;
        return nullptr;
    }
    void* handle = CHeadlessWindows::newHandle();
    CHeadlessWindow& window = CHeadlessWindows::windows()[handle];
    window.proc = it->second;
    // Later messages for the window are queued by this thread id, as trackMouseLeave does.
    window.ownerThread = CThread::currentId();
    window.messageOnly = false;
    window.className = spec.className;
    window.title = spec.title ? spec.title : u"";
    window.kind = spec.kind;
    window.parent = spec.parent;
    // The rectangle holds edges, not sizes: x 100 with width 50 gives left 100 and right 150.
    window.rect = {spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
    window.tool = spec.tool;
    // The request to be topmost is dropped for a child.
    window.topmost = spec.topmost && !child;
    // This has to follow the rectangle, because resizeSurface is handed nothing but the record to
    // work from.
    CHeadlessWindows::resizeSurface(window);
    CHeadlessWindows::raise(handle);
    errorCode = CSystemError::kSuccess;
    return handle;
}

// An unknown handle is ignored. Windows below or owned by this one go too, and none of their
// procedures is called.
void CSysWindow::destroy(void* window)
{
    // Messages still queued for it are dropped by the pump.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (CHeadlessWindows::find(window))
        eraseHeadlessTree(window);
}

bool CSysWindow::exists(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::find(window) != nullptr;
}

// The pointer is only stored, not followed or freed, so the caller keeps ownership. An unknown
// window drops it without notice.
void CSysWindow::setUserData(void* window, void* data)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (CHeadlessWindow* record = CHeadlessWindows::find(window))
        record->userData = data;
}

// Null means either that the window is unknown or that its data is null.
void* CSysWindow::getUserData(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    return record ? record->userData : nullptr;
}

bool CSysWindow::setTitle(void* window, const char16_t* title)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    if (!record)
        return false;
    record->title = title ? title : u"";
    return true;
}

// The title is returned as a copy, so it stays valid once the lock is released. An unknown window
// looks the same as an untitled one.
std::u16string CSysWindow::getTitle(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    return record ? record->title : std::u16string();
}

int64_t CSysWindow::send(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // The procedure is copied out under the lock and called after the block has ended. The mutex
    // is not recursive, so a procedure that called setTitle or destroy with the lock held would
    // block on itself.
    CWindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        CHeadlessWindow* record = CHeadlessWindows::find(window);
        if (!record)
            return 0;
        proc = record->proc;
    }
    // Headless tests run every window on one thread: a message sent from
    // another thread runs on the sender's, where a system would switch.
    return proc ? proc(window, message, wparam, lparam) : 0;
}

int64_t CSysWindow::defaultProc(void* window, uint32_t message, uint64_t, int64_t)
{
    if (message == CWindowMessageId::kPaint) {
        // Painting nothing still validates, or the pump would paint forever.
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        if (CHeadlessWindow* record = CHeadlessWindows::find(window))
            record->hasUpdate = false;
    } else if (message == CWindowMessageId::kClose) {
        // destroy takes the lock itself, so this branch must not hold it.
        destroy(window);
    }
    return 0;
}

} // namespace zyn
