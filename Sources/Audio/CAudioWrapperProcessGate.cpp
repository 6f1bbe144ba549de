#include "Audio/CAudioWrapperProcessGate.h"

#include <chrono>
#include <thread>

namespace zyn {

namespace {

// A process call takes well under a millisecond to a few milliseconds:
// the closer gives its time slice back a few times, then sleeps in short
// steps rather than spin beside the audio thread.
constexpr int32_t kGateYields = 64;
constexpr auto kGateSleep = std::chrono::microseconds(100);

} // namespace

template <typename Done>
void CAudioWrapperProcessGate::waitUntil(Done done)
{
    for (int32_t round = 0; !done(); ++round) {
        if (round < kGateYields)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kGateSleep);
    }
}

void CAudioWrapperProcessGate::close()
{
    // Closed already by this thread's outer work, which waited: nobody is
    // inside, and nobody came in since.
    if (m_closeDepth++ > 0)
        return;
    m_state.fetch_and(~kOpen, std::memory_order_acq_rel);
    waitUntil([this] { return (m_state.load(std::memory_order_acquire) & kInside) == 0; });
}

void CAudioWrapperProcessGate::open()
{
    // A nested close opens nothing: its outer work goes on rebuilding.
    if (--m_closeDepth > 0)
        return;
    m_state.fetch_or(kOpen, std::memory_order_release);
}

void CAudioWrapperProcessGate::shutForGood()
{
    // Entering asks for the open state alone: the shut mark keeps every
    // call out, whatever a closer working meanwhile opens.
    m_state.fetch_or(kShut);
    waitUntil([this] { return m_calls.load() == 0; });
}

} // namespace zyn
