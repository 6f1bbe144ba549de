#pragma once

#include "Platform/CCriticalSection.h"

#include <atomic>
#include <thread>

namespace zyn {

// Whether another thread could take the lock right now: a thread of its own
// tries it (and gives it back at once), since the caller's own thread would
// re-enter a lock it holds.
inline bool isFreeForOthers(CCriticalSection& lock)
{
    std::atomic<bool> free{false};
    std::thread probe([&] {
        if (lock.tryEnter()) {
            free = true;
            lock.leave();
        }
    });
    probe.join();
    return free;
}

} // namespace zyn
