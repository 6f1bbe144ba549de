/*
 * Forwards a reported parameter value into an attribute of another object. The two flags are read
 * once at init, while the target, the attribute name and the increment are looked up again on
 * every report.
 */
#include "UI/CUIParamConverter.h"

#include "Audio/CAudioRound.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CUIParam.h"

#include <cstdint>

namespace zyn {

CError* CUIParamConverter::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isIgnoreNegative = getAttrBool("is-ignore-negative");
    m_isInteger = getAttrBool("is-integer");
    return nullptr;
}

CError* CUIParamConverter::onHandleUIParam(CUIParam* param, int32_t first, int32_t)
{
    CObject* target = nullptr;
    if (CError* error = findObjectByAttr(target, CString("target"), true))
        return CError::add(error, ZYN_HERE, getFullName());
    const CString& attr = getAttrString("attr");
    const double value = param->getPlainValue(first, -1).v[0];
    CError* error = nullptr;
    if (m_isInteger) {
        CAttrValue* incrValue = findAttr(CString("incr"));
        const int64_t incr = incrValue ? CIntegerText::readOr(*incrValue, 0) : 0;
        // Adding in 64 bits lets a sum just past the 32-bit range be clamped: 2147483647 plus 1
        // stays 2147483647 instead of wrapping.
        const int64_t sum = int64_t(CAudioRound::toInt32(value)) + incr;
        const int32_t result = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
        // The test comes after the increment, so a value of -1 with "incr" 1 gives 0 and is
        // written.
        if (m_isIgnoreNegative && result < 0)
            return nullptr;
        error = target->setAttrInt(attr, result, true);
    } else {
        error = target->setAttrReal(attr, value + getAttrDouble("incr"), true);
    }
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

} // namespace zyn
