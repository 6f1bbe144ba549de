#pragma once

#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamListenerPool.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CAudioParamCollector;
class CAudioParamDef;
class CInputStream;
class CMemoryBlock;
struct CStringPair;
class CAudioParamFilter;
class CAudioParamLockScope;
class CAudioParamRegistry;
class CAudioParamUndoItem;
struct CAudioParamChange;
struct CAudioParamChangeContext;

// One named parameter of the audio side. Created and owned by the
// collector's name map; every write of its live values passes setValues.
//
// An operation given an outer scope joins it (the caller holds the lock);
// given none it opens the outermost scope on this parameter's lock.
class CAudioParam
{
public:
    CAudioParam() = default;
    ~CAudioParam();
    CAudioParam(const CAudioParam&) = delete;
    CAudioParam& operator=(const CAudioParam&) = delete;

    // The central write: storage (with undo records), event, selector
    // registry, listeners and filters, in that order, under the lock. A
    // change that starts beyond a group's end first gets the gap filled with
    // template values, and everyone sees the filled change. A change no
    // storage could hold is refused whole.
    void setValues(const CAudioParamChange& change, CAudioParamLockScope* outer, const CAudioParamChangeContext& context);
    // Installs a description and rewrites current and default values from
    // it; ignored when name, element size and data type are unchanged.
    void setInfo(const CAudioParamInfo& info, CAudioParamLockScope* outer, const CAudioParamChangeContext& context);
    void setStringValue(int32_t group, int32_t element, const CString& text, const void* source,
                        CAudioParamUndoItem* undoItem, CAudioParamEventQueue* eventQueue);
    // The caller holds the lock. Empty for a parameter that is not
    // string-typed or an index below 0.
    CString getStringValue(int32_t group, int32_t element) const;
    // Sets the preset names that show this parameter's registries to "User".
    void markPresetNamesUser(int32_t group, CAudioParamUndoItem* undoItem);
    // Called by a filter being attached, with the locks of its parameters
    // held: registers it and replays the values to it.
    void attachFilter(CAudioParamFilter* filter, double time);
    // Removes the first occurrence; the caller holds the lock.
    void detachFilter(CAudioParamFilter* filter);

    // Resets to the default values: every group (group < 0), one group
    // (element -1) or one element, filling the elements before it from the
    // template. With firstElement the element takes the default of element 0
    // of group 0. Nothing without a description or for a group beyond the
    // current ones.
    void resetToDefault(int32_t group, int32_t element, CAudioParamLockScope* outer,
                        const CAudioParamChangeContext& context, bool firstElement);
    // Resets to the template or the description's defaults; group 9999 with
    // element -1 rebuilds the storage from the description.
    void resetToInfoDefaults(int32_t group, int32_t element, bool truncate, CAudioParamLockScope* outer,
                             const CAudioParamChangeContext& context);
    // The state block of presets: the name without its first prefixLength
    // characters, then the current values of all groups (-1) or one group.
    // Write errors go to the trace.
    void saveState(CMemoryBlock& target, CAudioParamLockScope* outer, int32_t group, int32_t prefixLength);
    // Restores a state block into the current values (with events, undo
    // records and notifications) or, intoDefaults, into the default values
    // alone. A block that cannot be read changes nothing.
    ZYN_MUST_CHECK CError* loadState(const CMemoryBlock& state, CAudioParamLockScope* outer, bool intoDefaults,
                                     const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                     bool truncate);
    // Whether loadState would read the block: its name and a storage of this
    // parameter's element size and data type. Lock held.
    ZYN_MUST_CHECK CError* checkState(const CMemoryBlock& state, bool intoDefaults) const;
    // A parameter made by name before its definition was known finds the
    // definition through the remapping rules and installs it. False when it
    // has no description and none resolves.
    bool resolveInfo(const CPtrArray<CStringPair>& remaps, CAudioParamLockScope* scope,
                     const CAudioParamChangeContext& context);
    // The definition that the rules find for a full name in the shared tree:
    // the first rule whose from-text begins the name wins. Null when none.
    static CAudioParamDef* findDefinition(const CString& fullName, const CPtrArray<CStringPair>& remaps);

    // Preset-name parameters of the plain registries that hold this one.
    void addPresetNameParam(CAudioParam* param);
    void removePresetNameParam(CAudioParam* param);

    CCriticalSection& lock() { return m_lock; }
    CCriticalSection& listLock() { return m_listLock; }
    CAudioParamCollector* collector() const { return m_collector; }
    // The full dotted name; empty until the collector hands it out.
    const CString& name() const { return m_name ? *m_name : CString::emptyString(); }
    // Read with the lock held.
    const CAudioParamInfo& info() const { return m_info; }
    const CAudioParamStorage& values() const { return m_values; }
    const CAudioParamStorage& defaults() const { return m_defaults; }
    CAudioParamRegistry* selectorRegistry() const { return m_selectorRegistry; }
    int32_t filterCount() const { return m_filters.count(); }
    int32_t presetNameParamCount() const { return m_presetNames.count(); }

private:
    friend class CAudioParamCollector;

    void fillGap(const CAudioParamChange& change, int32_t groupEnd, CAudioParamLockScope& scope,
                 const CAudioParamChangeContext& context);
    void applyWithUndo(const CAudioParamChange& change, CAudioParamUndoItem* undoItem);
    void notifyListeners(const CAudioParamChange& change, CAudioParamLockScope& scope);
    // What follows a write of the current values: event, selector registry,
    // listeners and filters.
    void announce(const CAudioParamChange& change, CAudioParamLockScope& scope,
                  const CAudioParamChangeContext& context, bool informSelector);
    // Loads the whole current storage from the reader; the values change only
    // when the whole block was read.
    ZYN_MUST_CHECK CError* loadWholeState(CInputStream& in, CAudioParamLockScope& scope,
                                          const CAudioParamChangeContext& context);
    ZYN_MUST_CHECK CError* loadPartState(CInputStream& in, CAudioParamLockScope& scope,
                                         const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                         bool truncate);
    void traceUnexpected(const char* what, int32_t element, int32_t expected) const;
    void resolveSelectorRegistry();

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CAudioParamCollector* m_collector = nullptr;
    CAudioParamInfo m_info;
    const CString* m_name = nullptr;
    CAudioParamStorage m_values;
    CAudioParamStorage m_defaults;
    CArray<CAudioParamFilter*> m_filters;
    // Collector's side, used only on the thread that runs or builds the
    // audio graph.
    CAudioParamListenerPool m_listeners;
    CAudioParamStorage m_audioValues;
    CAudioParamEventQueue m_dispatched;
    int32_t m_dispatchStamp = 0;
    // The batch being built that lists this parameter's latest change, until
    // it is handed over; under the environment's lock.
    CAudioParamEventQueue* m_batch = nullptr;

    CAudioParamRegistry* m_selectorRegistry = nullptr;
    CCriticalSection m_listLock{CCriticalSection::kDefaultSpinCount};
    CArray<CAudioParam*> m_presetNames;
};

} // namespace zyn
