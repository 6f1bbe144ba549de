#pragma once

#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CDynListObject.h"
#include "UI/CPresetUserBanks.h"

#include <cstdint>

namespace zyn {

class CAttrMap;
class CAudioInterfaceClient;

// The element "ui:dynlist-presets": the quick preset list a popup opens,
// from which a preset is activated without the preset manager. It offers
// the presets of one audio-side registry ("param-registry": its "Session
// Bank" and, for the master registry, its "Factory ROM", as the registry
// announces them) and the user banks of one stored bank list ("store-name",
// in the global store with "is-global-data", else the product's).
//
// With "is-show-banks" the root list (0) names the banks in the bank order
// ("Session Bank", "Factory ROM", then the user banks) and item i opens list
// i + 1 with that bank's presets; without it, list 0 holds the presets of
// the first user bank. With "is-check-routing-compatibility", user presets
// that need mid/side pairs or a side chain the instance lacks
// ("is-mid-side", "is-sidechain") are listed as "(n/a) " and disabled.
//
// "activate-preset" ("list-id", "index") activates the picked preset on
// the audio side. Every change of the content ends with
// "dynamic-list-updated".
class CDynListPresets : public CDynListObject, public CParamInterfaceRegistryListener
{
public:
    // The shown names of the two banks the registry announces.
    static constexpr const char* kSessionBankName = "Session Bank";
    static constexpr const char* kFactoryBankName = "Factory ROM";
    // Lists of the tree shape: the root, the two registry banks, the first
    // user bank.
    static constexpr int32_t kRootList = 0;
    static constexpr int32_t kSessionList = 1;
    static constexpr int32_t kFactoryList = 2;
    static constexpr int32_t kFirstUserList = 3;

    CDynListPresets();
    ~CDynListPresets() override;

    ZYN_MUST_CHECK CError* init() override;
    // Follows the registry and the stored list, and reads the list.
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // --- dynamic list ---
    int32_t getActiveIndex(int32_t listId) override;
    int32_t getSubListId(int32_t listId, int32_t item) override;
    void getItems(int32_t listId, CPtrArray<CString>& items) override;

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* onActivatePreset(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onSharedBanksUpdate();

    // --- registry listener ---
    void registryListenStarted() override {}
    void updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                        int32_t current) override;

    // Reads the stored user banks again (from the file with force, else as
    // the store holds them). A list that does not read whole changes
    // nothing.
    ZYN_MUST_CHECK CError* readLists(bool force);

    bool isFollowingRegistry() const { return m_isFollowing; }
    uint32_t registryListenerId() const { return m_listenerId; }
    int32_t currentProgram() const { return m_currentProgram; }
    const CPresetUserBanks& userBanks() const { return m_userBanks; }

    static void registerHandlers(CClassInfo& info);

private:
    CAudioInterfaceClient* followedClient();
    // The presets of a user bank as list items, marked as the list needs.
    void getUserBankItems(int32_t listId, int32_t bank, CPtrArray<CString>& items);

    uint32_t m_listenerId = 0;
    bool m_isFollowing = false;
    int32_t m_currentProgram = -1;
    CPtrArray<CString> m_factoryPresetNames;
    CTarget<CAudioInterfaceClient*> m_client;
    bool m_isCheckRoutingCompatibility = false;
    bool m_isGlobalData = false;
    bool m_isMidSide = false;
    bool m_isSidechain = false;
    bool m_isShowBanks = false;
    CPtrArray<CString> m_sessionPresetNames;
    // The stored banks, followed from initChilds to deinit.
    CPresetUserBanks m_userBanks;
};

} // namespace zyn
