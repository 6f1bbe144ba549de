/*
 * Joins two independent sources, the stored default preset and the followed registry, and forwards
 * editor commands to the audio side. A store write reaches onDefaultPresetUpdate as an event
 * posted by m_bridge, while the registry answers through registryListenStarted and updateRegistry.
 * These paths all end in sendDefaultPreset, which tests the shared flags and the registry id
 * itself, so they may run in either order. Commands go through followedClient and are dropped when
 * it gives null.
 */
#include "UI/CPluginControl.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Core/CApplicationData.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"

namespace zyn {

CPluginControl::CPluginControl()
{
    m_bridge.owner = this;
}

CPluginControl::~CPluginControl()
{
    // The bridge is detached while the members still exist, because a store write on another
    // thread reaches this object through it.
    m_bridge.attach(nullptr, nullptr);
}

void CPluginControl::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("on-ab", ZYN_EVENT_THUNK(CPluginControl, onAB));
    info.setEventHandler("on-copy", ZYN_EVENT_THUNK(CPluginControl, onCopy));
    info.setEventHandler("on-reset", ZYN_EVENT_THUNK(CPluginControl, onReset));
    info.setEventHandler("default-preset-update", ZYN_EVENT_THUNK(CPluginControl, onDefaultPresetUpdate));
}

CError* CPluginControl::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    m_defaultPreset = std::make_unique<CAudioPreset>();
    m_hasDefaultPreset = false;
    // The id and the listening flag are reset before listenRegistry runs, since its answers may
    // already set both during that call.
    m_registryId = CString();
    m_isListenStarted = false;
    // With the id still empty, isOwnRegistry accepts whatever registry the stored preset names;
    // updateRegistry drops a foreign one once the id is known.
    loadDefaultPreset();
    const CString& registry = getAttrString("param-registry");
    if (registry.isEmpty())
        return nullptr;
    CAudioInterfaceClient* client = m_client.getChecked();
    if (!client)
        return nullptr;
    // The id is stored before the request goes: the registry's answers may
    // arrive while listenRegistry runs.
    m_isFollowing = true;
    client->listenRegistry(registry, this, m_listenerId);
    // A client out of ids hands out none.
    if (m_listenerId == 0)
        m_isFollowing = false;
    return nullptr;
}

CError* CPluginControl::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // The name is static, so the address handed to the bridge stays valid for as long as the
    // bridge is attached.
    static const CString kItem("default-preset");
    m_bridge.attach(&CLocalData::instance(), &kItem);
    return nullptr;
}

void CPluginControl::deinit()
{
    // New store notifications are cut off first, then the registry listener is removed, and only
    // then does the base class shut down. The listener is removed only if one was registered, so a
    // second call skips that step.
    m_bridge.attach(nullptr, nullptr);
    if (m_isFollowing) {
        if (CAudioInterfaceClient* client = m_client.get())
            client->removeRegistryListener(m_listenerId);
        m_isFollowing = false;
        m_isListenStarted = false;
    }
    CObject::deinit();
}

CAudioInterfaceClient* CPluginControl::followedClient()
{
    return m_isFollowing ? m_client.getChecked() : nullptr;
}

bool CPluginControl::requestExchange()
{
    CAudioInterfaceClient* client = followedClient();
    return client && client->exchangeShadowPreset(m_listenerId);
}

CError* CPluginControl::onAB()
{
    requestExchange();
    return nullptr;
}

CError* CPluginControl::onCopy()
{
    if (CAudioInterfaceClient* client = followedClient())
        client->updateShadowPreset(m_listenerId);
    return nullptr;
}

CError* CPluginControl::onReset()
{
    if (CAudioInterfaceClient* client = followedClient())
        client->activateDefaultPreset(m_listenerId);
    return nullptr;
}

CError* CPluginControl::onDefaultPresetUpdate()
{
    // When the new item is refused, the preset held before stays and is sent again.
    loadDefaultPreset();
    sendDefaultPreset();
    return nullptr;
}

bool CPluginControl::isOwnRegistry(const CAudioPreset& preset) const
{
    if (m_registryId.isEmpty())
        return true;
    CString registry;
    CString name;
    splitBankPresetName(preset.name(), registry, name);
    return registry == m_registryId;
}

void CPluginControl::loadDefaultPreset()
{
    CMemoryBlock stored;
    CLocalData::instance().read(CString("default-preset"), stored, CApplicationData::kTypePreset, false);
    if (stored.isEmpty())
        return;
    // The record is read within the item's bytes: every count and size in
    // it is checked against what is left.
    CMemoryReader in(stored.data(), stored.size());
    // The record is read into a separate object, so a failure part way through leaves
    // m_defaultPreset as it was.
    auto preset = std::make_unique<CAudioPreset>();
    if (CError* error = preset->read(in)) {
        delete error;
        return;
    }
    if (!isOwnRegistry(*preset))
        return;
    m_defaultPreset = std::move(preset);
    m_hasDefaultPreset = true;
}

void CPluginControl::sendDefaultPreset()
{
    // Until the registry told its id, no stored preset can be known to be
    // its own.
    if (!m_hasDefaultPreset || !m_isListenStarted || m_registryId.isEmpty() || !isOwnRegistry(*m_defaultPreset))
        return;
    if (CAudioInterfaceClient* client = followedClient())
        client->setDefaultPreset(m_listenerId, *m_defaultPreset);
}

void CPluginControl::registryListenStarted()
{
    // If the id is not known yet, the send below does nothing and updateRegistry makes up for it;
    // if the id came first, this call is the one that sends.
    m_isListenStarted = true;
    sendDefaultPreset();
}

void CPluginControl::updateRegistry(bool, const CString& registryId, const CPtrArray<CString>&, int32_t)
{
    // An empty or unchanged id ends here, so repeated updates from the same registry do not send
    // the preset again.
    if (registryId.isEmpty() || registryId == m_registryId)
        return;
    m_registryId = registryId;
    // A preset read before the id was known may belong to another registry.
    if (m_hasDefaultPreset && !isOwnRegistry(*m_defaultPreset)) {
        m_defaultPreset = std::make_unique<CAudioPreset>();
        m_hasDefaultPreset = false;
    }
    // After a foreign preset was dropped above, m_hasDefaultPreset is false and this sends
    // nothing.
    sendDefaultPreset();
}

} // namespace zyn
