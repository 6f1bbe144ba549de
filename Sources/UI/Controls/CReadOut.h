#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CTextView.h"
#include "UI/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zyn {

class CUIParam;
class CUIParamController;

// Element "ui:readout": a text view that shows one element of a parameter
// as its value text and edits it three ways: typed text (from the temporary
// edit box, or as the editable field itself), vertical drags and the mouse
// wheel. It makes its ui-param as the child "ui-param" (from "bridge",
// "group-selector", "shared-attribute"), and, when "needs-ui-param-controller"
// is true, the drag and wheel controller as the child "ui-param-controller".
// Each finished typing, drag or wheel step is one edit, so one undo step;
// typing the shown text again changes nothing. Without a parameter the
// read-out is a plain field whose typed text becomes its title.
//
// Value texts and typed texts are shown as they are, never read as value
// references. Drags and the wheel do nothing while no element is shown
// ("element" -1) or the parameter is inactive: the view is disabled then,
// and an edit would write an element nobody sees.
class CReadOut : public CTextView, public CUIParamUpdateHandler
{
public:
    ~CReadOut() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void onChildRemoved(CObject* child) override;

    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override;
    // The typed text (paragraph 0) goes to the parameter, then
    // "text-changed".
    ZYN_MUST_CHECK CError* onTextChanged() override;

    // --- attribute "element" ---
    ZYN_MUST_CHECK virtual CError* attrElement(CAttrValue& value);
    // Shows another element; the same one again changes nothing.
    ZYN_MUST_CHECK CError* setElement(int32_t index);

    int32_t element() const { return m_element; }
    const CString& displayText() const { return m_displayText; }
    CUIParam* uiParam() const { return m_uiParam; }
    CUIParamController* uiParamController() const { return m_uiParamController; }

    static void registerHandlers(CClassInfo& info);

protected:
    void onRegisterUIParam(CUIParam* param) override;
    void onActivateUIParam(CUIParam* param) override;
    void onDeactivateUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    // Brings the parameter's activity up to date and disables the view
    // while it is inactive or no element is shown.
    ZYN_MUST_CHECK CError* updateDisabledState();
    // Whether drags and the wheel may edit now.
    bool isEditable() const;
    // The shown element's value text, trimmed; empty without a parameter.
    CString currentValueText();

    CString m_displayText;
    int32_t m_element = -1;
    bool m_hasSharedAttribute = false;
    bool m_isDragging = false;
    CUIParam* m_uiParam = nullptr;
    CUIParamController* m_uiParamController = nullptr;
};

} // namespace zyn
