#include "Audio/CAudioParamUndoItem.h"

#include "Audio/CAudioParamStorage.h"

namespace zyn {

namespace {

// The group's element count and values, or 0 when it has none to give.
int32_t sourceOf(const CAudioParamStorage& storage, int32_t group, bool empty, const double*& values)
{
    values = nullptr;
    if (empty || !storage.isValid() || group < 0 || group >= storage.groupCount() || storage.elementCount(group) < 1)
        return 0;
    values = storage.values(group);
    return storage.elementCount(group);
}

// Copies count elements into target; typed ids are cloned into table.
void copyValues(const CAudioParamStorage& storage, const double* values, int32_t count,
                CArray<double, 16 * sizeof(double)>& target, CAudioParamData& table)
{
    const CAudioParamLayout& layout = storage.layout();
    const int32_t doubles = layout.isTyped() ? count : count * layout.elementSize;
    target.setCount(doubles);
    for (int32_t i = 0; i < doubles; ++i)
        target[i] = layout.isTyped() ? double(table.copyItem(CAudioParamData::idOf(values[i]), storage.data()))
                                     : values[i];
}

} // namespace

void CAudioParamUndoItem::recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                          bool empty)
{
    CAudioParamUndoEntry& entry = m_entries.findOrInsert(name)->value;
    if (entry.findRecord(group))
        return;
    const double* values = nullptr;
    const int32_t count = sourceOf(storage, group, empty, values);
    CAudioParamUndoRecord* record = new CAudioParamUndoRecord();
    entry.records.add(record);
    record->group = group;
    record->layout = storage.layout();
    record->oldCount = count;
    copyValues(storage, values, count, record->oldValues, record->data);
}

void CAudioParamUndoItem::recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                          bool empty)
{
    auto* node = m_entries.find(name);
    if (!node)
        return;
    CAudioParamUndoRecord* record = node->value.findRecord(group);
    if (!record || !(record->layout == storage.layout()))
        return;
    if (record->layout.isTyped()) {
        for (double id : record->newValues)
            record->data.removeItem(CAudioParamData::idOf(id));
    }
    const double* values = nullptr;
    const int32_t count = sourceOf(storage, group, empty, values);
    record->newCount = count;
    copyValues(storage, values, count, record->newValues, record->data);
}

void CAudioParamUndoItem::copyEntries(CArray<CIntMap<CAudioParam*>*>& maps)
{
    maps.setCount(m_entries.count());
    int32_t i = 0;
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node))
        maps[i++] = &node->value.touched;
}

int32_t CAudioParamUndoItem::recordCount() const
{
    int32_t n = 0;
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node))
        n += node->value.records.count();
    return n;
}

} // namespace zyn
