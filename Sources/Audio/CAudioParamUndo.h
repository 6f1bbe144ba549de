#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CAudioParamCollector;
class CAudioParamLockScope;
class CAudioParamUndoHistory;
class CAudioParamUndoItem;

// The undo history of one plug-in instance: a bounded list of steps and a
// position, moved by undoing and redoing steps through the central setter.
// Registries exchange the history whole (per program, A/B). Never used on the
// audio thread; every step moved hands the audio side one batch of events.
class CAudioParamUndo : public CObject
{
public:
    static constexpr int32_t kMinSteps = 4;

    CAudioParamUndo() = default;
    ~CAudioParamUndo() override;

    // Reads "undo-count-max" (at least kMinSteps).
    ZYN_MUST_CHECK CError* init() override;

    // Takes ownership of the step: kept, merged into the last done step, or
    // deleted when it recorded nothing. lockHeld tells that the caller holds
    // the undo lock.
    void submitUndoData(CAudioParamUndoItem* step, bool lockHeld);
    // "Undo history start", then each step's description; the position is
    // the index of the current entry.
    void getHistory(CPtrArray<CString>& list, uint32_t& position);
    // Undoes or redoes one step at a time until the position is reached.
    // Out-of-range targets and the current position change nothing.
    void setHistoryPos(int32_t target, bool notify);
    // Called with the undo lock held after the history changed.
    virtual void onHistoryChange();
    // Undo lock held, when the live history is taken out (takeHistory) and
    // before a registry writes a state with a step of its own: the steps
    // still open go into the live history with what they recorded, so that
    // no step holds values of two states. Nothing here: the interface base
    // holds the open steps.
    virtual void closeOpenSteps();

    CCriticalSection& lock() { return m_lock; }
    // Lock held: the live history (null before the first step), taken out
    // (the object then has none; the open steps are closed into it first)
    // or replaced (the object owns the new one; the caller keeps the old one
    // it took).
    CAudioParamUndoHistory* history() const { return m_history; }
    CAudioParamUndoHistory* takeHistory();
    void setHistory(CAudioParamUndoHistory* history);

    CAudioParamCollector* collector() const { return m_collector; }
    void setCollector(CAudioParamCollector* collector) { m_collector = collector; }
    int32_t maxSteps() const { return m_maxSteps; }

private:
    // Lock held: writes one step's old (undo) or new (redo) values in one
    // event batch.
    void applyStep(const CAudioParamUndoItem& step, bool redo, CAudioParamLockScope& deferred);

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CAudioParamCollector* m_collector = nullptr;
    int32_t m_maxSteps = kMinSteps;
    CAudioParamUndoHistory* m_history = nullptr;
};

} // namespace zyn
