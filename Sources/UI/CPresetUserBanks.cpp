/*
 * Moves a list of user banks between memory and one stored item. Reading goes from the store
 * through parse into a temporary list, whose banks then move into m_banks; writing goes from
 * m_banks through serialise back to the store. An update runs both directions around the caller's
 * change under one lock. The item is chosen with setItem before follow, read or write are of use,
 * as without a name these leave the store alone.
 */
#include "UI/CPresetUserBanks.h"

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CCriticalSection.h"
#include "UI/CListText.h"

namespace zyn {

namespace {

// A bank record holds its name's byte count and its preset count at least.
constexpr int64_t kMinBankBytes = 8;

} // namespace

CPresetUserBanks::~CPresetUserBanks()
{
    m_bridge.attach(nullptr, nullptr);
    m_bridge.owner = nullptr;
}

void CPresetUserBanks::setItem(const CString& name, bool isGlobal)
{
    m_itemName = name;
    m_isGlobal = isGlobal;
}

CApplicationData& CPresetUserBanks::store() const
{
    if (m_isGlobal)
        return CGlobalData::instance();
    return CLocalData::instance();
}

void CPresetUserBanks::follow(CObject* owner)
{
    // The bridge is detached before its owner changes, so it is never attached while the owner is
    // being swapped. The store and the item name are picked here, so setItem has to come first.
    m_bridge.attach(nullptr, nullptr);
    m_bridge.owner = owner;
    if (owner && hasItem())
        m_bridge.attach(&store(), &m_itemName);
}

CAudioPresetBank* CPresetUserBanks::bank(int32_t index) const
{
    return index >= 0 && index < m_banks.count() ? m_banks[index] : nullptr;
}

CError* CPresetUserBanks::parse(const CMemoryBlock& bytes, CPtrArray<CAudioPresetBank>& banks)
{
    banks.clear();
    CMemoryReader in(bytes.data(), bytes.size());
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    // The count is checked before any memory is reserved for it. With 20 bytes left and at least 8
    // per bank, no more than 2 banks can fit, so a count of 3 is refused.
    CError* countError = CAudioStreamCount::check(in, count, kMinBankBytes);
    if (countError || count > kMaxBanks) {
        delete countError;
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CPresetUserBanks_parse_InvalidCount Invalid bank count %1 in a bank list.",
                           CString::fromInt(count));
    }
    banks.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        // The bank joins the list before it is read, so the list already holds it if reading
        // fails. On such an error the caller's list is left partly filled.
        CAudioPresetBank* bank = banks.add(new CAudioPresetBank());
        if (CError* e = bank->read(in))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

CError* CPresetUserBanks::serialise(const CPtrArray<CAudioPresetBank>& banks, CMemoryBlock& bytes)
{
    CMemoryWriteBuffer out;
    // The first failing write ends the loop, and bytes is then left untouched.
    CError* e = out.writeInt(uint32_t(banks.count()));
    for (int32_t i = 0; i < banks.count() && !e; ++i)
        e = banks[i]->write(out);
    if (e)
        return CError::add(e, ZYN_HERE);
    out.getData(bytes, true);
    return nullptr;
}

CError* CPresetUserBanks::read(bool forceReload, bool* replaced)
{
    if (replaced)
        *replaced = false;
    if (!hasItem())
        return nullptr;
    CMemoryBlock stored;
    store().read(m_itemName, stored, CApplicationData::kTypeList, forceReload);
    if (stored.isEmpty())
        return nullptr;
    // Read aside first: a damaged item must not cost the banks held.
    CPtrArray<CAudioPresetBank> fresh;
    if (CError* e = parse(stored, fresh))
        return CError::add(e, ZYN_HERE, m_itemName);
    // The old banks are replaced only after the whole item parsed, so pointers obtained from
    // bank() must be fetched again after a successful read.
    m_banks.clear();
    for (CAudioPresetBank* bank : fresh)
        m_banks.add(bank);
    // The banks now belong to m_banks; fresh has to forget its pointers, or both lists would hold
    // the same objects.
    fresh.setCount(0);
    if (replaced)
        *replaced = true;
    return nullptr;
}

CError* CPresetUserBanks::write(const void* originator)
{
    if (!hasItem())
        return nullptr;
    CMemoryBlock bytes;
    if (CError* e = serialise(m_banks, bytes))
        return CError::add(e, ZYN_HERE, m_itemName);
    if (CError* e = store().write(m_itemName, bytes, originator, CApplicationData::kTypeList))
        return CError::add(e, ZYN_HERE, m_itemName);
    return nullptr;
}

CError* CPresetUserBanks::update(const void* originator,
                                 const std::function<bool(CPtrArray<CAudioPresetBank>&)>& change)
{
    if (!hasItem()) {
        change(m_banks);
        return nullptr;
    }
    // The lock spans the read, the change and the write, so no other update of the same store can
    // slip in between them.
    CCriticalSectionLock hold(store().updateLock());
    // What another editor stored meanwhile is the base; a damaged item
    // leaves the banks held as the base and is overwritten.
    if (CError* e = read(false))
        CError::logAndDelete(e);
    // On false the banks keep what was just read, along with anything change did to them; only the
    // write is skipped.
    if (!change(m_banks))
        return nullptr;
    if (CError* e = write(originator))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

void CPresetUserBanks::appendBankNames(CPtrArray<CString>& names) const
{
    // The two fixed names fill positions 0 and 1, so user bank 0 lands at kFirstUserBank, which is
    // 2.
    names.add(new CString("Session Bank"));
    names.add(new CString("Factory ROM"));
    for (const CAudioPresetBank* bank : m_banks)
        names.add(new CString(bank->name()));
}

CString CPresetUserBanks::shownName(const CString& fullName)
{
    CString registry;
    CString shown;
    splitBankPresetName(fullName, registry, shown);
    return shown;
}

void CPresetUserBanks::appendPresetNames(int32_t userBank, bool checkRouting, bool isMidSide, bool isSidechain,
                                         CPtrArray<CString>& names) const
{
    // The index counts user banks only, so an entry at position 3 of the bank list is user bank 1
    // here.
    const CAudioPresetBank* source = bank(userBank);
    if (!source)
        return;
    for (int32_t i = 0; i < source->count(); ++i) {
        const CAudioPreset* preset = source->preset(i);
        CString shown = shownName(preset->name());
        if (checkRouting && !preset->isRoutingCompatible(isMidSide, isSidechain)) {
            CString marked("(n/a) ");
            marked.append(shown);
            shown = stripNotAvailableMarker(marked, false);
        }
        names.add(new CString(shown));
    }
}

} // namespace zyn
