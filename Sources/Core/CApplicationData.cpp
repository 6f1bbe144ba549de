/*
 * Keeps named items in a memory cache backed by one file per item. A read takes the lock, makes
 * sure the folders are known, turns the name into an id and looks that id up in the cache; only a
 * miss or a forced read goes on to the places on disk and the embedded defaults. A write updates
 * the cache, then the file in the user folder, and notifies the bridges under the same id. The
 * folder flags, the id map and the cache are shared state under one recursive lock, which methods
 * holding it may take again through each other.
 */
#include "Core/CApplicationData.h"

#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CRecordFile.h"
#include "Core/CResourceMap.h"
#include "Core/CResourceReader.h"
#include "Core/CSystem.h"
#include "Platform/CAppDataFolders.h"

#include <string>

namespace zyn {

namespace {

// The system's folder name as a 16-bit text with '/' separators.
CString folderText(const std::u16string& folder)
{
    // The text is made 16-bit and given its full length before the loop writes units into it by
    // index. A folder "C:\Data" comes out as "C:/Data".
    CString text;
    text.widen();
    text.resize(int32_t(folder.size()), false);
    for (size_t i = 0; i < folder.size(); ++i)
        text.wchars()[i] = folder[i] == u'\\' ? u'/' : folder[i];
    return text;
}

CString joined(const CString& a, const CString& b)
{
    CString text = a;
    text.append(b);
    return text;
}

} // namespace

CApplicationData::CApplicationData(const char* relativeFolder, const char* moduleSubfolder, const char* resourcePrefix)
    : m_relativeFolder(relativeFolder), m_moduleSubfolder(moduleSubfolder), m_resourcePrefix(resourcePrefix)
{
}

CApplicationData::~CApplicationData() = default;

// The relative folder is empty or ends in '/', so an item name can be appended directly: root
// "C:\Data", relative folder "Zyn/" and item "a" give "C:/Data/Zyn/a".
bool CApplicationData::computeFolders()
{
    CCriticalSectionLock hold(m_lock);
    // The all-users folder is kept even without a user folder, so that
    // reads still find the items there.
    std::u16string common;
    m_commonFolder = CAppDataFolders::common(common) ? folderText(common) : CString();
    if (!m_commonFolder.isEmpty()) {
        m_commonFolder.append(CString("/"));
        m_commonFolder.append(m_relativeFolder);
    }
    std::u16string user;
    // Leaving here changes neither the user folder nor the flags; computeFoldersOnce relies on
    // this and sets the flags for a failed first attempt itself.
    if (!CAppDataFolders::user(user))
        return false;
    m_userFolder = folderText(user);
    m_userFolder.append(CString("/"));
    m_userFolder.append(m_relativeFolder);
    // Folders computed anew may name another place: the next write creates
    // the user folder there.
    m_foldersComputed = true;
    m_userFolderTried = false;
    return true;
}

void CApplicationData::computeFoldersOnce()
{
    if (m_foldersComputed)
        return;
    // Set before the attempt because a failed computeFolders does not set it; otherwise every read
    // and write would ask the system again.
    m_foldersComputed = true;
    if (!computeFolders()) {
        // Marked as tried and unusable, so prepareWrite refuses without creating a path. A later
        // successful computeFolders clears the tried flag and makes writing possible again.
        m_userFolderTried = true;
        m_userFolderUsable = false;
    }
}

bool CApplicationData::prepareWrite()
{
    computeFoldersOnce();
    // The outcome of the creation is remembered, failure included, and is not retried until
    // computeFolders succeeds again.
    if (!m_userFolderTried) {
        m_userFolderTried = true;
        m_userFolderUsable = m_userFolder.createPath();
    }
    return m_userFolderUsable;
}

int64_t CApplicationData::channelKey(const void* argument)
{
    return argument ? itemId(*static_cast<const CString*>(argument)) : 0;
}

int32_t CApplicationData::itemId(const CString& name)
{
    CCriticalSectionLock hold(m_lock);
    return itemIdLocked(name);
}

int32_t CApplicationData::itemIdLocked(const CString& name)
{
    bool inserted = false;
    auto* node = m_itemIds.findOrInsert(name, &inserted);
    // The counter is raised before use, so the first name gets 1 and 0 stays free for channelKey's
    // null argument.
    if (inserted)
        node->value = ++m_lastItemId;
    return node->value;
}

CError* CApplicationData::readFromPlaces(const CString& name, CMemoryBlock& value, uint32_t type)
{
    // Filled in order of precedence and without gaps: a place with no folder or no resource takes
    // no slot, so at most four are used.
    CString places[4];
    int32_t count = 0;
    if (!m_userFolder.isEmpty())
        places[count++] = joined(m_userFolder, name);
    if (!m_commonFolder.isEmpty())
        places[count++] = joined(m_commonFolder, name);
    if (!CSystem::moduleFolder().isEmpty())
        places[count++] = joined(joined(CSystem::moduleFolder(), m_moduleSubfolder), name);
    // Only the embedded resource itself: the reader would take any other
    // name for a file in the current directory.
    const CString resource = joined(m_resourcePrefix, name);
    CResourceMap::SPayload payload;
    if (CResourceMap::find(resource, payload))
        places[count++] = resource;

    CResourceReader reader;
    for (int32_t i = 0; i < count; ++i) {
        CError* e = reader.open(places[i]);
        if (!e) {
            // A place that opens decides: a damaged record there is not skipped.
            if (CError* readError = reader.readCompressedData(value, type))
                return CError::add(readError, ZYN_HERE);
            return nullptr;
        }
        // A failed open only means trying the next place, so its error is dropped here.
        delete e;
    }
    return CError::add(nullptr, ZYN_HERE, CString(),
                       CString("@zynstr_CApplicationData_read_NotFound Application data item '%1' was not found."), name);
}

void CApplicationData::read(const CString& name, CMemoryBlock& value, uint32_t type, bool force)
{
    CCriticalSectionLock hold(m_lock);
    // Reads go on without a user folder: the other places, the embedded
    // defaults among them, do not depend on it.
    computeFoldersOnce();
    const int32_t id = itemIdLocked(name);
    auto* cached = m_cache.find(id);
    if (cached && !force) {
        if (cached->value.type == type)
            value = cached->value.value;
        else
            value.clear();
        return;
    }
    // A missing or unreadable item is expected: callers use their defaults.
    if (CError* e = readFromPlaces(name, value, type)) {
        // Failures are not cached: the next read of a missing item searches the places again and
        // finds one that has appeared since.
        delete e;
        if (force && cached)
            value = cached->value.value;
        else
            value.clear();
        return;
    }
    CacheEntry& entry = m_cache.findOrInsert(id)->value;
    entry.type = type;
    entry.value = value;
}

CError* CApplicationData::write(const CString& name, const CMemoryBlock& value, const void* originator, uint32_t type)
{
    CBridgeNotification notification;
    notification.originator = originator;
    {
        CCriticalSectionLock hold(m_lock);
        if (!prepareWrite())
            return CError::add(nullptr, ZYN_HERE, CString(),
                               CString("@zynstr_CApplicationData_write_NoFolder Unable to store application data item '%1': no usable folder '%2'."),
                               name, m_userFolder);
        const int32_t id = itemIdLocked(name);
        CacheEntry& entry = m_cache.findOrInsert(id)->value;
        entry.type = type;
        entry.value = value;
        if (CError* e = CRecordFile::write(joined(m_userFolder, name), value, type))
            return CError::add(e, ZYN_HERE);
        notification.channelKey = id;
    }
    // Reached only after the file was written, and outside the block so that this call's hold on
    // the lock has ended.
    notify(&notification);
    return nullptr;
}

CString CApplicationData::readString(CApplicationData& store, const CString& name, const CString& defaultText)
{
    CMemoryBlock value;
    store.read(name, value, kTypeString, false);
    // An absent item, an unreadable one and one cached under another type all arrive here as an
    // empty block.
    if (value.isEmpty())
        return defaultText;
    CString text;
    CMemoryReader reader(value.data(), value.size());
    if (CError* e = reader.readString(text))
        CError::logAndDelete(e);
    return text;
}

} // namespace zyn
