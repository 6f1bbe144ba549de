/*
 * Holds the shared state of the headless windows: records by handle, window classes, a message
 * queue per thread, and the desktop with its z-order, active window and focus. The member
 * functions take no lock, so a caller holds lock() around them and for as long as it uses a
 * pointer or reference they return. activateLocked and setFocusLocked change the state at once but
 * only list the messages due; the caller hands the list to runHeadlessSends after releasing the
 * lock.
 */
#include "Platform/Posix/CHeadlessWindows.h"

#include "Platform/CSysWindow.h"
#include "Platform/CThread.h"
#include "Platform/CWindowMessageId.h"

#include <algorithm>
#include <cstring>

namespace zyn {

namespace {

std::map<uint32_t, std::deque<CPostedMessage>>& headlessQueues()
{
    // Never freed, so a thread that ends late can still erase its entry.
    static auto* map = new std::map<uint32_t, std::deque<CPostedMessage>>();
    return *map;
}

// Drops the thread's queue when the thread ends, so that a later thread
// given the same id starts empty.
struct CHeadlessQueueOwner
{
    uint32_t threadId = 0;
    ~CHeadlessQueueOwner()
    {
        // Zero means the thread never asked for its own queue, so there is nothing to drop.
        if (!threadId)
            return;
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        headlessQueues().erase(threadId);
    }
};

thread_local CHeadlessQueueOwner t_headlessQueueOwner;

bool headlessContains(const CScreenRect& r, int32_t x, int32_t y)
{
    // The right and bottom edges lie outside, so windows side by side never share a point: a
    // window from 0 to 1920 holds 1919 but not 1920.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Siblings share a parent (children) or are all top-level (popups).
bool headlessSiblings(const CHeadlessWindow& a, const CHeadlessWindow& b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == CWindowSpec::Kind::kPopup || a.parent == b.parent;
}

} // namespace

// Process-lifetime objects: static clean-ups of other objects may still post
// or destroy windows at unload.
std::mutex& CHeadlessWindows::lock()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::map<std::u16string, CWindowProc>& CHeadlessWindows::classes()
{
    static auto* map = new std::map<std::u16string, CWindowProc>();
    return *map;
}

std::map<void*, CHeadlessWindow>& CHeadlessWindows::windows()
{
    static auto* map = new std::map<void*, CHeadlessWindow>();
    return *map;
}

CHeadlessWindow* CHeadlessWindows::find(void* window)
{
    // The pointer goes into the map's node, so adding other windows does not move it; erasing this
    // one ends it.
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : &it->second;
}

CHeadlessWindow* CHeadlessWindows::findDesktopWindow(void* window)
{
    CHeadlessWindow* record = find(window);
    // Message-only windows count as missing here, which keeps them out of hit tests, activation
    // and z-order changes.
    return record && !record->messageOnly ? record : nullptr;
}

std::deque<CPostedMessage>& CHeadlessWindows::queueOf(uint32_t threadId)
{
    // Creates an empty queue for a thread that has none yet.
    return headlessQueues()[threadId];
}

std::deque<CPostedMessage>& CHeadlessWindows::ownQueue()
{
    // Using the thread-local object is what arranges its destructor to run at thread end, and the
    // stored id tells it which queue to erase.
    t_headlessQueueOwner.threadId = CThread::currentId();
    return queueOf(t_headlessQueueOwner.threadId);
}

std::map<uint32_t, uint64_t>& CHeadlessWindows::postCounts()
{
    static auto* counts = new std::map<uint32_t, uint64_t>();
    return *counts;
}

uint64_t& CHeadlessWindows::clock()
{
    static uint64_t ms = 0;
    return ms;
}

void* CHeadlessWindows::newHandle()
{
    // Handles are never reused, so a stale one can never reach a newer window.
    static uintptr_t last = 0x10000;
    // The first handle is 0x10010, the next 0x10020. The counter is a plain static, so it needs
    // the caller's lock.
    last += 0x10;
    return reinterpret_cast<void*>(last);
}

CHeadlessDesktopState& CHeadlessWindows::desktop()
{
    // The initializer runs once, on first use, so there is a primary monitor even before any
    // reset.
    static auto* state = [] {
        auto* created = new CHeadlessDesktopState();
        created->monitors.push_back(CHeadlessMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}});
        return created;
    }();
    return *state;
}

void CHeadlessWindows::resetMonitors()
{
    // Replaces the whole list, so monitors added later are dropped too.
    desktop().monitors.assign(1, CHeadlessMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}});
}

CScreenRect CHeadlessWindows::screenRectOf(const CHeadlessWindow& window)
{
    CScreenRect rect = window.rect;
    if (window.kind == CWindowSpec::Kind::kChild) {
        if (const CHeadlessWindow* parent = findDesktopWindow(window.parent)) {
            // A child's rectangle is relative to its parent, so the offsets add up through the
            // recursion. With the parent at 100, 50, a child from 10, 20 to 60, 40 lies at 110, 70
            // to 160, 90. A popup's rectangle is in screen coordinates already, even when it has
            // an owner.
            const CScreenRect origin = screenRectOf(*parent);
            rect = {rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                    rect.bottom + origin.top};
        }
    }
    return rect;
}

bool CHeadlessWindows::isShown(void* window)
{
    const CHeadlessWindow* record = findDesktopWindow(window);
    if (!record || !record->visible)
        return false;
    // A child needs its whole chain up to the top-level window visible; a popup does not depend on
    // its owner.
    return record->kind == CWindowSpec::Kind::kPopup || isShown(record->parent);
}

void* CHeadlessWindows::topLevelOf(void* window)
{
    const CHeadlessWindow* record = findDesktopWindow(window);
    // Stops at the first popup and does not go on to its owner. A broken chain ends with no record
    // and gives null.
    while (record && record->kind == CWindowSpec::Kind::kChild) {
        window = record->parent;
        record = findDesktopWindow(window);
    }
    return record ? window : nullptr;
}

bool CHeadlessWindows::isSameOrBelow(void* window, void* ancestor)
{
    while (window) {
        if (window == ancestor)
            return true;
        const CHeadlessWindow* record = findDesktopWindow(window);
        // This follows the parent of a popup as well, so an owned popup counts as below its owner,
        // unlike in topLevelOf.
        window = record ? record->parent : nullptr;
    }
    return false;
}

void* CHeadlessWindows::windowAt(int32_t x, int32_t y)
{
    void* found = nullptr;
    // The first shown top-level window that holds the point, then its
    // children down to the deepest.
    for (void* handle : desktop().zOrder) {
        const CHeadlessWindow* record = findDesktopWindow(handle);
        if (record && record->kind == CWindowSpec::Kind::kPopup && isShown(handle) &&
            headlessContains(screenRectOf(*record), x, y)) {
            found = handle;
            break;
        }
    }
    // Each pass goes one level down, to the first child in z-order that holds the point, and a
    // pass that finds none ends the search. A child's part outside its parent is never hit,
    // because the parent must hold the point first.
    for (bool descended = found != nullptr; descended;) {
        descended = false;
        for (void* handle : desktop().zOrder) {
            const CHeadlessWindow* record = findDesktopWindow(handle);
            if (record && record->kind == CWindowSpec::Kind::kChild && record->parent == found &&
                isShown(handle) && headlessContains(screenRectOf(*record), x, y)) {
                found = handle;
                descended = true;
                break;
            }
        }
    }
    return found;
}

void CHeadlessWindows::raise(void* window)
{
    CHeadlessWindow* record = findDesktopWindow(window);
    if (!record)
        return;
    auto& order = desktop().zOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    // Above every sibling, except the topmost ones when this one is not.
    auto at = order.begin();
    // A child goes to the very front of the list: windows of all levels share it, and only the
    // order among siblings matters. A popup that is not topmost moves past the topmost ones: with
    // T topmost, raising B in T, A, B gives T, B, A.
    if (record->kind == CWindowSpec::Kind::kPopup && !record->topmost) {
        while (at != order.end()) {
            const CHeadlessWindow* other = findDesktopWindow(*at);
            if (other && headlessSiblings(*other, *record) && !other->topmost)
                break;
            ++at;
        }
    }
    order.insert(at, window);
    if (record->kind != CWindowSpec::Kind::kPopup)
        return;
    // Owned popups stay above their owner.
    std::vector<void*> owned;
    // Collected first, because the recursive calls change the list and would invalidate the
    // iterator of this loop.
    for (void* handle : order) {
        const CHeadlessWindow* other = findDesktopWindow(handle);
        if (other && other->kind == CWindowSpec::Kind::kPopup && other->parent == window)
            owned.push_back(handle);
    }
    // Raised from the lowest up, so that they keep their order: with P above Q, Q is raised first
    // and P then lands above it.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        raise(*it);
}

void CHeadlessWindows::invalidate(CHeadlessWindow& window, const CScreenRect* rect)
{
    const CScreenRect client{0, 0, window.rect.width(), window.rect.height()};
    CScreenRect add = rect ? *rect : client;
    // Clipped to the client area; what lies wholly outside, or is empty, adds nothing.
    add.left = std::max(add.left, client.left);
    add.top = std::max(add.top, client.top);
    add.right = std::min(add.right, client.right);
    add.bottom = std::min(add.bottom, client.bottom);
    if (add.left >= add.right || add.top >= add.bottom)
        return;
    if (!window.hasUpdate) {
        window.update = add;
        window.hasUpdate = true;
        return;
    }
    // A single rectangle around everything is kept, not a region: 0, 0 to 10, 10 and 50, 50 to 60,
    // 60 become 0, 0 to 60, 60.
    window.update.left = std::min(window.update.left, add.left);
    window.update.top = std::min(window.update.top, add.top);
    window.update.right = std::max(window.update.right, add.right);
    window.update.bottom = std::max(window.update.bottom, add.bottom);
}

void CHeadlessWindows::resizeSurface(CHeadlessWindow& window)
{
    const int32_t width = window.rect.width();
    const int32_t height = window.rect.height();
    if (!window.surface)
        window.surface = std::make_unique<CBitmapSurface>();
    // The pixels go but the surface object stays for a later size.
    if (width <= 0 || height <= 0) {
        window.surface->release();
        return;
    }
    // An unchanged size keeps what is painted.
    if (window.surface->width() == width && window.surface->height() == height)
        return;
    uint32_t errorCode = 0;
    // New pixels start as zero, four bytes each. The factors are widened first so that the product
    // is not computed in 32 bits.
    if (window.surface->create(width, height, errorCode) == CBitmapSurface::Step::kNone)
        std::memset(window.surface->pixels(), 0, size_t(width) * size_t(height) * 4);
}

void CHeadlessWindows::activateLocked(void* window, std::vector<CHeadlessSend>& sends)
{
    CHeadlessDesktopState& state = desktop();
    void* top = window ? topLevelOf(window) : nullptr;
    // Nothing changes hands, so the focus is left alone as well.
    if (top == state.active)
        return;
    void* old = state.active;
    state.active = top;
    if (top)
        raise(top);
    // The old window hears first, and each message carries the other window's handle, or 0 for
    // none.
    if (old)
        sends.push_back(
            {old, CWindowMessageId::kActivate, CWindowMessageId::kInactive, int64_t(reinterpret_cast<intptr_t>(top))});
    if (top)
        sends.push_back({top, CWindowMessageId::kActivate, CWindowMessageId::kActive,
                         int64_t(reinterpret_cast<intptr_t>(old))});
    // As the system does after the activation: a focus outside the window
    // now active moves to that window, and the window losing it is told
    // which one takes it (none when no window of ours is active).
    void* lost = state.focus;
    // This also covers the call from setFocusLocked, which has already set the new focus inside
    // the window; without it the focus messages would be sent twice.
    if (lost && top && isSameOrBelow(lost, top))
        return;
    if (!lost && !top)
        return;
    state.focus = top;
    if (lost)
        sends.push_back({lost, CWindowMessageId::kKillFocus, uint64_t(reinterpret_cast<uintptr_t>(top)), 0});
    if (top)
        sends.push_back({top, CWindowMessageId::kSetFocus, uint64_t(reinterpret_cast<uintptr_t>(lost)), 0});
}

void* CHeadlessWindows::setFocusLocked(void* window, std::vector<CHeadlessSend>& sends)
{
    CHeadlessDesktopState& state = desktop();
    void* old = state.focus;
    if (window == old)
        return old;
    // The focus moves before the activation, so that the window losing it
    // hears where it goes.
    state.focus = window;
    // The activation messages are listed ahead of the focus messages below. Clearing the focus
    // with null leaves the active window as it is.
    if (window)
        activateLocked(window, sends);
    void* lost = old;
    if (lost)
        sends.push_back({lost, CWindowMessageId::kKillFocus, uint64_t(reinterpret_cast<uintptr_t>(window)), 0});
    if (window)
        sends.push_back({window, CWindowMessageId::kSetFocus, uint64_t(reinterpret_cast<uintptr_t>(lost)), 0});
    return old;
}

void runHeadlessSends(const std::vector<CHeadlessSend>& sends)
{
    // Must run without the lock, and in list order, since the order of the messages was settled
    // when the list was built.
    for (const CHeadlessSend& send : sends)
        CSysWindow::send(send.window, send.message, send.wparam, send.lparam);
}

} // namespace zyn
