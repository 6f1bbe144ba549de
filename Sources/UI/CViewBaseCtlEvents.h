#pragma once

#include "UI/CViewBaseState.h"

namespace zyn {

class CClassInfo;

// The control-event part of every view: the input flags and the seventeen
// control events, which a plain view turns into its view commands (and the
// state "hover" while the pointer is over it). Exists only as part of a
// CView.
class CViewBaseCtlEvents : public CViewBaseState
{
public:
    ZYN_MUST_CHECK CError* init() override;

    ZYN_MUST_CHECK virtual CError* attrIsClickThrough(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onBlur();
    ZYN_MUST_CHECK virtual CError* onFocus(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onKeyPress(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onKeyRelease(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseCancel();
    ZYN_MUST_CHECK virtual CError* onMouseCancelR();
    ZYN_MUST_CHECK virtual CError* onMouseEnter();
    ZYN_MUST_CHECK virtual CError* onMouseExit();
    ZYN_MUST_CHECK virtual CError* onMouseTopExit();
    ZYN_MUST_CHECK virtual CError* onMouseMove(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMousePress(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMousePressR(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseRelease(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseReleaseR(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseWheel(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseXbuttonPress(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onMouseXbuttonRelease(CAttrMap& attrs);

    // Runs "focus-lost" on the view's window object; nothing when the root
    // view names no window that exists.
    ZYN_MUST_CHECK CError* sendFocusLost();

    // Text views keep the keyboard focus on a right press elsewhere and
    // take repeated clicks while the pointer rests on them.
    virtual bool isTextView() const { return false; }

    bool isClickThrough() const { return m_isClickThrough; }
    bool isFocusable() const { return m_isFocusable; }
    bool isIntercepting() const { return m_isIntercepting; }
    bool isInterceptingAllowChilds() const { return m_isInterceptingAllowChilds; }

    static void registerHandlers(CClassInfo& info);

private:
    ZYN_MUST_CHECK CError* runBound(const char* eventName, CAttrMap* attrs);

    // Until init reads the attribute.
    bool m_isClickThrough = true;
    bool m_isFocusable = false;
    bool m_isIntercepting = false;
    bool m_isInterceptingAllowChilds = false;
};

} // namespace zyn
