/*
 * Keeps one map from resource names to byte ranges, built on first use and shared by the whole
 * process. fill reads the four count bytes at the head of a record and stores a pointer to the
 * bytes behind them; find hands out that pointer and the size.
 */
#include "Core/CResourceMap.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CStringMap.h"

namespace zyn {

namespace {

CStringMap<CResourceMap::SPayload>& theMap()
{
    static CStringMap<CResourceMap::SPayload> map;
    return map;
}

// The record's count: 32-bit little-endian, read byte by byte because the
// record has no alignment.
uint32_t recordCount(const unsigned char* record)
{
    // Widened before shifting, so a high top byte cannot reach a sign bit; bytes 16, 1, 0, 0 give
    // 16 + 256 = 272.
    return uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 | uint32_t(record[3]) << 24;
}

} // namespace

CError* CResourceMap::fill(const ResourceDirectoryEntry* directory)
{
    CError* error = nullptr;
    CStringMap<SPayload>& map = theMap();
    int32_t index = 0;
    for (const ResourceDirectoryEntry* entry = directory; entry && entry->record; ++entry, ++index) {
        if (!entry->name) {
            error = CError::add(error, ZYN_HERE, CString(),
                                CString("@zynstr_CResourceMap_fill_NoName Resource directory entry %1 has no name."),
                                CString::fromInt(index));
            continue;
        }
        const CString name(entry->name);
        const uint32_t count = recordCount(entry->record);
        if (count > uint32_t(INT32_MAX)) {
            error = CError::add(error, ZYN_HERE, CString(),
                                CString("@zynstr_CResourceMap_fill_InvalidSize Invalid size %1 of resource '%2'."),
                                CDecimalText::fromUnsigned(count), name);
            continue;
        }
        // The payload bytes are not copied, so the directory's records must outlive every use of
        // the map.
        map.findOrInsert(name)->value = SPayload{entry->record + 4, int32_t(count)};
    }
    return error;
}

bool CResourceMap::find(const CString& name, SPayload& payload)
{
    const auto* node = theMap().find(name);
    if (!node)
        return false;
    payload = node->value;
    return true;
}

} // namespace zyn
