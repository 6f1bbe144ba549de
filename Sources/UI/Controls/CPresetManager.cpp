// The preset manager's life, its model of banks and presets, the answers of
// the audio side and the refresh of both lists.
#include "UI/Controls/CPresetManager.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CRecordFile.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"

namespace zyn {

CPresetManager::CPresetManager() = default;

CPresetManager::~CPresetManager()
{
    // Covers a manager destroyed without deinit: the store must not keep a follower that is gone.
    m_userBanks.follow(nullptr);
}

void CPresetManager::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    // The DATA thunk goes with handlers that take the command's attributes as a CAttrMap, the
    // plain one with handlers without arguments. The choice must match the handler's signature.
    info.setEventHandler("bank-add", ZYN_EVENT_DATA_THUNK(CPresetManager, onBankAdd));
    info.setEventHandler("bank-can-rename", ZYN_EVENT_THUNK(CPresetManager, onBankCanRename));
    info.setEventHandler("bank-delete", ZYN_EVENT_THUNK(CPresetManager, onBankDelete));
    info.setEventHandler("bank-load", ZYN_EVENT_THUNK(CPresetManager, onBankLoad));
    info.setEventHandler("bank-rename", ZYN_EVENT_THUNK(CPresetManager, onBankRename));
    info.setEventHandler("bank-save", ZYN_EVENT_THUNK(CPresetManager, onBankSave));
    info.setEventHandler("perform-bank-load", ZYN_EVENT_DATA_THUNK(CPresetManager, onPerformBankLoad));
    info.setEventHandler("perform-bank-save", ZYN_EVENT_DATA_THUNK(CPresetManager, onPerformBankSave));
    info.setEventHandler("perform-preset-load", ZYN_EVENT_DATA_THUNK(CPresetManager, onPerformPresetLoad));
    info.setEventHandler("perform-preset-save", ZYN_EVENT_DATA_THUNK(CPresetManager, onPerformPresetSave));
    info.setEventHandler("preset-activate", ZYN_EVENT_THUNK(CPresetManager, onPresetActivate));
    info.setEventHandler("preset-add", ZYN_EVENT_DATA_THUNK(CPresetManager, onPresetAdd));
    info.setEventHandler("preset-can-rename", ZYN_EVENT_THUNK(CPresetManager, onPresetCanRename));
    info.setEventHandler("preset-delete", ZYN_EVENT_THUNK(CPresetManager, onPresetDelete));
    info.setEventHandler("preset-load", ZYN_EVENT_THUNK(CPresetManager, onPresetLoad));
    info.setEventHandler("preset-rename", ZYN_EVENT_THUNK(CPresetManager, onPresetRename));
    info.setEventHandler("preset-replace", ZYN_EVENT_THUNK(CPresetManager, onPresetReplace));
    info.setEventHandler("preset-save", ZYN_EVENT_THUNK(CPresetManager, onPresetSave));
    info.setEventHandler("preset-set-default", ZYN_EVENT_THUNK(CPresetManager, onPresetSetDefault));
    info.setEventHandler("preset-update", ZYN_EVENT_THUNK(CPresetManager, onPresetUpdate));
    info.setEventHandler("shared-banks-update", ZYN_EVENT_THUNK(CPresetManager, onSharedBanksUpdate));
}

// --- life ---------------------------------------------------------------------

CError* CPresetManager::init()
{
    if (CError* error = CWinDrag::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isCheckRoutingCompatibility = getAttrBool("is-check-routing-compatibility");
    m_isMidSide = getAttrBool("is-mid-side");
    m_isSidechain = getAttrBool("is-sidechain");
    m_interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_interfaceClient.isReportNotFound = true;
    if (CError* error = findObjectByAttr(m_groupSelector, CString("group-selector"), false))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isGlobalData = getAttrBool("is-global-data");
    const CString self = getFullName();
    // The manager listens to itself: its own event "on-bank-load" runs its command
    // "perform-bank-load", and so on for the other three. The handlers behind these commands take
    // the event's data.
    listenObject(self, CString("on-bank-load"), CString("perform-bank-load"));
    listenObject(self, CString("on-bank-save"), CString("perform-bank-save"));
    listenObject(self, CString("on-preset-load"), CString("perform-preset-load"));
    listenObject(self, CString("on-preset-save"), CString("perform-preset-save"));
    return nullptr;
}

CError* CPresetManager::initChilds()
{
    if (CError* error = CWinDrag::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // Makes a configured path relative to this element: "list" becomes ".list".
    auto relative = [](const CString& path) {
        CString full(".");
        full.append(path);
        return full;
    };
    const CString bankPath = getAttrString("bank-list-path");
    // A missing path, a path that finds nothing and an object that is no text view all give null.
    // For the bank list that is a valid setup; for the preset list it ends the initialization
    // below.
    m_bankList = bankPath.isEmpty() ? nullptr : dynamic_cast<CTextView*>(findObject(relative(bankPath)));
    const CString presetPath = getAttrString("preset-list-path");
    m_presetList = presetPath.isEmpty() ? nullptr : dynamic_cast<CTextView*>(findObject(relative(presetPath)));
    if (!m_presetList || !m_presetList->wrapper())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CPresetManager_initChilds_NoPresetList No preset list view found.");
    // A bank list without a wrapper counts as no bank list, because selectedBank and the refresh
    // use the wrapper without testing it.
    if (m_bankList && !m_bankList->wrapper())
        m_bankList = nullptr;
    if (m_bankList) {
        // A new bank selection changes which presets are listed, so it runs the same full refresh
        // as a new preset selection.
        listenObject(m_bankList->getFullName(), CString("selected-paragraph-changed"), CString("preset-update"));
        listenObject(m_bankList->getFullName(), CString("paragraph-text-changed"), CString("bank-rename"));
    }
    listenObject(m_presetList->getFullName(), CString("paragraph-dbl-clicked"), CString("preset-activate"));
    listenObject(m_presetList->getFullName(), CString("selected-paragraph-changed"), CString("preset-update"));
    listenObject(m_presetList->getFullName(), CString("paragraph-text-changed"), CString("preset-rename"));

    // Finds one button below a configured prefix: "buttons" and "add" give ".buttons.add". Null is
    // a normal result, for an empty prefix or a button the layout leaves out, and setButtonStates
    // skips it.
    auto button = [&](const CString& prefix, const char* name) -> CView* {
        if (prefix.isEmpty())
            return nullptr;
        CString path = relative(prefix);
        path.append(CString("."));
        path.append(CString(name));
        return dynamic_cast<CView*>(findObject(path));
    };
    const CString banks = getAttrString("bank-buttons-path");
    m_bankAddButton = button(banks, "add");
    m_bankDeleteButton = button(banks, "delete");
    m_bankLoadButton = button(banks, "load");
    m_bankSaveButton = button(banks, "save");
    const CString presets = getAttrString("preset-buttons-path");
    m_presetAddButton = button(presets, "add");
    m_presetDeleteButton = button(presets, "delete");
    m_presetReplaceButton = button(presets, "replace");
    m_presetLoadButton = button(presets, "load");
    m_presetSaveButton = button(presets, "save");
    m_presetActivateButton = button(presets, "activate");
    m_presetSetDefaultButton = button(presets, "set-default");

    const CString registry = getAttrString("param-registry");
    if (!registry.isEmpty())
        if (CAudioInterfaceClient* client = m_interfaceClient.getChecked()) {
            // The id is stored before the request goes: the registry's
            // answers may arrive while listenRegistry runs.
            m_isFollowing = true;
            client->listenRegistry(registry, this, m_registryListenerId);
            // An id of 0 means that no listener was registered. The flag is taken back, so that no
            // request is sent and deinit has nothing to remove.
            if (m_registryListenerId == 0)
                m_isFollowing = false;
        }
    m_userBanks.setItem(getAttrString("store-name"), m_isGlobalData);
    m_userBanks.follow(this);
    // A failed read is only logged: the window still opens, with the banks it holds, instead of
    // failing as a whole.
    if (CError* error = readLists(true))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    // Needed even after the read, since readLists refreshes only when it replaced the banks.
    // Without it an empty store would leave the lists unfilled and the buttons in their initial
    // state.
    if (CError* error = onPresetUpdate())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CPresetManager::deinit()
{
    // Both sources of callbacks, the store and the registry, are cut off before the base class
    // takes the view down.
    m_userBanks.follow(nullptr);
    if (m_isFollowing) {
        // The client may be gone by now, so null is accepted. The flag is cleared either way,
        // which makes a second deinit skip the removal.
        if (CAudioInterfaceClient* client = m_interfaceClient.get())
            client->removeRegistryListener(m_registryListenerId);
        m_isFollowing = false;
    }
    CWinDrag::deinit();
}

CAudioInterfaceClient* CPresetManager::followedClient()
{
    // Null while no registry is followed, even if the client itself could be found; callers must
    // test the result.
    return m_isFollowing ? m_interfaceClient.getChecked() : nullptr;
}

// --- selection ----------------------------------------------------------------

int32_t CPresetManager::selectedBank() const
{
    // Without a bank list the answer is the first user bank, so the commands need no special case.
    // With one, the list's selection is returned as it is, including a negative value for none.
    if (!m_bankList)
        return CPresetUserBanks::kFirstUserBank;
    return m_bankList->wrapper()->selectedParagraph();
}

int32_t CPresetManager::selectedUserBank() const
{
    // Converts a list row to an index into the user banks: row 2 gives 0 and row 3 gives 1, while
    // rows 0 and 1 and a negative selection give -1.
    const int32_t bank = selectedBank();
    return bank >= CPresetUserBanks::kFirstUserBank ? bank - CPresetUserBanks::kFirstUserBank : -1;
}

int32_t CPresetManager::selectedPreset() const
{
    if (!m_presetList || !isPresetListShowingItems())
        return -1;
    // An index the bank shown cannot hold (a list that keeps a paragraph of
    // its own when empty) selects nothing.
    const int32_t preset = m_presetList->wrapper()->selectedParagraph();
    // The count comes from the model, not from the list's paragraphs: with 3 presets, rows 0 to 2
    // pass and row 3 gives -1.
    const int32_t count = shownBankPresetCount();
    return preset >= 0 && preset < count ? preset : -1;
}

bool CPresetManager::isPresetListShowingItems() const
{
    if (!m_presetList || m_presetList->isNoItemsTitleShown())
        return false;
    CTextWrapper* wrapper = m_presetList->wrapper();
    // The layout is brought up to date before the paragraphs are counted; otherwise the count
    // could still describe the text from before the last change.
    wrapper->updateLayout();
    return wrapper->paragraphCount() > 0;
}

int32_t CPresetManager::shownBankPresetCount() const
{
    // Follows the same choice of bank as onPresetUpdate, since selectedPreset checks list rows
    // against this number. A change to what the refresh lists for a bank has to be made here too.
    const int32_t bank = selectedBank();
    if (m_bankList && bank == CPresetUserBanks::kSessionBank)
        return m_isFollowing ? m_sessionPresetNames.count() : 0;
    if (m_bankList && bank == CPresetUserBanks::kFactoryBank)
        return m_factoryPresetNames.count();
    if (bank < 0)
        return 0;
    // A selected row whose bank is no longer held gives null here and so counts as empty.
    const CAudioPresetBank* user = m_userBanks.bank(selectedUserBank());
    return user ? user->count() : 0;
}

int32_t CPresetManager::selectedGroup() const
{
    return m_groupSelector ? m_groupSelector->currentGroup() : -1;
}

int32_t CPresetManager::addRequest(const CPresetRequest& request)
{
    // The counter starts at -1, so the first request gets id 0. The id travels to the audio side
    // as the request's tag and comes back with the answer, where it finds the stored request
    // again.
    const int32_t id = ++m_nextRequestId;
    m_pendingRequests.findOrInsert(id)->value = request;
    return id;
}

bool CPresetManager::isOwnPreset(const CAudioPreset& preset) const
{
    CString registry;
    CString shown;
    // The registry part of the name must equal m_registryId. While that id is empty, before the
    // registry's first update, no preset counts as own, not even one whose name has no registry
    // part.
    splitBankPresetName(preset.name(), registry, shown);
    return !m_registryId.isEmpty() && registry == m_registryId;
}

// --- registry -----------------------------------------------------------------

void CPresetManager::updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                                    int32_t current)
{
    // Both kinds of update carry the id, so it is known whichever comes first. The current program
    // is taken from a session update only; a factory update leaves it alone.
    m_registryId = registryId;
    if (isFactory) {
        m_factoryPresetNames.assign(names);
        m_isMasterRegistry = true;
    } else {
        m_sessionPresetNames.assign(names);
        m_currentProgram = current;
    }
    // The callback returns nothing, so an error ends here in the log. The names are already
    // replaced by then and show at the next refresh that succeeds.
    if (CError* error = onPresetUpdate())
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

void CPresetManager::registryPresetData(uint32_t tag, const CAudioPreset& preset)
{
    // The tag is the id given by addRequest. An answer with an unknown tag, or a second answer to
    // the same request, is dropped.
    auto* node = m_pendingRequests.find(int32_t(tag));
    if (!node)
        return;
    // The request is copied before its node is erased, and erased before it is handled: the
    // reference would not outlive the node, and a failure below cannot leave the request waiting.
    const CPresetRequest request = node->value;
    m_pendingRequests.erase(node);
    // A request is meant for one purpose. The flags are tested in this order and the first one set
    // wins, so a request that also asks for a file would only be stored in the bank.
    if (request.isStoreInBank) {
        storeAnsweredPreset(request, preset);
        return;
    }
    if (request.isSetDefault) {
        writeDefaultPreset(preset);
        return;
    }
    if (!request.isSavePresetFile)
        return;
    // The preset is serialized completely before the file is touched, so an error in write leaves
    // an existing file as it was.
    CMemoryWriteBuffer out;
    if (CError* error = preset.write(out)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        return;
    }
    CMemoryBlock bytes;
    out.getData(bytes, true);
    if (CError* error = writeRecordFile(request.filePath, bytes, CAudioPreset::kRecordTag, "error-preset-save"))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

void CPresetManager::registryBankData(uint32_t tag, const CAudioPresetBank& bank)
{
    auto* node = m_pendingRequests.find(int32_t(tag));
    if (!node)
        return;
    // Works like registryPresetData, but a bank answer has one use only, the bank file. For any
    // other request the answer is consumed without effect.
    const CPresetRequest request = node->value;
    m_pendingRequests.erase(node);
    if (!request.isSaveBankFile)
        return;
    if (CError* error = writeBankFile(request.filePath, bank))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

void CPresetManager::storeAnsweredPreset(const CPresetRequest& request, const CAudioPreset& preset)
{
    // A new entry is named after the registry and the configured default, joined by a colon: id
    // "abc" and default name "Init" give "abc:Init". The name the answer carries is not used.
    CString newName = m_registryId;
    newName.append(CString(":"));
    newName.append(getAttrString("defpresetname"));
    int32_t stored = -1;
    // An insert goes before the preset selected when the answer comes, as
    // long as the list still shows the bank asked for; a selection in
    // another bank says nothing of this one, so the request's own then holds.
    const int32_t insertBefore = selectedUserBank() == request.bankIndex ? selectedPreset() : request.presetIndex;
    // The callback sees the banks as stored, which another editor may have changed since the
    // request. Returning false leaves them unstored and keeps stored at -1, which ends the method
    // below.
    updateBanks([&](CPtrArray<CAudioPresetBank>& banks) {
        // Without a bank list the first preset also makes the first bank.
        if (!m_bankList && banks.count() == 0 && request.bankIndex == 0 && request.bankName.isEmpty())
            banks.add(new CAudioPresetBank());
        // The bank asked for, still under the name it had then.
        if (request.bankIndex < 0 || request.bankIndex >= banks.count())
            return false;
        // The index alone is not enough: if the request was for bank 1 of A, B, C and A was
        // deleted since, index 1 now holds C. The names differ and nothing is stored.
        CAudioPresetBank* bank = banks[request.bankIndex];
        if (bank->name() != request.bankName)
            return false;
        const int32_t count = bank->count();
        if (request.isReplaceSelected) {
            // Only the preset the user confirmed: the same place, the same
            // name. Anything else stores nothing.
            const int32_t at = request.presetIndex;
            // The range is tested before the preset is read. An empty requested name is refused as
            // well, since it could not tell one unnamed preset from another.
            if (at < 0 || at >= count || bank->preset(at)->name() != request.presetName || request.presetName.isEmpty())
                return false;
            // The name is set after assign, so the entry keeps the name the user confirmed,
            // whatever name the answer carries.
            bank->preset(at)->assign(preset);
            bank->preset(at)->setName(request.presetName);
            stored = at;
            return true;
        }
        // With 4 presets and insertBefore 1, the new one takes index 1 and the old one there moves
        // to 2. With insertBefore at -1, or without the insert flag, it goes to index 4, the end.
        const bool insert = request.isInsertAtSelection && insertBefore >= 0 && insertBefore < count;
        const int32_t at = insert ? insertBefore : count;
        CAudioPreset* made = bank->insertPreset(at);
        made->assign(preset);
        made->setName(newName);
        stored = at;
        return true;
    });
    // The new entry is selected, and named at once, only where the user
    // still looks: after a pick of another bank the list shows that bank,
    // whose preset at the same index is not the one added.
    if (stored < 0 || selectedUserBank() != request.bankIndex)
        return;
    // Runs after updateBanks, because the index refers to the banks with the new entry in them.
    selectAndShow(m_presetList, stored);
    // A replaced preset keeps its name, so only an added one is offered for renaming. The flag is
    // used up by the next onPresetUpdate that gets as far as the renames.
    if (!request.isReplaceSelected)
        m_renameNewPresetPending = true;
}

void CPresetManager::writeDefaultPreset(const CAudioPreset& preset)
{
    // The plug-in controls follow the product's item, and take only the
    // master registry's presets: another registry's preset never goes there.
    if (!m_isMasterRegistry || !isOwnPreset(preset))
        return;
    // Serialized into memory first: if that fails, the default preset stored so far stays.
    CMemoryWriteBuffer out;
    if (CError* error = preset.write(out)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        return;
    }
    CMemoryBlock bytes;
    out.getData(bytes, true);
    if (CError* error =
            CLocalData::instance().write(CString("default-preset"), bytes, this, CApplicationData::kTypePreset))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

// --- model --------------------------------------------------------------------

CError* CPresetManager::storeLists()
{
    if (CError* error = m_userBanks.write(this))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPresetManager::readLists(bool forceReload)
{
    bool replaced = false;
    // The read reports whether it replaced the banks. If it did not, the lists are left alone,
    // which also spares the user's view an unneeded rebuild.
    if (CError* error = m_userBanks.read(forceReload, &replaced))
        return CError::add(error, ZYN_HERE, getFullName());
    if (!replaced)
        return nullptr;
    if (CError* error = onPresetUpdate())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CPresetManager::updateBanks(const std::function<bool(CPtrArray<CAudioPresetBank>&)>& change)
{
    // The callback decides by its result whether there is a change to store. On success nothing is
    // refreshed here, because the store's notification leads to onSharedBanksUpdate; only the
    // failure path has to refresh by itself.
    CError* error = m_userBanks.update(this, change);
    if (!error)
        return;
    CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    // No store notification follows: the lists show what this editor now
    // holds, and the user learns that it was not stored.
    if (CError* shown = onPresetUpdate())
        CError::logAndDelete(CError::add(shown, ZYN_HERE, getFullName()));
    if (CError* shown = runErrorEvent("error-banks-store"))
        CError::logAndDelete(CError::add(shown, ZYN_HERE, getFullName()));
}

CError* CPresetManager::onSharedBanksUpdate()
{
    // The error is logged and not returned, so a damaged item does not fail the command; the banks
    // held so far stay in use.
    if (CError* error = readLists(false))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    return nullptr;
}

void CPresetManager::getUserBankPresetNames(int32_t bank, CPtrArray<CString>& names) const
{
    // The names are appended, so the caller passes an empty array to get one bank alone. The three
    // routing flags are those read in init.
    m_userBanks.appendPresetNames(bank, m_isCheckRoutingCompatibility, m_isMidSide, m_isSidechain, names);
}

void CPresetManager::selectAndShow(CTextView* list, int32_t paragraph)
{
    if (!list)
        return;
    // The selection is set first, since the scroll goes to whatever is selected.
    list->wrapper()->setSelectedParagraph(paragraph);
    list->scrollToSelection(1.0);
}

// --- refresh ------------------------------------------------------------------

CError* CPresetManager::fillList(CTextView* list, const CPtrArray<CString>& names)
{
    CValueList* values = list->valueList().get();
    if (!values)
        return nullptr;
    // The values go in before the selection is clamped, because the clamp needs the new length:
    // with row 4 selected and 5 names cut to 4, the selection would point past the end.
    if (CError* error = values->setValues(names))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = list->clampSelectedParagraph(false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPresetManager::onPresetUpdate()
{
    // Until the preset list and its values exist there is nothing to fill, and that is no error.
    // The pending renames stay set for a later call.
    if (!m_presetList || !m_presetList->valueList().get())
        return nullptr;
    // The mark of the current program belongs to the session bank. It is removed first and set
    // again only if that bank is shown; otherwise it would stay on the same row of another bank.
    m_presetList->wrapper()->setActiveParagraph(-1);
    const bool hasBankList = m_bankList && m_bankList->valueList().get();
    if (hasBankList) {
        CPtrArray<CString> banks;
        m_userBanks.appendBankNames(banks);
        // The bank list is filled before its selection is read below: a deleted bank may move the
        // selection, and the presets must be those of the bank selected after that.
        if (CError* error = fillList(m_bankList, banks))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    CPtrArray<CString> presets;
    bool isSessionShown = false;
    if (!hasBankList) {
        getUserBankPresetNames(0, presets);
    } else {
        const int32_t bank = m_bankList->wrapper()->selectedParagraph();
        if (bank >= CPresetUserBanks::kFirstUserBank) {
            getUserBankPresetNames(bank - CPresetUserBanks::kFirstUserBank, presets);
        } else if (!m_isFollowing) {
            // No registry: its two banks are empty.
        } else if (bank == CPresetUserBanks::kFactoryBank) {
            // The array owns the new strings. Names arrive with their registry part and are listed
            // in their shown form, in unchanged order, so a row is also the index that
            // requestListedPreset sends.
            for (const CString* name : m_factoryPresetNames)
                presets.add(new CString(CPresetUserBanks::shownName(*name)));
        } else {
            for (const CString* name : m_sessionPresetNames)
                presets.add(new CString(CPresetUserBanks::shownName(*name)));
            isSessionShown = true;
        }
    }
    if (CError* error = fillList(m_presetList, presets))
        return CError::add(error, ZYN_HERE, getFullName());
    // Set after the list is filled, since the row must exist to be marked.
    if (isSessionShown)
        m_presetList->wrapper()->setActiveParagraph(m_currentProgram);
    // Has to follow both fills, because the buttons depend on the selections as clamped.
    setButtonStates();
    if (m_renameNewBankPending) {
        // The flag is cleared before the rename begins, so neither a refresh caused by the rename
        // nor a failure in it starts the rename a second time. Without a bank list the flag is
        // simply dropped.
        m_renameNewBankPending = false;
        if (m_bankList)
            if (CError* error = m_bankList->beginParagraphRename(-1, true))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    // Comes last, when the new preset is in the list and selected; an earlier start would be
    // disturbed by the filling above.
    if (m_renameNewPresetPending) {
        m_renameNewPresetPending = false;
        if (CError* error = m_presetList->beginParagraphRename(-1, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

void CPresetManager::setButtonStates()
{
    const int32_t bank = selectedBank();
    const bool isUser = bank >= CPresetUserBanks::kFirstUserBank;
    // Matters for the preset load button only. In a user bank it is enabled even with no preset
    // selected, in the session bank it needs a selected preset, and in the factory bank it is
    // disabled with or without one.
    const bool isFactory = m_bankList && bank == CPresetUserBanks::kFactoryBank;
    const bool hasPreset = selectedPreset() >= 0;
    // The second argument says disabled, not enabled, hence the negated conditions below. A
    // failure at one button is logged and the others are still set.
    auto set = [this](CView* button, bool disabled) {
        if (button)
            if (CError* error = button->setDisabled(disabled))
                CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    };
    set(m_bankAddButton, false);
    set(m_bankLoadButton, false);
    set(m_bankSaveButton, false);
    set(m_bankDeleteButton, !isUser);
    set(m_presetAddButton, !isUser);
    set(m_presetDeleteButton, !(isUser && hasPreset));
    set(m_presetReplaceButton, !(isUser && hasPreset));
    set(m_presetLoadButton, !isUser && (!hasPreset || isFactory));
    set(m_presetSaveButton, !hasPreset);
    set(m_presetActivateButton, !hasPreset);
    set(m_presetSetDefaultButton, !hasPreset);
}

// --- files and requests ---------------------------------------------------------

bool CPresetManager::chosenFilePath(CAttrMap& attrs, CString& path)
{
    // A missing attribute is added to the map by the lookup and reads as empty, which refuses the
    // answer. Both kinds of slash are refused on every platform.
    const CString name = attrs.findOrInsertCStr("filename")->value.toText();
    if (name.isEmpty() || name.find('/') >= 0 || name.find('\\') >= 0)
        return false;
    // The two parts are joined without a separator, so "path" has to end with one: "/music/" and
    // "a.bank" give "/music/a.bank". The output is written only once the name is accepted.
    path = attrs.findOrInsertCStr("path")->value.toText();
    path.append(name);
    return true;
}

bool CPresetManager::readRecordFile(const CString& path, uint32_t tag,
                                    const std::function<CError*(CMemoryReader&)>& parse)
{
    CMemoryBlock payload;
    CError* failure = CRecordFile::read(path, payload, tag);
    // parse runs only on a record that was read without error. The reader works on the payload's
    // memory, so parse must not keep the reader or pointers into it.
    if (!failure) {
        CMemoryReader in(payload.data(), payload.size());
        failure = parse(in);
    }
    // The error popup is the report.
    const bool isRead = !failure;
    // The error object is owned here and is dropped once it has become the bool; the caller has to
    // tell the user when false comes back.
    delete failure;
    return isRead;
}

CError* CPresetManager::writeRecordFile(const CString& path, const CMemoryBlock& bytes, uint32_t tag,
                                        const char* errorEvent)
{
    // After a failed write the result is that of the error event. A null result therefore means
    // that the failure was dealt with, not that the file was written.
    if (CError* error = CRecordFile::write(path, bytes, tag)) {
        // The popup is the report; the old file, if any, is whole.
        delete error;
        return runErrorEvent(errorEvent);
    }
    return nullptr;
}

void CPresetManager::requestListedPreset(int32_t bank, int32_t preset, const CPresetRequest& request)
{
    CAudioInterfaceClient* client = followedClient();
    // Any bank other than the factory bank is taken as the session bank, so callers must not pass
    // a user bank.
    const bool isFactory = bank == CPresetUserBanks::kFactoryBank;
    const int32_t count = isFactory ? m_factoryPresetNames.count() : m_sessionPresetNames.count();
    // Tested before the request is kept: one that is never sent would get no answer and stay
    // pending.
    if (!client || preset < 0 || preset >= count)
        return;
    // The request is registered before it is sent, so that an answer arriving during the call
    // already finds it.
    const int32_t id = addRequest(request);
    client->requestPreset(m_registryListenerId, uint32_t(id), isFactory, uint32_t(preset), uint32_t(-1));
}

bool CPresetManager::isSameEntry(const CPtrArray<CAudioPresetBank>& banks, int32_t bank, const CString& bankName,
                                 int32_t preset, const CString& presetName)
{
    // The range is tested before the bank is read. For held bank 1 "Live", preset 2 "Pad", the
    // result is true only if the stored bank 1 is still "Live" and its preset 2 still "Pad".
    if (bank < 0 || bank >= banks.count() || banks[bank]->name() != bankName)
        return false;
    // A negative preset asks about the bank alone, and presetName is then ignored.
    if (preset < 0)
        return true;
    return preset < banks[bank]->count() && banks[bank]->preset(preset)->name() == presetName;
}

CError* CPresetManager::runErrorEvent(const char* event)
{
    if (CError* error = runCommand(CString(event), nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
