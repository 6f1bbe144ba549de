/*
 * Keeps text and raw byte items in a map from integer id to owned item, so that value arrays can
 * refer to them by number. New items, added or cloned from a table, go through one private step
 * that takes the next id and hands the item to the map. Saving writes the items one after another,
 * and loading rebuilds them and raises the last id to the highest one read, so that later
 * additions land above them.
 */
#include "Audio/CAudioParamData.h"

#include "Audio/CAudioParamDataItemRaw.h"
#include "Audio/CAudioParamDataItemString.h"
#include "Audio/CAudioRound.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace zyn {

int32_t CAudioParamData::idOf(double value)
{
    // Rounding keeps an id that arithmetic left slightly off: 2.9999 gives 3, where a plain cast
    // would give 2.
    return CAudioRound::toInt32(value);
}

int32_t CAudioParamData::store(CAudioParamDataItem* item)
{
    // Counting up before use makes the first id 1, which leaves 0 free as copyItem's answer for a
    // missing source.
    ++m_lastId;
    m_items.findOrInsert(m_lastId)->value.reset(item);
    return m_lastId;
}

int32_t CAudioParamData::addString(const CString& text)
{
    return store(new CAudioParamDataItemString(text));
}

int32_t CAudioParamData::addEmptyRaw()
{
    return store(new CAudioParamDataItemRaw());
}

int32_t CAudioParamData::copyItem(int32_t sourceId, const CAudioParamData& source)
{
    const CAudioParamDataItem* item = source.findItem(sourceId);
    if (!item)
        return 0;
    // Cloned before storing: the source may be this table.
    return store(item->clone());
}

void CAudioParamData::removeItem(int32_t id)
{
    // The last id stays as it is: with items 1 to 3, removing 3 makes the next addition 4.
    m_items.erase(id);
}

void CAudioParamData::reserveTextRoom(int32_t bytes)
{
    // Reaches just the items present now; text added later gets no such room until the next call.
    for (auto* node = m_items.begin(); node; node = m_items.next(node))
        if (CAudioParamDataItem* item = node->value.get(); item && item->getType() == CAudioParamDataItem::kString)
            static_cast<CAudioParamDataItemString*>(item)->reserveRoom(bytes);
}

bool CAudioParamData::assignItem(int32_t id, int32_t sourceId, const CAudioParamData& source)
{
    auto* node = m_items.find(id);
    const CAudioParamDataItem* theirs = source.findItem(sourceId);
    CAudioParamDataItem* mine = node ? node->value.get() : nullptr;
    if (!mine || !theirs || mine->getType() != theirs->getType())
        return false;
    if (mine == theirs)
        return true;
    // The types were found equal above, so one test settles both casts. Whatever is not a string
    // is cast to raw, so a further item type would need its own branch.
    if (mine->getType() == CAudioParamDataItem::kString)
        static_cast<CAudioParamDataItemString*>(mine)->setText(
            static_cast<const CAudioParamDataItemString*>(theirs)->text());
    else
        static_cast<CAudioParamDataItemRaw*>(mine)->block() =
            static_cast<const CAudioParamDataItemRaw*>(theirs)->block();
    return true;
}

const CAudioParamDataItem* CAudioParamData::findItem(int32_t id) const
{
    auto* node = m_items.find(id);
    return node ? node->value.get() : nullptr;
}

const CString& CAudioParamData::getString(int32_t id) const
{
    const CAudioParamDataItem* item = findItem(id);
    if (!item || item->getType() != CAudioParamDataItem::kString)
        return CString::emptyString();
    return static_cast<const CAudioParamDataItemString*>(item)->text();
}

void CAudioParamData::clear()
{
    m_items.clear();
    // Numbering starts over at 1, so an id kept from before the call may later name a different
    // item.
    m_lastId = 0;
}

void CAudioParamData::copy(const CAudioParamData& other)
{
    if (&other == this)
        return;
    // Taken over rather than worked out from the items: with items 1 and 2 left and a last id of
    // 5, the copy also continues at 6.
    m_lastId = other.m_lastId;
    m_items = other.m_items;
}

CError* CAudioParamData::save(COutputStream& out) const
{
    // The last id is not written; load derives it from the item ids.
    CError* e = out.writeInt(uint32_t(m_items.count()));
    for (auto* node = m_items.begin(); node && !e; node = m_items.next(node)) {
        e = out.writeInt(uint32_t(node->key));
        if (!e)
            e = out.writeInt(uint32_t(node->value->getType()));
        if (!e)
            e = node->value->write(out);
    }
    return e ? CError::add(e, ZYN_HERE) : nullptr;
}

CError* CAudioParamData::load(CInputStream& in)
{
    clear();
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    // Zero and negative counts read as an empty table.
    if (count > 0) {
        // Each item takes at least 8 bytes: a 32-bit id and a 32-bit type, before its content.
        if (CError* e = CAudioStreamCount::check(in, count, 8))
            return CError::add(e, ZYN_HERE);
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        int32_t type = 0;
        CError* e = in.readInt(id);
        if (!e && id > kMaxLoadedId)
            e = CError::add(nullptr, ZYN_HERE, CString(),
                            "@zynstr_CAudioParamData_load_IdError Item id %1 out of range.", CString::fromInt(id));
        if (!e)
            e = in.readInt(type);
        if (e)
            return CError::add(e, ZYN_HERE);
        // Ids may come in any order: 4, 9, 2 leaves 9, and the next addition gets 10.
        if (id > m_lastId)
            m_lastId = id;
        CAudioParamDataItem* item = nullptr;
        if (type == CAudioParamDataItem::kString)
            item = new CAudioParamDataItemString();
        else if (type == CAudioParamDataItem::kRaw)
            item = new CAudioParamDataItemRaw();
        else
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CAudioParamData_load_TypeError Unknown data type %1 encountered",
                               CString::fromInt(type));
        // The map owns the item before its content is read, so a failed read leaks nothing. A
        // repeated id keeps the later item.
        m_items.findOrInsert(id)->value.reset(item);
        if (CError* readError = item->read(in))
            return CError::add(readError, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
