/*
 * Keeps two owned convolvers, a waiting one and a running one, and moves ownership between them
 * with the lock held only for the pointer exchange. handOver and replace fill the waiting place,
 * takePending promotes its content to running, and clear empties both. The pending flag is written
 * only under the lock, so the methods here may read it relaxed once they hold it.
 */
#include "Audio/Processes/CConvolverHolder.h"

#include "Audio/Filters/CPartitionedConvolver.h"

#include <utility>

namespace zyn {

CConvolverHolder::CConvolverHolder() = default;

// Defined here, where CPartitionedConvolver is complete: the header only declares it, and
// unique_ptr needs the full type to delete.
CConvolverHolder::~CConvolverHolder() = default;

void CConvolverHolder::handOver(std::unique_ptr<CPartitionedConvolver> convolver)
{
    {
        CCriticalSectionLock hold(m_lock);
        m_next.swap(convolver);
        m_pending.store(1, std::memory_order_release);
    }
    // `convolver` now holds what was waiting, if anything: it goes unlocked.
}

void CConvolverHolder::replace(std::unique_ptr<CPartitionedConvolver> convolver)
{
    // No block runs while a design does: the running one is not in use.
    handOver(std::move(convolver));
    m_current.reset();
}

CPartitionedConvolver* CConvolverHolder::takePending()
{
    std::unique_ptr<CPartitionedConvolver> taken;
    {
        CCriticalSectionLock hold(m_lock);
        if (m_pending.load(std::memory_order_relaxed)) {
            taken = std::move(m_next);
            m_pending.store(0, std::memory_order_relaxed);
        }
    }
    // Done after the lock is left, as the assignment destroys the previous running convolver.
    if (taken)
        m_current = std::move(taken);
    return m_current.get();
}

void CConvolverHolder::clear()
{
    std::unique_ptr<CPartitionedConvolver> waiting;
    {
        CCriticalSectionLock hold(m_lock);
        waiting = std::move(m_next);
        m_pending.store(0, std::memory_order_relaxed);
    }
    m_current.reset();
}

CPartitionedConvolver* CConvolverHolder::latest()
{
    CCriticalSectionLock hold(m_lock);
    return m_pending.load(std::memory_order_relaxed) ? m_next.get() : m_current.get();
}

} // namespace zyn
