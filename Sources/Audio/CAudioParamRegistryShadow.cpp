// The A/B shadow state and the default values of a registry.
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CAudioPreset.h"
#include "Core/CError.h"

namespace zyn {

// Overwrites the shadow with a capture of the live values and a clone of the undo history, so that
// a later exchange brings both back together. The callers in this file hold m_lock around it.
void CAudioParamRegistry::takeShadow()
{
    if (!m_shadow)
        m_shadow = new CAudioPreset();
    captureLiveState(*m_shadow, true, -1);
    if (m_undo) {
        CCriticalSectionLock holdUndo(m_undo->lock());
        // The registry owns the old clone, so it is deleted before being replaced. Without a live
        // history the shadow's becomes null instead of keeping an outdated one.
        delete m_shadowHistory;
        m_shadowHistory = m_undo->history() ? m_undo->history()->clone() : nullptr;
    }
}

void CAudioParamRegistry::closeOpenSteps()
{
    if (!m_undo)
        return;
    CCriticalSectionLock holdUndo(m_undo->lock());
    m_undo->closeOpenSteps();
}

void CAudioParamRegistry::updateShadowPreset()
{
    CCriticalSectionLock hold(m_lock);
    takeShadow();
}

// Swaps the live state with the shadow: the live values are captured into a new preset, the shadow
// is applied, and the capture becomes the next shadow. Calling it repeatedly therefore toggles
// between two states.
void CAudioParamRegistry::exchangeShadowPreset()
{
    CCriticalSectionLock hold(m_lock);
    // Without an earlier capture the shadow starts as a copy of the live state, so the first
    // exchange applies the values already in use.
    if (!m_shadow)
        takeShadow();
    auto* leaving = new CAudioPreset();
    captureLiveState(*leaving, true, -1);
    CAudioParamEventQueue queue;
    CAudioParamChangeContext context;
    context.eventQueue = &queue;
    if (CError* e = applyPreset(*m_shadow, false, false, context, -1, -1, false, leaving))
        CError::logAndDelete(errorHere(e, __LINE__));
    renameCurrentPreset(m_shadow->name(), false, true, true, this, nullptr, 0, &queue);
    m_collector->queueEvents(queue);
    if (m_undo) {
        CCriticalSectionLock holdUndo(m_undo->lock());
        // The two histories change places by pointer, so each stays with the values its steps
        // belong to and neither is copied.
        CAudioParamUndoHistory* live = m_undo->takeHistory();
        m_undo->setHistory(m_shadowHistory);
        m_shadowHistory = live;
        m_undo->onHistoryChange();
    }
    delete m_shadow;
    m_shadow = leaving;
}

// Keeps the present defaults without a report when the registry is no master, the stream cannot be
// read or the preset belongs to another registry; only a failure while applying is logged.
void CAudioParamRegistry::setDefaultPreset(CInputStream& in)
{
    if (!m_master)
        return;
    CAudioPreset preset;
    if (CError* e = preset.read(in)) {
        delete e;
        return;
    }
    // Another registry's state would reset this one's parameters to nothing
    // it stores.
    if (!isOwnPreset(preset))
        return;
    CCriticalSectionLock hold(m_lock);
    if (CError* e = applyPreset(preset, true, false, CAudioParamChangeContext(), -1, -1, false))
        CError::logAndDelete(errorHere(e, __LINE__));
}

void CAudioParamRegistry::activateDefaultPreset()
{
    if (!m_master)
        return;
    CAudioParamUndoItem* item = m_undo ? new CAudioParamUndoItem("Master reset", false, -1) : nullptr;
    // Done before the reset writes anything, so that no step still open runs on into it.
    closeOpenSteps();
    // The preset name's own listeners (this registry's name bridge among
    // them) run once the member lock is left: renaming takes the registry
    // lock, which comes before the member lock.
    CAudioParamLockScope deferred;
    {
        CCriticalSectionLock hold(m_memberLock);
        mergePendingMembers();
        CAudioParamEventQueue queue;
        CAudioParamChangeContext context;
        context.undoItem = item;
        context.eventQueue = &queue;
        for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
            CAudioParam* param = node->value;
            // The scope ends with the loop pass, so one parameter's lock does not last into the
            // next.
            CAudioParamLockScope scope(nullptr, param->lock());
            if (param->info().isValid() && param->info().isStorable())
                param->resetToDefault(-1, -1, &scope, context, false);
        }
        if (m_presetNameParam) {
            CCriticalSectionLock holdName(m_presetNameParam->lock());
            m_presetNameParam->resetToDefault(-1, -1, &deferred, context, false);
        }
        m_collector->queueEvents(queue);
        if (m_undo)
            m_undo->submitUndoData(item, false);
    }
    deferred.close();
}

} // namespace zyn
