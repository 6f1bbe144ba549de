#pragma once

#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zyn {

class CPartitionedConvolver;

// Hands a newly designed convolver from the FIR filter module's update to its
// block step: the design puts it down under the lock, the next block takes it
// up under the lock and runs it from then on. The lock guards only that
// hand-over; designing and running take it for no longer, and a block with
// nothing handed over takes no lock at all: the pending flag, set after the
// convolver is put down, says whether there is anything to take.
class CConvolverHolder
{
public:
    CConvolverHolder();
    ~CConvolverHolder();
    CConvolverHolder(const CConvolverHolder&) = delete;
    CConvolverHolder& operator=(const CConvolverHolder&) = delete;

    // The convolver the next block takes up; one put down before and not yet
    // taken goes (destroyed after the lock is left).
    void handOver(std::unique_ptr<CPartitionedConvolver> convolver);
    // As handOver, for a convolver of a layout the running one cannot reload
    // (a resume at another rate lengthens or shortens the filter): the
    // running one goes now as well, on the designing thread. A spare module
    // designed ahead at resume would otherwise keep its old convolver until
    // its first block, on the audio thread, whose heap it would then free.
    void replace(std::unique_ptr<CPartitionedConvolver> convolver);
    // Takes up a convolver handed over since the last block (the running one
    // then goes) and returns the one to run, null for none.
    CPartitionedConvolver* take()
    {
        return m_pending.load(std::memory_order_acquire) ? takePending() : m_current.get();
    }
    // Drops both: the module passes audio through.
    void clear();
    // The convolver the next block runs: the one waiting, else the running
    // one; null for none. A design may load new taps into it.
    CPartitionedConvolver* latest();

    CPartitionedConvolver* current() const { return m_current.get(); }
    bool isPending() const { return m_pending.load(std::memory_order_acquire) != 0; }

private:
    CPartitionedConvolver* takePending();

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    std::atomic<uint8_t> m_pending{0};
    std::unique_ptr<CPartitionedConvolver> m_next;
    std::unique_ptr<CPartitionedConvolver> m_current;
};

} // namespace zyn
