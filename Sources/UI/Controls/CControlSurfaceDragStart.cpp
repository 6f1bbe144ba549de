#include "UI/Controls/CControlSurfaceDragStart.h"

#include "UI/CUIParam.h"

#include <cmath>

namespace zyn {

namespace {

// Linked moves are sums of pixel steps over the plot's size, in parts of
// the plot: their rounding stays far below this, which is a millionth of a
// pixel on a plot a thousand pixels wide.
constexpr double kNoMove = 1e-9;

bool sameValue(const CParamValue& a, const CParamValue& b)
{
    for (int32_t i = 0; i < CParamValue::kMaxComponents; ++i)
        if (a.v[i] != b.v[i])
            return false;
    return true;
}

} // namespace

void CControlSurfaceDragStart::clear()
{
    m_params.clear();
    m_entries.clear();
}

int64_t CControlSurfaceDragStart::keyOf(CUIParam* param, int32_t element) const
{
    for (int32_t i = 0; i < m_params.count(); ++i)
        if (m_params[i] == param)
            return (int64_t(i) << 32) | int64_t(uint32_t(element));
    return -1;
}

CControlSurfaceDragStart::Entry* CControlSurfaceDragStart::noted(CUIParam* param, int32_t element,
                                                                 const CParamValue& value)
{
    // A parameter that is not there now reads as zeros; what it holds is
    // not known, so nothing is put back for it.
    if (!param || element < 0 || !param->updateActivity())
        return nullptr;
    if (keyOf(param, element) < 0)
        m_params.add(param);
    bool inserted = false;
    auto* node = m_entries.findOrInsert(keyOf(param, element), &inserted);
    if (inserted) {
        node->value.value = value;
        node->value.plain = param->getPlainValue(element, -1);
    }
    return &node->value;
}

void CControlSurfaceDragStart::note(CUIParam* param, int32_t element, const CParamValue& value)
{
    noted(param, element, value);
}

void CControlSurfaceDragStart::addLinkedMove(CUIParam* param, int32_t element, double dx, double dy)
{
    if (!param || element < 0)
        return;
    if (Entry* entry = noted(param, element, param->getNormalizedValue(element, -1))) {
        entry->moveX += dx;
        entry->moveY += dy;
    }
}

bool CControlSurfaceDragStart::linkedStartValue(CUIParam* param, int32_t element, bool onX, bool onY,
                                                CParamValue& value) const
{
    const auto* node = m_entries.find(keyOf(param, element));
    if (!node || (onX && std::fabs(node->value.moveX) > kNoMove) || (onY && std::fabs(node->value.moveY) > kNoMove))
        return false;
    value = node->value.value;
    return true;
}

bool CControlSurfaceDragStart::startPlainFor(CUIParam* param, int32_t element, const CParamValue& value,
                                             CParamValue& plain) const
{
    const auto* node = m_entries.find(keyOf(param, element));
    if (!node || !sameValue(node->value.value, value))
        return false;
    plain = node->value.plain;
    return true;
}

} // namespace zyn
