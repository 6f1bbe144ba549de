#include "Core/CUIEventBridge.h"

#include "Core/CError.h"
#include "Core/CObjectEventBridgeHandler.h"
#include "Core/CSystem.h"
#include "Platform/CSysWindow.h"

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

CUIEventBridge::CUIEventBridge(CObjectEventBridgeHandler* handler) : m_handler(handler)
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
    if (m_window) {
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
        CCriticalSectionLock hold(m_lock);
        number = m_nextNumber;
        // After the numbers wrap, an event never taken out is replaced.
        CAttrMap& entry = m_queue.findOrInsert(number)->value;
        entry = attrs;
        m_nextNumber = m_nextNumber + 1 < kStandingBase ? m_nextNumber + 1 : 0;
    }
    if (CError* error = CSystem::sendEvent(m_window, kMessage, number)) {
        CCriticalSectionLock hold(m_lock);
        m_queue.erase(number);
        return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

int32_t CUIEventBridge::addStandingEvent(const CAttrMap& attrs)
{
    CCriticalSectionLock hold(m_lock);
    const int32_t number = m_nextStanding;
    if (number == INT32_MAX)
        return -1;
    ++m_nextStanding;
    m_standing.findOrInsert(number)->value = attrs;
    return number;
}

void CUIEventBridge::removeStandingEvent(int32_t number)
{
    CCriticalSectionLock hold(m_lock);
    m_standing.erase(number);
}

CError* CUIEventBridge::postStandingEvent(int32_t number)
{
    // No lock: the window stays for the bridge's life, and a number removed
    // meanwhile is ignored when its message is dispatched.
    if (number < kStandingBase || !m_window)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CUIEventBridge_postStandingEvent_Unknown Standing event %1 does not exist.",
                           CString::fromInt(number));
    if (CError* error = CSystem::sendEvent(m_window, kMessage, number))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIEventBridge::dispatchQueued(int32_t number)
{
    CAttrMap attrs;
    {
        CCriticalSectionLock hold(m_lock);
        if (number >= kStandingBase) {
            auto* standing = m_standing.find(number);
            if (!standing)
                return nullptr;
            attrs = standing->value;
        } else {
            auto* entry = m_queue.find(number);
            if (!entry)
                return nullptr;
            attrs = entry->value;
            m_queue.erase(entry);
        }
    }
    if (CError* error = m_handler->deliver(attrs))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
