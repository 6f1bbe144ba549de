#pragma once

#include "Audio/CAudioParamRegistryNameBridge.h"
#include "Core/CArray.h"
#include "Core/CBridgeBase.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamCollector;
class CAudioParamEventQueue;
class CAudioParamLockScope;
class CAudioParamUndo;
class CAudioParamUndoHistory;
class CAudioParamUndoItem;
class CAudioPreset;
class CAudioPresetBank;
class CInputStream;
class COutputStream;
struct CAudioParamChange;
struct CAudioParamChangeContext;
struct CStringPair;

// The element "audio:param-registry": groups the parameters whose full
// names lie under its hierarchy and makes them one unit for presets. A
// master registry ("is-master") serves the host's programs from its session
// bank, keeps the factory bank, the A/B shadow state, per-program undo
// histories and the default values; an enumerated one ("is-enumerated")
// applies an entry of its list when a linked parameter selects it.
//
// Never used on the audio thread. Lock order: registry lock, member lock,
// a member's lock; the undo lock inside the registry or member lock; the
// pending lock innermost. Every operation that writes several members hands
// the audio side one batch of events.
class CAudioParamRegistry : public CObject, public CBridgeBase
{
public:
    CAudioParamRegistry();
    ~CAudioParamRegistry() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // --- members ---
    // Takes a parameter whose full name continues the hierarchy prefix; it
    // becomes a member at the next merge.
    bool offerParam(const CString& fullName, CAudioParam* param);
    // The member under a relative name (full name without the prefix), after
    // merging the pending offers; null when none.
    CAudioParam* findMember(const CString& key);

    // --- live state (callers hold the registry lock) ---
    void captureLiveState(CAudioPreset& preset, bool copyName, int32_t group);
    void captureLiveStateForBank(CAudioPreset& preset, bool copyName);

    // --- applying ---
    // Writes the preset's items into the members' current (or default)
    // values and resets the storable members it lacks. Every item is checked
    // before the first write, so a preset with an item that does not read
    // changes nothing. Items name members, or definitions found through the
    // remapping rules; other names create no parameter. A switch passes the
    // state it leaves, captured just before: each member is captured into it
    // again under its lock right before it is written, so that a value set
    // on another thread in between stays with the state left.
    ZYN_MUST_CHECK CError* applyPreset(const CAudioPreset& preset, bool toDefaults, bool includePersistent,
                                       const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                       bool truncate, CAudioPreset* leaving = nullptr);
    void resetMembers(const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate);
    // A value change of a parameter that selects from this registry's list,
    // with that parameter's lock held. The selecting parameter itself is
    // neither written nor reset by its selection, and a selection started
    // from inside another of the same registry does nothing: a selector that
    // is also a member would otherwise select forever.
    void selectListEntry(const CAudioParamChange& change, const CAudioParamChangeContext& context,
                         const CAudioParam* selector = nullptr);

    // --- programs and names (master registry) ---
    int32_t getProgramCount();
    int32_t getCurrentProgram();
    CString getCurrentProgramName();
    CString getProgramName(int32_t index);
    void getPresetNames(bool factory, CPtrArray<CString>& names, int32_t& current);
    void setCurrentProgram(int32_t index, const void* source);
    // Registry lock held. A given event queue receives the name's event.
    void renameCurrentPreset(const CString& fullName, bool recordUndo, bool renameProgram, bool setNameParam,
                             const void* source, CAudioParamUndoItem* undoItem, int32_t group,
                             CAudioParamEventQueue* eventQueue = nullptr);
    void renamePreset(int32_t index, const CString& name, const void* source);
    // One undo step "ROM preset activate"; an error of applying the factory
    // preset is returned once the name is set and the step submitted.
    ZYN_MUST_CHECK CError* activateFactoryPreset(int32_t index);
    void applyInitialPreset();

    // --- streams ---
    // An apply error is returned after the rename, the notification and the
    // undo step, so a damaged state is reported, not taken as loaded.
    ZYN_MUST_CHECK CError* activatePreset(CInputStream& in, bool hostState, int32_t group);
    ZYN_MUST_CHECK CError* activateBank(CInputStream& in, bool hostState);
    // The same for a bank already read; a program the bank replaces (0 up to
    // the smaller of the two sizes) becomes the current one before it is
    // applied, -1 keeps the current program.
    ZYN_MUST_CHECK CError* activateBank(const CAudioPresetBank& bank, bool hostState, int32_t program);
    // Puts back what this registry held before, for going back to a known
    // state, as after a test's input (a host's bank goes through
    // activateBank): the session's programs as bank holds them and program
    // the current one, and the live values as live holds them (taken then
    // by captureLiveStateForBank; liveNow is the same capture taken now).
    // Only what changed is written: the programs that differ (unchecked:
    // the session held them) and the live values that differ, which reach
    // the audio side in one batch. The others, and the undo histories of
    // the programs that did not change, stay as they are.
    ZYN_MUST_CHECK CError* restoreBank(const CAudioPresetBank& bank, int32_t program, const CAudioPreset& live,
                                       const CAudioPreset& liveNow);
    ZYN_MUST_CHECK CError* acquirePreset(bool factory, int32_t index, int32_t group, COutputStream& out);
    ZYN_MUST_CHECK CError* acquireBank(bool factory, COutputStream& out);

    // --- A/B and defaults ---
    void updateShadowPreset();
    void exchangeShadowPreset();
    // A master registry's default values from a preset record of its own;
    // a record of another registry, or one that does not read, is ignored.
    void setDefaultPreset(CInputStream& in);
    void activateDefaultPreset();

    // --- reading ---
    const CString& hierarchyPrefix() const { return m_hierarchy; }
    const CString& defNamePrefix() const { return m_defNamePrefix; }
    const CString& id() const { return m_id; }
    // Whether the preset's name carries this registry's id.
    bool isOwnPreset(const CAudioPreset& preset) const;
    const CString& presetNaming() const { return m_presetNaming; }
    bool isEnumerated() const { return m_enumerated; }
    bool isElementEnum() const { return m_elementEnum; }
    bool isMaster() const { return m_master; }
    CCriticalSection& lock() { return m_lock; }
    CAudioParamCollector* collector() const { return m_collector; }
    CAudioParamUndo* undo() const { return m_undo; }
    CAudioParam* presetNameParam() const { return m_presetNameParam; }
    CAudioParam* groupNamesParam() const { return m_groupNamesParam; }
    // Lock held for the session bank; the factory bank does not change after
    // init. Null in registries that are not the master.
    const CAudioPresetBank* factoryBank() const { return m_factory; }
    const CAudioPresetBank* sessionBank() const { return m_session; }
    const CAudioPresetBank* enumeratedList() const { return m_list; }
    const CAudioPreset* shadowPreset() const { return m_shadow; }

private:
    friend class CAudioParamRegistryNameBridge;

    struct Pending
    {
        CAudioParam* param;
        // Lives in the collector's name map.
        const CString* name;
    };

    // Member lock held.
    void mergePendingMembers();
    void selectEntries(const CAudioParamChange& change, const CAudioParamChangeContext& context);
    // Member lock held: the member of the key, or the parameter of a
    // definition that the key names (made now); null otherwise.
    CAudioParam* memberForItem(const CString& key);
    // Checks that every item the preset would write reads as a state block
    // of its member.
    ZYN_MUST_CHECK CError* checkItems(const CAudioPreset& preset, bool toDefaults, bool includePersistent,
                                      const CAudioParamChangeContext& context);
    // The same for a preset applied later (a bank's programs), with the
    // member lock taken here.
    ZYN_MUST_CHECK CError* checkPreset(const CAudioPreset& preset, bool includePersistent);
    // Member lock held: whether a capture of the group takes the member.
    bool isCaptured(CAudioParam* param, int32_t group) const;
    // Member lock held: writes the states again into the items of a preset
    // that holds exactly the members a capture takes; false when it does not
    // (some states may then be written).
    bool recaptureInPlace(CAudioPreset& preset, int32_t group);
    // Member lock and the member's lock held: its state into the preset
    // again, when a capture takes it.
    void captureAgain(CAudioPreset& preset, const CString& key, CAudioParam* param, CAudioParamLockScope& scope);
    // Member lock held: live's items where they differ from liveNow's, each
    // loaded as applying loads it; live whole when the two do not hold the
    // same members.
    ZYN_MUST_CHECK CError* restoreLive(const CAudioPreset& live, const CAudioPreset& liveNow,
                                       const CAudioParamChangeContext& context);
    bool isWritable(CAudioParam* param, bool includePersistent) const;
    void notifyListeners(const void* source);
    CString fullPresetName(const CString& ownName) const;
    // The label of group g in undo descriptions.
    CString groupLabel(int32_t group);
    void resizeHistories();
    // Registry lock held: a fresh shadow preset and history from the live
    // state.
    void takeShadow();
    // Before a state is written with a step of the registry's own (the live
    // history stays): the steps the editors hold open go into it first.
    void closeOpenSteps();
    ZYN_MUST_CHECK CError* readList();
    ZYN_MUST_CHECK CError* errorHere(CError* error, int32_t line) const;

    CString m_hierarchy;
    CString m_defNamePrefix;
    CPtrArray<CStringPair> m_remaps;
    bool m_enumerated = false;
    bool m_elementEnum = false;
    bool m_master = false;
    CString m_id;
    CAudioParamCollector* m_collector = nullptr;
    bool m_registered = false;
    CString m_presetNaming;
    CAudioParamUndo* m_undo = nullptr;
    CAudioPresetBank* m_factory = nullptr;
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CAudioPresetBank* m_session = nullptr;
    CAudioPreset* m_shadow = nullptr;
    CAudioParamUndoHistory* m_shadowHistory = nullptr;
    int32_t m_currentProgram = 0;
    CAudioParam* m_presetNameParam = nullptr;
    CAudioParam* m_groupNamesParam = nullptr;
    CAudioParamRegistryNameBridge m_nameBridge;
    CCriticalSection m_memberLock{CCriticalSection::kDefaultSpinCount};
    CStringMap<CAudioParam*> m_members;
    CPtrArray<CAudioParamUndoHistory> m_histories;
    CCriticalSection m_pendingLock{CCriticalSection::kDefaultSpinCount};
    CArray<Pending> m_pending;
    CAudioPresetBank* m_list = nullptr;
};

} // namespace zyn
