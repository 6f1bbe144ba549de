#pragma once

#include "Platform/CPostedMessage.h"

#include <cstdint>

namespace zyn {

// Posted window messages. Each thread has its own queue; a message posted to
// a window goes to the queue of the thread that owns the window.
class CMessageQueue
{
public:
    // Posts message with wparam 0 and lparam widened with its sign; a null
    // window posts to the calling thread itself. 0 or the system error code
    // (kInvalidWindowHandle for an unknown window, kNotEnoughQuota when the
    // queue is full).
    static uint32_t post(void* window, uint32_t message, int32_t lparam);
    // The same with both parameters. The quit message is refused
    // (kInvalidParameter): a plug-in that posts it ends its host's message
    // loop.
    static uint32_t postMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    // Asks the calling thread's message loop to end with the exit code. Only
    // for a program whose own loop that is, never inside a host.
    static void postQuit(int32_t exitCode);
    // Takes the oldest message posted to the calling thread itself; false
    // when there is none.
    static bool takeThreadMessage(CPostedMessage& message);
    // Dispatches the calling thread's waiting messages to the procedures of
    // their windows, then its due window timers, until nothing is left;
    // messages to the thread itself are dropped, as a system message loop
    // does. The number of messages dispatched.
    static int32_t pump();
};

} // namespace zyn
