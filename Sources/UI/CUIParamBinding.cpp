// How a CUIParam binds to its source while the tree is built, follows its
// bridge and its group selector, and reports changed elements to its control.
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CSharedAttribute.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamUpdateHandler.h"

namespace zyn {

namespace {

const char kUIParamChange[] = "param-change";
const char kUIParamGroupChange[] = "group-change";

// Runs longer than this are marked as a change of the whole ui-param: the
// marks stay a handful whatever count an event carries.
constexpr int32_t kMaxMarkedRun = 1024;

int32_t uiParamIntAttr(CObject& object, const char* name, int32_t fallback)
{
    CAttrValue* value = object.findAttr(CString(name));
    return value ? CIntegerText::readOr(*value, fallback) : fallback;
}

} // namespace

void CUIParam::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("bridge", ZYN_ATTR_THUNK(CUIParam, attrBridge));
    info.setAttrHandler("element", ZYN_ATTR_THUNK(CUIParam, attrElement));
    info.setAttrHandler("shared-attribute-value", ZYN_ATTR_THUNK(CUIParam, attrSharedAttributeValue));
    info.setEventHandler(kUIParamGroupChange, ZYN_EVENT_DATA_THUNK(CUIParam, onGroupChange));
    info.setEventHandler(kUIParamChange, ZYN_EVENT_DATA_THUNK(CUIParam, onParamChange));
}

CError* CUIParam::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isUpdateOnAnyGroup = getAttrBool("is-update-on-any-group");
    m_isSimpleAttr = getAttrBool("is-simple-attr");
    m_updateHandler = dynamic_cast<CUIParamUpdateHandler*>(getParent());
    if (!m_updateHandler)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CUIParam_init_InvalidParent Parent object does not support ui-param.");
    const CString sharedPath = getAttrString("shared-attribute");
    if (!sharedPath.isEmpty()) {
        m_sharedAttribute = dynamic_cast<CSharedAttribute*>(findObject(sharedPath));
        if (!m_sharedAttribute)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CUIParam_init_NoSharedAttribute Invalid parameter shared attribute '%1'.",
                               sharedPath);
        m_isActive = true;
    } else {
        if (CError* error = findObjectByAttr(m_bridge, CString("bridge"), false))
            return CError::add(error, ZYN_HERE, getFullName());
        m_bridgeName = m_bridge ? m_bridge->getFullName() : CString();
        m_elementOffset = uiParamIntAttr(*this, "element", 0);
        m_isActive = m_bridge != nullptr;
        if (CError* error = findObjectByAttr(m_groupSelector, CString("group-selector"), false))
            return CError::add(error, ZYN_HERE, getFullName());
        if (m_groupSelector) {
            m_groupIndex = m_groupSelector->currentGroup();
            listenObject(m_groupSelector->getFullName(), CString(kUIParamGroupChange), CString(kUIParamGroupChange));
        } else {
            m_groupIndex = 0;
        }
    }
    if (CError* error = m_updateHandler->registerUIParam(this))
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_bridge) {
        m_isActive = computeActivity();
        if (m_bridge->isSingleGroup())
            m_isUpdateOnAnyGroup = true;
    }
    if (m_bridge || m_sharedAttribute) {
        CError* error = m_isActive ? m_updateHandler->activateUIParam(this) : m_updateHandler->deactivateUIParam(this);
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CUIParam::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_bridge)
        listenObject(m_bridge->getFullName(), CString(kUIParamChange), CString(kUIParamChange));
    if (CError* error = reportWhole())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = sendEvent(CString("ui-param-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CUIParam::deinit()
{
    // A control that goes in the middle of a gesture leaves its bracket
    // open: the step it opened is submitted as its end would, or the bridge
    // would take every later edit of the parameter into it. The bridge is
    // looked up again: it may have gone before.
    if (m_editNesting > 0) {
        if (m_bridge && m_bridge != dynamic_cast<CParamBridge*>(findObject(m_bridgeName)))
            m_bridge = nullptr;
        m_editNesting = 1;
        endEdit();
    }
    if (m_updateHandler)
        m_updateHandler->unregisterUIParam(this);
    m_updateHandler = nullptr;
    CObject::deinit();
}

CError* CUIParam::reportWhole()
{
    if (!m_updateHandler)
        return nullptr;
    if (CError* error = m_updateHandler->handleUIParam(this, 0, 0))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- handlers -------------------------------------------------------------------

CError* CUIParam::attrBridge(CAttrValue&)
{
    // While the tree is built, init resolves the attribute.
    if (getLifeState() <= kAttrsApplied)
        return nullptr;
    if (m_bridge) {
        // A step of the running edit stays with the bridge that opened it.
        if (m_isUndoOpen)
            m_bridge->submitUndo();
        m_isUndoOpen = false;
        unlistenObject(m_bridge->getFullName(), CString(kUIParamChange));
    }
    // A path that names no bridge leaves none: the old one is no longer
    // followed, and its values would stand still in the control.
    CParamBridge* found = nullptr;
    CError* lookup = findObjectByAttr(found, CString("bridge"), false);
    m_bridge = lookup ? nullptr : found;
    m_bridgeName = m_bridge ? m_bridge->getFullName() : CString();
    m_isActive = computeActivity();
    CError* error = nullptr;
    if (m_updateHandler)
        error = m_isActive ? m_updateHandler->activateUIParam(this) : m_updateHandler->deactivateUIParam(this);
    if (!error)
        error = reportWhole();
    if (m_bridge)
        listenObject(m_bridge->getFullName(), CString(kUIParamChange), CString(kUIParamChange));
    if (lookup) {
        CError::logAndDelete(error);
        error = lookup;
    }
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CUIParam::attrElement(CAttrValue& value)
{
    const int32_t element = CIntegerText::readOr(value, 0);
    if (element == m_elementOffset)
        return nullptr;
    m_elementOffset = element;
    if (CError* error = reportWhole())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CUIParam::attrSharedAttributeValue(CAttrValue& value)
{
    m_sharedValueText = value.toText();
    if (m_isCollecting) {
        markChanged(-1, 1);
        return nullptr;
    }
    if (CError* error = reportWhole())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CUIParam::onGroupChange(CAttrMap& attrs)
{
    const int32_t group = CIntegerText::readOr(attrs.findOrInsertCStr("index")->value, -1);
    if (group == m_groupIndex)
        return nullptr;
    m_groupIndex = group;
    updateActivity();
    if (m_isCollecting) {
        markChanged(-1, 1);
        return nullptr;
    }
    if (CError* error = reportWhole())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CUIParam::onParamChange(CAttrMap& attrs)
{
    const int32_t group = CIntegerText::readOr(attrs.findOrInsertCStr("group")->value, 0);
    // A single-group parameter's changes concern every group, also when
    // its description arrived after this ui-param was built.
    const bool anyGroup = m_isUpdateOnAnyGroup || (m_bridge && m_bridge->isSingleGroup());
    if (group != m_groupIndex && !anyGroup && group != CParamBridge::kWholeParam)
        return nullptr;
    updateActivity();
    const int32_t first = CIntegerText::readOr(attrs.findOrInsertCStr("element-offset")->value, 0);
    const int32_t count = CIntegerText::readOr(attrs.findOrInsertCStr("element-count")->value, 0);
    const bool isReplacing = attrs.findOrInsertCStr("is-replacing")->value.toBool();
    // A replacing change may also have dropped elements beyond its run:
    // the control hears of the whole ui-param.
    if (isReplacing || first < 0 || count < 0) {
        if (m_isCollecting) {
            markChanged(-1, 1);
            return nullptr;
        }
        if (CError* error = reportWhole())
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (m_isCollecting) {
        markChanged(first, count);
        return nullptr;
    }
    if (m_updateHandler)
        if (CError* error = m_updateHandler->handleUIParam(this, first, count))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- collecting -------------------------------------------------------------------

void CUIParam::markChanged(int32_t first, int32_t count)
{
    if (first < 0 || count > kMaxMarkedRun) {
        m_changedElements.findOrInsert(-1)->value = true;
        return;
    }
    for (int64_t key = first; key < int64_t(first) + count && key <= INT32_MAX; ++key)
        m_changedElements.findOrInsert(int32_t(key))->value = true;
}

void CUIParam::beginCollectChanges()
{
    if (m_isCollecting)
        return;
    m_isCollecting = true;
    m_changedElements.clear();
}

CError* CUIParam::flushChangedElements()
{
    if (!m_isCollecting)
        return nullptr;
    m_isCollecting = false;
    if (m_changedElements.find(-1)) {
        if (CError* error = reportWhole())
            return CError::add(error, ZYN_HERE, getFullName());
        m_changedElements.clear();
        return nullptr;
    }
    auto* node = m_changedElements.begin();
    while (node) {
        const int32_t first = node->key;
        int32_t last = first;
        node = m_changedElements.next(node);
        while (node && node->key == last + 1) {
            last = node->key;
            node = m_changedElements.next(node);
        }
        if (m_updateHandler)
            if (CError* error = m_updateHandler->handleUIParam(this, first, last - first + 1))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    m_changedElements.clear();
    return nullptr;
}

} // namespace zyn
