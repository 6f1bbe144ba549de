// Reading, writing, the edit bracket and the activity of CUIParam; its
// binding and its reports are in CUIParamBinding.cpp.
#include "UI/CUIParam.h"

#include "Audio/Converters/CAudioNumberText.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParamUpdateHandler.h"

namespace zyn {

namespace {

// A value text of simple and shared-attribute mode, or a read-out's text, as
// a number: 0 for a text that is no number.
double uiParamNumber(const CString& text)
{
    bool ok = false;
    const double value = CAudioNumberText::parseDecimal(text, ok);
    return ok ? value : 0.0;
}

} // namespace

CUIParam::CUIParam() = default;

CUIParam::~CUIParam()
{
    m_changedElements.clear();
}

int32_t CUIParam::withOffset(int32_t element) const
{
    const int64_t sum = int64_t(element) + m_elementOffset;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
}

// --- activity ---------------------------------------------------------------

bool CUIParam::computeActivity() const
{
    if (m_sharedAttribute || m_isSimpleAttr)
        return true;
    return m_bridge && m_elementOffset >= 0 && m_bridge->hasParamInfo();
}

void CUIParam::reportActivity()
{
    if (!m_updateHandler)
        return;
    CError* error = m_isActive ? m_updateHandler->activateUIParam(this) : m_updateHandler->deactivateUIParam(this);
    CError::logAndDelete(error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr);
}

bool CUIParam::updateActivity()
{
    const bool active = computeActivity();
    if (active != m_isActive) {
        m_isActive = active;
        reportActivity();
    }
    return m_isActive;
}

// --- reading --------------------------------------------------------------------

CParamValue CUIParam::getNormalizedValue(int32_t element, int32_t group)
{
    CParamValue value;
    if (!updateActivity())
        return value;
    if (m_bridge)
        m_bridge->getNormalizedValues(groupOf(group), withOffset(element), value);
    else
        value.v[0] = uiParamNumber(m_sharedValueText);
    return value;
}

CParamValue CUIParam::getPlainValue(int32_t element, int32_t group)
{
    CParamValue value;
    if (!updateActivity())
        return value;
    if (m_bridge)
        m_bridge->getPlainValues(groupOf(group), withOffset(element), value);
    else
        value.v[0] = uiParamNumber(m_sharedValueText);
    return value;
}

CString& CUIParam::getValueText(int32_t element, CString& out, int32_t mode, int32_t group, int32_t component)
{
    if (!updateActivity())
        out = CString();
    else if (m_bridge)
        m_bridge->getValueText(groupOf(group), withOffset(element), component, out, mode > 0 ? mode : 0);
    else
        out = m_sharedValueText;
    return out;
}

double CUIParam::normalizedToDisplayValue(double normalized, int32_t component)
{
    if (!m_bridge)
        return 0.0;
    CString text;
    m_bridge->formatNormalizedValue(text, normalized, component, -1);
    const int32_t n = text.length();
    if (n > 1 && (text.at(n - 1) == 'k' || text.at(n - 1) == 'K'))
        return uiParamNumber(text.mid(0, n - 1)) * 1000.0;
    return uiParamNumber(text);
}

double CUIParam::getDefaultNormalized(int32_t element, int32_t component)
{
    return m_bridge ? m_bridge->getDefaultNormalized(withOffset(element), component) : 0.0;
}

double CUIParam::getDefaultPlain(int32_t element, int32_t component)
{
    return m_bridge ? m_bridge->getDefaultPlain(withOffset(element), component) : 0.0;
}

int32_t CUIParam::getElementCount(int32_t group)
{
    if (m_sharedAttribute || m_isSimpleAttr)
        return 1;
    if (!m_bridge || !updateActivity())
        return 0;
    return m_bridge->getElementCount(groupOf(group));
}

int32_t CUIParam::getComponentCount()
{
    if (m_sharedAttribute || m_isSimpleAttr)
        return 1;
    if (!m_bridge || !updateActivity())
        return 0;
    return m_bridge->componentCount();
}

double CUIParam::getMaxValue(int32_t component)
{
    if (m_isSimpleAttr)
        return getAttrDouble("simple-max-value");
    if (m_bridge)
        return updateActivity() ? m_bridge->maxValue(component) : 0.0;
    return 0.0;
}

double CUIParam::getMinValue(int32_t component)
{
    if (m_isSimpleAttr)
        return getAttrDouble("simple-min-value");
    if (m_bridge)
        return updateActivity() ? m_bridge->minValue(component) : 0.0;
    return 0.0;
}

// --- writing ----------------------------------------------------------------------

bool CUIParam::beginWrite()
{
    if (m_isEditPending) {
        // The step is opened for the current group, whatever group the
        // write names; the edit's groups, when given, name it instead.
        if (m_bridge && updateActivity())
            m_isUndoOpen = m_bridge->beginUndo(m_groupIndex, m_editMergeFlag, m_editMergeKey, &m_editGroups);
        m_isEditPending = false;
        m_editMergeFlag = false;
        m_editMergeKey = -1;
        m_editGroups.clear();
    }
    return updateActivity();
}

CError* CUIParam::setSharedValueText(const CString& text, bool runHandler)
{
    if (m_sharedAttribute) {
        if (CError* error = m_sharedAttribute->storeValue(text))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (!m_isSimpleAttr)
        return nullptr;
    // The text may come from a preset or the host: stored as it is.
    if (CError* error = setAttrVerbatim("shared-attribute-value", text, runHandler))
        return CError::add(error, ZYN_HERE, getFullName());
    m_sharedValueText = text;
    if (CError* error = sendEvent(CString("value-changed")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CUIParam::writeSharedText(const CString& text)
{
    CError::logAndDelete(setSharedValueText(text, false));
}

void CUIParam::setNormalizedValue(int32_t element, const CParamValue& value, int32_t group)
{
    if (!beginWrite())
        return;
    if (m_bridge)
        m_bridge->setNormalizedValue(groupOf(group), withOffset(element), value);
    else
        writeSharedText(CString::fromDouble(value.v[0], 4));
}

void CUIParam::setNormalizedValues(int32_t first, int32_t count, const CParamValue* values, bool isReplacing,
                                   int32_t group)
{
    if (!beginWrite())
        return;
    if (m_bridge)
        m_bridge->setNormalizedValues(groupOf(group), withOffset(first), count, values, isReplacing);
    else if (count > 0)
        writeSharedText(CString::fromDouble(values[0].v[0], 4));
}

void CUIParam::setPlainValue(int32_t element, const CParamValue& value, int32_t group)
{
    if (!beginWrite())
        return;
    if (m_bridge)
        m_bridge->setPlainValue(groupOf(group), withOffset(element), value);
    else
        writeSharedText(CString::fromDouble(value.v[0], 4));
}

void CUIParam::setValueText(int32_t element, const CString& text, int32_t component)
{
    if (!beginWrite())
        return;
    if (m_bridge)
        m_bridge->setValueText(m_groupIndex, withOffset(element), component, text);
    else
        writeSharedText(text);
}

void CUIParam::resetToDefault(int32_t element, bool doCreateUndo, bool useFirstElement, int32_t group, int32_t undoId)
{
    if (m_bridge && updateActivity()) {
        // -1 keeps meaning every element: the offset moves single elements.
        m_bridge->resetValues(groupOf(group), element == -1 ? -1 : withOffset(element), undoId, doCreateUndo,
                              useFirstElement);
        return;
    }
    const CString defaultText =
        m_sharedAttribute ? m_sharedAttribute->getAttrString("def-value") : getAttrString("simple-def-value");
    CError::logAndDelete(setSharedValueText(defaultText, true));
}

void CUIParam::copyToGroup(int32_t target)
{
    if (target == m_groupIndex || !m_bridge || !updateActivity() || !m_bridge->isWritableGroup(target))
        return;
    // Plain values: text and raw parameters copy their items, which no
    // normalised value can name.
    const int32_t n = m_bridge->getElementCount(m_groupIndex);
    const int32_t size = m_bridge->componentCount();
    CArray<double> values;
    values.reserve(n * size);
    for (int32_t i = 0; i < n; ++i) {
        CParamValue value;
        m_bridge->getPlainValues(m_groupIndex, i, value);
        for (int32_t c = 0; c < size; ++c)
            values.add(value.v[c]);
    }
    const bool held = m_bridge->beginUndo(target, false, -1, nullptr);
    m_bridge->setPlainValues(target, 0, n, values.data(), true);
    if (held)
        m_bridge->submitUndo();
}

// --- the edit bracket -----------------------------------------------------------

void CUIParam::beginEdit(bool mergeable, int32_t mergeKey, const CArray<int32_t>* groups)
{
    if (m_editNesting == 0) {
        m_isEditPending = true;
        m_editMergeFlag = mergeable;
        m_editMergeKey = mergeKey;
        m_editGroups.clear();
        if (groups)
            for (int32_t group : *groups)
                m_editGroups.add(group);
    }
    ++m_editNesting;
}

void CUIParam::endEdit()
{
    if (m_editNesting <= 0)
        return;
    if (--m_editNesting > 0)
        return;
    m_isEditPending = false;
    m_editMergeFlag = false;
    m_editMergeKey = -1;
    // Submitted whatever the activity now: a step left open in the bridge
    // would take in every later edit.
    if (m_bridge && m_isUndoOpen)
        m_bridge->submitUndo();
    m_isUndoOpen = false;
}

} // namespace zyn
