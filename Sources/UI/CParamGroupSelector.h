#pragma once

#include "Core/CObject.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CString;
class CValueList;

// The element "ui:param-group-selector": the editor's current channel group.
// Every ui-param whose "group-selector" names it starts from its group and
// follows its "group-change" ("index"). A requested group is checked against
// the value list of active groups ("active-groups-list", entries ending in
// ";" and the group's number from 1); the selection is written into the
// ui-param ".ui-param-group", whose bridge keeps it in an audio parameter,
// and taken again from there when that parameter changes (undo, a preset).
// The last requested group is selected again whenever the channel-group
// count ("interface-client") or the list changes.
class CParamGroupSelector : public CObject, public CUIParamUpdateHandler
{
public:
    CParamGroupSelector();
    ~CParamGroupSelector() override;

    ZYN_MUST_CHECK CError* init() override;
    // Takes the list, selects the requested group against it and raises
    // "group-selector-ready".
    ZYN_MUST_CHECK CError* initChilds() override;

    // The 0-based group of a list entry or event text: the integer after its
    // last ';' minus 1, 0 without a ';', -1 when that is no integer.
    static int32_t parseGroupSuffix(const CString& text);

    // Selects a group (validated against the list when it resolves) and
    // raises "group-change"; a call made while one runs is ignored.
    ZYN_MUST_CHECK CError* selectGroup(int32_t index);

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrGroupIndex(CAttrValue& value);
    ZYN_MUST_CHECK CError* onUpdateGroupCount();

    int32_t currentGroup() const { return m_currentGroup; }
    int32_t requestedGroup() const { return m_requestedGroup; }

    static void registerHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* onUIParamUpdate(const CUIParamUpdateInfo& info) override;

private:
    CTarget<CValueList*> m_activeGroups;
    int32_t m_currentGroup = 0;
    bool m_isSelecting = false;
    int32_t m_requestedGroup = 0;
    CTarget<CAudioInterfaceClient*> m_client;
    int32_t m_groupParamIndex = 0;
};

} // namespace zyn
