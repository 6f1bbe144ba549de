#pragma once

#include <cstdint>

namespace zyn {

// The suspends, resumes and precision changes a host asks from inside a
// process call of its own, on that call's thread (answering the process
// level or the time it is asked for). They cannot run there: each waits
// until no process call is inside the gate, and the rest of the block runs
// on what they rebuild. Kept here, in fixed room, they run once the call
// has left the gate, before it returns to the host; or earlier, first
// thing, in a suspend, resume or precision change that another thread
// makes meanwhile, which so has the last word as the host's later call.
//
// What is kept ends as the calls asked end:
// - the precision last asked. A precision change sets only what every
//   resume sets the same way from it, so carried out first it ends as it
//   would between any of the suspends and resumes;
// - the suspends and resumes in order, each one that repeats the one before
//   dropped (a second suspend or resume in a row finds done what it would
//   do). What remains alternates; of more than three, the last two before
//   the newest go as well: stop, start, stop, start ends as stop, start does.
class CAudioWrapperDeferredCalls
{
public:
    void askSuspend() { askMains(false); }
    void askResume() { askMains(true); }
    void askPrecision(bool doubles) { m_precision = doubles ? kDouble : kSingle; }

    bool empty() const { return m_precision == kNone && m_mainsCount == 0; }
    // What was asked; the store is empty again.
    CAudioWrapperDeferredCalls take()
    {
        const CAudioWrapperDeferredCalls asked = *this;
        *this = CAudioWrapperDeferredCalls();
        return asked;
    }

    bool hasPrecision() const { return m_precision != kNone; }
    bool isDoublePrecision() const { return m_precision == kDouble; }
    // The suspends and resumes to carry out, in order.
    int32_t mainsCount() const { return m_mainsCount; }
    // A resume among them: carried out, it announces the latency.
    bool hasResume() const { return m_mainsCount > 1 || (m_mainsCount == 1 && m_firstIsResume); }
    bool isResumeAt(int32_t index) const { return m_firstIsResume == (index % 2 == 0); }

private:
    static constexpr int8_t kNone = -1;
    static constexpr int8_t kSingle = 0;
    static constexpr int8_t kDouble = 1;
    static constexpr int32_t kMaxMains = 3;

    void askMains(bool resume)
    {
        if (m_mainsCount == 0) {
            m_firstIsResume = resume;
            m_mainsCount = 1;
            return;
        }
        if (isResumeAt(m_mainsCount - 1) == resume)
            return;
        m_mainsCount = m_mainsCount < kMaxMains ? m_mainsCount + 1 : kMaxMains - 1;
    }

    int8_t m_precision = kNone;
    bool m_firstIsResume = false;
    int32_t m_mainsCount = 0;
};

} // namespace zyn
