/*
 * Turns the button into a switch between sides A and B. A mouse release asks the plugin control
 * for an exchange, and the side flips only if the request is accepted; parameter updates set the
 * side without asking. All these paths meet in setABState, which ends in showSide, so that the
 * button, an optional copy button and the two labels show the same side. The labels are found in
 * initChilds, and the code that uses them tolerates null before that and after deinit.
 */
#include "UI/Controls/CButtonAB.h"

#include "Audio/CAudioRound.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CPluginControl.h"
#include "UI/CUIParam.h"

namespace zyn {

CButtonAB::CButtonAB() = default;

CButtonAB::~CButtonAB() = default;

void CButtonAB::registerHandlers(CClassInfo& info)
{
    CButton::registerHandlers(info);
    info.setEventHandler("copy-button-ready", ZYN_EVENT_THUNK(CButtonAB, onCopyButtonReady));
}

CError* CButtonAB::init()
{
    if (CError* error = CButton::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // Without its parameters the button still toggles and asks for the
    // exchange; it only writes nothing.
    isMissingAllowed = true;
    m_abStateIndex = addParamName(CString(".ui-param-ab-state"), true);
    m_copyButton.init(this, CString(), CString(), nullptr, CString("copy-button-path"));
    const CString& copyPath = getAttrString("copy-button-path");
    // A copy button built later shows the side once it is ready.
    if (!m_copyButton.get() && !copyPath.isEmpty())
        listenObject(resolveObjectName(copyPath), CString("view-ready"), CString("copy-button-ready"));
    // This lookup only serves to report a failure during init; setABState fetches the control
    // through m_pluginControl when it needs it.
    CPluginControl* control = nullptr;
    if (CError* error = findObjectChecked(control, CString("ui.plugin-control")))
        return CError::add(error, ZYN_HERE, getFullName());
    m_pluginControl.init(this, CString("ui.plugin-control"));
    return nullptr;
}

CError* CButtonAB::initChilds()
{
    if (CError* error = CButton::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    CError* error = findObjectChecked(m_labelsView, CString(".labels"));
    if (!error)
        error = findObjectChecked(m_labelAView, CString(".labels.a"));
    if (!error)
        error = findObjectChecked(m_labelBView, CString(".labels.b"));
    // Passes the current side without notifying: nothing is exchanged, but the labels just found
    // get their titles.
    if (!error)
        error = setABState(m_isStateA, false);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

void CButtonAB::deinit()
{
    // Cleared before the base is torn down, so that showSide and onPushedChange skip the labels
    // from here on.
    m_labelsView = nullptr;
    m_labelAView = nullptr;
    m_labelBView = nullptr;
    CButton::deinit();
}

CError* CButtonAB::setABState(bool isStateA, bool notify)
{
    // With notify the side is a request, and without a control or after a refusal it stays as it
    // was. Without notify it is taken as given.
    if (isStateA != m_isStateA) {
        if (notify) {
            // The side shown must be the side that is live: it changes only
            // when the audio side took the exchange.
            CPluginControl* control = m_pluginControl.get();
            if (control && control->requestExchange()) {
                m_isStateA = isStateA;
                CUIParam* state = hasParamNames() && isActive ? paramAt(m_abStateIndex) : nullptr;
                if (state) {
                    CParamValue value;
                    // Side A is written as 0.0 and B as 1.0. m_isStateA is already set, so an
                    // update coming back from this write finds the same side.
                    value.v[0] = isStateA ? 0.0 : 1.0;
                    state->setPlainValue(0, value);
                }
            }
        } else {
            m_isStateA = isStateA;
        }
    }
    // Runs even when the side did not change, because initChilds and onCopyButtonReady call with
    // the current side just to refresh the display.
    if (CError* error = showSide())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButtonAB::showSide()
{
    const CString state("b-state");
    CError* error = m_isStateA ? unsetState(state, false) : setState(state, false);
    if (!error)
        if (CButton* copy = m_copyButton.get())
            error = m_isStateA ? copy->unsetState(state, false) : copy->setState(state, false);
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    if (!m_labelAView || !m_labelBView)
        return nullptr;
    // The live side's letter is wrapped in [B] tags and the other is plain: on side B the titles
    // are "A" and "[B]B[/B]".
    error = m_labelAView->storeAttr(CString("title"), CString(m_isStateA ? "[B]A[/B]" : "A"), true);
    if (!error)
        error = m_labelBView->storeAttr(CString("title"), CString(m_isStateA ? "B" : "[B]B[/B]"), true);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CButtonAB::onMouseRelease(CAttrMap& attrs)
{
    // Comes before the base handler, so commands bound to "mouse-release" run with the new side in
    // place. A refused exchange is no error, and the press still ends normally.
    if (CError* error = setABState(!m_isStateA, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = CButton::onMouseRelease(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButtonAB::onCopyButtonReady()
{
    if (CError* error = setABState(m_isStateA, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButtonAB::onPushedChange(bool pushed)
{
    if (!m_labelsView)
        return nullptr;
    if (CError* error = m_labelsView->storeAttr(CString("inner-border"), CString(pushed ? "LT1" : "BR1"), true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButtonAB::onUIParamUpdate(const CUIParamUpdateInfo& info)
{
    if (CError* error = CButton::onUIParamUpdate(info))
        return CError::add(error, ZYN_HERE, getFullName());
    if (info.index != m_abStateIndex || !info.param)
        return nullptr;
    // Any converted value other than 0 means side B. Passing notify as false keeps an incoming
    // update from requesting another exchange.
    const bool isStateA = CAudioRound::toInt32(info.param->getPlainValue(0).v[0]) == 0;
    if (CError* error = setABState(isStateA, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
