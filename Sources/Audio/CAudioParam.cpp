/*
 * Carries writes to a parameter through to its storage, undo records, events, listeners and
 * filters. String writes, new descriptions and preset-name marking each build a change record and
 * pass it to setValues, which checks it, takes the lock, fills a gap before it if there is one,
 * then stores and announces it. Nested calls hand their scope down, so the lock is held from the
 * first write to the last notification. A change record just points at its values and items, so
 * whoever builds it must keep them alive until the call returns.
 */
#include "Audio/CAudioParam.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CAudioPtrList.h"

namespace zyn {

namespace {

const char kUserPresetName[] = "User";

// A group index as callers from outside may give it: an existing or
// creatable group, or all groups.
bool isGroupIndex(int32_t group)
{
    // Accepts 0 to 4095 and 9999; a group such as 5000 lies between the two and is refused.
    return group == CAudioParamChange::kAllGroups || (group >= 0 && group < CAudioParamChange::kMaxGroups);
}

// The id a string parameter's storage holds at (group, element); a group
// that lacks the element reads the template, an empty storage 0.
double storedValue(const CAudioParamStorage& s, int32_t group, int32_t element)
{
    // Group 9999 is beyond any group count, so a caller asking for all groups gets the template's
    // value.
    if (group >= 0 && group < s.groupCount() && element < s.elementCount(group))
        return s.values(group)[element];
    const int32_t t = s.templateCount();
    if (t < 1)
        return 0.0;
    // With a template of two entries, element 1 reads entry 1 and element 5 falls back to entry 0.
    return s.templateValues()[element < t ? element : 0];
}

} // namespace

CAudioParam::~CAudioParam() = default;

void CAudioParam::setValues(const CAudioParamChange& change, CAudioParamLockScope* outer,
                            const CAudioParamChangeContext& context)
{
    // Indexes and counts come from editors, hosts and stored states: one no
    // storage could hold would make the gap fill allocate without bound and
    // would reach listeners that index with it.
    if (!change.isWellFormed())
        return;
    CAudioParamLockScope scope(outer, m_lock);
    if (change.group != CAudioParamChange::kAllGroups) {
        // A group that does not exist yet counts as empty, so a write to its element 3 leaves a
        // gap of three elements to fill.
        const int32_t end = change.group < m_values.groupCount() ? m_values.elementCount(change.group) : 0;
        if (change.firstElement > end) {
            fillGap(change, end, scope, context);
            // fillGap has already called back into setValues with the filled change, which stored
            // and announced it; going on would apply the change a second time.
            return;
        }
    }
    applyWithUndo(change, m_info.isUndoDisabled() ? nullptr : context.undoItem);
    announce(change, scope, context, true);
}

void CAudioParam::announce(const CAudioParamChange& change, CAudioParamLockScope& scope,
                           const CAudioParamChangeContext& context, bool informSelector)
{
    // A caller's batch takes precedence over direct queueing, and the immediate flag and the event
    // taken ahead matter only on the direct path. With neither a batch nor a collector no event is
    // made, but filters still see the change.
    if (context.eventQueue && m_collector)
        m_collector->queueInBatch(*context.eventQueue, this, change, context.time);
    else if (context.eventQueue)
        context.eventQueue->append(this, change, context.time);
    else if (m_collector)
        m_collector->queueEvent(this, change, context.immediate, context.time, context.takenEvent);
    if (informSelector && m_selectorRegistry)
        m_selectorRegistry->selectListEntry(change, context, this);
    notifyListeners(change, scope);
    for (int32_t i = 0; i < m_filters.count(); ++i)
        m_filters[i]->processChange(this, change, context);
}

// Builds one longer change that starts at the group's end and hands it back to setValues. With two
// elements present and a write of one element at 5, the gap is 3 and the new change covers
// elements 2 to 5: three from the template, then the given one. Its start now equals the group's
// end, so the second pass finds no gap.
void CAudioParam::fillGap(const CAudioParamChange& change, int32_t groupEnd, CAudioParamLockScope& scope,
                          const CAudioParamChangeContext& context)
{
    const bool typed = change.layout.isTyped();
    const int32_t stride = typed ? 1 : change.layout.elementSize;
    const int32_t gap = change.firstElement - groupEnd;
    const double* tmpl = m_values.templateValues();
    // The template count is in doubles, so it is divided by the stride: 6 doubles of element size
    // 2 make 3 elements.
    const int32_t templateElements = m_values.templateCount() / stride;

    CAudioParamChange extended = change;
    extended.firstElement = groupEnd;
    // The filled change ends at the same element as the original, so it meets the same size bound
    // in isWellFormed.
    extended.elementCount = gap + change.elementCount;
    CArray<double, 4 * sizeof(double)> values;
    values.setCount(extended.elementCount * stride);
    CAudioParamData items;
    if (typed) {
        // The given items are copied first, so the ids in the caller's values stay valid in the
        // new set; the template's items are added after them.
        if (change.items)
            items = *change.items;
        extended.items = &items;
    }
    for (int32_t i = 0; i < gap; ++i) {
        const int32_t element = groupEnd + i;
        // Elements past the template's end take its element 0, the same fallback that storedValue
        // uses.
        const int32_t t = element < templateElements ? element : 0;
        for (int32_t j = 0; j < stride; ++j) {
            const double v = templateElements > 0 ? tmpl[t * stride + j] : 0.0;
            // A typed value is an id into the parameter's own items and means nothing in another
            // set, so the item is copied over and its new id stored.
            values[i * stride + j] = typed ? double(items.copyItem(CAudioParamData::idOf(v), m_values.data())) : v;
        }
    }
    const int32_t given = change.elementCount * stride;
    // A change without values writes zeros for its elements.
    for (int32_t k = 0; k < given; ++k)
        values[gap * stride + k] = change.values ? change.values[k] : 0.0;
    extended.values = values.data();
    setValues(extended, &scope, context);
}

void CAudioParam::applyWithUndo(const CAudioParamChange& change, CAudioParamUndoItem* undoItem)
{
    if (!undoItem) {
        m_values.applyChange(change);
        return;
    }
    const CString& key = name();
    if (change.group != CAudioParamChange::kAllGroups) {
        // The old values must be read before applyChange overwrites them, and the new ones after
        // it.
        undoItem->recordOldValues(key, change.group, m_values, false);
        m_values.applyChange(change);
        undoItem->recordNewValues(key, change.group, m_values, false);
        return;
    }
    // A change of all groups rebuilds the storage, template included.
    // Recorded under its own group number alone it would hold no values (no
    // group has that index), and undoing it would wipe every group; so the
    // template is recorded under that number and each group on its own.
    const int32_t before = m_values.groupCount();
    undoItem->recordTemplate(key, m_values, false);
    for (int32_t g = 0; g < before; ++g)
        undoItem->recordOldValues(key, g, m_values, false);
    m_values.applyChange(change);
    undoItem->recordTemplate(key, m_values, true);
    // Groups the change created had nothing to record beforehand, so their old-value records are
    // made now, with the last argument true. Going from 2 groups to 4, this covers groups 2 and 3.
    const int32_t after = m_values.groupCount();
    for (int32_t g = before; g < after; ++g)
        undoItem->recordOldValues(key, g, m_values, true);
    // The larger count is used so that groups the change removed get a new-value record too: going
    // from 4 groups to 1 still records groups 0 to 3.
    const int32_t groups = before > after ? before : after;
    for (int32_t g = 0; g < groups; ++g)
        undoItem->recordNewValues(key, g, m_values, false);
}

void CAudioParam::notifyListeners(const CAudioParamChange& change, CAudioParamLockScope& scope)
{
    if (!m_collector)
        return;
    // The notification lives on the stack and points at the change and the open scope, so a
    // listener must not keep it, or those pointers, after notify returns.
    CAudioParamChangeNotification n;
    n.originator = change.source;
    n.channelKey = m_collector->channelKey(this);
    n.parameter = this;
    n.change = &change;
    n.scope = &scope;
    m_collector->notify(&n);
}

void CAudioParam::setInfo(const CAudioParamInfo& info, CAudioParamLockScope* outer,
                          const CAudioParamChangeContext& context)
{
    CAudioParamLockScope scope(outer, m_lock);
    if (m_info.isValid() && m_info.paramName() == info.paramName() &&
        m_info.layout().elementSize == info.layout().elementSize && m_info.layout().dataType == info.layout().dataType)
        return;
    // The assignment below overwrites the layout with the caller's version number, so the old one
    // is saved and counted up: version 3 becomes 4 whatever the new description carries.
    const uint32_t version = m_info.layout().version;
    m_info = info;
    m_info.layout().version = version + 1;
    m_info.setValid(true);
    resolveSelectorRegistry();

    const CAudioParamLayout& layout = m_info.layout();
    const int32_t size = layout.isTyped() ? 1 : layout.elementSize;
    // The size divides the default counts below. With a size under 1 the description stays
    // installed but the values are left as they were.
    if (size < 1)
        return;
    CAudioParamChangeContext quiet = context;
    // Installing a description is not an undoable edit, so the undo item is dropped; the rest of
    // the context, such as the event batch, still applies.
    quiet.undoItem = nullptr;
    for (int32_t i = 0; i < m_info.defaultGroupCount(); ++i) {
        CAudioParamChange change;
        // The first set of defaults goes out as a change of all groups and rebuilds the storage;
        // later sets then overwrite their own group. Three sets are written as groups 9999, 1 and
        // 2. This order matters, since a later change of all groups would wipe the single ones.
        change.group = i == 0 ? CAudioParamChange::kAllGroups : i;
        change.elementCount = m_info.defaultValueCount(i) / size;
        change.truncate = true;
        change.source = this;
        change.layout = layout;
        change.values = m_info.defaultValues(i);
        change.items = &m_info.data();
        setValues(change, &scope, quiet);
        // The defaults take the same record directly, without events or notifications.
        m_defaults.applyChange(change);
    }
}

void CAudioParam::resolveSelectorRegistry()
{
    // Cleared first, so that a registry found for an earlier description does not survive one that
    // names none or has another layout.
    m_selectorRegistry = nullptr;
    const CAudioParamLayout& layout = m_info.layout();
    if (m_info.registryName().isEmpty() || layout.elementSize != 1 || layout.dataType != CAudioParamLayout::kReal ||
        !m_collector)
        return;
    // The cast yields null when the object found under that name is not a registry.
    m_selectorRegistry = dynamic_cast<CAudioParamRegistry*>(m_collector->findObject(m_info.registryName()));
}

void CAudioParam::setStringValue(int32_t group, int32_t element, const CString& text, const void* source,
                                 CAudioParamUndoItem* undoItem, CAudioParamEventQueue* eventQueue)
{
    CAudioParamData items;
    const double value = double(items.addString(text));
    CAudioParamLockScope scope(nullptr, m_lock);
    // The type is checked under the lock because setInfo can replace the description. Group and
    // element are not checked here; setValues refuses those out of range.
    if (!m_info.isValid() || m_info.layout().dataType != CAudioParamLayout::kString)
        return;
    CAudioParamChange change;
    change.group = group;
    change.firstElement = element;
    change.elementCount = 1;
    change.source = source;
    change.layout = m_info.layout();
    change.values = &value;
    change.items = &items;
    CAudioParamChangeContext context;
    context.undoItem = undoItem;
    context.eventQueue = eventQueue;
    setValues(change, &scope, context);
}

CString CAudioParam::getStringValue(int32_t group, int32_t element) const
{
    if (!m_info.isValid() || m_info.layout().dataType != CAudioParamLayout::kString || group < 0 || element < 0)
        return CString();
    return m_values.data().getString(CAudioParamData::idOf(storedValue(m_values, group, element)));
}

void CAudioParam::markPresetNamesUser(int32_t group, CAudioParamUndoItem* undoItem)
{
    if (!isGroupIndex(group))
        return;
    // The list lock is taken before the lock of each listed parameter. Code that already holds one
    // of those parameter locks must not wait for this list lock, or the two threads could block
    // each other.
    CCriticalSectionLock holdList(m_listLock);
    for (int32_t i = 0; i < m_presetNames.count(); ++i) {
        CAudioParam* r = m_presetNames[i];
        CAudioParamLockScope scope(nullptr, r->m_lock);
        if (!r->m_info.isValid() || r->m_info.layout().dataType != CAudioParamLayout::kString)
            continue;
        const CString& text = r->m_values.data().getString(CAudioParamData::idOf(storedValue(r->m_values, group, 0)));
        // A name that already reads "User" is skipped, so repeated edits add no further undo
        // records or events for it.
        if (text == kUserPresetName)
            continue;
        CAudioParamData items;
        const double value = double(items.addString(kUserPresetName));
        CAudioParamChange change;
        change.group = group;
        change.elementCount = 1;
        change.source = this;
        change.layout = r->m_info.layout();
        change.values = &value;
        change.items = &items;
        CAudioParamChangeContext context;
        context.undoItem = undoItem;
        r->setValues(change, &scope, context);
    }
}

// Replays the stored values to the new filter alone: the template as a change of all groups, then
// each group. With two groups the filter gets records for 9999, 0 and 1, in that order, each
// truncating.
void CAudioParam::attachFilter(CAudioParamFilter* filter, double time)
{
    m_filters.add(filter);
    CAudioParamChangeContext context;
    context.immediate = true;
    context.time = time;
    CAudioParamChange change;
    change.group = CAudioParamChange::kAllGroups;
    change.truncate = true;
    change.source = this;
    change.layout = m_info.layout();
    change.items = &m_values.data();
    const int32_t size = m_values.layout().isTyped() ? 1 : m_values.layout().elementSize;
    // The template count is in doubles and must become elements, while elementCount(g) below
    // already counts elements.
    change.elementCount = size > 0 ? m_values.templateCount() / size : 0;
    change.values = change.elementCount > 0 ? m_values.templateValues() : nullptr;
    filter->processChange(this, change, context);
    for (int32_t g = 0; g < m_values.groupCount(); ++g) {
        change.group = g;
        change.elementCount = m_values.elementCount(g);
        change.values = change.elementCount > 0 ? m_values.values(g) : nullptr;
        filter->processChange(this, change, context);
    }
}

void CAudioParam::detachFilter(CAudioParamFilter* filter)
{
    CAudioPtrList::removeFirst(m_filters, filter);
}

void CAudioParam::addPresetNameParam(CAudioParam* param)
{
    CCriticalSectionLock hold(m_listLock);
    // A parameter is listed at most once, so the single removal in removePresetNameParam takes it
    // out completely.
    for (CAudioParam* p : m_presetNames) {
        if (p == param)
            return;
    }
    m_presetNames.add(param);
}

void CAudioParam::removePresetNameParam(CAudioParam* param)
{
    CCriticalSectionLock hold(m_listLock);
    CAudioPtrList::removeFirst(m_presetNames, param);
}

} // namespace zyn
