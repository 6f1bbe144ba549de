// Capturing the live state into presets and applying presets to the members.
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CStringPair.h"
#include "Core/CError.h"

#include <cmath>
#include <cstring>

namespace zyn {

namespace {

// The context with an operation queue of its own when the caller gave none.
struct SBatch
{
    // Takes a copy of the caller's context, so the queue added here never shows in the caller's
    // own. Inside an operation, pass batch.context on, not the context that came in.
    SBatch(const CAudioParamChangeContext& given) : context(given)
    {
        // A context that already has a queue, or that is marked immediate, gets none: own stays
        // null and deliver does nothing.
        if (!context.eventQueue && !context.immediate)
            context.eventQueue = own = new CAudioParamEventQueue();
    }
    // The queue dies with the batch, so every path that may have queued something must call
    // deliver before it returns.
    ~SBatch() { delete own; }
    // A copy would hold the same own pointer and delete it a second time.
    SBatch(const SBatch&) = delete;
    SBatch& operator=(const SBatch&) = delete;

    // Hands the operation's events to the audio side in one piece.
    void deliver(CAudioParamCollector* collector)
    {
        // A queue that came with the context is not handed over here; whoever made it does that,
        // as setCurrentProgram does.
        if (own && collector)
            collector->queueEvents(*own);
    }

    CAudioParamChangeContext context;
    CAudioParamEventQueue* own = nullptr;
};

// Selection index of a value: rounded half away from zero; -1 when none.
int32_t listIndex(double value, int32_t count)
{
    // With count 4, 2.5 gives 3, 3.4 gives 3, 3.5 rounds to 4 and gives -1, and -0.4 gives 0. NaN
    // fails both comparisons and gives -1. The range is tested as double, so a huge value is never
    // cast.
    const double r = std::round(value);
    return r >= 0.0 && r < double(count) ? int32_t(r) : -1;
}

// The selection running on this thread: its registry and selecting parameter.
struct SSelection
{
    const CAudioParamRegistry* registry = nullptr;
    const CAudioParam* selector = nullptr;
};
// Per thread, so a selection running here neither blocks a selection on another thread nor hides
// its selector from that thread's applies.
thread_local SSelection t_selection;

bool isSelector(const CAudioParamRegistry* registry, const CAudioParam* param)
{
    // Outside a selection both fields are null and no member matches. During one, applies and
    // resets skip the selecting parameter, so the chosen entry cannot overwrite the value that
    // chose it.
    return t_selection.registry == registry && t_selection.selector == param;
}

// Whether a change of one group reaches the parameter: a parameter of one
// group (the instance's bypass and names) is not one of the channel groups,
// and a group beyond its one would only grow its storage.
bool takesGroup(const CAudioParam* param, int32_t group)
{
    return group <= 0 || group == CAudioParamChange::kAllGroups || !param->info().layout().singleGroup;
}

} // namespace

// Callers hold the parameter's lock. Group -1 takes a storable or persistent parameter whatever
// its storage holds; another group must already exist with at least one element, so group 2 needs
// a groupCount of 3 or more.
bool CAudioParamRegistry::isCaptured(CAudioParam* param, int32_t group) const
{
    const CAudioParamInfo& info = param->info();
    if (!info.isValid() || !(info.isStorable() || info.isPersistent()))
        return false;
    const CAudioParamStorage& s = param->values();
    return group == -1 || (s.isValid() && group >= 0 && s.groupCount() > group && s.elementCount(group) >= 1);
}

// Walks the items and the captured members in step and succeeds only if the keys match one for
// one. With items A, B and members A, C, the item of A is already rewritten when C fails; the
// caller must then rebuild the whole preset.
bool CAudioParamRegistry::recaptureInPlace(CAudioPreset& preset, int32_t group)
{
    auto* item = preset.items().begin();
    for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
        CAudioParam* param = node->value;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (!isCaptured(param, group))
            continue;
        if (!item || !(item->key == node->key))
            return false;
        param->saveState(item->value, &scope, group, m_defNamePrefix.length());
        item = preset.items().next(item);
    }
    // Items left over belong to no captured member, so the preset does not fit either.
    return !item;
}

// Called under the lock that the following write also uses, so the state saved is exactly the one
// about to be replaced. It saves all groups, even when the write touches just one.
void CAudioParamRegistry::captureAgain(CAudioPreset& preset, const CString& key, CAudioParam* param,
                                       CAudioParamLockScope& scope)
{
    if (isCaptured(param, -1))
        param->saveState(preset.items().findOrInsert(key)->value, &scope, -1, m_defNamePrefix.length());
}

void CAudioParamRegistry::captureLiveState(CAudioPreset& preset, bool copyName, int32_t group)
{
    if (copyName && m_master && m_session && m_currentProgram < m_session->count())
        preset.setName(m_session->preset(m_currentProgram)->name());
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    // A preset that holds an earlier capture's items keeps them and each
    // state is written into its block again: the program kept live and the
    // bank chunk's copy are captured over and over without freeing or
    // allocating. Any other preset is captured afresh.
    if (recaptureInPlace(preset, group))
        return;
    // Also throws away whatever the failed attempt above rewrote before it met the mismatch.
    preset.items().clear();
    for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
        CAudioParam* param = node->value;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (isCaptured(param, group))
            param->saveState(preset.items().findOrInsert(node->key)->value, &scope, group, m_defNamePrefix.length());
    }
}

// Persistent values are shared by all programs: after the capture, each one is copied into every
// other session preset. With three programs and program 1 current, presets 0 and 2 receive it.
void CAudioParamRegistry::captureLiveStateForBank(CAudioPreset& preset, bool copyName)
{
    captureLiveState(preset, copyName, -1);
    if (!m_master || !m_session)
        return;
    CCriticalSectionLock hold(m_memberLock);
    for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
        CAudioParam* param = node->value;
        {
            // The lock covers only the look at the info. The state copied below comes from the
            // finished capture, not from the live parameter.
            CCriticalSectionLock holdParam(param->lock());
            if (!param->info().isValid() || !param->info().isPersistent())
                continue;
        }
        // A member that joined after the capture has no item yet and is passed over.
        const CMemoryBlock* state = preset.findItem(node->key);
        if (!state)
            continue;
        for (int32_t i = 0; i < m_session->count(); ++i) {
            if (i != m_currentProgram)
                m_session->preset(i)->items().findOrInsert(node->key)->value = *state;
        }
    }
}

bool CAudioParamRegistry::isWritable(CAudioParam* param, bool includePersistent) const
{
    const CAudioParamInfo& info = param->info();
    // A storable parameter can be written either way; the flag decides only for those that are
    // persistent and not storable. Program changes pass false and leave these as they are.
    return info.isStorable() || (includePersistent && info.isPersistent());
}

// Returns null when no member can stand for the key, and callers skip such an item without an
// error. The call can add to m_members, so it must not run inside a walk over that map.
CAudioParam* CAudioParamRegistry::memberForItem(const CString& key)
{
    if (auto* node = m_members.find(key))
        return node->value;
    CString full = m_hierarchy;
    full.append(key);
    // A stored state may name anything: only a name that already is a
    // parameter, or that a definition stands behind, is made a parameter, so
    // a hostile preset cannot grow the collector.
    if (!m_collector->findParam(full) && !CAudioParam::findDefinition(full, m_remaps))
        return nullptr;
    // The new parameter is looked up only after the merge, and the result may still be null if it
    // did not become a member of this registry.
    m_collector->getParam(full);
    mergePendingMembers();
    auto* node = m_members.find(key);
    return node ? node->value : nullptr;
}

// Stops at the first bad item and returns its error with the key added; the caller owns it. Items
// that applyPreset would skip as unresolved or not writable are not checked, so they cannot make a
// preset fail.
CError* CAudioParamRegistry::checkItems(const CAudioPreset& preset, bool toDefaults, bool includePersistent,
                                        const CAudioParamChangeContext& context)
{
    for (auto* item = preset.items().begin(); item; item = preset.items().next(item)) {
        CAudioParam* param = memberForItem(item->key);
        if (!param)
            continue;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (!param->resolveInfo(m_remaps, &scope, context) || !isWritable(param, includePersistent))
            continue;
        if (CError* e = param->checkState(item->value, toDefaults))
            return CError::add(e, ZYN_HERE, item->key);
    }
    return nullptr;
}

CError* CAudioParamRegistry::checkPreset(const CAudioPreset& preset, bool includePersistent)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    // The braces matter: with parentheses this line would declare a function. The temporary may
    // die at once because SBatch keeps a copy.
    SBatch batch{CAudioParamChangeContext()};
    CError* error = checkItems(preset, false, includePersistent, batch.context);
    // As applyPreset: whatever resolving the members queued reaches the
    // audio side.
    batch.deliver(m_collector);
    return error ? errorHere(error, __LINE__) : nullptr;
}

// Works in two passes: first the preset's items are loaded, then members without an item go back
// to their info defaults. With toDefaults only the first pass has work. If leaving is given, each
// member's state is saved into it just before the member is written.
CError* CAudioParamRegistry::applyPreset(const CAudioPreset& preset, bool toDefaults, bool includePersistent,
                                         const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                         bool truncate, CAudioPreset* leaving)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    SBatch batch(context);
    // Checked whole before anything is written: a damaged item must not
    // leave the members half-changed.
    if (CError* e = checkItems(preset, toDefaults, includePersistent, batch.context)) {
        batch.deliver(m_collector);
        return errorHere(e, __LINE__);
    }
    // Left empty for toDefaults, so members the preset does not name stay untouched.
    CStringMap<CAudioParam*> rest;
    if (!toDefaults)
        rest = m_members;
    for (auto* item = preset.items().begin(); item; item = preset.items().next(item)) {
        CAudioParam* param = memberForItem(item->key);
        if (!param)
            continue;
        // Erased before the tests below, so a member that is named but skipped is not reset later.
        // With members A, B, C and items for A and an unwritable C, only B is reset.
        rest.erase(item->key);
        if (isSelector(this, param))
            continue;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (!param->resolveInfo(m_remaps, &scope, batch.context) || !isWritable(param, includePersistent) ||
            !takesGroup(param, group))
            continue;
        // The setters take no lock of the registry's: one may have written
        // the member since the state left was captured.
        if (leaving)
            captureAgain(*leaving, item->key, param, scope);
        // A failure here ends the operation: items loaded earlier keep their new values and the
        // reset pass does not run.
        if (CError* e = param->loadState(item->value, &scope, toDefaults, batch.context, group, element, truncate)) {
            // Leaves the parameter's lock before the collector and the merge are called; on the
            // normal path the end of the loop body does this.
            scope.close();
            // What was written reaches the audio side as the editor and the
            // host see it.
            batch.deliver(m_collector);
            mergePendingMembers();
            return errorHere(e, __LINE__);
        }
    }
    for (auto* node = rest.begin(); node; node = rest.next(node)) {
        CAudioParam* param = node->value;
        if (isSelector(this, param))
            continue;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (!param->resolveInfo(m_remaps, &scope, batch.context) || !isWritable(param, includePersistent) ||
            !takesGroup(param, group))
            continue;
        if (leaving)
            captureAgain(*leaving, node->key, param, scope);
        param->resetToInfoDefaults(group, element, truncate, &scope, batch.context);
    }
    batch.deliver(m_collector);
    mergePendingMembers();
    return nullptr;
}

// Goes back to the state in live, with liveNow as a capture of the present one. If both have the
// same keys and all are members, only the differing parameters are loaded.
CError* CAudioParamRegistry::restoreLive(const CAudioPreset& live, const CAudioPreset& liveNow,
                                         const CAudioParamChangeContext& context)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    auto* x = live.items().begin();
    auto* y = liveNow.items().begin();
    for (; x && y; x = live.items().next(x), y = liveNow.items().next(y)) {
        if (!(x->key == y->key) || !m_members.find(x->key))
            break;
    }
    // Not the same members: the values go back as a preset's.
    if (x || y)
        return applyPreset(live, false, true, context, -1, -1, false);
    SBatch batch(context);
    for (x = live.items().begin(), y = liveNow.items().begin(); x;
         x = live.items().next(x), y = liveNow.items().next(y)) {
        const CMemoryBlock& then = x->value;
        const CMemoryBlock& now = y->value;
        // Equal bytes mean nothing to restore, so an unchanged parameter is not written at all.
        // Size 0 is tested first so that memcmp is not called with what may be a null pointer.
        if (then.size() == now.size() &&
            (then.size() == 0 || std::memcmp(then.data(), now.data(), size_t(then.size())) == 0))
            continue;
        // Cannot be null: the first loop found every key, and m_memberLock has been held since.
        CAudioParam* param = m_members.find(x->key)->value;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (CError* e = param->loadState(then, &scope, false, batch.context, -1, -1, false)) {
            scope.close();
            batch.deliver(m_collector);
            return errorHere(e, __LINE__);
        }
    }
    batch.deliver(m_collector);
    return nullptr;
}

// Only storable members are reset; those that are merely persistent keep their values.
void CAudioParamRegistry::resetMembers(const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                       bool truncate)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    SBatch batch(context);
    for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
        CAudioParam* param = node->value;
        if (isSelector(this, param))
            continue;
        CAudioParamLockScope scope(nullptr, param->lock());
        if (param->resolveInfo(m_remaps, &scope, batch.context) && param->info().isStorable() &&
            takesGroup(param, group))
            param->resetToInfoDefaults(group, element, truncate, &scope, batch.context);
    }
    batch.deliver(m_collector);
    mergePendingMembers();
}

void CAudioParamRegistry::selectListEntry(const CAudioParamChange& change, const CAudioParamChangeContext& context,
                                          const CAudioParam* selector)
{
    // Writing members during a selection can lead back here; the same registry then does not start
    // a second selection on this thread.
    if (!m_list || t_selection.registry == this)
        return;
    // Put back afterwards, so a selection in another registry that runs inside this one returns to
    // the outer one's state.
    const SSelection outer = t_selection;
    t_selection = {this, selector};
    selectEntries(change, context);
    t_selection = outer;
}

void CAudioParamRegistry::selectEntries(const CAudioParamChange& change, const CAudioParamChangeContext& context)
{
    CAudioParamChangeContext selection = context;
    // The members are written without the change's undo item, but its event queue, if any, is kept
    // and carries their events too.
    selection.undoItem = nullptr;
    const int32_t count = m_list->count();
    // Only the first value of each element selects. Untyped with an elementSize of 2, element 3 is
    // read from values[6]; typed, from values[3].
    const int32_t stride = change.layout.isTyped() ? 1 : change.layout.elementSize;
    if (m_elementEnum) {
        // Here each element of the selector picks an entry for the same element of the members. A
        // change that cuts the selector down to nothing resets the whole group instead.
        if (change.truncate && change.firstElement == 0 && change.elementCount == 0) {
            resetMembers(selection, change.group, -1, false);
            return;
        }
        for (int32_t i = 0; i < change.elementCount; ++i) {
            // Only the last element may truncate; an earlier one would cut off elements still to
            // be written. For three elements the flags are false, false, change.truncate.
            const bool truncate = i == change.elementCount - 1 ? change.truncate : false;
            const int32_t index = change.values ? listIndex(change.values[int64_t(i) * stride], count) : -1;
            const int32_t element = change.firstElement + i;
            if (index >= 0) {
                if (CError* e = applyPreset(*m_list->preset(index), false, false, selection, change.group, element,
                                            truncate))
                    CError::logAndDelete(e);
            } else {
                resetMembers(selection, change.group, element, truncate);
            }
        }
        return;
    }
    // Without per-element selection only element 0 chooses, so a change that starts further on is
    // ignored.
    if (change.firstElement > 0)
        return;
    // An empty change, missing values or an index outside the list all give -1 and reset the
    // group.
    const int32_t index = change.elementCount > 0 && change.values ? listIndex(change.values[0], count) : -1;
    if (index >= 0) {
        if (CError* e = applyPreset(*m_list->preset(index), false, false, selection, change.group, -1, false))
            CError::logAndDelete(e);
    } else {
        resetMembers(selection, change.group, -1, false);
    }
}

} // namespace zyn
