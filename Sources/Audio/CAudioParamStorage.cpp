/*
 * Holds one parameter's values in a heap array of doubles per group, serves reads from them, and
 * saves or loads them as a stream. In a typed layout a double is not a value but the id of an item
 * in m_data, so the arrays and that table must change together: takeItem adds the item for a slot,
 * and removeItems drops items before their slots go. Reads that miss a group fall back to the
 * template. The layout has to be set before load, which compares the stream with it.
 */
#include "Audio/CAudioParamStorage.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zyn {

CAudioParamStorage::~CAudioParamStorage()
{
    empty();
}

// Frees only the array. Items named by its ids stay in m_data, so callers remove them first or
// clear the whole table, as empty does.
void CAudioParamStorage::freeGroup(Group& group)
{
    std::free(group.values);
    group = Group{nullptr, 0, 0};
}

// Only the capacity, in doubles, is set here; count is in elements and stays the caller's job.
void CAudioParamStorage::resizeValues(Group& group, int32_t doubles)
{
    if (doubles == group.capacity)
        return;
    if (doubles <= 0) {
        freeGroup(group);
        return;
    }
    // The result goes into a local first: when realloc fails the old block is still allocated, and
    // the group must keep pointing at it. A null array works too, as realloc then allocates a new
    // block.
    auto* values = static_cast<double*>(std::realloc(group.values, size_t(doubles) * sizeof(double)));
    if (!values)
        throw std::bad_alloc();
    // Starts at the old capacity, so growing from 4 to 6 doubles zeroes slots 4 and 5, and
    // shrinking zeroes none.
    for (int32_t i = group.capacity; i < doubles; ++i)
        values[i] = 0.0;
    group.values = values;
    group.capacity = doubles;
}

void CAudioParamStorage::empty()
{
    // Each array is freed by hand before the list is cleared, because Group has no destructor that
    // would do it. Items need no removal one by one, as m_data is cleared whole.
    for (int32_t g = m_groups.count() - 1; g >= 0; --g)
        freeGroup(m_groups[g]);
    m_groups.clear();
    m_data.clear();
    m_template.clear();
}

void CAudioParamStorage::reset(const CAudioParamLayout& layout)
{
    empty();
    m_layout = layout;
    m_valid = true;
}

void CAudioParamStorage::clear()
{
    empty();
}

const double* CAudioParamStorage::templateElement(int32_t element) const
{
    const int32_t size = valuesPerElement();
    // Counts whole elements only: 5 doubles at 2 per element make 2 elements, so a request for
    // element 3 gets element 0. The size test also keeps a zero element size out of the division.
    const int32_t elements = size > 0 ? m_template.count() / size : 0;
    if (elements < 1)
        return nullptr;
    return m_template.data() + int64_t(element >= 0 && element < elements ? element : 0) * size;
}

const double* CAudioParamStorage::readElement(int32_t group, int32_t element) const
{
    if (valuesPerElement() < 1)
        return nullptr;
    // For a typed storage the pointer leads to an id, which must be looked up in data(). It holds
    // only until the group's array is resized or freed.
    if (m_valid && group >= 0 && group < m_groups.count() && element >= 0 && element < m_groups[group].count)
        return m_groups[group].values + int64_t(element) * valuesPerElement();
    return templateElement(element);
}

// Covers the half-open range [from, to) and leaves the ids standing in the array, so the caller
// must drop or overwrite those slots afterwards.
void CAudioParamStorage::removeItems(const Group& group, int32_t from, int32_t to)
{
    if (!m_layout.isTyped())
        return;
    for (int32_t e = from; e < to; ++e)
        m_data.removeItem(CAudioParamData::idOf(group.values[e]));
}

void CAudioParamStorage::setGroupCount(int32_t count)
{
    if (count < 0)
        count = 0;
    while (m_groups.count() > count) {
        Group& last = m_groups[m_groups.count() - 1];
        // The items go before the array, since their ids are read from it.
        removeItems(last, 0, last.count);
        freeGroup(last);
        m_groups.setCount(m_groups.count() - 1);
    }
    while (m_groups.count() < count)
        m_groups.add(Group{nullptr, 0, 0});
}

// An id of 0 from copyItem counts as no copy made, and an empty item of the layout's type is added
// instead. The source may be m_data itself, as when fillFromTemplate clones template items.
int32_t CAudioParamStorage::takeItem(double sourceValue, const CAudioParamData* source)
{
    int32_t id = source ? m_data.copyItem(CAudioParamData::idOf(sourceValue), *source) : 0;
    if (id == 0)
        id = m_layout.dataType == CAudioParamLayout::kRaw ? m_data.addEmptyRaw() : m_data.addString(CString());
    return id;
}

void CAudioParamStorage::setTemplate(const double* values, int32_t count, const CAudioParamData& source)
{
    // This drops the template's ids but not the items they name, so a typed storage is emptied
    // beforehand, as applyChange and init do.
    m_template.clear();
    for (int32_t i = 0; i < count; ++i)
        m_template.add(m_layout.isTyped() ? double(takeItem(values[i], &source)) : values[i]);
}

void CAudioParamStorage::clampToLimits(const CAudioParamInfo& info)
{
    const int32_t size = valuesPerElement();
    for (int32_t g = 0; g < m_groups.count(); ++g) {
        Group& group = m_groups[g];
        for (int32_t e = 0; e < group.count; ++e) {
            for (int32_t j = 0; j < size; ++j) {
                // The limits may come in either order: a maximum of 0 with a minimum of 10 still
                // gives the range 0 to 10.
                const double a = info.maxValue(j);
                const double b = info.minValue(j);
                const double lo = a < b ? a : b;
                const double hi = a < b ? b : a;
                double& v = group.values[e * size + j];
                // Only NaN differs from itself. Without that test it would fail both comparisons
                // and stay in the storage.
                if (v != v || v < lo)
                    v = lo;
                else if (v > hi)
                    v = hi;
            }
        }
    }
}

CError* CAudioParamStorage::save(COutputStream& out, int32_t groupIndex) const
{
    if (groupIndex < -1 || groupIndex >= m_groups.count())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamStorage_save_GroupError Invalid group index %1.",
                           CString::fromInt(groupIndex));
    // Turns the index into a half-open range: with 3 groups, -1 gives 0 to 3 and 1 gives 1 to 2.
    const int32_t first = groupIndex < 0 ? 0 : groupIndex;
    const int32_t end = groupIndex < 0 ? m_groups.count() : groupIndex + 1;
    const int32_t size = valuesPerElement();

    // Each write runs only while no error is set, so the first failure ends the output. load reads
    // these header fields in the same order.
    CError* e = out.writeInt(uint32_t(kStreamVersion));
    if (!e)
        e = out.writeInt(uint32_t(m_layout.elementSize));
    if (!e)
        e = out.writeInt(m_layout.dataType);
    if (!e)
        e = out.writeInt(uint32_t(end - first));
    if (!m_layout.isTyped()) {
        for (int32_t g = first; g < end && !e; ++g) {
            const Group& group = m_groups[g];
            e = out.writeInt(uint32_t(group.count));
            for (int32_t i = 0; i < group.count * size && !e; ++i)
                e = out.writeDouble(group.values[i]);
        }
    } else if (!e) {
        // The table goes first but is complete only once every id is renumbered.
        CAudioParamData table;
        CMemoryWriteBuffer ids;
        for (int32_t g = first; g < end && !e; ++g) {
            const Group& group = m_groups[g];
            e = ids.writeInt(uint32_t(group.count));
            // Copying into the fresh table assigns new ids, and those are what the stream gets.
            // Items that only the template names are not written.
            for (int32_t i = 0; i < group.count && !e; ++i)
                e = ids.writeInt(uint32_t(table.copyItem(CAudioParamData::idOf(group.values[i]), m_data)));
        }
        if (!e)
            e = table.save(out);
        if (!e)
            e = ids.copyTo(out);
    }
    return e ? CError::add(e, ZYN_HERE) : nullptr;
}

CError* CAudioParamStorage::load(CInputStream& in)
{
    // Runs before the header is read, so a typed storage has no elements left even when the stream
    // is then rejected. The counts drop to 0 with the items, so no element names a removed one.
    if (m_layout.isTyped()) {
        for (int32_t g = 0; g < m_groups.count(); ++g) {
            removeItems(m_groups[g], 0, m_groups[g].count);
            m_groups[g].count = 0;
        }
    }
    uint32_t version = 0;
    if (CError* e = in.readInt(version))
        return CError::add(e, ZYN_HERE);
    if (version != uint32_t(kStreamVersion))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamStorage_load_VersionError Unsupported data set version %1.",
                           CString::fromInt(int32_t(version)));
    int32_t elementSize = 0;
    uint32_t dataType = 0;
    CError* e = in.readInt(elementSize);
    if (!e)
        e = in.readInt(dataType);
    if (e)
        return CError::add(e, ZYN_HERE);
    // A storage made for no values (element size below 1) takes none.
    if (elementSize != m_layout.elementSize || dataType != m_layout.dataType || elementSize < 1)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamStorage_load_FormatError Unsupported storage format (esize=%1, "
                           "dtype=%2; should be: esize=%3, dtype=%4).",
                           CString::fromInt(elementSize), CString::fromInt(int32_t(dataType)),
                           CString::fromInt(m_layout.elementSize), CString::fromInt(int32_t(m_layout.dataType)));
    const int32_t size = valuesPerElement();

    int32_t groupCount = 0;
    if (CError* e2 = in.readInt(groupCount))
        return CError::add(e2, ZYN_HERE);
    // Every group starts with its element count, hence at least 4 bytes each. The check comes
    // before any group is created from the number read.
    if (CError* e2 = CAudioStreamCount::check(in, groupCount, 4))
        return CError::add(e2, ZYN_HERE);

    CAudioParamData table;
    if (m_layout.isTyped()) {
        if (CError* e2 = table.load(in))
            return CError::add(e2, ZYN_HERE);
    }
    setGroupCount(groupCount);
    for (int32_t g = 0; g < groupCount; ++g) {
        Group& group = m_groups[g];
        int32_t n = 0;
        e = in.readInt(n);
        if (!e)
            e = CAudioStreamCount::check(in, n, m_layout.isTyped() ? 4 : 8 * int64_t(size));
        if (e)
            return CError::add(e, ZYN_HERE);
        if (!m_layout.isTyped()) {
            // New slots are zeroed, so every one of the n elements holds a defined value even if
            // reading stops halfway.
            resizeValues(group, n * size);
            group.count = n;
            for (int32_t i = 0; i < n * size && !e; ++i)
                e = in.readDouble(group.values[i]);
        } else {
            resizeValues(group, n);
            // Counted up value by value, so that a failure never leaves an
            // element naming an item it does not own.
            group.count = 0;
            for (int32_t i = 0; i < n && !e; ++i) {
                int32_t id = 0;
                e = in.readInt(id);
                if (!e && !table.hasItem(id))
                    e = CError::add(nullptr, ZYN_HERE, CString(),
                                    "@zynstr_CAudioParamStorage_load_ItemError Item id %1 missing from the data table.",
                                    CString::fromInt(id));
                if (!e) {
                    // The stream's id is valid only in the local table; the element stores the id
                    // that m_data gives to its copy.
                    group.values[i] = double(m_data.copyItem(id, table));
                    group.count = i + 1;
                }
            }
        }
        if (e)
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
