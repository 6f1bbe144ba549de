#include "UI/CDynListPresets.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CIntegerText.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"

namespace zyn {

namespace {

// A stored bank is at least its name's count and its preset count.
constexpr int64_t kStoredBankMinBytes = 8;

CApplicationData& presetListStore(bool isGlobal)
{
    if (isGlobal)
        return CGlobalData::instance();
    return CLocalData::instance();
}

// The shown part of a preset name: after the first ':', or all of it.
CString shownPresetName(const CString& name)
{
    CString bank;
    CString preset;
    splitBankPresetName(name, bank, preset);
    return preset;
}

void copyTexts(const CPtrArray<CString>& from, CPtrArray<CString>& to)
{
    to.clear();
    to.reserve(from.count());
    for (const CString* text : from)
        to.add(new CString(*text));
}

int32_t eventInt(CAttrMap& attrs, const char* name)
{
    CAttrMap::Node* node = attrs.find(CString(name));
    return node ? CIntegerText::readOr(node->value, 0) : 0;
}

} // namespace

CDynListPresets::CDynListPresets()
{
    m_listBridge.owner = this;
}

CDynListPresets::~CDynListPresets()
{
    m_listBridge.attach(nullptr, nullptr);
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
    const CString item = getAttrString("store-name");
    if (!item.isEmpty())
        m_listBridge.attach(&presetListStore(m_isGlobalData), &item);
    CError::logAndDelete(readLists(true));
    return nullptr;
}

void CDynListPresets::deinit()
{
    m_listBridge.attach(nullptr, nullptr);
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
    return m_isShowBanks && listId == kSessionList ? m_currentProgram : -1;
}

int32_t CDynListPresets::getSubListId(int32_t listId, int32_t item)
{
    if (listId == -1)
        return kRootList;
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
        items.add(new CString(kSessionBankName));
        items.add(new CString(kFactoryBankName));
        for (const CAudioPresetBank* bank : m_userBanks)
            items.add(new CString(bank->name()));
        return;
    }
    if (listId == kSessionList || listId == kFactoryList) {
        if (!m_isFollowing)
            return;
        for (const CString* name : listId == kSessionList ? m_sessionPresetNames : m_factoryPresetNames)
            items.add(new CString(shownPresetName(*name)));
        return;
    }
    if (listId < kFirstUserList)
        return;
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
    const CAudioPresetBank& presets = *m_userBanks[bank];
    for (int32_t i = 0; i < presets.count(); ++i) {
        const CAudioPreset& preset = *presets.preset(i);
        CString text = shownPresetName(preset.name());
        if (m_isCheckRoutingCompatibility && !preset.isRoutingCompatible(m_isMidSide, m_isSidechain)) {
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
        bank = int64_t(listId) - kFirstUserList;
    }
    if (bank < 0 || bank >= m_userBanks.count())
        return nullptr;
    const CAudioPresetBank& presets = *m_userBanks[int32_t(bank)];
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
    const CString item = getAttrString("store-name");
    if (item.isEmpty())
        return nullptr;
    CMemoryBlock stored;
    presetListStore(m_isGlobalData).read(item, stored, CApplicationData::kTypeList, force);
    if (stored.isEmpty())
        return nullptr;
    // Read whole into a list of its own first: a damaged item replaces
    // nothing.
    CMemoryReader in(stored.data(), stored.size());
    int32_t count = 0;
    CError* error = in.readInt(count);
    if (!error)
        error = CAudioStreamCount::check(in, count, kStoredBankMinBytes);
    CPtrArray<CAudioPresetBank> banks;
    if (!error)
        banks.reserve(count);
    for (int32_t i = 0; !error && i < count; ++i) {
        auto* bank = new CAudioPresetBank();
        banks.add(bank);
        error = bank->read(in);
    }
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    m_userBanks.clear();
    for (CAudioPresetBank* bank : banks)
        m_userBanks.add(bank);
    banks.setCount(0);
    if (CError* sent = notifyListUpdated())
        return CError::add(sent, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
