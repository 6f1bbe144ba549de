// The resets and state blocks of CAudioParam.
#include "Audio/CAudioParam.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CStringPair.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Core/CTrace.h"

#include <climits>
#include <cstring>

namespace zyn {

namespace {

// Writes a state straight into its block, whose storage grows by doubling
// and is kept when the block is written again: a capture of many parameters
// costs no buffer of its own per parameter.
class CStateBlockWriter : public COutputStream
{
public:
    explicit CStateBlockWriter(CMemoryBlock& target) : m_target(target) { m_target.resize(0); }

    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override
    {
        const int32_t size = m_target.size();
        // Tested by subtraction because size + count could itself overflow; past this check the
        // sum fits in 32 bits.
        if (count < 0 || count > INT32_MAX - size)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               CString("@zynstr_CAudioParam_saveState_TooLarge Invalid count %1 while writing a "
                                       "parameter state of %2 bytes."),
                               CString::fromInt(count), CString::fromInt(size));
        if (count == 0)
            return nullptr;
        const int32_t end = size + count;
        if (end > m_target.capacity()) {
            // With a capacity of 64 and 60 bytes held, a write of 10 gives end 70 and reserves
            // 128, while a write of 200 gives end 260 and reserves just that. Above half of
            // INT32_MAX doubling would overflow, so the limit is used.
            const int32_t doubled = m_target.capacity() <= INT32_MAX / 2 ? 2 * m_target.capacity() : INT32_MAX;
            m_target.reserve(end > doubled ? end : doubled);
        }
        m_target.resize(end);
        std::memcpy(m_target.data() + size, data, size_t(count));
        return nullptr;
    }

private:
    CMemoryBlock& m_target;
};

// Doubles per element as a storage holds them.
int32_t strideOf(const CAudioParamLayout& layout)
{
    // A typed element is one double holding an id into the item data; any other takes elementSize
    // doubles.
    return layout.isTyped() ? 1 : layout.elementSize;
}

// A change of one group from `count` elements at `values`; the values and
// items stay with their owner.
CAudioParamChange groupChange(int32_t group, int32_t first, int32_t count, bool truncate, const void* source,
                              const CAudioParamLayout& layout, const double* values, const CAudioParamData* items)
{
    CAudioParamChange change;
    change.group = group;
    change.firstElement = first;
    change.elementCount = count;
    change.truncate = truncate;
    change.source = source;
    change.layout = layout;
    change.values = count > 0 ? values : nullptr;
    change.items = items;
    return change;
}

// Element `element` of the template: its own when the template has it, else
// element 0; null for an empty template.
const double* templateElement(const CAudioParamStorage& s, int32_t element)
{
    const int32_t stride = strideOf(s.layout());
    const int32_t elements = stride > 0 ? s.templateCount() / stride : 0;
    if (elements < 1)
        return nullptr;
    // With stride 2 and 6 template doubles there are 3 elements: element 2 starts at double 4,
    // while element 5 falls back to double 0.
    return s.templateValues() + int64_t(element >= 0 && element < elements ? element : 0) * stride;
}

// Replaces every group of target by the loaded storage's groups; the layouts
// are the same.
void commitStorage(CAudioParamStorage& target, const CAudioParamStorage& loaded)
{
    // The group count is set first so that surplus groups go and missing ones exist before they
    // are filled. This path bypasses setValues, so undo records and announcements are left to the
    // caller.
    target.setGroupCount(loaded.groupCount());
    for (int32_t g = 0; g < loaded.groupCount(); ++g)
        target.applyChange(groupChange(g, 0, loaded.elementCount(g), true, nullptr, target.layout(),
                                       loaded.values(g), &loaded.data()));
}

} // namespace

void CAudioParam::traceUnexpected(const char* what, int32_t element, int32_t expected) const
{
    // The trace bounds the line whatever the length of the name.
    CString text = name();
    text.narrow();
    CTrace::write(CString(), "Unexpected %s %i (expected %i), param '%s'.", what, int(element), int(expected),
                  text.chars());
}

// Resets all groups for a negative group, one whole group for element -1, or else a single
// element. A group past the last one is ignored.
void CAudioParam::resetToDefault(int32_t group, int32_t element, CAudioParamLockScope* outer,
                                 const CAudioParamChangeContext& context, bool firstElement)
{
    CAudioParamLockScope scope(outer, m_lock);
    if (!m_info.isValid() || group >= m_values.groupCount())
        return;
    const CAudioParamStorage& d = m_defaults;
    auto writeGroup = [&](int32_t g) {
        // A group without defaults is still written, with zero elements and truncation, which
        // empties it instead of leaving its old values.
        const bool has = d.isValid() && g < d.groupCount() && d.elementCount(g) >= 1;
        setValues(groupChange(g, 0, has ? d.elementCount(g) : 0, true, this, d.layout(), has ? d.values(g) : nullptr,
                              &d.data()),
                  &scope, context);
    };
    if (group < 0) {
        const int32_t current = m_values.groupCount();
        const int32_t defaults = d.isValid() ? d.groupCount() : 0;
        // Runs to the larger count. With 3 live groups and defaults for 1, groups 1 and 2 are
        // emptied; with 1 live group and defaults for 3, groups 1 and 2 are written from the
        // defaults.
        for (int32_t g = 0; g < (current > defaults ? current : defaults); ++g)
            writeGroup(g);
        return;
    }
    if (element == -1) {
        writeGroup(group);
        return;
    }
    if (element < 0)
        return;
    const int32_t count = m_values.elementCount(group);
    // Fills the gap below the target from the template: with 2 elements present and a reset of
    // element 5, elements 2, 3 and 4 are written first. The template pointer is fetched anew in
    // each pass because setValues works on the same storage.
    for (int32_t j = count < element ? count : element; j < element; ++j) {
        const double* t = templateElement(m_values, j);
        setValues(groupChange(group, j, t ? 1 : 0, false, this, m_values.layout(), t, &m_values.data()), &scope,
                  context);
    }
    // `firstElement` changes only where the value is read from, namely group 0 and element 0; the
    // element written stays the one asked for.
    const int32_t dg = firstElement ? 0 : group;
    const int32_t de = firstElement ? 0 : element;
    if (d.isValid() && dg < d.groupCount() && de < d.elementCount(dg)) {
        const double* v = d.values(dg) + int64_t(de) * strideOf(d.layout());
        setValues(groupChange(group, element, 1, false, this, d.layout(), v, &d.data()), &scope, context);
        return;
    }
    const double* t = templateElement(m_values, firstElement ? 0 : element);
    setValues(groupChange(group, element, t ? 1 : 0, false, this, m_values.layout(), t, &m_values.data()), &scope,
              context);
}

// Works from the template and the info's defaults, not from m_defaults. A single group, or the
// walk over the groups, takes the template; kAllGroups draws on the info's values.
void CAudioParam::resetToInfoDefaults(int32_t group, int32_t element, bool truncate, CAudioParamLockScope* outer,
                                      const CAudioParamChangeContext& context)
{
    CAudioParamLockScope scope(outer, m_lock);
    const CAudioParamLayout& layout = m_values.layout();
    const int32_t stride = strideOf(layout);
    if (stride < 1)
        return;
    const int32_t templateElements = m_values.templateCount() / stride;
    auto resetGroup = [&](int32_t g) {
        // Only group 0 receives the template; any other group gets a change of zero elements.
        const bool first = g == 0;
        setValues(groupChange(g, 0, first ? templateElements : 0, truncate, this, layout,
                              first ? m_values.templateValues() : nullptr, &m_values.data()),
                  &scope, context);
    };
    const bool haveDefaults = m_info.defaultGroupCount() > 0;
    const double* infoValues = haveDefaults ? m_info.defaultValues(0) : nullptr;
    const int32_t infoElements = haveDefaults ? m_info.defaultValueCount(0) / stride : 0;

    if (group < 0) {
        // Makes at least one pass, so that group 0 gets its template even when there is no group
        // yet.
        const int32_t groups = m_values.groupCount() > 1 ? m_values.groupCount() : 1;
        for (int32_t g = 0; g < groups; ++g)
            resetGroup(g);
    } else if (element == -1 && group == CAudioParamChange::kAllGroups) {
        setValues(groupChange(group, 0, infoElements, truncate, this, layout, infoValues, &m_info.data()), &scope,
                  context);
    } else if (element == -1) {
        resetGroup(group);
    } else if (group == CAudioParamChange::kAllGroups && element >= 1) {
        // From element 1 on, the template can only be extended at its end: with 3 template
        // elements only element 3 is accepted, and anything else is traced and dropped.
        if (element != templateElements) {
            traceUnexpected("Element", element, templateElements);
            return;
        }
        CArray<double, 16 * sizeof(double)> values;
        // The list is rebuilt whole: for element 3 and stride 2 it holds 8 doubles, the first 6
        // from the template and the last 2 for the new element.
        values.setCount((element + 1) * stride);
        for (int32_t i = 0; i < element * stride; ++i)
            values[i] = m_values.templateValues()[i];
        // An id has a meaning only within its table. A copy of the live table keeps the template's
        // ids valid, and copyItem then brings the info's item into that copy and returns the id it
        // has there.
        CAudioParamData items;
        if (layout.isTyped())
            items = m_values.data();
        // Uses the info's default for this index if there is one, else its element 0; with no
        // defaults the value starts from 0.0.
        const int32_t pick = element < infoElements ? element : 0;
        for (int32_t j = 0; j < stride; ++j) {
            const double v = infoElements > 0 ? infoValues[pick * stride + j] : 0.0;
            values[element * stride + j] =
                layout.isTyped() ? double(items.copyItem(CAudioParamData::idOf(v), m_info.data())) : v;
        }
        setValues(groupChange(group, 0, element + 1, true, this, layout, values.data(),
                              layout.isTyped() ? &items : &m_values.data()),
                  &scope, context);
    } else if (group == CAudioParamChange::kAllGroups && element == 0) {
        setValues(groupChange(group, 0, infoElements > 0 ? 1 : 0, true, this, layout, infoValues, &m_info.data()),
                  &scope, context);
    } else if (element >= 0) {
        // Takes template element 0 for whichever element is reset, unlike resetToDefault, which
        // looks for the element's own template value first.
        const double* t = templateElement(m_values, 0);
        setValues(groupChange(group, element, t ? 1 : 0, truncate, this, layout, t, &m_values.data()), &scope,
                  context);
    }
}

// Writes the name and then the values; loadState and checkState read them back in that order. With
// `outer` given no lock is taken here, so the caller must already hold it.
void CAudioParam::saveState(CMemoryBlock& target, CAudioParamLockScope* outer, int32_t group, int32_t prefixLength)
{
    if (!outer)
        m_lock.enter();
    // The name without the registry's prefix, written where it lies; a name
    // no longer than the prefix is written empty.
    const CString& full = m_info.paramName();
    // For a name of 10 characters, a prefix of 4 writes from index 4, a prefix of 12 is cut to 10
    // and gives an empty name, and 0 or less writes the full name.
    const int32_t from = prefixLength <= 0 ? 0 : prefixLength < full.length() ? prefixLength : full.length();
    CStateBlockWriter out(target);
    CError* error = out.writeString(full, from);
    if (!error)
        error = m_values.save(out, group);
    // The method returns no error: a failure is only logged, and the block keeps what was written
    // before it.
    if (error)
        CError::logAndDelete(CError::add(error, ZYN_HERE, name()));
    if (!outer)
        m_lock.leave();
}

// Routes a block to the defaults, to the whole live state for group -1, or to a part of it. The
// leading name is read only to get past it and is not compared.
CError* CAudioParam::loadState(const CMemoryBlock& state, CAudioParamLockScope* outer, bool intoDefaults,
                               const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate)
{
    CAudioParamLockScope scope(outer, m_lock);
    CMemoryReader in(state.data(), state.size());
    CString ignored;
    if (CError* e = in.readString(ignored))
        return CError::add(e, ZYN_HERE, name());
    if (intoDefaults) {
        // Loaded aside first: a block that breaks off leaves the defaults as
        // they were.
        CAudioParamStorage loaded;
        loaded.reset(m_defaults.isValid() ? m_defaults.layout() : m_info.layout());
        if (CError* e = loaded.load(in))
            return CError::add(e, ZYN_HERE, name());
        // The block may hold values outside the present limits, so they are clamped before they
        // replace anything.
        loaded.clampToLimits(m_info);
        if (!m_defaults.isValid())
            m_defaults.reset(loaded.layout());
        commitStorage(m_defaults, loaded);
        return nullptr;
    }
    if (group == -1) {
        if (CError* e = loadWholeState(in, scope, context))
            return CError::add(e, ZYN_HERE, name());
        return nullptr;
    }
    if (CError* e = loadPartState(in, scope, context, group, element, truncate))
        return CError::add(e, ZYN_HERE, name());
    return nullptr;
}

// A trial run of loadState: it decodes the block into a storage that is then thrown away, so a
// broken block shows up before anything is changed.
CError* CAudioParam::checkState(const CMemoryBlock& state, bool intoDefaults) const
{
    CMemoryReader in(state.data(), state.size());
    CString ignored;
    if (CError* e = in.readString(ignored))
        return CError::add(e, ZYN_HERE, name());
    const CAudioParamStorage& target = intoDefaults ? m_defaults : m_values;
    CAudioParamStorage loaded;
    loaded.reset(target.isValid() ? target.layout() : m_info.layout());
    if (CError* e = loaded.load(in))
        return CError::add(e, ZYN_HERE, name());
    return nullptr;
}

CError* CAudioParam::loadWholeState(CInputStream& in, CAudioParamLockScope& scope,
                                    const CAudioParamChangeContext& context)
{
    // Loaded aside first, so that a block that breaks off half-way leaves the
    // values, and what listeners and the audio side know of them, unchanged.
    CAudioParamStorage loaded;
    loaded.reset(m_values.isValid() ? m_values.layout() : m_info.layout());
    if (CError* e = loaded.load(in))
        return CError::add(e, ZYN_HERE);
    loaded.clampToLimits(m_info);

    // Null for a parameter excluded from undo or a change made without an item; the recording
    // below is then skipped.
    CAudioParamUndoItem* undo = m_info.isUndoDisabled() ? nullptr : context.undoItem;
    const CString& key = name();
    const int32_t before = m_values.groupCount();
    if (undo) {
        // Has to run before commitStorage, which overwrites these values.
        for (int32_t g = 0; g < before; ++g)
            undo->recordOldValues(key, g, m_values, false);
    }
    if (!m_values.isValid())
        m_values.reset(loaded.layout());
    commitStorage(m_values, loaded);
    const int32_t after = m_values.groupCount();
    if (undo) {
        // A group present on one side only is recorded on the other side with the flag true. Going
        // from 1 group to 3, that marks the old side of groups 1 and 2; going from 3 to 1, their
        // new side.
        for (int32_t g = before; g < after; ++g)
            undo->recordOldValues(key, g, m_values, true);
        for (int32_t g = 0; g < after; ++g)
            undo->recordNewValues(key, g, m_values, false);
        for (int32_t g = after; g < before; ++g)
            undo->recordNewValues(key, g, m_values, true);
    }
    // commitStorage wrote past setValues, so the groups are announced here, once all of them are
    // in place.
    for (int32_t g = 0; g < after; ++g) {
        const CAudioParamChange change = groupChange(g, 0, m_values.elementCount(g), true, this, m_values.layout(),
                                                     m_values.values(g), &m_values.data());
        announce(change, scope, context, true);
    }
    // Groups that have gone are announced as empty, so that listeners learn their values no longer
    // exist.
    for (int32_t g = after; g < before; ++g)
        announce(groupChange(g, 0, 0, true, this, m_values.layout(), nullptr, &m_values.data()), scope, context,
                 false);
    return nullptr;
}

// Takes only group 0 of the block and writes it through setValues to one group, one element or
// kAllGroups.
CError* CAudioParam::loadPartState(CInputStream& in, CAudioParamLockScope& scope,
                                   const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                   bool truncate)
{
    CAudioParamStorage loaded;
    loaded.reset(m_info.layout());
    if (CError* e = loaded.load(in))
        return CError::add(e, ZYN_HERE);
    loaded.clampToLimits(m_info);
    // A block without values resets the same target to the info's defaults instead.
    if (!loaded.isValid() || loaded.groupCount() < 1 || loaded.elementCount(0) < 1) {
        resetToInfoDefaults(group, element, truncate, &scope, context);
        return nullptr;
    }
    const CAudioParamLayout& layout = loaded.layout();
    const int32_t stride = strideOf(layout);
    const double* first = loaded.values(0);
    const bool all = group == CAudioParamChange::kAllGroups;
    if (element == -1) {
        setValues(groupChange(group, 0, loaded.elementCount(0), true, this, layout, first, &loaded.data()), &scope,
                  context);
    } else if (!all && element >= 0) {
        setValues(groupChange(group, element, 1, truncate, this, layout, first, &loaded.data()), &scope, context);
    } else if (all && element == 0) {
        setValues(groupChange(group, 0, 1, true, this, layout, first, &loaded.data()), &scope, context);
    } else if (all && element >= 1) {
        const int32_t templateElements = m_values.templateCount() / stride;
        // As in resetToInfoDefaults, the template grows only at its end; another index is traced
        // and the values stay unchanged.
        if (element != templateElements) {
            traceUnexpected("LoadElement", element, templateElements);
            return nullptr;
        }
        CArray<double, 16 * sizeof(double)> values;
        values.setCount((element + 1) * stride);
        // Ids of the loaded table stay valid in its copy.
        CAudioParamData items = loaded.data();
        // The new element's ids already fit the loaded table, so it is the template's items that
        // are copied into it and take the ids they get there.
        for (int32_t i = 0; i < element * stride; ++i) {
            const double v = m_values.templateValues()[i];
            values[i] = layout.isTyped() ? double(items.copyItem(CAudioParamData::idOf(v), m_values.data())) : v;
        }
        for (int32_t j = 0; j < stride; ++j)
            values[element * stride + j] = first[j];
        setValues(groupChange(group, 0, element + 1, true, this, layout, values.data(), &items), &scope, context);
    }
    return nullptr;
}

// Tries the rules in order and swaps a matching prefix: with "Osc1" to "Osc", the name "Osc1/Gain"
// is looked up as "Osc/Gain". The match is on characters, not path parts, so "Osc12" would become
// "Osc2".
CAudioParamDef* CAudioParam::findDefinition(const CString& fullName, const CPtrArray<CStringPair>& remaps)
{
    CObject* shared = CObject::sharedObject();
    if (!shared)
        return nullptr;
    for (const CStringPair* r : remaps) {
        const CStringPair& rule = *r;
        const int32_t n = rule.origName.length();
        if (n > fullName.length() || !(fullName.mid(0, n) == rule.origName))
            continue;
        CString path = rule.newName;
        path.append(fullName.mid(n));
        // A path that leads nowhere or to an object of another type yields null from the cast, and
        // the next rule is tried; the first definition found wins.
        if (auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject(path)))
            return def;
    }
    return nullptr;
}

// Returns whether the parameter has a valid info afterwards. An info that is already valid is kept
// without a look at the rules, so calling again after a success changes nothing.
bool CAudioParam::resolveInfo(const CPtrArray<CStringPair>& remaps, CAudioParamLockScope* scope,
                              const CAudioParamChangeContext& context)
{
    if (m_info.isValid())
        return true;
    CAudioParamDef* def = findDefinition(name(), remaps);
    if (!def)
        return false;
    setInfo(def->info(), scope, context);
    return m_info.isValid();
}

} // namespace zyn
