#pragma once

#include "Core/CArray.h"
#include "Core/CBridgeBase.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

namespace zyn {

class CAudioParam;
class CAudioParamCollector;
struct CAudioParamChange;
struct CAudioParamChangeContext;

// The element "audio:param-registry": groups the parameters whose full
// names lie under its hierarchy. So far it gathers members; presets, banks,
// programs and list selection build on it.
class CAudioParamRegistry : public CObject, public CBridgeBase
{
public:
    CAudioParamRegistry() = default;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // Takes a parameter whose full name continues the hierarchy prefix; it
    // becomes a member at the next merge.
    bool offerParam(const CString& fullName, CAudioParam* param);
    // The first application of the registry's program after the members are
    // known; nothing to apply yet.
    void applyInitialPreset();
    // A value change of a parameter that selects from this registry's list,
    // with that parameter's lock held; no list yet.
    void selectListEntry(const CAudioParamChange& change, const CAudioParamChangeContext& context);

    // The member under a relative name (full name without the prefix), after
    // merging the pending offers; null when none.
    CAudioParam* findMember(const CString& key);

    // The "hierarchy" attribute with its dot.
    const CString& hierarchyPrefix() const { return m_hierarchy; }
    bool isEnumerated() const { return m_enumerated; }
    bool isMaster() const { return m_master; }

private:
    struct SPending
    {
        CAudioParam* param;
        // Lives in the collector's name map.
        const CString* name;
    };

    // Member lock held.
    void mergePendingMembers();

    CString m_hierarchy;
    bool m_enumerated = false;
    bool m_master = false;
    CAudioParamCollector* m_collector = nullptr;
    bool m_registered = false;
    CCriticalSection m_memberLock{CCriticalSection::kDefaultSpinCount};
    CStringMap<CAudioParam*> m_members;
    CCriticalSection m_pendingLock{CCriticalSection::kDefaultSpinCount};
    CArray<SPending> m_pending;
};

} // namespace zyn
