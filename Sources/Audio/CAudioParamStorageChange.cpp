// The change-record operations of CAudioParamStorage.
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

// The array must already have room up to `to`, and typed slots in the range must not own items, as
// they are overwritten without a removal. With a template of 3 elements, filling 2 to 5 gives
// element 2 its own template element, while 3 and 4 take element 0.
void CAudioParamStorage::fillFromTemplate(Group& group, int32_t from, int32_t to)
{
    const int32_t size = valuesPerElement();
    const int32_t templateElements = m_template.count() / size;
    for (int32_t i = from; i < to; ++i) {
        double* target = group.values + int64_t(i) * size;
        // Element i of the template when it has one, else element 0; an
        // empty template gives zeros (new empty items when typed).
        const int32_t t = templateElements > i ? i : 0;
        for (int32_t j = 0; j < size; ++j) {
            const bool have = templateElements > 0;
            // Template ids belong to m_data, so the clone is made within one table. Sharing the id
            // instead would let a later removal of the element take the template's item too.
            if (m_layout.isTyped())
                target[j] = double(takeItem(have ? m_template[t * size + j] : 0.0, have ? &m_data : nullptr));
            else
                target[j] = have ? m_template[t * size + j] : 0.0;
        }
    }
}

void CAudioParamStorage::replaceItem(double& target, bool hasItem, const CAudioParamChange& change, int32_t k)
{
    // A program or chunk load re-sends texts that mostly keep their length;
    // overwriting the held item spares the audio thread's delivery a clone,
    // a map node and the delete of both.
    const double source = change.values ? change.values[k] : 0.0;
    // Without values there are no ids to look up, so the source table is dropped as well and
    // takeItem makes an empty item.
    const CAudioParamData* items = change.values ? change.items : nullptr;
    const int32_t old = CAudioParamData::idOf(target);
    // A change read from this very table is copied, as overwriting could
    // change an item that a later element of the change reads.
    if (hasItem && items && items != &m_data && m_data.assignItem(old, CAudioParamData::idOf(source), *items))
        return;
    // Taken before the old item goes: the source may be this table.
    target = double(takeItem(source, items));
    // A slot without an item may still hold a leftover number, which must not be taken for an id
    // to remove.
    if (hasItem)
        m_data.removeItem(old);
}

// Works in a fixed order: settle layout and group, fill a gap before the first element, remove the
// items of elements cut off, set the new count, then write the values. A change that is not well
// formed is ignored.
void CAudioParamStorage::applyChange(const CAudioParamChange& change)
{
    if (!change.isWellFormed())
        return;
    int32_t g = change.group;
    // A change for all groups rebuilds the storage under the change's layout. Its values become
    // the template and are then also written to group 0 by the code below.
    if (g == CAudioParamChange::kAllGroups) {
        empty();
        m_layout = change.layout;
        m_valid = true;
        const int32_t count = change.elementCount * valuesPerElement();
        if (change.values)
            setTemplate(change.values, count, change.items ? *change.items : CAudioParamData());
        // A change for one group never converts the storage: with another layout, or before the
        // storage is valid, it is dropped silently.
        g = 0;
    } else if (!m_valid || !(change.layout == m_layout)) {
        return;
    }
    // Groups skipped over are created empty and read from the template: with 1 group, a change for
    // group 3 makes 4, of which 1 and 2 have no elements.
    if (g >= m_groups.count())
        setGroupCount(g + 1);

    const int32_t size = valuesPerElement();
    const int32_t f = change.firstElement;
    const int32_t n = change.elementCount;
    Group& group = m_groups[g];
    // Closes the gap between the last element and the first one changed: with 2 elements and a
    // change starting at 5, elements 2, 3 and 4 come from the template.
    if (f > group.count) {
        const int32_t c = group.count;
        resizeValues(group, f * size);
        fillFromTemplate(group, c, f);
        group.count = f;
    }
    const int32_t e = f + n;
    // Read again, because filling the gap raised the count.
    const int32_t c = group.count;
    // Elements [f, overwritten) are replaced one by one below; a truncating
    // change drops the rest of the group.
    const int32_t overwritten = e < c ? e : c;
    // With 6 elements and a change of 2 from element 2, overwritten is 4: truncating removes the
    // items of 4 and 5, otherwise the range is empty. Items in [f, overwritten) stay, as
    // replaceItem may reuse them.
    removeItems(group, overwritten, change.truncate ? c : overwritten);
    if (e > c) {
        // Truncating keeps the capacity, so a group that grows back within it needs no new
        // allocation.
        if (e * size > group.capacity)
            resizeValues(group, e * size);
        group.count = e;
    } else if (change.truncate) {
        group.count = e;
    }
    for (int32_t k = 0; k < n; ++k) {
        double* target = group.values + int64_t(f + k) * size;
        // Only slots below overwritten own an item. Those above are new or were cut off earlier
        // and may hold stale ids.
        if (m_layout.isTyped())
            replaceItem(target[0], f + k < overwritten, change, k);
        else
            for (int32_t j = 0; j < size; ++j)
                target[j] = change.values ? change.values[k * size + j] : 0.0;
    }
}

// Everything held is dropped first, even when only one group is asked for. Groups before that one
// then come out empty and read from the template.
void CAudioParamStorage::init(const CAudioParamInfo& info, int32_t groupIndex, int32_t elementIndex)
{
    reset(info.layout());
    const int32_t size = valuesPerElement();
    if (size < 1)
        return;
    // The template takes all of group 0's defaults whatever the two indexes say, so elements left
    // out below still read as a default.
    if (info.defaultGroupCount() > 0)
        setTemplate(info.defaultValues(0), info.defaultValueCount(0), info.data());
    for (int32_t g = 0; g < info.defaultGroupCount(); ++g) {
        if (groupIndex != -1 && g != groupIndex)
            continue;
        int32_t n = info.defaultValueCount(g) / size;
        // The index is inclusive: 2 keeps at most 3 elements, and a shorter group stays as it is.
        if (elementIndex != -1 && n > elementIndex)
            n = elementIndex + 1;
        CAudioParamChange change;
        change.group = g;
        change.elementCount = n;
        change.truncate = true;
        change.layout = m_layout;
        change.values = info.defaultValues(g);
        change.items = &info.data();
        applyChange(change);
    }
}

// Writes nine header ints in the order readChange takes them, then the values. Typed changes put
// the ids before the table, the reverse of save: each id is final once copyItem returns it, so no
// buffer is needed.
CError* CAudioParamStorage::writeChange(const CAudioParamChange& change, COutputStream& out)
{
    const CAudioParamLayout& l = change.layout;
    const uint32_t header[9] = {uint32_t(change.group), uint32_t(change.firstElement), uint32_t(change.elementCount),
                                change.truncate ? 1u : 0u, uint32_t(l.elementSize), l.dataType,
                                l.singleGroup ? 1u : 0u, l.singleElement ? 1u : 0u, l.version};
    CError* e = nullptr;
    for (uint32_t field : header) {
        if ((e = out.writeInt(field)))
            break;
    }
    const int32_t n = change.elementCount;
    if (!e && !l.isTyped()) {
        // Widened before multiplying, so the product of count and element size does not overflow
        // 32 bits.
        const int64_t count = int64_t(n) * l.elementSize;
        for (int64_t i = 0; i < count && !e; ++i)
            e = out.writeDouble(change.values[i]);
    } else if (!e) {
        CAudioParamData table;
        const CAudioParamData empty;
        const CAudioParamData& items = change.items ? *change.items : empty;
        for (int32_t k = 0; k < n && !e; ++k)
            e = out.writeInt(uint32_t(table.copyItem(CAudioParamData::idOf(change.values[k]), items)));
        if (!e)
            e = table.save(out);
    }
    return e ? CError::add(e, ZYN_HERE) : nullptr;
}

// The change gets its pointers only at the end, so after a failure both are null although header
// fields may be filled in. The buffer must outlive the change, and reading into it again replaces
// the values.
CError* CAudioParamStorage::readChange(CAudioParamChangeBuffer& buffer, CInputStream& in, CAudioParamChange& change)
{
    uint32_t header[9] = {};
    for (uint32_t& field : header) {
        if (CError* e = in.readInt(field))
            return CError::add(e, ZYN_HERE);
    }
    change.group = int32_t(header[0]);
    change.firstElement = int32_t(header[1]);
    change.elementCount = int32_t(header[2]);
    change.truncate = header[3] != 0;
    change.layout.elementSize = int32_t(header[4]);
    change.layout.dataType = header[5];
    change.layout.singleGroup = header[6] != 0;
    change.layout.singleElement = header[7] != 0;
    change.layout.version = header[8];
    change.values = nullptr;
    change.items = nullptr;
    // Checked before the buffer is sized: the values follow from these.
    if (!change.isWellFormed())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamStorage_readChange_InvalidChange Invalid parameter change (group %1, "
                           "first %2, count %3, esize=%4, dtype=%5).",
                           CString::fromInt(change.group), CString::fromInt(change.firstElement),
                           CString::fromInt(change.elementCount), CString::fromInt(change.layout.elementSize),
                           CString::fromInt(int32_t(change.layout.dataType)));
    const int32_t n = change.elementCount;
    const bool typed = change.layout.isTyped();
    // Bounds the count by the stream before the buffer is sized: an id takes 4 bytes, a double 8.
    if (CError* e = CAudioStreamCount::check(in, n, typed ? 4 : 8 * int64_t(change.layout.elementSize)))
        return CError::add(e, ZYN_HERE);
    buffer.values.setCount(typed ? n : n * change.layout.elementSize);
    if (!typed) {
        for (int32_t i = 0; i < buffer.values.count(); ++i) {
            if (CError* e = in.readDouble(buffer.values[i]))
                return CError::add(e, ZYN_HERE);
        }
    } else {
        // The ids come before the table they refer to, so they wait here until it is loaded and
        // can be checked.
        CArray<int32_t> ids;
        for (int32_t k = 0; k < n; ++k) {
            int32_t id = 0;
            if (CError* e = in.readInt(id))
                return CError::add(e, ZYN_HERE);
            ids.add(id);
        }
        CAudioParamData table;
        if (CError* e = table.load(in))
            return CError::add(e, ZYN_HERE);
        for (int32_t k = 0; k < n; ++k) {
            if (!table.hasItem(ids[k]))
                return CError::add(nullptr, ZYN_HERE, CString(),
                                   "@zynstr_CAudioParamStorage_readChange_ItemError Item id %1 missing from the data table.",
                                   CString::fromInt(ids[k]));
            // The stream's id is swapped for the one buffer.items assigns, as the local table ends
            // with this call.
            buffer.values[k] = double(buffer.items.copyItem(ids[k], table));
        }
    }
    change.values = buffer.values.data();
    change.items = &buffer.items;
    return nullptr;
}

} // namespace zyn
