#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CParamBridge;
class CParamGroupSelector;

// The element "ui:param-group-controller": copies the current channel group
// of a fixed list of parameters into another group ("copy-group", the 1-based
// group after the last ';' of the event's "text"), or resets it ("reset-group"),
// each as one undo step titled after the groups and the optional "title".
// The current group follows the selector ("group-selector"); groups are named
// and steps opened through the client ("interface-client"). The children
// name the parameters: "bridge", a bridge's path, or "object", another
// group controller whose list is appended.
//
// Nothing is sent, and no step made, unless the selector and the client
// resolve, the current group is a group, and at least one bridge acts.
class CParamGroupController : public CObject
{
public:
    CParamGroupController();
    ~CParamGroupController() override;

    // Binds the references, follows the selector, builds the bridge list.
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* onGroupChange(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onCopyGroup(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onResetGroup();

    int32_t currentGroup() const { return m_currentGroup; }
    int32_t bridgeCount() const { return m_bridges.count(); }
    // The bridge of a list entry, or null when it does not resolve.
    CParamBridge* bridgeAt(int32_t index) const;

    // The 0-based target group of a copy's text: the integer after the last
    // ';' (the whole text without one) minus 1; -1 when that is no integer.
    static int32_t parseCopyTarget(const CString& text);

    static void registerHandlers(CClassInfo& info);

private:
    // Client, selector and current group, when an action can run.
    CAudioInterfaceClient* actionClient();
    CString groupName(CAudioInterfaceClient* client, int32_t group) const;

    CPtrArray<CTarget<CParamBridge*>> m_bridges;
    CTarget<CParamGroupSelector*> m_groupSelector;
    CTarget<CAudioInterfaceClient*> m_client;
    int32_t m_currentGroup = 0;
};

} // namespace zyn
