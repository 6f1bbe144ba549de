#pragma once

#include <atomic>
#include <thread>

namespace zyn {

// Meeting point for a fixed number of test threads. Spins with yields: the
// waits are short, and the runtime's std::barrier can hang under wine.
class CTestBarrier
{
public:
    explicit CTestBarrier(int parties) : m_parties(parties) {}

    void arriveAndWait()
    {
        const int generation = m_generation.load(std::memory_order_acquire);
        if (m_arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == m_parties) {
            m_arrived.store(0, std::memory_order_relaxed);
            m_generation.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        while (m_generation.load(std::memory_order_acquire) == generation)
            std::this_thread::yield();
    }

private:
    const int m_parties;
    std::atomic<int> m_arrived{0};
    std::atomic<int> m_generation{0};
};

} // namespace zyn
