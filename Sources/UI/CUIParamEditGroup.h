#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CUIParam;

// One undo step over one user action that changes several ui-params, held by
// a control as a plain member. The group always keeps a step open (after
// open): before an action the owner adds the ui-params it will change, whose
// bridges then record under the group's step; after it the owner commits,
// which submits the step titled after the parameters that really changed and
// their channel groups (or removes it when nothing changed) and opens the
// next one. commitUntitled opens the next step mergeable, so that
// consecutive wheel steps join one history entry.
//
// The owner calls close when it goes (its deinit): the open step is removed
// and the client forgotten. A ui-param added twice, or a second ui-param of
// a bridge already in the group, keeps the step as it is.
class CUIParamEditGroup
{
public:
    CUIParamEditGroup() = default;
    ~CUIParamEditGroup() = default;
    CUIParamEditGroup(const CUIParamEditGroup&) = delete;
    CUIParamEditGroup& operator=(const CUIParamEditGroup&) = delete;

    // The new undo id (-1 when no step could be opened).
    int32_t open(CAudioInterfaceClient* client);
    void addParam(CUIParam* param);
    void commit(const CString& text);
    void commitUntitled();
    // Drops the open step with whatever it recorded and opens the next.
    void reopen();
    // Drops the open step and forgets the client; nothing is opened again.
    void close();
    CString& makeTitle(CString& title, const CString& text) const;

    int32_t undoId() const { return m_undoId; }
    const CArray<CUIParam*>& params() const { return m_params; }

private:
    void closeStep(const CString* text);
    void openStep(bool mergeable);

    CArray<CUIParam*> m_params;
    CAudioInterfaceClient* m_client = nullptr;
    CStringMap<CPtrArray<CString>> m_changedNames;
    bool m_isAllSingleGroup = true;
    int32_t m_undoId = -1;
};

} // namespace zyn
