/*
 * Connects a control to its parameters, either by passing each report straight to the control's
 * virtual operations or by filtering it through a table of expected names. In table mode,
 * registration fills entries, and registration, activation, deactivation and value reports all
 * recompute one shared activity state. That check also settles the view's disabled flag, and a
 * value reaches the control only while the state is active.
 */
#include "UI/CUIParamUpdateHandler.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CTrace.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/CView.h"

namespace zyn {

namespace {

CString handlerNarrowed(const CString& text)
{
    CString copy = text;
    copy.narrow();
    return copy;
}

CString handlerContext(const CUIParamUpdateHandler* handler)
{
    // The handler is a mixin without a name of its own, so the name comes from the object it is
    // part of; a handler that is no CObject is traced with an empty context.
    const CObject* object = dynamic_cast<const CObject*>(handler);
    return object ? object->getFullName() : CString();
}

} // namespace

CUIParamUpdateHandler::~CUIParamUpdateHandler()
{
    m_paramNames.clear();
}

void CUIParamUpdateHandler::onRegisterUIParam(CUIParam*) {}
void CUIParamUpdateHandler::onActivateUIParam(CUIParam*) {}
void CUIParamUpdateHandler::onDeactivateUIParam(CUIParam*) {}

CError* CUIParamUpdateHandler::onHandleUIParam(CUIParam*, int32_t, int32_t)
{
    return nullptr;
}

CError* CUIParamUpdateHandler::onUIParamUpdate(const CUIParamUpdateInfo&)
{
    return nullptr;
}

int32_t CUIParamUpdateHandler::addParamName(const CString& name, bool isRequired)
{
    // From the first name on, the plain operations are no longer called, so names have to be added
    // before the parameters register.
    m_hasParamNames = true;
    NameEntry& entry = m_paramNames.findOrInsert(m_nextIndex)->value;
    entry.isRequired = isRequired;
    entry.name = name;
    if (isTraceEnabled)
        CTrace::write(handlerContext(this), "registerUIParam %i %s", int(m_nextIndex), handlerNarrowed(name).chars());
    // The index is also the entry's key in the map: paramAt takes it and onUIParamUpdate reports
    // it.
    return m_nextIndex++;
}

CUIParam* CUIParamUpdateHandler::paramAt(int32_t index) const
{
    const auto* node = m_paramNames.find(index);
    return node ? node->value.param : nullptr;
}

CError* CUIParamUpdateHandler::registerUIParam(CUIParam* param)
{
    if (!m_hasParamNames) {
        onRegisterUIParam(param);
        return nullptr;
    }
    // Listed names are relative and can only be resolved against the control's own object name,
    // hence the need for a CObject.
    const CObject* object = dynamic_cast<const CObject*>(this);
    if (!object)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CUIParamUpdateHandler_registerUIParam_NotObject Not an object.");
    for (auto* node = m_paramNames.begin(); node; node = m_paramNames.next(node)) {
        // The scan stops at the first match, so a name listed twice fills only its first entry.
        if (!(object->resolveObjectName(node->value.name) == param->getFullName()))
            continue;
        node->value.param = param;
        if (isTraceEnabled)
            CTrace::write(handlerContext(this), "performRegisterUIParam %i %s %p", int(node->key),
                          handlerNarrowed(node->value.name).chars(), static_cast<void*>(param));
        if (CError* error = checkUIParamActivity())
            return CError::add(error, ZYN_HERE);
        return nullptr;
    }
    // An unlisted parameter is no error; it is traced and left out of the table.
    if (isTraceEnabled)
        CTrace::write(handlerContext(this), "performRegisterUIParam NOT HANDLED %s",
                      handlerNarrowed(param->getFullName()).chars());
    return nullptr;
}

void CUIParamUpdateHandler::unregisterUIParam(CUIParam* param)
{
    for (auto* node = m_paramNames.begin(); node; node = m_paramNames.next(node))
        if (node->value.param == param)
            node->value.param = nullptr;
}

CError* CUIParamUpdateHandler::activateUIParam(CUIParam* param)
{
    if (!m_hasParamNames) {
        onActivateUIParam(param);
        return nullptr;
    }
    // Which parameter changed does not matter here, because the state is recomputed over the whole
    // table.
    if (CError* error = checkUIParamActivity())
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIParamUpdateHandler::deactivateUIParam(CUIParam* param)
{
    if (!m_hasParamNames) {
        onDeactivateUIParam(param);
        return nullptr;
    }
    if (CError* error = checkUIParamActivity())
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIParamUpdateHandler::checkUIParamActivity()
{
    // The state starts as active and one failing required entry is enough to clear it. Optional
    // entries are passed over, so a table with only optional names is active.
    isActive = true;
    for (auto* node = m_paramNames.begin(); node; node = m_paramNames.next(node)) {
        const NameEntry& entry = node->value;
        if (!entry.isRequired)
            continue;
        if (entry.param) {
            if (!entry.param->updateActivity()) {
                isActive = false;
                break;
            }
        } else if (!isMissingAllowed) {
            isActive = false;
            break;
        }
    }
    // With both switches off, the table has no say in the view's flag, which is left as it is;
    // isActive has still been updated.
    if (!isDisabledWhenMissing && !isDisabledWhenInactive)
        return nullptr;
    m_hasCheckedNames = true;
    if (CError* error = decideDisabled(true))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIParamUpdateHandler::updateDisabled()
{
    // Until a check has run the table is left out, so parameters that have not registered yet do
    // not disable the view.
    if (CError* error = decideDisabled(m_hasCheckedNames && (isDisabledWhenMissing || isDisabledWhenInactive)))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CUIParamUpdateHandler::decideDisabled(bool byNameTable)
{
    CView* view = dynamic_cast<CView*>(this);
    bool disable = view ? view->getAttrBool("is-disabled") : false;
    // A null start node skips the loop, either because the view is already disabled by its own
    // attribute or because the table takes no part.
    for (auto* node = byNameTable && !disable ? m_paramNames.begin() : nullptr; node; node = m_paramNames.next(node)) {
        const NameEntry& entry = node->value;
        if (!entry.isRequired || (!entry.param && isMissingAllowed))
            continue;
        if (!entry.param) {
            // This verdict can differ from isActive: with isDisabledWhenMissing off, a missing
            // required entry makes the control inactive but leaves its view enabled.
            if (isDisabledWhenMissing) {
                disable = true;
                break;
            }
        } else if (isDisabledWhenInactive && !entry.param->updateActivity()) {
            if (isTraceEnabled) {
                const CParamBridge* bridge = entry.param->bridge();
                CTrace::write(handlerContext(this), "param %s is inactive",
                              handlerNarrowed(bridge ? bridge->getFullName() : entry.param->getFullName()).chars());
            }
            disable = true;
            break;
        }
    }
    // The control is asked only when nothing before has disabled the view, so an override cannot
    // count on being called for each decision.
    disable = disable || isDisabledByControl();
    if (isTraceEnabled)
        CTrace::write(handlerContext(this), "checkUIParamActivity active=%i disable=%i", isActive ? 1 : 0,
                      disable ? 1 : 0);
    if (view) {
        if (CError* error = view->setDisabled(disable))
            return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

CError* CUIParamUpdateHandler::handleUIParam(CUIParam* param, int32_t first, int32_t count)
{
    if (!m_hasParamNames) {
        if (CError* error = onHandleUIParam(param, first, count))
            return CError::add(error, ZYN_HERE);
        return nullptr;
    }
    // Activity is recomputed before each value is passed on, so the decision below does not rest
    // on an older state.
    if (CError* error = checkUIParamActivity())
        return CError::add(error, ZYN_HERE);
    if (isTraceEnabled)
        CTrace::write(handlerContext(this), "handleUIParam active=%i", isActive ? 1 : 0);
    // A report that arrives while inactive is dropped, not kept for later, and still counts as
    // success.
    if (!isActive)
        return nullptr;
    for (auto* node = m_paramNames.begin(); node; node = m_paramNames.next(node)) {
        if (node->value.param != param)
            continue;
        CUIParamUpdateInfo info;
        info.first = first;
        info.count = count;
        info.param = param;
        info.index = node->key;
        if (CError* error = onUIParamUpdate(info))
            return CError::add(error, ZYN_HERE);
        return nullptr;
    }
    return nullptr;
}

} // namespace zyn
