#pragma once

#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CPluginControlDefPresetBridge.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioInterfaceClient;
class CAudioPreset;

// The element "ui:plugin-control": the editor's commands on one parameter
// registry of the audio side ("param-registry", followed through
// "interface-client" from init to deinit): "on-ab" trades the live state for
// the shadow state, "on-copy" stores the live state as the shadow,
// "on-reset" resets to the defaults. Nothing is sent while no registry is
// followed.
//
// It also keeps the user's default preset (the product's stored item
// "default-preset") in step with the audio side: once the registry has
// told its id, and whenever any editor of the process stores the item, the
// stored preset is sent as the registry's default. A stored preset is taken
// only when it reads as a preset record within the item's size and names
// the followed registry's id; otherwise the one taken before stays.
class CPluginControl : public CObject, public CParamInterfaceRegistryListener
{
public:
    CPluginControl();
    ~CPluginControl() override;

    ZYN_MUST_CHECK CError* init() override;
    // Follows the stored default preset from here on.
    ZYN_MUST_CHECK CError* initChilds() override;
    // Stops following the stored preset and the registry.
    void deinit() override;

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* onAB();
    ZYN_MUST_CHECK virtual CError* onCopy();
    ZYN_MUST_CHECK virtual CError* onReset();
    ZYN_MUST_CHECK virtual CError* onDefaultPresetUpdate();

    // "on-ab" with its outcome: true only when the audio side took the
    // request, so that whoever shows the side can trust it changed.
    bool requestExchange();

    // --- registry listener ---
    void registryListenStarted() override;
    void updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                        int32_t current) override;

    bool isFollowingRegistry() const { return m_isFollowing; }
    uint32_t registryListenerId() const { return m_listenerId; }
    bool hasDefaultPreset() const { return m_hasDefaultPreset; }
    const CAudioPreset* defaultPreset() const { return m_defaultPreset.get(); }
    // The followed registry's id, empty until the registry told it.
    const CString& registryId() const { return m_registryId; }

    static void registerHandlers(CClassInfo& info);

private:
    // Reads the stored item; keeps the preset held when it does not read or
    // names another registry.
    void loadDefaultPreset();
    void sendDefaultPreset();
    // Whether a preset's name carries the followed registry's id; true while
    // that id is not known yet (checked again before sending).
    bool isOwnRegistry(const CAudioPreset& preset) const;
    CAudioInterfaceClient* followedClient();

    uint32_t m_listenerId = 0;
    bool m_isFollowing = false;
    CTarget<CAudioInterfaceClient*> m_client;
    CPluginControlDefPresetBridge m_bridge;
    std::unique_ptr<CAudioPreset> m_defaultPreset;
    bool m_hasDefaultPreset = false;
    CString m_registryId;
    // The registry's answers may come before the request returns: the
    // default preset goes once both the listening started and the id is
    // known, whichever comes last.
    bool m_isListenStarted = false;
};

} // namespace zyn
