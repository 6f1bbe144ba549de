/*
 * Binds an event bridge to the constructing thread and runs delivered events on the listener their
 * attributes name. The listener is looked up by name at delivery and then checked by id, so an
 * event does not reach a later object of the same name.
 */
#include "Core/CStdEventBridge.h"

#include "Core/CUIEventBridge.h"
#include "Platform/CThread.h"

namespace zyn {

CStdEventBridge::CStdEventBridge()
{
    m_bridge = std::make_unique<CUIEventBridge>(this);
    setThreadBinding(CThread::currentId(), m_bridge.get());
}

CStdEventBridge::~CStdEventBridge() = default;

CError* CStdEventBridge::deliver(CAttrMap& attrs)
{
    auto* listenerNode = attrs.find(CString("listener"));
    CObject* listener = listenerNode ? findObject(listenerNode->value.toText()) : nullptr;
    // The listener may have gone since the event was posted, so this is no error.
    if (!listener)
        return nullptr;
    auto* idNode = attrs.find(CString("listener-id"));
    // Another object took the name of the one that listened.
    if (!idNode || idNode->value.toInt() != listener->getListenerId())
        return nullptr;
    auto* procNode = attrs.find(CString("listener-proc"));
    const CString proc = procNode ? procNode->value.toText() : CString();
    if (CError* error = listener->runEvent(proc, attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
