#pragma once

#include "Audio/CAudioParamDataItem.h"
#include "Core/CIntMap.h"
#include "Core/COwnedPtr.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;
class CString;

// The string and raw values of a typed parameter, each an item under an id
// that the value arrays hold as a double. Ids are handed out in ascending
// order and never reused while the table lives; a value moves to another
// table only as a clone under that table's next id.
class CAudioParamData
{
public:
    // Ids read from a stream above this are refused, so that handing out the
    // next id can never run past the 32-bit range. Writers number their items
    // 1, 2, 3 ...
    static constexpr int32_t kMaxLoadedId = 1 << 30;

    CAudioParamData() = default;
    CAudioParamData(const CAudioParamData& other) { copy(other); }
    CAudioParamData& operator=(const CAudioParamData& other)
    {
        copy(other);
        return *this;
    }

    int32_t addString(const CString& text);
    int32_t addEmptyRaw();
    // A clone of the source table's item under this table's next id (the
    // source may be this table). 0, and nothing stored, when the source
    // lacks the id; handed-out ids are never below 1.
    int32_t copyItem(int32_t sourceId, const CAudioParamData& source);
    void removeItem(int32_t id);
    // Overwrites this table's item with what the source's item holds (text
    // and its width, or bytes), keeping its id and its room: no heap while
    // the new value fits. False, and nothing changed, when either item is
    // absent or their types differ.
    bool assignItem(int32_t id, int32_t sourceId, const CAudioParamData& source);
    // The text of a string item; the shared empty string for an absent id or
    // a raw item.
    const CString& getString(int32_t id) const;
    const CAudioParamDataItem* findItem(int32_t id) const;
    bool hasItem(int32_t id) const { return m_items.find(id) != nullptr; }
    void clear();
    // Takes over the other's last id and a clone of each of its items under
    // the same id.
    void copy(const CAudioParamData& other);

    int32_t lastId() const { return m_lastId; }
    int32_t itemCount() const { return m_items.count(); }
    // Gives every text item room for `bytes` bytes (terminator included).
    void reserveTextRoom(int32_t bytes);

    ZYN_MUST_CHECK CError* save(COutputStream& out) const;
    // Empties the table first: a failed load leaves what was read so far.
    ZYN_MUST_CHECK CError* load(CInputStream& in);

    // A stored double as an item id: rounded halves away from zero.
    static int32_t idOf(double value);

private:
    int32_t store(CAudioParamDataItem* item);

    int32_t m_lastId = 0;
    CIntMap<COwnedPtr<CAudioParamDataItem>> m_items;
};

} // namespace zyn
