#include "Platform/Posix/CHeadlessWindows.h"

#include "Platform/CThread.h"

namespace zyn {

namespace {

std::map<uint32_t, std::deque<CPostedMessage>>& queues()
{
    static auto* map = new std::map<uint32_t, std::deque<CPostedMessage>>();
    return *map;
}

// Drops the thread's queue when the thread ends, so that a later thread
// given the same id starts empty.
struct CQueueOwner
{
    uint32_t threadId = 0;
    ~CQueueOwner()
    {
        if (!threadId)
            return;
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        queues().erase(threadId);
    }
};

thread_local CQueueOwner t_owner;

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
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : &it->second;
}

std::deque<CPostedMessage>& CHeadlessWindows::queueOf(uint32_t threadId)
{
    return queues()[threadId];
}

std::deque<CPostedMessage>& CHeadlessWindows::ownQueue()
{
    t_owner.threadId = CThread::currentId();
    return queueOf(t_owner.threadId);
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
    last += 0x10;
    return reinterpret_cast<void*>(last);
}

} // namespace zyn
