#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateInfo.h"

#include <cstdint>

namespace zyn {

class CError;
class CUIParam;

// The interface every object that shows user-interface parameters mixes in;
// its ui-params are its children and report to it. Two modes per control:
//
// - plain (the default): every report goes straight to operations 1 to 4;
// - name table: the control lists, before its children are built, the
//   relative names of the ui-params it expects (addParamName, which turns
//   the mode on). Registering ui-params fill the entries by full name; one
//   activity state is kept over all of them, the control's view is disabled
//   while a listed ui-param is missing or inactive, and value changes of
//   listed ui-params reach operation 5 with the entry's index while active.
//
// The view's disabled flag is decided in one place (decideDisabled): the
// view's own "is-disabled", a missing or inactive listed ui-param, or a
// reason of the control's own (isDisabledByControl).
//
// A ui-param that goes away takes itself out of its entries (unregister),
// so the table never holds a pointer to a destroyed ui-param.
class CUIParamUpdateHandler : public CCheckedObject
{
public:
    CUIParamUpdateHandler() = default;
    ~CUIParamUpdateHandler() override;

    // --- called by the control ---
    // The new entry's index: 0, 1, 2 ... in the order of the calls.
    int32_t addParamName(const CString& name, bool isRequired);

    // --- called by the ui-params ---
    ZYN_MUST_CHECK CError* registerUIParam(CUIParam* param);
    ZYN_MUST_CHECK CError* activateUIParam(CUIParam* param);
    ZYN_MUST_CHECK CError* deactivateUIParam(CUIParam* param);
    ZYN_MUST_CHECK CError* handleUIParam(CUIParam* param, int32_t first, int32_t count);
    // Takes the ui-param out of every entry; no report follows.
    void unregisterUIParam(CUIParam* param);

    // Recomputes isActive and, for a view, its disabled flag.
    ZYN_MUST_CHECK CError* checkUIParamActivity();

    // The ui-param registered under an entry, or null.
    CUIParam* paramAt(int32_t index) const;

    bool isActive = false;
    bool isTraceEnabled = false;
    bool isDisabledWhenMissing = true;
    bool isDisabledWhenInactive = true;
    bool isMissingAllowed = false;

    bool hasParamNames() const { return m_hasParamNames; }

protected:
    // --- the control's operations ---
    virtual void onRegisterUIParam(CUIParam* param);
    virtual void onActivateUIParam(CUIParam* param);
    virtual void onDeactivateUIParam(CUIParam* param);
    ZYN_MUST_CHECK virtual CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count);
    ZYN_MUST_CHECK virtual CError* onUIParamUpdate(const CUIParamUpdateInfo& info);
    // A reason of the control's own to disable its view (an empty item
    // list), joined to the name table's in the one decision.
    virtual bool isDisabledByControl() const { return false; }

    // Re-decides the view's disabled flag now, for a control whose own
    // reason changed.
    ZYN_MUST_CHECK CError* updateDisabled();

private:
    struct NameEntry
    {
        bool isRequired = true;
        CString name;
        CUIParam* param = nullptr;
    };

    // The disabled flag a view takes now; with the name table's passes.
    ZYN_MUST_CHECK CError* decideDisabled(bool byNameTable);

    bool m_hasParamNames = false;
    // The name table's activity check has run: from then on its verdict
    // takes part in the disabled flag (before, the view keeps its own).
    bool m_hasCheckedNames = false;
    int32_t m_nextIndex = 0;
    CIntMap<NameEntry> m_paramNames;
};

} // namespace zyn
