/*
 * Builds, copies and merges one undo step, kept as records of old and new values per parameter
 * name and group. Typed values are ids that mean something only in the record's own table, so they
 * are cloned through copyItem whenever they pass from a storage or another record. An old-value
 * call has to come first, since the new-value calls fill only a record that exists. At its close a
 * step can be dropped if changesNothing, or folded into the one before with canAbsorb and then
 * absorb. takeRecords splits off what was recorded so far, and the parts stay linked by a shared
 * title.
 */
#include "Audio/CAudioParamUndoItem.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamDataItemRaw.h"
#include "Audio/CAudioParamDataItemString.h"
#include "Audio/CAudioParamStorage.h"

#include <cstring>

namespace zyn {

namespace {

// The group's element count and values, or 0 when it has none to give.
int32_t sourceOf(const CAudioParamStorage& storage, int32_t group, bool empty, const double*& values)
{
    values = nullptr;
    // The group range is tested before elementCount is asked about the group. Callers can pass the
    // result straight to copyValues: with a count of 0 the null values pointer is not read.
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
    // A typed element is one id, an untyped one takes elementSize doubles. With count 3 and
    // elementSize 2, 6 doubles are copied; a typed group of 3 copies 3 ids.
    const int32_t doubles = layout.isTyped() ? count : count * layout.elementSize;
    target.setCount(doubles);
    for (int32_t i = 0; i < doubles; ++i)
        target[i] = layout.isTyped() ? double(table.copyItem(CAudioParamData::idOf(values[i]), storage.data()))
                                     : values[i];
}

// Replaces target's values by the source record's, cloning typed items into
// the target's table.
void copyRecordValues(const CAudioParamUndoRecord& source, const CArray<double, 16 * sizeof(double)>& values,
                      CArray<double, 16 * sizeof(double)>& target, CAudioParamData& table)
{
    // The old ids in target are overwritten without removing their items from the table, so a
    // caller with typed values has to remove those first, as absorb does.
    target.setCount(values.count());
    for (int32_t i = 0; i < values.count(); ++i)
        target[i] = source.layout.isTyped()
                        ? double(table.copyItem(CAudioParamData::idOf(values[i]), source.data))
                        : values[i];
}

// Whether two items of one table hold the same: both absent, texts of the
// same code units (whatever their widths, as texts compare everywhere), or
// the same bytes.
bool sameItem(const CAudioParamData& table, double a, double b)
{
    const CAudioParamDataItem* x = table.findItem(CAudioParamData::idOf(a));
    const CAudioParamDataItem* y = table.findItem(CAudioParamData::idOf(b));
    // With at least one pointer null, x == y holds only when both are, so an absent item differs
    // from an empty text.
    if (!x || !y)
        return x == y;
    // The types must agree before the casts below, which trust the type of x for both items.
    if (x->getType() != y->getType())
        return false;
    if (x->getType() == CAudioParamDataItem::kString) {
        const CString& s = static_cast<const CAudioParamDataItemString*>(x)->text();
        const CString& t = static_cast<const CAudioParamDataItemString*>(y)->text();
        if (s.length() != t.length())
            return false;
        for (int32_t i = 0; i < s.length(); ++i) {
            if (s.at(i) != t.at(i))
                return false;
        }
        return true;
    }
    const CMemoryBlock& s = static_cast<const CAudioParamDataItemRaw*>(x)->block();
    const CMemoryBlock& t = static_cast<const CAudioParamDataItemRaw*>(y)->block();
    // The size test comes first, so that memcmp is not handed the pointers of empty blocks.
    return s.size() == t.size() && (s.size() == 0 || std::memcmp(s.data(), t.data(), size_t(s.size())) == 0);
}

// Whether the record's new values are its old ones. Reals compare by their
// bits: -0 differs from 0, and a NaN equals the same NaN, so that a step
// counts as empty only when undoing it would write back the very bits there.
bool isUnchanged(const CAudioParamUndoRecord& r)
{
    // A record whose new values were not recorded still has newCount 0, so it passes here only if
    // the group had no elements before either.
    if (r.group == CAudioParamChange::kAllGroups || r.oldCount != r.newCount ||
        r.oldValues.count() != r.newValues.count())
        return false;
    const int32_t n = r.oldValues.count();
    if (!r.layout.isTyped())
        return n == 0 || std::memcmp(r.oldValues.data(), r.newValues.data(), size_t(n) * sizeof(double)) == 0;
    // Old and new ids can differ for equal content, because each recording clones the items again.
    // Typed values are therefore compared by what the ids lead to.
    for (int32_t i = 0; i < n; ++i) {
        if (!sameItem(r.data, r.oldValues[i], r.newValues[i]))
            return false;
    }
    return true;
}

} // namespace

CAudioParamUndoItem::CAudioParamUndoItem(const CString& text, bool mergeFlag, int32_t id)
    : description(text), merge(mergeFlag), mergeId(id)
{
}

CAudioParamUndoItem::~CAudioParamUndoItem() = default;

void CAudioParamUndoItem::deleteOwned(CAudioParamUndoItem*& holder)
{
    // The holder is emptied before the delete, so it does not point at a step that is being
    // destroyed. A null holder is fine.
    CAudioParamUndoItem* item = holder;
    holder = nullptr;
    delete item;
}

CAudioParamUndoItem* CAudioParamUndoItem::clone() const
{
    auto* copy = new CAudioParamUndoItem(description, merge, mergeId);
    // The copy joins the shared title: a later giveTitle on the open step changes what the copy
    // shows, and the copy counts as a holder there.
    copy->m_sharedTitle = m_sharedTitle;
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node)) {
        CAudioParamUndoEntry& entry = copy->m_entries.findOrInsert(node->key)->value;
        for (const CAudioParamUndoRecord* r : node->value.records)
            entry.records.add(new CAudioParamUndoRecord(*r));
        // The map's values are plain pointers, so the copy refers to the same parameters and does
        // not own them.
        entry.touched = node->value.touched;
    }
    return copy;
}

CAudioParamUndoItem* CAudioParamUndoItem::takeRecords()
{
    auto* part = new CAudioParamUndoItem(description, merge, mergeId);
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node)) {
        CPtrArray<CAudioParamUndoRecord>& records = node->value.records;
        // Entries with touched elements only are left out, as an empty entry in the new step would
        // upset the entry count that canAbsorb compares.
        if (records.isEmpty())
            continue;
        CAudioParamUndoEntry& entry = part->m_entries.findOrInsert(node->key)->value;
        for (CAudioParamUndoRecord* record : records)
            entry.records.add(record);
        // This forgets the pointers without deleting the records, which now belong to the new step
        // alone.
        records.setCount(0);
    }
    // The first call creates the shared title from the description. Later calls reuse it, so one
    // giveTitle reaches all the steps taken off.
    if (!m_sharedTitle)
        m_sharedTitle = std::make_shared<CString>(description);
    part->m_sharedTitle = m_sharedTitle;
    return part;
}

bool CAudioParamUndoItem::giveTitle(const CString& text)
{
    // An empty text keeps the present description, which is still written to the shared title
    // below.
    if (!text.isEmpty())
        description = text;
    if (!m_sharedTitle)
        return false;
    *m_sharedTitle = description;
    // This step holds one reference itself, so a count above 1 means that another step with this
    // title is still alive.
    return m_sharedTitle.use_count() > 1;
}

bool CAudioParamUndoItem::canAbsorb(const CAudioParamUndoItem& next) const
{
    if (!merge || !next.merge || mergeId != next.mergeId || m_entries.count() != next.m_entries.count())
        return false;
    auto* a = m_entries.begin();
    auto* b = next.m_entries.begin();
    // Both maps run in name order, so equal key sets meet pairwise. Records are compared by
    // position: groups recorded as 0, 1 in one step and 1, 0 in the other do not merge.
    for (; a && b; a = m_entries.next(a), b = next.m_entries.next(b)) {
        if (!(a->key == b->key) || a->value.records.count() != b->value.records.count())
            return false;
        for (int32_t i = 0; i < a->value.records.count(); ++i) {
            const CAudioParamUndoRecord& x = *a->value.records[i];
            const CAudioParamUndoRecord& y = *b->value.records[i];
            if (x.group != y.group || !(x.layout == y.layout) || x.newCount != y.newCount)
                return false;
        }
    }
    return true;
}

void CAudioParamUndoItem::absorb(const CAudioParamUndoItem& next)
{
    // The old values stay as they are, so undo goes back to before the first step: 0.2 to 0.5
    // followed by 0.5 to 0.8 becomes 0.2 to 0.8. The pairing by position relies on canAbsorb
    // having accepted the step.
    auto* b = next.m_entries.begin();
    for (auto* a = m_entries.begin(); a && b; a = m_entries.next(a), b = next.m_entries.next(b)) {
        for (int32_t i = 0; i < a->value.records.count() && i < b->value.records.count(); ++i) {
            CAudioParamUndoRecord& x = *a->value.records[i];
            const CAudioParamUndoRecord& y = *b->value.records[i];
            if (x.layout.isTyped()) {
                // The replaced items would otherwise stay in the table with no value naming them.
                // The old values have ids of their own there and are not affected.
                for (double id : x.newValues)
                    x.data.removeItem(CAudioParamData::idOf(id));
            }
            copyRecordValues(y, y.newValues, x.newValues, x.data);
            x.newCount = y.newCount;
        }
        for (auto* t = b->value.touched.begin(); t; t = b->value.touched.next(t))
            a->value.touched.findOrInsert(t->key)->value = t->value;
    }
}

bool CAudioParamUndoItem::touchElement(const CString& name, int32_t group, int32_t element, CAudioParam* param)
{
    // The entry is created if the name is new, so an entry can have touched elements and no
    // record. Group 2, element 5 gets the key 5 << 32 | 2. The pointer is replaced even when the
    // element was noted before.
    bool inserted = false;
    auto* node = m_entries.findOrInsert(name)->value.touched.findOrInsert(CAudioParamUndoEntry::touchKey(group, element),
                                                                           &inserted);
    node->value = param;
    return inserted;
}

void CAudioParamUndoItem::recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                          bool empty)
{
    CAudioParamUndoEntry& entry = m_entries.findOrInsert(name)->value;
    if (entry.findRecord(group))
        return;
    const double* values = nullptr;
    const int32_t count = sourceOf(storage, group, empty, values);
    // A record is added even for a count of 0, because recordNewValues needs one to fill when the
    // step gives an absent group its first values.
    CAudioParamUndoRecord* record = new CAudioParamUndoRecord();
    entry.records.add(record);
    record->group = group;
    record->layout = storage.layout();
    record->oldCount = count;
    copyValues(storage, values, count, record->oldValues, record->data);
}

void CAudioParamUndoItem::recordTemplate(const CString& name, const CAudioParamStorage& storage, bool after)
{
    CAudioParamUndoEntry& entry = m_entries.findOrInsert(name)->value;
    CAudioParamUndoRecord* record = entry.findRecord(CAudioParamChange::kAllGroups);
    if (!after) {
        if (record)
            return;
        record = new CAudioParamUndoRecord();
        entry.records.add(record);
        record->group = CAudioParamChange::kAllGroups;
        record->layout = storage.layout();
    } else if (!record) {
        return;
    } else {
        // The ids have to go while the record still has its previous layout, which tells whether
        // newValues holds ids at all.
        if (record->layout.isTyped()) {
            for (double id : record->newValues)
                record->data.removeItem(CAudioParamData::idOf(id));
        }
        // The change of all groups may bring a layout of its own.
        record->layout = storage.layout();
    }
    const CAudioParamLayout& layout = storage.layout();
    // templateCount is in doubles and copyValues expects elements: 6 doubles at a stride of 2 make
    // 3 elements. The test for a positive stride also keeps the division from dividing by zero.
    const int32_t stride = layout.isTyped() ? 1 : layout.elementSize;
    const int32_t count = storage.isValid() && stride > 0 ? storage.templateCount() / stride : 0;
    copyValues(storage, storage.templateValues(), count, after ? record->newValues : record->oldValues, record->data);
    (after ? record->newCount : record->oldCount) = count;
}

void CAudioParamUndoItem::recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                          bool empty)
{
    // A plain find, so that a parameter without old values does not gain an entry here.
    auto* node = m_entries.find(name);
    if (!node)
        return;
    CAudioParamUndoRecord* record = node->value.findRecord(group);
    // On a layout mismatch the new values from an earlier call remain as they were.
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

// The list has one map per entry, including empty ones, and points into this step's own entries,
// so changes made through it change the step.
void CAudioParamUndoItem::copyEntries(CArray<CAudioParamTouchedMap*>& maps)
{
    maps.setCount(m_entries.count());
    int32_t i = 0;
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node))
        maps[i++] = &node->value.touched;
}

// A step without records gives true, even if it noted touched elements.
bool CAudioParamUndoItem::changesNothing() const
{
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node)) {
        for (const CAudioParamUndoRecord* r : node->value.records) {
            if (!isUnchanged(*r))
                return false;
        }
    }
    return true;
}

int32_t CAudioParamUndoItem::recordCount() const
{
    int32_t n = 0;
    for (auto* node = m_entries.begin(); node; node = m_entries.next(node))
        n += node->value.records.count();
    return n;
}

} // namespace zyn
