/*
 * Maps one element of one parameter group to a normalised value in 0 ... 1 and back. A host write
 * enters through setNormalized, which converts it to a plain value and hands the parameter a
 * change. A change from elsewhere arrives in notify, which converts the stored value and queues a
 * report to the host on the change's lock scope. Both paths share m_last, which drops repeats and
 * is atomic because the host reads it without the parameter's lock. The conversions need valid
 * parameter info with a converter.
 */
#include "Audio/CAudioExtParam.h"

#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CError.h"

#include <cmath>

namespace zyn {

CAudioExtParam::~CAudioExtParam()
{
    attach(nullptr, nullptr);
}

CError* CAudioExtParam::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_last.store(0.0, std::memory_order_relaxed);
    m_hostBridge = nullptr;
    if (CError* error = findObjectByAttr(m_collector, "param-collector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_extName = getAttrString("ext-name");
    // Accepts 1 to kMaxExtNameLength characters; an empty name ends init just as an eighth
    // character does.
    if (m_extName.isEmpty() || m_extName.length() > kMaxExtNameLength)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioExtParam_attrExtName_LongName Externalized parameter name '%1' is too long",
                           m_extName);
    m_element = getAttrInt("element-index");
    m_group = getAttrInt("group");
    m_param = m_collector->getParam(getAttrString("param-name"));
    // Attached before the starting value is read, so that a change made between the two steps
    // still reaches notify.
    attach(m_collector, m_param);
    CCriticalSectionLock hold(m_param->lock());
    if (m_param->info().isValid()) {
        if (CAudioParamConverter* cvt = m_param->info().converter(0))
            m_last.store(cvt->valueToNorm(m_param->info(), 0, currentValue()), std::memory_order_relaxed);
    }
    return nullptr;
}

void CAudioExtParam::deinit()
{
    attach(nullptr, nullptr);
    CObject::deinit();
}

// Must follow init, which sets the bridge back to null. Until a bridge is set, notify only updates
// m_last.
void CAudioExtParam::setHost(int32_t hostIndex, CAudioExtParamHostBridge* hostBridge)
{
    m_hostIndex = hostIndex;
    m_hostBridge = hostBridge;
}

double CAudioExtParam::templateValue() const
{
    const CAudioParamStorage& s = m_param->values();
    const int32_t t = s.templateCount();
    if (t < 1)
        return 0.0;
    // An element the template does not cover takes entry 0: with one template value, element 3
    // reads entry 0.
    return s.templateValues()[m_element >= 0 && m_element < t ? m_element : 0];
}

double CAudioExtParam::currentValue() const
{
    const CAudioParamStorage& s = m_param->values();
    if (!s.isValid())
        return 0.0;
    if (m_group >= 0 && m_group < s.groupCount() && m_element >= 0 && m_element < s.elementCount(m_group))
        return s.values(m_group)[m_element];
    return templateValue();
}

void CAudioExtParam::setNormalized(double normalised)
{
    // The host may send anything; a value outside the range would be stored
    // as a plain value beyond the parameter's limits.
    if (!m_param || std::isnan(normalised))
        return;
    // NaN has to be turned away before this line: both comparisons are false for it, so the clamp
    // would pass it on.
    normalised = normalised < 0.0 ? 0.0 : (normalised > 1.0 ? 1.0 : normalised);
    CAudioParamLockScope scope(nullptr, m_param->lock());
    const CAudioParamInfo& info = m_param->info();
    CAudioParamConverter* cvt = info.isValid() ? info.converter(0) : nullptr;
    if (!cvt || normalised == lastNormalized() || m_group < 0 || m_element < 0)
        return;
    // Stored here because notify skips changes whose source is this object.
    m_last.store(normalised, std::memory_order_relaxed);
    const double value = cvt->normToValue(info, 0, normalised);

    const CAudioParamStorage& s = m_param->values();
    int32_t n = 0;
    if (s.isValid() && m_group < s.groupCount())
        n = s.elementCount(m_group);
    // The change must leave no gap after the stored elements. With 2 stored and m_element 5, first
    // is 2 and four values go out: templates for 2, 3 and 4, then the new one. With 6 stored,
    // first is 5 and only the new value goes out.
    const int32_t first = n < m_element ? n : m_element;
    CArray<double, 16 * sizeof(double)> values;
    values.setCount(m_element - first + 1);
    const int32_t t = s.templateCount();
    for (int32_t e = first; e < m_element; ++e)
        values[e - first] = t > 0 ? s.templateValues()[e < t ? e : 0] : 0.0;
    values[m_element - first] = value;

    CAudioParamChange change;
    change.group = m_group;
    change.firstElement = first;
    change.elementCount = values.count();
    change.source = this;
    change.layout = s.layout();
    change.values = values.data();
    change.items = &s.data();
    m_param->setValues(change, &scope, CAudioParamChangeContext());
}

CString CAudioExtParam::getLabel()
{
    if (!m_param)
        return CString();
    CCriticalSectionLock hold(m_param->lock());
    const CAudioParamInfo& info = m_param->info();
    CAudioParamConverter* cvt = info.isValid() ? info.converter(0) : nullptr;
    return cvt ? cvt->label() : CString();
}

// Takes the parameter's lock itself, so callers must not rely on holding it for the read of
// m_last.
CString CAudioExtParam::textOf(double normalised)
{
    if (!m_param)
        return CString();
    CCriticalSectionLock hold(m_param->lock());
    const CAudioParamInfo& info = m_param->info();
    CAudioParamConverter* cvt = info.isValid() ? info.converter(0) : nullptr;
    CString text;
    if (cvt)
        cvt->valueToText(text, info, 0, cvt->normToValue(info, 0, normalised), m_param->values().data(),
                         CAudioParamConverter::kTextHost);
    return text;
}

CString CAudioExtParam::getDisplayText()
{
    return textOf(lastNormalized());
}

CString CAudioExtParam::normalizedToText(double normalised)
{
    return textOf(normalised);
}

double CAudioExtParam::textToNormalized(const CString& text)
{
    if (!m_param)
        return 0.5;
    CCriticalSectionLock hold(m_param->lock());
    const CAudioParamInfo& info = m_param->info();
    CAudioParamConverter* cvt = info.isValid() ? info.converter(0) : nullptr;
    if (!cvt)
        return 0.5;
    bool ok = false;
    double value = cvt->textToValue(info, 0, text, &ok);
    // Text that cannot be parsed gives the template value; 0.5 is returned only without a
    // parameter or converter.
    if (!ok)
        value = templateValue();
    return cvt->valueToNorm(info, 0, value);
}

void CAudioExtParam::notify(const CBridgeNotification* data)
{
    const auto* n = static_cast<const CAudioParamChangeNotification*>(data);
    const CAudioParamChange& change = *n->change;
    // A change of all groups skips the source and range tests. Otherwise the range is half open:
    // first 2 with count 4 covers elements 2 to 5.
    if (change.group != CAudioParamChange::kAllGroups) {
        if (change.source == this || change.group != m_group || m_element < change.firstElement ||
            m_element >= change.firstElement + change.elementCount)
            return;
    }
    const CAudioParamInfo& info = m_param->info();
    CAudioParamConverter* cvt = info.isValid() ? info.converter(0) : nullptr;
    if (!cvt)
        return;
    // Reads the storage and not change.values, so the storage must already hold the new value when
    // this runs.
    const double normalised = cvt->valueToNorm(info, 0, currentValue());
    if (normalised == lastNormalized())
        return;
    m_last.store(normalised, std::memory_order_relaxed);
    if (m_hostBridge && n->scope)
        n->scope->addHostNotification(m_hostBridge, m_hostIndex, normalised);
}

} // namespace zyn
