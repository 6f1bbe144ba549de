#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CPresetListBridge.h"

#include <cstdint>
#include <functional>

namespace zyn {

class CApplicationData;
class CAudioPresetBank;
class CError;
class CMemoryBlock;
class CObject;

// The user banks of one application-data item (tag "alst": a u32 bank
// count, then each bank's record), shared by every editor of the process
// that shows them. Every list of banks shows them in one order: the
// registry's session bank, its factory bank, then these user banks.
//
// The item is outside input: its counts are checked against the bytes that
// remain, the bank count is capped, and a damaged item is read into a list
// of its own and replaces nothing. User-interface thread only, apart from
// the store, which locks itself.
class CPresetUserBanks
{
public:
    // Paragraph indexes of a bank list.
    static constexpr int32_t kSessionBank = 0;
    static constexpr int32_t kFactoryBank = 1;
    static constexpr int32_t kFirstUserBank = 2;
    // More user banks than anyone keeps: an item claiming more is damaged.
    static constexpr int32_t kMaxBanks = 4096;

    CPresetUserBanks() = default;
    ~CPresetUserBanks();
    CPresetUserBanks(const CPresetUserBanks&) = delete;
    CPresetUserBanks& operator=(const CPresetUserBanks&) = delete;

    // The item and its store (the global one, shared by every product of
    // the maker, or this product's); an empty name stores nothing.
    void setItem(const CString& name, bool isGlobal);
    // From now on every write of the item by any editor posts
    // "shared-banks-update" to the owner; null stops that.
    void follow(CObject* owner);

    bool hasItem() const { return !m_itemName.isEmpty(); }
    const CString& itemName() const { return m_itemName; }
    bool isGlobal() const { return m_isGlobal; }
    CApplicationData& store() const;

    // Reads the item (forceReload: from its files again, not the cache).
    // Nothing stored, or no item: the banks stay and replaced is false. A
    // damaged item: an error, and the banks stay.
    ZYN_MUST_CHECK CError* read(bool forceReload, bool* replaced = nullptr);
    // Stores the banks as the item; nothing without an item.
    ZYN_MUST_CHECK CError* write(const void* originator);
    // Reads the item, lets change alter the banks and stores them, all under
    // the store's lock, so that a change another editor stored meanwhile is
    // built upon, never lost. change works on the banks as stored (or, when
    // nothing readable is stored, as held); it returns false to store
    // nothing. Without an item the held banks are changed and nothing is
    // stored.
    ZYN_MUST_CHECK CError* update(const void* originator,
                                  const std::function<bool(CPtrArray<CAudioPresetBank>&)>& change);

    int32_t count() const { return m_banks.count(); }
    // The user bank at the index; null outside.
    CAudioPresetBank* bank(int32_t index) const;
    CPtrArray<CAudioPresetBank>& banks() { return m_banks; }
    const CPtrArray<CAudioPresetBank>& banks() const { return m_banks; }

    // "Session Bank", "Factory ROM", then the user banks' names.
    void appendBankNames(CPtrArray<CString>& names) const;
    // The shown names of a user bank's presets, none for an index outside.
    // With checkRouting, a preset the routing cannot take shows as "[N/A]",
    // "(n/a) " and its name.
    void appendPresetNames(int32_t userBank, bool checkRouting, bool isMidSide, bool isSidechain,
                           CPtrArray<CString>& names) const;
    // What lists show of a full preset name: the part after the first ':'.
    static CString shownName(const CString& fullName);

    // The item's content to banks, and back.
    ZYN_MUST_CHECK static CError* parse(const CMemoryBlock& bytes, CPtrArray<CAudioPresetBank>& banks);
    ZYN_MUST_CHECK static CError* serialise(const CPtrArray<CAudioPresetBank>& banks, CMemoryBlock& bytes);

private:
    CString m_itemName;
    bool m_isGlobal = false;
    CPtrArray<CAudioPresetBank> m_banks;
    CPresetListBridge m_bridge;
};

} // namespace zyn
