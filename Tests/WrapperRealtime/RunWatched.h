#pragma once

// A hang inside the instance cannot be broken from outside: the work runs
// on a thread of its own, and when it has not ended by the deadline the
// program ends with a message naming it, so that a fault shows as a
// failure rather than a run that never ends.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace zyn::test {

inline void runWatched(const char* what, std::chrono::seconds deadline, const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> hold(mutex);
        done = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> hold(mutex);
    if (!ended.wait_for(hold, deadline, [&] { return done; })) {
        std::fprintf(stderr, "%s: still running after the watchdog's deadline: the instance hangs\n", what);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    hold.unlock();
    worker.join();
}

} // namespace zyn::test
