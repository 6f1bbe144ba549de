// The master registry's programs, preset names and factory presets.
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CError.h"

namespace zyn {

int32_t CAudioParamRegistry::getProgramCount()
{
    if (!m_master || !m_factory)
        return 0;
    // An empty factory bank still reports one program: counts of 0 and 1 give 1, and 5 gives 5.
    return m_factory->count() > 1 ? m_factory->count() : 1;
}

int32_t CAudioParamRegistry::getCurrentProgram()
{
    CCriticalSectionLock hold(m_lock);
    return m_currentProgram;
}

CString CAudioParamRegistry::getCurrentProgramName()
{
    if (!m_master || !m_session)
        return CString();
    CCriticalSectionLock hold(m_lock);
    return m_session->preset(m_currentProgram)->name();
}

CString CAudioParamRegistry::getProgramName(int32_t index)
{
    if (!m_master || !m_session)
        return CString();
    CCriticalSectionLock hold(m_lock);
    if (index < 0 || index >= m_session->count())
        return CString();
    return m_session->preset(index)->name();
}

void CAudioParamRegistry::getPresetNames(bool factory, CPtrArray<CString>& names, int32_t& current)
{
    names.clear();
    // Stays -1 for the factory list, which has no current entry.
    current = -1;
    if (!m_master || !m_factory || !m_session)
        return;
    if (factory) {
        for (int32_t i = 0; i < m_factory->count(); ++i)
            names.add(new CString(m_factory->preset(i)->name()));
        return;
    }
    CCriticalSectionLock hold(m_lock);
    for (int32_t i = 0; i < m_session->count(); ++i)
        names.add(new CString(m_session->preset(i)->name()));
    current = m_currentProgram;
}

void CAudioParamRegistry::setCurrentProgram(int32_t index, const void* source)
{
    if (!m_master || !m_session)
        return;
    CCriticalSectionLock hold(m_lock);
    // Selecting the current program again does nothing, so live edits are not replaced by its
    // stored preset.
    if (index < 0 || index >= m_session->count() || index == m_currentProgram)
        return;
    CAudioPreset* leaving = m_session->preset(m_currentProgram);
    // The live values must be stored before anything is applied, or edits made in the program
    // being left would be lost. Its name is kept as it is.
    captureLiveState(*leaving, false, -1);
    if (m_undo) {
        CCriticalSectionLock holdUndo(m_undo->lock());
        // Each program has its own undo history. Going from 0 to 2, slot 0 receives the running
        // history, while the one in slot 2 moves to m_undo and the slot is cleared, so no history
        // has two owners.
        delete m_histories[m_currentProgram];
        m_histories[m_currentProgram] = m_undo->takeHistory();
        m_undo->setHistory(m_histories[index]);
        m_histories[index] = nullptr;
        m_undo->onHistoryChange();
    }
    // Changed only now, because the capture and the history swap above index by the program being
    // left.
    m_currentProgram = index;
    CAudioPreset preset(*m_session->preset(index));
    // The program's values and its name reach the audio side together.
    CAudioParamEventQueue queue;
    CAudioParamChangeContext context;
    // With a queue supplied, applyPreset delivers nothing itself; the queueEvents call below is
    // the one hand-over.
    context.eventQueue = &queue;
    // An error is logged and the program change stands.
    if (CError* e = applyPreset(preset, false, false, context, -1, -1, false, leaving))
        CError::logAndDelete(errorHere(e, __LINE__));
    if (m_presetNameParam) {
        CString bank, own;
        splitBankPresetName(preset.name(), bank, own);
        m_presetNameParam->setStringValue(0, 0, own, this, nullptr, &queue);
    }
    m_collector->queueEvents(queue);
    notifyListeners(source);
}

// Takes no lock itself; the callers here hold the registry's. The session keeps the full name,
// while the name parameter gets only the part after the bank is split off.
void CAudioParamRegistry::renameCurrentPreset(const CString& fullName, bool recordUndo, bool renameProgram,
                                              bool setNameParam, const void* source, CAudioParamUndoItem* undoItem,
                                              int32_t group, CAudioParamEventQueue* eventQueue)
{
    if (m_master && renameProgram && m_session) {
        m_session->preset(m_currentProgram)->setName(fullName);
        notifyListeners(source);
    }
    if (!setNameParam || !m_presetNameParam)
        return;
    CString bank, own;
    splitBankPresetName(fullName, bank, own);
    // An undo item passed in wins over recordUndo: the name change joins that step and the caller
    // submits it. Otherwise a step of its own is made and submitted here.
    if (recordUndo && !undoItem) {
        if (m_undo) {
            auto* item = new CAudioParamUndoItem("Program name change", false, -1);
            m_presetNameParam->setStringValue(group, 0, own, this, item, eventQueue);
            m_undo->submitUndoData(item, false);
        } else {
            m_presetNameParam->setStringValue(group, 0, own, this, nullptr, eventQueue);
        }
        return;
    }
    m_presetNameParam->setStringValue(group, 0, own, this, undoItem, eventQueue);
}

void CAudioParamRegistry::renamePreset(int32_t index, const CString& name, const void* source)
{
    if (!m_master || !m_session)
        return;
    CCriticalSectionLock hold(m_lock);
    if (index == m_currentProgram) {
        // The current program's name also goes through the name parameter and can be undone; for
        // another program only the stored name changes.
        renameCurrentPreset(fullPresetName(name), true, true, true, source, nullptr, 0);
    } else if (index >= 0 && index < m_session->count()) {
        m_session->preset(index)->setName(fullPresetName(name));
        notifyListeners(source);
    }
}

// Does not switch programs: the factory preset's values and name replace those of the current
// program.
CError* CAudioParamRegistry::activateFactoryPreset(int32_t index)
{
    if (!m_master || !m_factory)
        return nullptr;
    CCriticalSectionLock hold(m_lock);
    if (index < 0 || index >= m_factory->count())
        return nullptr;
    // One item takes both the values and the rename, so they form a single undo step.
    CAudioParamUndoItem* item = m_undo ? new CAudioParamUndoItem("ROM preset activate", false, -1) : nullptr;
    closeOpenSteps();
    const CAudioPreset& preset = *m_factory->preset(index);
    CAudioParamEventQueue queue;
    CAudioParamChangeContext context;
    context.undoItem = item;
    context.eventQueue = &queue;
    // The error is held back until the end, so the rename, the queued events and the undo step go
    // through even if the apply fails.
    CError* error = applyPreset(preset, false, false, context, -1, -1, false);
    renameCurrentPreset(preset.name(), false, true, true, this, item, 0, &queue);
    m_collector->queueEvents(queue);
    if (m_undo)
        m_undo->submitUndoData(item, false);
    return error ? errorHere(error, __LINE__) : nullptr;
}

void CAudioParamRegistry::applyInitialPreset()
{
    if (!m_master || !m_session)
        return;
    CCriticalSectionLock hold(m_lock);
    const CAudioPreset& first = *m_session->preset(0);
    // The first pass writes the values, persistent ones included, and resets members the preset
    // does not name.
    if (CError* e = applyPreset(first, false, true, CAudioParamChangeContext(), -1, -1, false))
        CError::logAndDelete(errorHere(e, __LINE__));
    // The second pass loads the same items with toDefaults set. It leaves out parameters that are
    // only persistent and does not touch members without an item.
    if (CError* e = applyPreset(first, true, false, CAudioParamChangeContext(), -1, -1, false))
        CError::logAndDelete(errorHere(e, __LINE__));
}

} // namespace zyn
