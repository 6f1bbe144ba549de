#pragma once

#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CPresetUserBanks.h"
#include "UI/Controls/CPresetRequest.h"
#include "UI/Controls/CWinDrag.h"

#include <cstdint>
#include <functional>

namespace zyn {

class CAttrMap;
class CAudioInterfaceClient;
class CAudioPreset;
class CAudioPresetBank;
class CClassInfo;
class CMemoryBlock;
class CMemoryReader;
class CParamGroupSelector;
class CTextView;
class CValueList;
class CView;

// Element "ui:preset-manager": the body of a preset manager window. It
// shows a bank list ("Session Bank", "Factory ROM", then the user banks) and
// the presets of the selected bank, each with a row of buttons, follows one
// parameter registry of the audio side ("param-registry") and keeps the
// user banks in an application-data item ("store-name") that every editor
// of the process shares. Without a bank list it works on the first user
// bank. User-interface thread only.
//
// Presets from the audio side come as answers to requests; each answer is
// used only while the choice it was asked for still stands (the same bank,
// and for a replace the same preset). Files are written through a temporary
// file, and a file that cannot be read or names another registry changes
// nothing; failures reach the user through the error events
// ("error-preset-load", "error-preset-save", "error-preset-type",
// "error-bank-load", "error-bank-save", and "error-banks-store" when the
// user banks cannot be stored).
class CPresetManager : public CWinDrag, public CParamInterfaceRegistryListener
{
public:
    CPresetManager();
    ~CPresetManager() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // --- bank commands ---
    ZYN_MUST_CHECK virtual CError* onBankAdd(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onBankCanRename();
    ZYN_MUST_CHECK virtual CError* onBankDelete();
    ZYN_MUST_CHECK virtual CError* onBankLoad();
    ZYN_MUST_CHECK virtual CError* onBankRename();
    ZYN_MUST_CHECK virtual CError* onBankSave();
    ZYN_MUST_CHECK virtual CError* onPerformBankLoad(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPerformBankSave(CAttrMap& attrs);
    // --- preset commands ---
    ZYN_MUST_CHECK virtual CError* onPerformPresetLoad(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPerformPresetSave(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPresetActivate();
    ZYN_MUST_CHECK virtual CError* onPresetAdd(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPresetCanRename();
    ZYN_MUST_CHECK virtual CError* onPresetDelete();
    ZYN_MUST_CHECK virtual CError* onPresetLoad();
    ZYN_MUST_CHECK virtual CError* onPresetRename();
    ZYN_MUST_CHECK virtual CError* onPresetReplace();
    ZYN_MUST_CHECK virtual CError* onPresetSave();
    ZYN_MUST_CHECK virtual CError* onPresetSetDefault();
    // The refresh: both lists, their selections, the current program and
    // the buttons; then a rename that a new entry waits for.
    ZYN_MUST_CHECK virtual CError* onPresetUpdate();
    // The stored banks changed (any editor of the process).
    ZYN_MUST_CHECK virtual CError* onSharedBanksUpdate();

    // --- registry listener ---
    void registryListenStarted() override {}
    void updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                        int32_t current) override;
    void registryPresetData(uint32_t tag, const CAudioPreset& preset) override;
    void registryBankData(uint32_t tag, const CAudioPresetBank& bank) override;

    // --- model ---
    // Writes the user banks to the item (nothing without "store-name").
    ZYN_MUST_CHECK CError* storeLists();
    // Reads the item; the banks stay when nothing is stored or it is
    // damaged (an error then). A read that replaced them refreshes.
    ZYN_MUST_CHECK CError* readLists(bool forceReload);
    void getUserBankPresetNames(int32_t bank, CPtrArray<CString>& names) const;

    // The default file name offered for a shown name: the prefix, then the
    // name with every character a file name cannot hold (path separators,
    // ':', wildcards, quotes, control characters) as a blank, and no dots or
    // blanks at its end.
    static CString defaultFileName(const CString& prefix, const CString& shownName);

    bool isFollowingRegistry() const { return m_isFollowing; }
    uint32_t registryListenerId() const { return m_registryListenerId; }
    const CString& registryId() const { return m_registryId; }
    int32_t currentProgram() const { return m_currentProgram; }
    const CPtrArray<CString>& sessionPresetNames() const { return m_sessionPresetNames; }
    const CPtrArray<CString>& factoryPresetNames() const { return m_factoryPresetNames; }
    const CPresetUserBanks& userBanks() const { return m_userBanks; }
    int32_t pendingRequestCount() const { return m_pendingRequests.count(); }
    CTextView* bankList() const { return m_bankList; }
    CTextView* presetList() const { return m_presetList; }

    static void registerHandlers(CClassInfo& info);

private:
    // The selection as the commands read it.
    int32_t selectedBank() const;
    int32_t selectedPreset() const;
    // The user bank the commands work on: the selected bank - 2, or 0
    // without a bank list; -1 for the session or factory bank or none.
    int32_t selectedUserBank() const;
    // Whether the preset list shows items of the bank (not its empty title).
    bool isPresetListShowingItems() const;
    // The number of presets of the bank shown.
    int32_t shownBankPresetCount() const;
    CAudioInterfaceClient* followedClient();
    int32_t selectedGroup() const;
    // The next request, kept until its answer.
    int32_t addRequest(const CPresetRequest& request);

    void setButtonStates();
    ZYN_MUST_CHECK CError* fillList(CTextView* list, const CPtrArray<CString>& names);
    ZYN_MUST_CHECK CError* runErrorEvent(const char* event);
    // Changes the user banks as stored (under the store's lock) and stores
    // them; a storing error is traced, the lists show the banks held and
    // "error-banks-store" tells the user.
    void updateBanks(const std::function<bool(CPtrArray<CAudioPresetBank>&)>& change);
    void selectAndShow(CTextView* list, int32_t paragraph);
    ZYN_MUST_CHECK CError* openFileDialog(bool save, bool bank, const CString& defaultName);
    // The file a dialog's answer names: its folder and a bare name. A name
    // that holds a path of its own is not taken: only the dialog's folder
    // says where a file goes.
    static bool chosenFilePath(CAttrMap& attrs, CString& path);
    // The file's record handed to parse; false when the file cannot be read
    // or the record is damaged.
    static bool readRecordFile(const CString& path, uint32_t tag, const std::function<CError*(CMemoryReader&)>& parse);
    // Writes a record to a file; a failure runs the error event.
    ZYN_MUST_CHECK CError* writeRecordFile(const CString& path, const CMemoryBlock& bytes, uint32_t tag,
                                           const char* errorEvent);
    ZYN_MUST_CHECK CError* writeBankFile(const CString& path, const CAudioPresetBank& bank);
    // Asks the followed registry for a preset of the session or factory bank
    // (bank 0 or 1), while that bank lists it.
    void requestListedPreset(int32_t bank, int32_t preset, const CPresetRequest& request);
    // The held user bank (and preset, unless preset is below 0) the user
    // sees: the commands act on them only while the banks as stored still
    // hold them at the same place.
    static bool isSameEntry(const CPtrArray<CAudioPresetBank>& banks, int32_t bank, const CString& bankName,
                            int32_t preset, const CString& presetName);
    void writeDefaultPreset(const CAudioPreset& preset);
    void storeAnsweredPreset(const CPresetRequest& request, const CAudioPreset& preset);
    // The registry's own presets only: the id part of the name is ours.
    bool isOwnPreset(const CAudioPreset& preset) const;

    CIntMap<CPresetRequest> m_pendingRequests;
    CTextView* m_bankList = nullptr;
    CView* m_bankAddButton = nullptr;
    CView* m_bankDeleteButton = nullptr;
    CView* m_bankLoadButton = nullptr;
    CView* m_bankSaveButton = nullptr;
    CView* m_presetAddButton = nullptr;
    CView* m_presetDeleteButton = nullptr;
    CView* m_presetReplaceButton = nullptr;
    CView* m_presetLoadButton = nullptr;
    CView* m_presetSaveButton = nullptr;
    CView* m_presetActivateButton = nullptr;
    CView* m_presetSetDefaultButton = nullptr;
    uint32_t m_registryListenerId = 0;
    bool m_isFollowing = false;
    // Only a master registry sends a factory list; only a master registry's
    // preset may become the product's default preset.
    bool m_isMasterRegistry = false;
    int32_t m_currentProgram = -1;
    CPtrArray<CString> m_factoryPresetNames;
    CTarget<CAudioInterfaceClient*> m_interfaceClient;
    bool m_isCheckRoutingCompatibility = false;
    bool m_isGlobalData = false;
    bool m_isMidSide = false;
    bool m_isSidechain = false;
    int32_t m_nextRequestId = -1;
    bool m_renameNewBankPending = false;
    bool m_renameNewPresetPending = false;
    CParamGroupSelector* m_groupSelector = nullptr;
    CString m_registryId;
    CTextView* m_presetList = nullptr;
    CPresetUserBanks m_userBanks;
    CPtrArray<CString> m_sessionPresetNames;
};

} // namespace zyn
