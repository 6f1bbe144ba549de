#pragma once

#include "Core/CBridgeBase.h"
#include "Core/CIntMap.h"
#include "Core/CMemoryBlock.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CError;

// A four-letter record tag as the streams read it: the first letter in the
// lowest byte.
constexpr uint32_t typeCode(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 | uint32_t(uint8_t(letters[2])) << 16 |
           uint32_t(uint8_t(letters[3])) << 24;
}

// A store of small named items that outlive the process, one file per item.
// An item is read from the first of four places that has it: the user's
// application-data folder, the all-users folder, the library's own folder and
// the defaults embedded in the library. Changes go to the user's folder only
// and are then reported to the bridges attached under the item's name.
// Every operation takes the store's lock, so any thread may use a store.
class CApplicationData : public CBridgeBase
{
public:
    // Item type codes: the record tag of the item's file.
    static constexpr uint32_t kTypeString = typeCode("dstr"); // one stream string
    static constexpr uint32_t kTypePreset = typeCode("aprs"); // one preset
    static constexpr uint32_t kTypeList = typeCode("alst");   // a list item
    static constexpr uint32_t kTypeData = typeCode("adat");   // raw data

    // The folder below an application-data root and the subfolder of the
    // library's folder (each empty or ending in '/'), and the prefix of the
    // embedded defaults' resource names.
    CApplicationData(const char* relativeFolder, const char* moduleSubfolder, const char* resourcePrefix);
    ~CApplicationData() override;

    // The item's value, or an empty block when no place holds a readable
    // record of that type. A cached item is served from the cache (empty when
    // it was cached with another type); force reads the places again and, when
    // that fails, returns the cached value whatever its type.
    void read(const CString& name, CMemoryBlock& value, uint32_t type, bool force);

    // Caches the value and writes it to the item's file in the user's folder:
    // the record goes to a temporary file in the same folder, which then
    // replaces the old file, so a failed write leaves the old file as it was.
    // When the file was written, the bridges of the item are notified with
    // {originator, item id} on this thread, after the store's lock is left.
    // A failure is returned; the cache keeps the new value all the same.
    ZYN_MUST_CHECK CError* write(const CString& name, const CMemoryBlock& value, const void* originator, uint32_t type);

    // The text of a "dstr" item, or the default when the item is absent or empty.
    static CString readString(CApplicationData& store, const CString& name, const CString& defaultText);

    // The argument is the item name (const CString*); the key is the item's
    // id: 1, 2, 3 ... in the order in which names are first met. Null gives 0.
    int64_t channelKey(const void* argument) override;
    int32_t itemId(const CString& name);

    // Computes the user and all-users folders of the store; false when the
    // user's application-data folder is unknown (the all-users folder is
    // computed all the same). Items already read stay in the cache.
    bool computeFolders();

    // The store's lock (recursive), for a read, change and write of one item
    // that no other writer may come between. The bridges are then notified
    // while it is held: they must only post.
    CCriticalSection& updateLock() { return m_lock; }

protected:
    CCriticalSection& lock() { return m_lock; }

private:
    struct CacheEntry
    {
        uint32_t type = 0;
        CMemoryBlock value;
    };

    void computeFoldersOnce();
    // Creates the user folder on the first write; false when the store
    // cannot write (no user folder, or its creation failed).
    bool prepareWrite();
    int32_t itemIdLocked(const CString& name);
    // Reads the record from the first place that opens.
    ZYN_MUST_CHECK CError* readFromPlaces(const CString& name, CMemoryBlock& value, uint32_t type);

    CString m_relativeFolder;
    CString m_moduleSubfolder;
    CString m_userFolder;
    CString m_commonFolder;
    CString m_resourcePrefix;
    bool m_foldersComputed = false;
    bool m_userFolderTried = false;
    bool m_userFolderUsable = false;
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    int32_t m_lastItemId = 0;
    CStringMap<int32_t> m_itemIds;
    CIntMap<CacheEntry> m_cache;
};

} // namespace zyn
