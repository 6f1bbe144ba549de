/*
 * Connects an object to the notify server. Listening and unlistening keep m_subscriptions, a map
 * from sender to event to handler, in step with the server's listeners, and events are sent under
 * the object's full name. Without a server, subscriptions are still recorded and sending succeeds
 * without effect. Events to the object itself go through the bridge of its thread owner instead.
 */
#include "Core/CObject.h"

#include "Core/CNotifyServer.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CTrace.h"

namespace zyn {

void CObject::listenObject(const CString& senderName, const CString& eventName, const CString& handlerName)
{
    auto* handler = m_eventMap ? m_eventMap->find(handlerName) : nullptr;
    if (!handler) {
        CString name = handlerName;
        name.narrow();
        CTrace::write(m_fullName, "Event handler '%s' not found in listenObject().", name.chars());
        return;
    }
    // Listening again to the same sender and event replaces the recorded handler.
    m_subscriptions.findOrInsert(senderName)->value.findOrInsert(eventName)->value = handler->value;
    if (m_notifyServer)
        m_notifyServer->addListener(this, handler->value, handlerName, senderName, eventName);
}

void CObject::unlistenObject(const CString& senderName, const CString& eventName)
{
    auto* sender = m_subscriptions.find(senderName);
    if (!sender)
        return;
    auto* event = sender->value.find(eventName);
    if (!event)
        return;
    sender->value.erase(event);
    // The sender's entry goes with its last event, so no empty inner maps pile up.
    if (sender->value.isEmpty())
        m_subscriptions.erase(sender);
    if (m_notifyServer)
        m_notifyServer->removeListener(this, senderName, eventName);
}

CError* CObject::sendEvent(const CString& eventName, CAttrMap& attrs)
{
    if (!m_notifyServer)
        return nullptr;
    if (CError* error = m_notifyServer->sendEvent(m_fullName, eventName, attrs, false))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

CError* CObject::sendEvent(const CString& eventName)
{
    if (!m_notifyServer)
        return nullptr;
    CAttrMap attrs;
    if (CError* error = m_notifyServer->sendEvent(m_fullName, eventName, attrs, false))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

// Without a thread owner or bridge the event is dropped silently, and a failed post is only
// logged. The caller's attrs gain the four addressing entries.
void CObject::postEventToSelf(const CString& senderText, const CString& handlerName, CAttrMap& attrs)
{
    uint32_t threadId = 0;
    CObjectEventBridge* bridge = nullptr;
    if (!findThreadOwner(threadId, bridge) || !bridge)
        return;
    attrs.setText("sender", senderText);
    attrs.setText("listener", m_fullName);
    attrs.setInt("listener-id", m_listenerId);
    attrs.setText("listener-proc", handlerName);
    CError::logAndDelete(bridge->post(attrs));
}

} // namespace zyn
