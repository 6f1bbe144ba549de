/*
 * Moves events to the thread that owns a hidden window, along two paths that meet in
 * handleWindowMessage. A posted event waits in a locked map until its number arrives as a message
 * and dispatchQueued takes it out. A standing event stays in a fixed slot, where an atomic mark
 * says that it is due; a message or the timer tick leads to deliverStanding. The class name must
 * be set before a bridge is constructed, or the bridge gets no window.
 */
#include "Core/CUIEventBridge.h"

#include "Core/CError.h"
#include "Core/CObjectEventBridgeHandler.h"
#include "Core/CSystem.h"
#include "Platform/CSysWindow.h"
#include "Platform/CThread.h"
#include "Platform/CWindowTimer.h"

#include <climits>

namespace zyn {

namespace {

CString& className()
{
    static CString name;
    return name;
}

} // namespace

void CUIEventBridge::setWindowClassName(const CString& name)
{
    className() = name;
    className().widen();
}

const CString& CUIEventBridge::windowClassName()
{
    return className();
}

CUIEventBridge::CUIEventBridge(CObjectEventBridgeHandler* handler)
    : m_handler(handler), m_ownerThread(CThread::currentId())
{
    uint32_t code = 0;
    const CString& name = className();
    // Without a window every post fails, so the loss is reported there.
    m_window = name.isEmpty() ? nullptr : CSysWindow::createHidden(name.wchars(), code);
    if (m_window)
        CSysWindow::setUserData(m_window, this);
}

CUIEventBridge::~CUIEventBridge()
{
    // Clearing the user data first makes handleWindowMessage turn down messages that arrive during
    // destruction. Events still queued are dropped undelivered.
    if (m_window) {
        if (m_timerRunning)
            CWindowTimer::stop(m_window, kSignalTimerId);
        CSysWindow::setUserData(m_window, nullptr);
        CSysWindow::destroy(m_window);
    }
}

int32_t CUIEventBridge::queuedCount()
{
    CCriticalSectionLock hold(m_lock);
    return m_queue.count();
}

CError* CUIEventBridge::post(const CAttrMap& attrs)
{
    // Posting to no window would reach the posting thread itself and the
    // event would never be delivered.
    if (!m_window)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CUIEventBridge_post_NoWindow Event bridge window does not exist.");
    int32_t number;
    {
        // The copy is stored before its number is posted, so the creating thread can find it
        // however soon the message arrives. The lock ends before the post.
        CCriticalSectionLock hold(m_lock);
        number = m_nextNumber;
        // After the numbers wrap, an event never taken out is replaced.
        CAttrMap& entry = m_queue.findOrInsert(number)->value;
        entry = attrs;
        // The number after 0x3FFFFFFF is 0, which keeps posted numbers below kStandingBase.
        m_nextNumber = m_nextNumber + 1 < kStandingBase ? m_nextNumber + 1 : 0;
    }
    if (CError* error = CSystem::sendEvent(m_window, kMessage, number)) {
        // No message will ever ask for this number, so the copy is taken out again.
        CCriticalSectionLock hold(m_lock);
        m_queue.erase(number);
        return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

int32_t CUIEventBridge::addStandingEvent(const CAttrMap& attrs)
{
    int32_t index = 0;
    while (index < kStandingSlots && m_standing[index].number.load() >= 0)
        ++index;
    if (index == kStandingSlots)
        return -1;
    if (!m_timerRunning) {
        uint32_t code = 0;
        if (!m_window || !CWindowTimer::start(m_window, kSignalTimerId, kSignalTickMs, code))
            return -1;
        m_timerRunning = true;
    }
    // A number names its slot in its low bits and is not given again soon,
    // so that a signal for a removed event never reaches its successor.
    constexpr int32_t kSerials = (INT32_MAX - kStandingBase) / kStandingSlots;
    // The serial counts in steps of 16 and the slot fills the rest: serial 2 in slot 3 gives
    // 0x40000000 + 35, and 35 % 16 leads back to slot 3.
    const int32_t number = kStandingBase + m_nextStanding * kStandingSlots + index;
    m_nextStanding = m_nextStanding + 1 < kSerials ? m_nextStanding + 1 : 0;
    CStandingSlot& slot = m_standing[index];
    slot.attrs = attrs;
    // The mark is cleared before the number is published; in the other order a signal arriving in
    // between would be lost.
    slot.signalled.store(false);
    slot.number.store(number);
    ++m_standingCount;
    return number;
}

void CUIEventBridge::removeStandingEvent(int32_t number)
{
    CStandingSlot* slot = findStanding(number);
    if (!slot)
        return;
    // The number is withdrawn first, so a signal that looks it up from now on finds no event.
    slot->number.store(-1);
    slot->signalled.store(false);
    slot->attrs = CAttrMap();
    if (--m_standingCount == 0 && m_timerRunning) {
        CWindowTimer::stop(m_window, kSignalTimerId);
        m_timerRunning = false;
    }
}

CUIEventBridge::CStandingSlot* CUIEventBridge::findStanding(int32_t number)
{
    if (number < kStandingBase)
        return nullptr;
    // The remainder finds the slot, and comparing the whole number rejects one whose event was
    // removed, even if the slot is in use again.
    CStandingSlot& slot = m_standing[(number - kStandingBase) % kStandingSlots];
    return slot.number.load() == number ? &slot : nullptr;
}

CError* CUIEventBridge::signalStandingEvent(int32_t number)
{
    CStandingSlot* slot = findStanding(number);
    if (!slot)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CUIEventBridge_signalStandingEvent_Unknown Standing event %1 does not exist.",
                           CString::fromInt(number));
    // Marked before anything else, so that a delivery that starts after
    // this point sees it; one mark stands for every signal until then.
    const bool wasSignalled = slot->signalled.exchange(true);
    // A signal from another thread ends here and waits for the tick. An event already marked needs
    // no second message. If the post below fails, the mark stays and the tick still delivers the
    // event.
    if (wasSignalled || CThread::currentId() != m_ownerThread)
        return nullptr;
    // The creating thread may post: it runs at its next message rather
    // than its next tick.
    if (CError* error = CSystem::sendEvent(m_window, kMessage, number))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIEventBridge::deliverStanding(CStandingSlot& slot)
{
    // Message and tick may both come for one signal; the first clears the mark and the second
    // finds nothing to do. Clearing it before the handler runs lets a signal raised meanwhile
    // count as a new one.
    if (!slot.signalled.exchange(false))
        return nullptr;
    CAttrMap attrs = slot.attrs;
    if (CError* error = m_handler->deliver(attrs))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

void CUIEventBridge::dispatchSignalled()
{
    // Each error is logged on the spot, so a failing handler does not keep the remaining slots
    // from their delivery.
    for (CStandingSlot& slot : m_standing)
        if (slot.number.load() >= 0)
            CError::logAndDelete(deliverStanding(slot));
}

CError* CUIEventBridge::dispatchQueued(int32_t number)
{
    if (number >= kStandingBase) {
        CStandingSlot* slot = findStanding(number);
        return slot ? deliverStanding(*slot) : nullptr;
    }
    CAttrMap attrs;
    {
        // The event is copied and erased under the lock but delivered after it, so other threads
        // can post while the handler runs.
        CCriticalSectionLock hold(m_lock);
        auto* entry = m_queue.find(number);
        if (!entry)
            return nullptr;
        attrs = entry->value;
        m_queue.erase(entry);
    }
    if (CError* error = m_handler->deliver(attrs))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

bool CUIEventBridge::handleWindowMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    auto* bridge = static_cast<CUIEventBridge*>(CSysWindow::getUserData(window));
    if (!bridge)
        return false;
    if (message == kMessage) {
        CError::logAndDelete(bridge->dispatchQueued(int32_t(uint32_t(uint64_t(lparam)))));
        return true;
    }
    if (message == CSysWindow::kTimerMessage && wparam == kSignalTimerId) {
        bridge->dispatchSignalled();
        return true;
    }
    return false;
}

} // namespace zyn
