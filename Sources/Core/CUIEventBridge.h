#pragma once

#include "Core/CAttrMap.h"
#include "Core/CIntMap.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CObjectEventBridgeHandler;

// Brings events to the thread that created the bridge: each post keeps a
// numbered copy of the event and posts kMessage with that number to the
// bridge's hidden window; the window's procedure, on the creating thread,
// hands the copy to the handler.
//
// Standing events are for real-time threads: a signal from another thread
// only marks the event (no lock, no allocation, no window message) and the
// bridge's own timer delivers the marked events every kSignalTickMs on the
// creating thread. A signal on the creating thread posts kMessage as well,
// so that it runs at the thread's next message.
class CUIEventBridge : public CObjectEventBridge
{
public:
    static constexpr uint32_t kMessage = 0x1400;
    // The timer of the window while it has standing events.
    static constexpr uintptr_t kSignalTimerId = 1;
    static constexpr uint32_t kSignalTickMs = 10;

    explicit CUIEventBridge(CObjectEventBridgeHandler* handler);
    ~CUIEventBridge() override;
    CUIEventBridge(const CUIEventBridge&) = delete;
    CUIEventBridge& operator=(const CUIEventBridge&) = delete;

    // May run on any thread. Fails, keeping nothing, when the message
    // cannot be posted, also when the bridge has no window.
    ZYN_MUST_CHECK CError* post(const CAttrMap& attrs) override;
    // Delivers the event of that number once (a standing event when it is
    // signalled); an unknown number is ignored.
    ZYN_MUST_CHECK CError* dispatchQueued(int32_t number);
    // The timer's tick: delivers every standing event signalled since the
    // last delivery, writing their handlers' errors to the trace.
    void dispatchSignalled();
    // What the bridge window's procedure does with a message: true when it
    // was the bridge's (kMessage or its timer) and has been handled.
    static bool handleWindowMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

    // Standing events are numbered from kStandingBase on; posted events
    // number below it and wrap back to 0, so the two never meet. The low
    // bits of a standing number name its slot.
    static constexpr int32_t kStandingBase = 0x40000000;
    static constexpr int32_t kStandingSlots = 16;
    // On the creating thread; -1 when every slot is taken.
    int32_t addStandingEvent(const CAttrMap& attrs) override;
    void removeStandingEvent(int32_t number) override;
    ZYN_MUST_CHECK CError* signalStandingEvent(int32_t number) override;

    void* getWindow() const { return m_window; }
    int32_t queuedCount();

    // The window class of the bridges' windows, set when it is registered.
    static void setWindowClassName(const CString& name);
    static const CString& windowClassName();

private:
    struct CStandingSlot
    {
        std::atomic<int32_t> number{-1};
        std::atomic<bool> signalled{false};
        // Read and written on the creating thread only.
        CAttrMap attrs;
    };

    CStandingSlot* findStanding(int32_t number);
    // Delivers a copy of the slot's event: the handler may remove it.
    ZYN_MUST_CHECK CError* deliverStanding(CStandingSlot& slot);

    CObjectEventBridgeHandler* m_handler;
    void* m_window = nullptr;
    uint32_t m_ownerThread = 0;
    CCriticalSection m_lock;
    int32_t m_nextNumber = 0;
    CIntMap<CAttrMap> m_queue;
    int32_t m_nextStanding = 0;
    int32_t m_standingCount = 0;
    bool m_timerRunning = false;
    CStandingSlot m_standing[kStandingSlots];
};

} // namespace zyn
