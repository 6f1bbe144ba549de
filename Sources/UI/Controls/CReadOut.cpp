/*
 * Shows one element of a ui-param as text, passes typed text back to the parameter and turns drags
 * and wheel turns into changes through an optional controller child. init creates these children
 * and must run before initChilds, which picks the element to show. The parameter announces itself
 * through onRegisterUIParam, and from then on m_uiParam and m_element decide what is shown and
 * whether it can be changed. New values return through onHandleUIParam, which rewrites the "title"
 * attribute. Both child pointers can become null when a child is removed, so they are tested
 * before use.
 */
#include "UI/Controls/CReadOut.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIParam.h"
#include "UI/CViewRunGuard.h"
#include "UI/Controls/CUIParamController.h"

namespace zyn {

namespace {

// A missing attribute counts as false, so an event without "is-shift" is treated as one with shift
// not held.
bool eventBool(CAttrMap& attrs, const char* name)
{
    CAttrMap::Node* node = attrs.find(CString(name));
    return node && node->value.toBool();
}

// A missing attribute counts as 0.0, so a wheel event without "delta" passes on a delta of zero.
double eventNumber(CAttrMap& attrs, const char* name)
{
    CAttrMap::Node* node = attrs.find(CString(name));
    return node ? node->value.toDouble() : 0.0;
}

} // namespace

CReadOut::~CReadOut() = default;

void CReadOut::registerHandlers(CClassInfo& info)
{
    CTextView::registerHandlers(info);
    // Routes the attribute to attrElement, so setting "element" later switches the shown element.
    info.setAttrHandler("element", ZYN_ATTR_THUNK(CReadOut, attrElement));
}

// --- building ----------------------------------------------------------------------

CError* CReadOut::init()
{
    if (CError* error = CTextView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // -1 stands for no element. It also makes the first setElement call in initChilds differ from
    // the current index, so that call does the first refresh even for element 0.
    m_element = -1;
    const CString bridge = getAttrString("bridge");
    const CString groupSelector = getAttrString("group-selector");
    const CString sharedAttribute = getAttrString("shared-attribute");
    // Kept for onTextChanged, which must not overwrite the title with typed text when a shared
    // attribute is named but there is no parameter.
    m_hasSharedAttribute = !sharedAttribute.isEmpty();
    // With neither source named, no parameter is created and the view works as a plain text field.
    if (bridge.isEmpty() && sharedAttribute.isEmpty())
        return nullptr;

    CAttrMap attrs;
    attrs.findOrInsertCStr("bridge")->value = CAttrValue::fromVerbatimString(bridge);
    attrs.findOrInsertCStr("group-selector")->value = CAttrValue::fromVerbatimString(groupSelector);
    attrs.findOrInsertCStr("shared-attribute")->value = CAttrValue::fromVerbatimString(sharedAttribute);
    const CString sharedName = getAttrString("shared-attribute-name");
    if (!sharedName.isEmpty()) {
        // A linked reference: the ui-param follows that attribute of the
        // shared object.
        CString link("{*/");
        link.append(sharedAttribute);
        link.append(CString(" "));
        link.append(sharedName);
        link.append(CString("}"));
        attrs.setText(CString("shared-attribute-value"), link);
    }
    CObject* param = nullptr;
    // Failing to create the parameter ends init with an error, whereas a failed controller below
    // is only logged.
    if (CError* error = createChild(param, getAttrString("ui-param-tag"), CString("ui-param"), true, &attrs, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());

    if (getAttrBool("needs-ui-param-controller")) {
        CAttrMap controllerAttrs;
        // The controller finds its parameter by full name, so the parameter has to be created
        // first.
        controllerAttrs.findOrInsertCStr("ui-param")->value = CAttrValue::fromVerbatimString(param->getFullName());
        CObject* controller = nullptr;
        // The read-out still shows and takes typed values without it.
        if (CError* error = createChild(controller, getAttrString("ui-param-controller-tag"),
                                        CString("ui-param-controller"), true, &controllerAttrs, nullptr))
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        // The cast gives null when there is no controller or the configured tag made an object of
        // another class. Drags and the wheel then skip the controller.
        m_uiParamController = dynamic_cast<CUIParamController*>(controller);
    }
    return nullptr;
}

// A missing "element" attribute selects element 0. Without a parameter, setElement returns at once
// and the text stays as it is.
CError* CReadOut::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setElement(findAttr("element") ? getAttrInt("element") : 0))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Drops the pointers before the base class handles the removal, so no later event reaches a
// removed child. The drag flag goes with the controller, since there is nothing left to end the
// drag on.
void CReadOut::onChildRemoved(CObject* child)
{
    if (child == m_uiParamController) {
        m_uiParamController = nullptr;
        m_isDragging = false;
    }
    if (m_uiParam && child == static_cast<CObject*>(m_uiParam))
        m_uiParam = nullptr;
    CTextView::onChildRemoved(child);
}

// --- the shown element ---------------------------------------------------------------

CError* CReadOut::attrElement(CAttrValue& value)
{
    if (CError* error = setElement(value.toInt()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// A negative index is accepted: it disables the view and shows the "default-value" text. Repeating
// the current index does nothing, which avoids a needless refresh.
CError* CReadOut::setElement(int32_t index)
{
    if (!m_uiParam || index == m_element)
        return nullptr;
    // Stored before the two calls below because both read it.
    m_element = index;
    if (CError* error = updateDisabledState())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = onHandleUIParam(m_uiParam, 0, 0))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The view is enabled only with a parameter that reports itself active and an element index of 0
// or more. It is run again when the element changes and when the parameter is activated or
// deactivated.
CError* CReadOut::updateDisabledState()
{
    const bool active = m_uiParam && m_uiParam->updateActivity();
    if (CError* error = setDisabled(!active || m_element < 0))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

bool CReadOut::isEditable() const
{
    return m_uiParam && m_uiParam->isActive() && m_element >= 0;
}

// Returns an empty text without a parameter or element and, unlike onHandleUIParam, does not put
// "default-value" in its place.
CString CReadOut::currentValueText()
{
    CString text;
    if (m_uiParam && m_element >= 0)
        m_uiParam->getValueText(m_element, text, -1, -1, 0);
    return text;
}

// --- reports of the ui-param -----------------------------------------------------------

void CReadOut::onRegisterUIParam(CUIParam* param)
{
    // m_uiParam is set here and not from the child that init creates, so until this report
    // setElement and the drag handlers do nothing with the parameter.
    m_uiParam = param;
}

void CReadOut::onActivateUIParam(CUIParam* param)
{
    if (param != m_uiParam)
        return;
    // This callback has no way to return an error, so a failure is logged and deleted here.
    CError::logAndDelete(updateDisabledState());
}

void CReadOut::onDeactivateUIParam(CUIParam* param)
{
    // The same call serves both directions because updateDisabledState asks the parameter for its
    // state anew.
    onActivateUIParam(param);
}

CError* CReadOut::onHandleUIParam(CUIParam* param, int32_t, int32_t)
{
    // The read-out shows its own element whatever range changed.
    m_displayText = CString();
    if (param && m_element >= 0)
        param->getValueText(m_element, m_displayText, -1, -1, 0);
    // An empty value text, or no element to ask about, falls back to the configured default.
    if (m_displayText.isEmpty())
        m_displayText = getAttrString("default-value");
    if (CError* error = setAttrVerbatim("title", m_displayText, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- typing ------------------------------------------------------------------------------

CError* CReadOut::onTextChanged()
{
    // Typed text does not become the shown value directly when there is a parameter: the old text
    // is put back, the new one goes to the parameter, and its report brings the resulting text.
    // Only the first paragraph is read.
    CString typed;
    if (wrapper() && wrapper()->paragraphCount() > 0)
        typed = wrapper()->getParagraph(0).text.trim();
    if (m_uiParam) {
        // Trimmed like the typed text, so that spaces at the ends do not count as a change: "50"
        // against " 50 " starts no edit.
        const CString oldText = currentValueText().trim();
        // Clearing the field asks for the default value.
        const CString newText = typed.isEmpty() ? getAttrString("default-value") : typed;
        // The current text again until the parameter reports its new value.
        if (CError* error = setAttrVerbatim("title", oldText, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (m_element >= 0 && !(newText == oldText)) {
            m_uiParam->beginEdit(false, -1, nullptr);
            m_uiParam->setValueText(m_element, newText, 0);
            m_uiParam->endEdit();
        }
    } else if (!m_hasSharedAttribute) {
        if (CError* error = setAttrVerbatim("title", typed, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Sent after the value has been handed over, and also when the text turned out unchanged.
    if (CError* error = sendEvent(CString("text-changed")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- drags and the wheel -------------------------------------------------------------------

CError* CReadOut::onMousePress(CAttrMap& attrs)
{
    // Controller calls can set off handlers that remove this view. The guard is therefore asked
    // before the base class runs and again before getFullName is used for an error.
    CViewRunGuard guard(*this);
    if (m_uiParamController && isEditable()) {
        m_uiParamController->beginDrag(1, m_element, 1);
        m_isDragging = true;
    }
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = CTextView::onMousePress(attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// The drag flag keeps plain pointer movement from changing the value. isEditable is asked again
// for each move because the parameter can become inactive during a drag.
CError* CReadOut::onMouseMove(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    if (m_uiParamController && m_isDragging && isEditable())
        m_uiParamController->dragTo(eventBool(attrs, "is-shift"), false, true);
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = CTextView::onMouseMove(attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CReadOut::onMouseRelease(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    // A drag that began is always ended, so its edit closes.
    if (m_uiParamController && m_isDragging)
        m_uiParamController->endDrag();
    // Cleared even when there is no controller, so later moves are not taken for a drag.
    m_isDragging = false;
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = CTextView::onMouseRelease(attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// A wheel turn needs no drag in progress: the change is applied in one call that names the element
// itself, provided the value can be edited.
CError* CReadOut::onMouseWheel(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    if (m_uiParamController && isEditable())
        m_uiParamController->applyDelta(eventNumber(attrs, "delta"), m_element, 1, eventBool(attrs, "is-shift"));
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = CTextView::onMouseWheel(attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

} // namespace zyn
