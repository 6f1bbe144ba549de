#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zyn::test {

// Where a test holds one thread at a point of its choosing until it lets it
// go: the held thread parks, the test waits until it has, acts, and releases
// it. The waits are long enough for any machine; only a thread that waits
// for the parked one makes them run out.
class CParkingPlace
{
public:
    // On the held thread. False when the test never let go.
    bool park()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_parked = true;
        m_changed.notify_all();
        return m_changed.wait_for(hold, kLongWait, [&] { return m_released; });
    }
    bool waitParked()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, kLongWait, [&] { return m_parked; });
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static constexpr std::chrono::seconds kLongWait{60};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_parked = false;
    bool m_released = false;
};

} // namespace zyn::test
