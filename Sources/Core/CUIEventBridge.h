#pragma once

#include "Core/CAttrMap.h"
#include "Core/CIntMap.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CObjectEventBridgeHandler;

// Brings events to the thread that created the bridge: each post keeps a
// numbered copy of the event and posts kMessage with that number to the
// bridge's hidden window; the window's procedure, on the creating thread,
// hands the copy to the handler.
class CUIEventBridge : public CObjectEventBridge
{
public:
    static constexpr uint32_t kMessage = 0x1400;

    explicit CUIEventBridge(CObjectEventBridgeHandler* handler);
    ~CUIEventBridge() override;
    CUIEventBridge(const CUIEventBridge&) = delete;
    CUIEventBridge& operator=(const CUIEventBridge&) = delete;

    // May run on any thread. Fails, keeping nothing, when the message
    // cannot be posted, also when the bridge has no window.
    ZYN_MUST_CHECK CError* post(const CAttrMap& attrs) override;
    // Delivers the event of that number once (a standing event each time);
    // an unknown number is ignored.
    ZYN_MUST_CHECK CError* dispatchQueued(int32_t number);

    // Standing events are numbered from kStandingBase on; posted events
    // number below it and wrap back to 0, so the two never meet.
    static constexpr int32_t kStandingBase = 0x40000000;
    int32_t addStandingEvent(const CAttrMap& attrs) override;
    void removeStandingEvent(int32_t number) override;
    // Takes no lock and allocates nothing of its own.
    ZYN_MUST_CHECK CError* postStandingEvent(int32_t number) override;

    void* getWindow() const { return m_window; }
    int32_t queuedCount();

    // The window class of the bridges' windows, set when it is registered.
    static void setWindowClassName(const CString& name);
    static const CString& windowClassName();

private:
    CObjectEventBridgeHandler* m_handler;
    void* m_window = nullptr;
    CCriticalSection m_lock;
    int32_t m_nextNumber = 0;
    CIntMap<CAttrMap> m_queue;
    int32_t m_nextStanding = kStandingBase;
    CIntMap<CAttrMap> m_standing;
};

} // namespace zyn
