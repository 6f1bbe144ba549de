#pragma once

#include "Platform/CPostedMessage.h"
#include "Platform/CWindowProc.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace zyn {

struct CHeadlessTimer
{
    uint32_t elapseMs = 0;
    uint64_t due = 0;
};

struct CHeadlessWindow
{
    CWindowProc proc = nullptr;
    uint32_t ownerThread = 0;
    void* userData = nullptr;
    std::map<uintptr_t, CHeadlessTimer> timers;
};

// The state behind the headless windows, message queues and timers, all
// under one lock: posts come from any thread, dispatching happens on the
// owners' threads.
class CHeadlessWindows
{
public:
    static std::mutex& lock();
    static std::map<std::u16string, CWindowProc>& classes();
    static std::map<void*, CHeadlessWindow>& windows();
    // The window's record, or null; the lock is held.
    static CHeadlessWindow* find(void* window);
    // The queue of a running thread (created on first use); the lock is held.
    static std::deque<CPostedMessage>& queueOf(uint32_t threadId);
    // The calling thread's queue; it goes away when the thread ends.
    static std::deque<CPostedMessage>& ownQueue();
    // Milliseconds of the test clock.
    static uint64_t& clock();
    static void* newHandle();
};

} // namespace zyn
