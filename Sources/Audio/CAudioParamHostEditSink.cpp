#include "Audio/CAudioParamHostEditSink.h"

#include "Platform/CThread.h"

#include <atomic>

namespace zyn {

namespace {

// The sinks of the threads that have one, by thread id (0: a free slot).
// No thread-local storage: its first use on a thread may allocate, and the
// audio thread closes lock scopes too. While no thread has a sink, a lock
// scope learns so from one atomic read.
struct SHostEditSlot
{
    std::atomic<uint32_t> thread{0};
    // Written and read by the slot's thread only.
    CAudioParamHostEditSink* sink = nullptr;
};

constexpr int32_t kHostEditSlots = 16;
SHostEditSlot g_hostEditSlots[kHostEditSlots];
std::atomic<int32_t> g_hostEditInstalls{0};

SHostEditSlot* hostEditSlotOf(uint32_t thread)
{
    for (SHostEditSlot& slot : g_hostEditSlots)
        if (slot.thread.load(std::memory_order_acquire) == thread)
            return &slot;
    return nullptr;
}

} // namespace

CAudioParamHostEditSink::CInstall::CInstall(CAudioParamHostEditSink* sink)
{
    const uint32_t me = CThread::currentId();
    SHostEditSlot* slot = hostEditSlotOf(me);
    for (int32_t i = 0; !slot && i < kHostEditSlots; ++i) {
        uint32_t free = 0;
        if (g_hostEditSlots[i].thread.compare_exchange_strong(free, me, std::memory_order_acq_rel))
            slot = &g_hostEditSlots[i];
    }
    // With every slot taken the request goes without: its host edits are
    // not bracketed, nothing else changes.
    if (!slot)
        return;
    m_slot = slot;
    m_previous = slot->sink;
    slot->sink = sink;
    g_hostEditInstalls.fetch_add(1, std::memory_order_acq_rel);
}

CAudioParamHostEditSink::CInstall::~CInstall()
{
    auto* slot = static_cast<SHostEditSlot*>(m_slot);
    if (!slot)
        return;
    slot->sink = m_previous;
    if (!m_previous)
        slot->thread.store(0, std::memory_order_release);
    g_hostEditInstalls.fetch_sub(1, std::memory_order_acq_rel);
}

CAudioParamHostEditSink* CAudioParamHostEditSink::current()
{
    if (g_hostEditInstalls.load(std::memory_order_acquire) == 0)
        return nullptr;
    SHostEditSlot* slot = hostEditSlotOf(CThread::currentId());
    return slot ? slot->sink : nullptr;
}

} // namespace zyn
