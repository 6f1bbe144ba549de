/*
 * Turns the percentage titles of a row of buttons into factors and matches them with a scale
 * value. An incoming scale goes through setScale, which activates the nearest button; a user's
 * pick goes through selectButton, which stores that button's factor in the shared attribute.
 * Factors are parsed from the titles at each use, so there is no second list to keep in step.
 */
#include "UI/Controls/CSelectorScale.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"

#include <cmath>

namespace zyn {

CSelectorScale::CSelectorScale() = default;
CSelectorScale::~CSelectorScale() = default;

void CSelectorScale::registerHandlers(CClassInfo& info)
{
    CSelector::registerHandlers(info);
    info.setAttrHandler("scale", ZYN_ATTR_THUNK(CSelectorScale, attrScale));
}

// Collects the digits before and after the separator as two whole numbers and divides the second
// by its power of ten. "-12.25%" gives 12 and 25 with a scale of 100, so -12.25.
double CSelectorScale::parsePercentTitle(const CString& title)
{
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    bool negative = false;
    bool inFraction = false;
    int32_t used = 0;
    for (int32_t i = 0; i < title.length(); ++i) {
        const uint16_t c = title.at(i);
        if (c == '%')
            continue;
        // Counts the characters other than '%', so a minus sign is accepted only as the first of
        // them.
        const bool first = used++ == 0;
        if (c == '-' && first) {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            if (inFraction) {
                scale *= 10.0;
                fraction = fraction * 10.0 + (c - '0');
            } else {
                whole = whole * 10.0 + (c - '0');
            }
        } else if ((c == '.' || c == ',') && !inFraction) {
            inFraction = true;
        } else {
            // One foreign character, such as a space or a second separator, makes the whole title
            // 0: "80 %" gives 0, not 80.
            return 0.0;
        }
    }
    const double value = whole + fraction / scale;
    return negative ? -value : value;
}

double CSelectorScale::factorOf(int32_t index) const
{
    return parsePercentTitle(button(index)->getAttrString("title")) / 100.0;
}

CError* CSelectorScale::initChilds()
{
    if (CError* error = CSelector::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_sharedAttribute.init(this, CString(), CString(), nullptr, CString("shared-attribute"));
    if (CError* error = setScale(getAttrDouble("scale")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorScale::attrScale(CAttrValue& value)
{
    if (CError* error = setScale(value.toDouble()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorScale::setScale(double factor)
{
    int32_t best = -1;
    // A factor 999 or more away from each title, a NaN or an empty row leaves the index at -1. For
    // 1.1 and the titles 80%, 100% and 125%, the distances are 0.3, 0.1 and 0.15, so 100% is
    // chosen.
    double bestDistance = 999.0;
    for (int32_t i = 0; i < buttonCount(); ++i) {
        const double distance = std::fabs(factorOf(i) - factor);
        if (bestDistance > distance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (CError* error = setAttrInt(CString("active-button"), best, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorScale::selectButton(int32_t index, bool isUserAction)
{
    const int32_t before = activeIndex();
    if (CError* error = setActiveButton(index))
        return CError::add(error, ZYN_HERE, getFullName());
    if (activeIndex() == before || !isUserAction || index < 0 || index >= buttonCount())
        return nullptr;
    if (CSharedAttribute* shared = m_sharedAttribute.get()) {
        // Four decimals can round the factor, "33.333%" to 0.3333, which setScale tolerates
        // because it seeks the nearest title and not an equal one.
        if (CError* error = shared->storeValue(CString::fromDouble(factorOf(index), 4)))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

} // namespace zyn
