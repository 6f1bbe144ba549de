// Activating and acquiring presets and banks as streams.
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

namespace {

// Shared by both activations and restoreBank, which refuse a registry that is not the master or
// has no session bank.
CError* nonMasterBankError(const CString& registry)
{
    return CError::add(nullptr, ZYN_HERE, registry,
                       "@zynstr_CAudioParamRegistry_activateBank_NonMasterRegistry Activating a bank in a "
                       "non-master registry is an error.");
}

} // namespace

// A preset name has a bank part and a part of its own; only the bank part is compared, and it has
// to equal this registry's id.
bool CAudioParamRegistry::isOwnPreset(const CAudioPreset& preset) const
{
    CString bank, own;
    splitBankPresetName(preset.name(), bank, own);
    return bank == m_id;
}

// The label is the group's first string in the group-names parameter, read under that parameter's
// lock. Without such a parameter groups are numbered from one, so group 0 is shown as "1".
CString CAudioParamRegistry::groupLabel(int32_t group)
{
    CString label;
    if (m_groupNamesParam) {
        CCriticalSectionLock hold(m_groupNamesParam->lock());
        label = m_groupNamesParam->getStringValue(0, group);
    } else {
        label = CString::fromInt(group + 1);
    }
    return label;
}

// The preset is read and checked before an undo item exists or a lock is taken, so a broken or
// foreign stream returns with nothing changed. A negative group stands for the whole preset; its
// name then goes to group 0.
CError* CAudioParamRegistry::activatePreset(CInputStream& in, bool hostState, int32_t group)
{
    CAudioPreset preset;
    if (CError* e = preset.read(in))
        return errorHere(e, __LINE__);
    if (!isOwnPreset(preset))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamRegistry_activatePreset_IncompatiblePreset Incompatible preset.");
    CAudioParamUndoItem* item = nullptr;
    if (m_undo) {
        CString text = m_presetNaming;
        if (group < 0) {
            text.append(" activate");
        } else {
            text.append(" activate (");
            text.append(groupLabel(group));
            text.append(")");
        }
        item = new CAudioParamUndoItem(text, false, -1);
    }
    CError* error = nullptr;
    {
        CCriticalSectionLock hold(m_lock);
        closeOpenSteps();
        CAudioParamEventQueue queue;
        CAudioParamChangeContext context;
        context.undoItem = item;
        context.eventQueue = &queue;
        error = applyPreset(preset, false, hostState, context, group, -1, false);
        // A refused preset names nothing: the program keeps its name with
        // the values it keeps.
        if (!error)
            renameCurrentPreset(preset.name(), false, true, true, this, item, group < 0 ? 0 : group, &queue);
        m_collector->queueEvents(queue);
    }
    // Submitted whether or not the preset could be applied, so the item is handed on in both
    // cases, and only after the registry lock has been left.
    if (m_undo)
        m_undo->submitUndoData(item, false);
    return error ? errorHere(error, __LINE__) : nullptr;
}

CError* CAudioParamRegistry::activateBank(CInputStream& in, bool hostState)
{
    // Only the master has a session bank to take the presets.
    if (!m_master || !m_session)
        return nonMasterBankError(getFullName());
    CAudioPresetBank bank;
    if (CError* e = bank.read(in))
        return errorHere(e, __LINE__);
    // Program -1 fails the range tests of the other overload, so the current program number stays
    // as it is.
    return activateBank(bank, hostState, -1);
}

CError* CAudioParamRegistry::activateBank(const CAudioPresetBank& bank, bool hostState, int32_t program)
{
    if (!m_master || !m_session)
        return nonMasterBankError(getFullName());
    CCriticalSectionLock hold(m_lock);
    // The smaller count bounds the loops: with a bank of 4 and a session of 16, programs 0 to 3
    // are replaced and 4 to 15 stay.
    const int32_t n = bank.count() < m_session->count() ? bank.count() : m_session->count();
    for (int32_t i = 0; i < n; ++i) {
        if (!isOwnPreset(*bank.preset(i)))
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CAudioParamRegistry_activateBank_IncompatibleBank Incompatible bank.");
    }
    // Every program is checked before the session takes any: a refused bank
    // leaves the programs, their histories and the live state as they were.
    for (int32_t i = 0; i < n; ++i) {
        if (CError* e = checkPreset(*bank.preset(i), hostState))
            return errorHere(e, __LINE__);
    }
    // The program being left keeps its live state and history, as at any
    // program change: the bank does not replace it.
    CAudioPreset* leaving = nullptr;
    // Needed only when moving from a program the bank leaves alone to one it replaces. With 4
    // presets, current program 9 and `program` 2, program 9 is captured and keeps its history;
    // were the current program 1, its preset would be overwritten anyway.
    if (program >= 0 && program < n && program != m_currentProgram && m_currentProgram >= n) {
        leaving = m_session->preset(m_currentProgram);
        captureLiveState(*leaving, false, -1);
        if (m_undo) {
            CCriticalSectionLock holdUndo(m_undo->lock());
            delete m_histories[m_currentProgram];
            m_histories[m_currentProgram] = m_undo->takeHistory();
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        m_session->preset(i)->assign(*bank.preset(i));
        // A stored history describes edits of the values just replaced, so it goes with them.
        delete m_histories[i];
        m_histories[i] = nullptr;
    }
    if (program >= 0 && program < n)
        m_currentProgram = program;
    CError* error = nullptr;
    // The live parameters are reloaded only if the current program came from the bank. With 4
    // presets, current program 9 and no switch, listeners are notified and the live values stay.
    if (m_currentProgram < bank.count()) {
        if (m_undo) {
            CCriticalSectionLock holdUndo(m_undo->lock());
            // takeHistory gives up ownership, so the result is deleted here; its steps belong to
            // values from before the bank.
            delete m_undo->takeHistory();
            m_undo->onHistoryChange();
        }
        const CAudioPreset& current = *m_session->preset(m_currentProgram);
        CAudioParamEventQueue queue;
        CAudioParamChangeContext context;
        context.eventQueue = &queue;
        error = applyPreset(current, false, hostState, context, -1, -1, false, leaving);
        renameCurrentPreset(current.name(), false, true, true, this, nullptr, 0, &queue);
        m_collector->queueEvents(queue);
    } else {
        notifyListeners(this);
    }
    return error ? errorHere(error, __LINE__) : nullptr;
}

// Puts back a stored bank, program number and live state. The live values come from `live`, not
// from the current program's preset, since the two may differ.
CError* CAudioParamRegistry::restoreBank(const CAudioPresetBank& bank, int32_t program, const CAudioPreset& live,
                                         const CAudioPreset& liveNow)
{
    if (!m_master || !m_session)
        return nonMasterBankError(getFullName());
    CCriticalSectionLock hold(m_lock);
    const int32_t n = bank.count() < m_session->count() ? bank.count() : m_session->count();
    for (int32_t i = 0; i < n; ++i) {
        // An unchanged program is skipped, which spares its undo history; a replaced program loses
        // it.
        if (m_session->preset(i)->isSameAs(*bank.preset(i)))
            continue;
        m_session->preset(i)->assign(*bank.preset(i));
        delete m_histories[i];
        m_histories[i] = nullptr;
    }
    if (program >= 0 && program < n)
        m_currentProgram = program;
    if (m_undo) {
        CCriticalSectionLock holdUndo(m_undo->lock());
        delete m_undo->takeHistory();
        m_undo->onHistoryChange();
    }
    CAudioParamEventQueue queue;
    CAudioParamChangeContext context;
    context.eventQueue = &queue;
    CError* error = restoreLive(live, liveNow, context);
    if (m_currentProgram < m_session->count())
        renameCurrentPreset(m_session->preset(m_currentProgram)->name(), false, true, true, this, nullptr, 0, &queue);
    m_collector->queueEvents(queue);
    return error ? errorHere(error, __LINE__) : nullptr;
}

// There are three sources: a factory preset, a session program or, for a registry that is not the
// master, a capture of its live state. Only that last case uses `group`, and it ignores `factory`
// and `index`.
CError* CAudioParamRegistry::acquirePreset(bool factory, int32_t index, int32_t group, COutputStream& out)
{
    // The line comes from the caller so that the error points at the check that failed. `index` is
    // captured by reference, so the message shows it after -1 has been replaced.
    auto indexError = [&](int32_t line) {
        return CError::add(nullptr, __FILE__, line, getFullName(),
                           "@zynstr_CAudioParamRegistry_acquirePreset_PresetIndexError Invalid preset index %1 "
                           "specified.",
                           CString::fromInt(index));
    };
    if (m_master && factory) {
        if (!m_factory || index < 0 || index >= m_factory->count())
            return indexError(__LINE__);
        if (CError* e = m_factory->preset(index)->write(out))
            return errorHere(e, __LINE__);
        return nullptr;
    }
    CCriticalSectionLock hold(m_lock);
    if (m_master) {
        // -1 stands for the current program in the session only; a factory request with -1 has
        // already failed above.
        if (index == -1)
            index = m_currentProgram;
        if (!m_session || index < 0 || index >= m_session->count())
            return indexError(__LINE__);
        // Edits are held by the parameters, not by the session's preset, so the current program is
        // refreshed before it is written. Other programs are written as stored.
        if (index == m_currentProgram)
            captureLiveState(*m_session->preset(index), true, -1);
        if (CError* e = m_session->preset(index)->write(out))
            return errorHere(e, __LINE__);
        return nullptr;
    }
    CAudioPreset preset;
    captureLiveState(preset, true, group);
    if (CError* e = preset.write(out))
        return errorHere(e, __LINE__);
    return nullptr;
}

CError* CAudioParamRegistry::acquireBank(bool factory, COutputStream& out)
{
    if (!m_master || !m_session || !m_factory)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamRegistry_acquirePreset_NonMasterRegistry Acquiring bank in a "
                           "non-master registry is an error.");
    if (factory) {
        if (CError* e = m_factory->write(out))
            return errorHere(e, __LINE__);
        return nullptr;
    }
    CCriticalSectionLock hold(m_lock);
    // The current program's preset is brought up to date first, otherwise the bank would be
    // written without the latest edits.
    captureLiveStateForBank(*m_session->preset(m_currentProgram), true);
    if (CError* e = m_session->write(out))
        return errorHere(e, __LINE__);
    return nullptr;
}

} // namespace zyn
