/*
 * Two sources feed this list: names the audio registry pushes through updateRegistry, and user
 * banks that readLists pulls from the store. getItems turns the bank asked for into item texts,
 * and onActivatePreset maps a picked list id and index back to the same bank, so the two must
 * number banks alike. Changes from either source end in notifyListUpdated. initChilds starts
 * following both and deinit stops; in between, m_isFollowing tells whether m_listenerId may be
 * used with the client.
 */
#include "UI/CDynListPresets.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"

namespace zyn {

namespace {

// The target is emptied first, so the two arrays must be different objects. The strings are
// copied, which leaves the caller's array independent of the list.
void copyTexts(const CPtrArray<CString>& from, CPtrArray<CString>& to)
{
    to.clear();
    to.reserve(from.count());
    for (const CString* text : from)
        to.add(new CString(*text));
}

// A missing attribute reads as 0, as does text that is no integer. An event without "index"
// therefore means the first preset, and one without "list-id" means the root list.
int32_t eventInt(CAttrMap& attrs, const char* name)
{
    CAttrMap::Node* node = attrs.find(CString(name));
    return node ? CIntegerText::readOr(node->value, 0) : 0;
}

} // namespace

CDynListPresets::CDynListPresets() = default;

CDynListPresets::~CDynListPresets()
{
    // Repeats the step from deinit for an object that is destroyed without deinit having run.
    m_userBanks.follow(nullptr);
}

void CDynListPresets::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("activate-preset", ZYN_EVENT_DATA_THUNK(CDynListPresets, onActivatePreset));
    info.setEventHandler("shared-banks-update", ZYN_EVENT_THUNK(CDynListPresets, onSharedBanksUpdate));
}

CError* CDynListPresets::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    m_isCheckRoutingCompatibility = getAttrBool("is-check-routing-compatibility");
    m_isGlobalData = getAttrBool("is-global-data");
    m_isMidSide = getAttrBool("is-mid-side");
    m_isSidechain = getAttrBool("is-sidechain");
    m_isShowBanks = getAttrBool("is-show-banks");
    return nullptr;
}

CError* CDynListPresets::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    const CString registry = getAttrString("param-registry");
    if (!registry.isEmpty()) {
        if (CAudioInterfaceClient* client = m_client.getChecked()) {
            // The id is stored before the request goes: the registry's
            // answers may arrive while listenRegistry runs.
            m_isFollowing = true;
            client->listenRegistry(registry, this, m_listenerId);
            // A client out of ids hands out none.
            if (m_listenerId == 0)
                m_isFollowing = false;
        }
    }
    // The item has to be set before hasItem is asked, and following starts before the first read
    // so that a write in between is still noticed.
    m_userBanks.setItem(getAttrString("store-name"), m_isGlobalData);
    if (m_userBanks.hasItem())
        m_userBanks.follow(this);
    // A read error is only logged: a damaged stored list must not keep the element from being
    // built.
    CError::logAndDelete(readLists(true));
    return nullptr;
}

void CDynListPresets::deinit()
{
    // Both sources are cut off before the base class is torn down, so that neither reports to a
    // half-dismantled list. Clearing m_isFollowing also makes a second call skip the removal.
    m_userBanks.follow(nullptr);
    if (m_isFollowing) {
        if (CAudioInterfaceClient* client = m_client.get())
            client->removeRegistryListener(m_listenerId);
        m_isFollowing = false;
    }
    CObject::deinit();
}

CAudioInterfaceClient* CDynListPresets::followedClient()
{
    return m_isFollowing ? m_client.getChecked() : nullptr;
}

int32_t CDynListPresets::getActiveIndex(int32_t listId)
{
    // Only the session bank has a current program, and only the tree shape gives that bank a list
    // of its own.
    return m_isShowBanks && listId == kSessionList ? m_currentProgram : -1;
}

int32_t CDynListPresets::getSubListId(int32_t listId, int32_t item)
{
    if (listId == -1)
        return kRootList;
    // Item 0 opens list 1 (session), item 1 list 2 (factory) and item 2 list 3, the first user
    // bank. This has to match the constants and the order in which the bank names are appended.
    if (m_isShowBanks && listId == kRootList)
        return item + 1;
    return -1;
}

void CDynListPresets::getItems(int32_t listId, CPtrArray<CString>& items)
{
    if (!m_isShowBanks) {
        if (listId == kRootList && m_userBanks.count() > 0)
            getUserBankItems(listId, 0, items);
        return;
    }
    if (listId == kRootList) {
        m_userBanks.appendBankNames(items);
        return;
    }
    if (listId == kSessionList || listId == kFactoryList) {
        if (!m_isFollowing)
            return;
        for (const CString* name : listId == kSessionList ? m_sessionPresetNames : m_factoryPresetNames)
            items.add(new CString(CPresetUserBanks::shownName(*name)));
        return;
    }
    if (listId < kFirstUserList)
        return;
    // With two user banks, list 4 is bank 1, while list 5 gives bank 2, which does not exist, and
    // ends in the disabled error item below.
    const int64_t bank = int64_t(listId) - kFirstUserList;
    if (bank < m_userBanks.count()) {
        getUserBankItems(listId, int32_t(bank), items);
        return;
    }
    CString invalid("Invalid list identifier ");
    invalid.append(CString::fromInt(listId));
    items.add(new CString(invalid));
    itemState(listId, 0).isDisabled = true;
}

void CDynListPresets::getUserBankItems(int32_t listId, int32_t bank, CPtrArray<CString>& items)
{
    const CAudioPresetBank& presets = *m_userBanks.bank(bank);
    for (int32_t i = 0; i < presets.count(); ++i) {
        const CAudioPreset& preset = *presets.preset(i);
        CString text = CPresetUserBanks::shownName(preset.name());
        if (m_isCheckRoutingCompatibility && !preset.isRoutingCompatible(m_isMidSide, m_isSidechain)) {
            // The state is keyed by the preset's index in its bank, the same index
            // "activate-preset" sends back. Presets that do not fit are marked rather than left
            // out, which would shift the indices after them.
            itemState(listId, i).isDisabled = true;
            CString marked("(n/a) ");
            marked.append(text);
            text = marked;
        }
        items.add(new CString(text));
    }
}

CError* CDynListPresets::onActivatePreset(CAttrMap& attrs)
{
    // Without a registered listener there is no id to activate a preset for, so the pick is
    // dropped.
    CAudioInterfaceClient* client = followedClient();
    if (!client)
        return nullptr;
    const int32_t listId = eventInt(attrs, "list-id");
    const int32_t index = eventInt(attrs, "index");
    if (index < 0)
        return nullptr;
    // The flat list always means the first user bank.
    int64_t bank = 0;
    if (m_isShowBanks) {
        // Only the registry's banks are known by their names alone: a pick
        // beyond what it announced last asks for nothing.
        if (listId == kSessionList) {
            if (index < m_sessionPresetNames.count())
                client->setCurrentProgram(m_listenerId, index);
            return nullptr;
        }
        if (listId == kFactoryList) {
            if (index < m_factoryPresetNames.count())
                client->activateFactoryPreset(m_listenerId, index);
            return nullptr;
        }
        // Widened before subtracting, since the list id comes from an event and a very low one
        // would overflow 32 bits. The root list gives 0 - 3 = -3, which the range check below
        // refuses.
        bank = int64_t(listId) - kFirstUserList;
    }
    if (bank < 0 || bank >= m_userBanks.count())
        return nullptr;
    const CAudioPresetBank& presets = *m_userBanks.bank(int32_t(bank));
    // The banks may have been read again since the user saw the list, so the index is checked
    // against the bank as it is now.
    if (index >= presets.count())
        return nullptr;
    client->activatePreset(m_listenerId, *presets.preset(index), -1);
    return nullptr;
}

CError* CDynListPresets::onSharedBanksUpdate()
{
    CError::logAndDelete(readLists(false));
    return nullptr;
}

void CDynListPresets::updateRegistry(bool isFactory, const CString&, const CPtrArray<CString>& names, int32_t current)
{
    // The two banks are announced separately. The current program belongs to the session bank, so
    // a factory announcement leaves it as it is.
    if (isFactory) {
        copyTexts(names, m_factoryPresetNames);
    } else {
        copyTexts(names, m_sessionPresetNames);
        m_currentProgram = current;
    }
    if (CError* error = notifyListUpdated())
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

CError* CDynListPresets::readLists(bool force)
{
    // The item's name is looked up again at every read.
    const CString item = getAttrString("store-name");
    // With no name there is nothing to read, and banks read earlier stay in place.
    if (item.isEmpty())
        return nullptr;
    if (item != m_userBanks.itemName()) {
        // Renamed since: the writes of the new item are the ones to follow.
        m_userBanks.setItem(item, m_isGlobalData);
        // Before that state is reached, initChilds does the following itself.
        if (getLifeState() >= kChildsInitialized)
            m_userBanks.follow(this);
    }
    // A stored list that does not read whole changes nothing.
    bool replaced = false;
    if (CError* error = m_userBanks.read(force, &replaced))
        return CError::add(error, ZYN_HERE, getFullName());
    // The event is held back when the read replaced nothing, which spares users a needless fetch.
    if (!replaced)
        return nullptr;
    if (CError* error = notifyListUpdated())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
