/*
 * Keeps a list of undo steps and a position that counts the steps now done: those below it can be
 * undone, those from it on redone. submitUndoData merges or adds a step at the position, and
 * setHistoryPos walks step by step to a target, writing recorded values through each parameter's
 * setValues. The undo lock is taken first and a parameter's lock inside it; deferred calls run
 * once the undo lock is left. The history object is created with the first step that recorded
 * something, and can be taken out or put in whole.
 */
#include "Audio/CAudioParamUndo.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Core/CError.h"

namespace zyn {

CAudioParamUndo::~CAudioParamUndo()
{
    delete m_history;
}

CError* CAudioParamUndo::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    const int32_t max = getAttrInt("undo-count-max");
    m_maxSteps = max < kMinSteps ? kMinSteps : max;
    return nullptr;
}

void CAudioParamUndo::onHistoryChange() {}

void CAudioParamUndo::closeOpenSteps() {}

CAudioParamUndoHistory* CAudioParamUndo::takeHistory()
{
    // Whatever takes the history away (a program switch, A/B, a bank) takes
    // the edits still open with it, as steps of the state they were made in.
    closeOpenSteps();
    // Read only after the open steps are closed, since closing them may create the history.
    CAudioParamUndoHistory* h = m_history;
    m_history = nullptr;
    return h;
}

void CAudioParamUndo::setHistory(CAudioParamUndoHistory* history)
{
    m_history = history;
}

void CAudioParamUndo::submitUndoData(CAudioParamUndoItem* step, bool lockHeld)
{
    if (!step)
        return;
    if (!lockHeld)
        m_lock.enter();
    // An empty step is deleted before anything else is touched, so it neither creates a history
    // nor discards steps that could be redone.
    if (step->recordCount() == 0) {
        delete step;
    } else {
        if (!m_history)
            m_history = new CAudioParamUndoHistory();
        CPtrArray<CAudioParamUndoItem>& steps = m_history->steps;
        int32_t& position = m_history->position;
        // Only the step just below the position can absorb the new one. The list and position then
        // stay as they are, and onHistoryChange is not called.
        if (position > 0 && steps[position - 1]->canAbsorb(*step)) {
            steps[position - 1]->absorb(*step);
            delete step;
        } else {
            // A new step ends the redo branch: with 5 steps and position 3, steps 4 and 3 are
            // deleted and the new one lands at index 3.
            while (steps.count() > position) {
                CAudioParamUndoItem* last = steps[steps.count() - 1];
                steps.setCount(steps.count() - 1);
                delete last;
            }
            // The redo steps are gone by now, so the list ends at the position. With a maximum of
            // 4 and 4 steps held, the oldest goes, three move down and the new one becomes index
            // 3. The maximum is at least kMinSteps, so steps[0] exists.
            if (steps.count() >= m_maxSteps) {
                CAudioParamUndoItem* oldest = steps[0];
                for (int32_t i = 1; i < steps.count(); ++i)
                    steps[i - 1] = steps[i];
                steps.setCount(steps.count() - 1);
                delete oldest;
                position = steps.count();
            }
            steps.add(step);
            position = steps.count();
            onHistoryChange();
        }
    }
    if (!lockHeld)
        m_lock.leave();
}

void CAudioParamUndo::getHistory(CPtrArray<CString>& list, uint32_t& position)
{
    list.clear();
    // The start entry puts the list one ahead of the steps: with 3 steps and position 2, entry 2
    // is the title of the second step, the last one done.
    list.add(new CString("Undo history start"));
    CCriticalSectionLock hold(m_lock);
    position = 0;
    if (!m_history)
        return;
    for (const CAudioParamUndoItem* step : m_history->steps)
        list.add(new CString(step->title()));
    position = uint32_t(m_history->position);
}

void CAudioParamUndo::applyStep(const CAudioParamUndoItem& step, bool redo, CAudioParamLockScope& deferred)
{
    if (!m_collector)
        return;
    // Gathers the events of every parameter in the step, to be queued together at the end.
    CAudioParamEventQueue queue;
    CAudioParamChangeContext context;
    context.eventQueue = &queue;
    auto write = [&](CAudioParam* param, const CAudioParamUndoRecord& r) {
        CAudioParamChange change;
        change.group = r.group;
        change.elementCount = redo ? r.newCount : r.oldCount;
        // Truncating makes the group end at the recorded count: undoing growth from 3 to 5
        // elements cuts it back to 3, and a count of 0 empties it.
        change.truncate = true;
        change.source = &step;
        change.layout = r.layout;
        const auto& values = redo ? r.newValues : r.oldValues;
        change.values = change.elementCount > 0 ? values.data() : nullptr;
        change.items = &r.data;
        // The parameter's lock is held here; its deferred calls (host
        // automation, the preset-name rename that takes a registry lock) wait
        // until the undo lock is left.
        CCriticalSectionLock holdParam(param->lock());
        param->setValues(change, &deferred, context);
    };
    for (auto* node = step.entries().begin(); node; node = step.entries().next(node)) {
        CAudioParam* param = m_collector->getParam(node->key);
        // A rebuild of the whole storage goes first, then the groups.
        for (const CAudioParamUndoRecord* r : node->value.records) {
            if (r->group == CAudioParamChange::kAllGroups)
                write(param, *r);
        }
        // A storage rebuild empties all groups, so group records written before it would be lost.
        for (const CAudioParamUndoRecord* r : node->value.records) {
            if (r->group != CAudioParamChange::kAllGroups)
                write(param, *r);
        }
    }
    m_collector->queueEvents(queue);
}

void CAudioParamUndo::setHistoryPos(int32_t target, bool notify)
{
    // Declared outside the locked block so that it outlives the lock and can be closed after it.
    CAudioParamLockScope deferred;
    {
        CCriticalSectionLock hold(m_lock);
        if (!m_history || target < 0 || target > m_history->steps.count() || target == m_history->position)
            return;
        // Redo applies the step at the position and then moves up; undo moves down first. From 1
        // to 3 it redoes steps 1 and 2, and from 3 back to 1 it undoes 2, then 1.
        while (m_history->position < target) {
            applyStep(*m_history->steps[m_history->position], true, deferred);
            ++m_history->position;
        }
        while (m_history->position > target) {
            --m_history->position;
            applyStep(*m_history->steps[m_history->position], false, deferred);
        }
        // Called once for the whole move, not per step.
        if (notify)
            onHistoryChange();
    }
    deferred.close();
}

} // namespace zyn
