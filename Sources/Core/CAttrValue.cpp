/*
 * Stores an attribute value in one form and converts it to the others when they are read. m_type
 * names the stored form, and a bit in m_flags tells for each form whether its field may be read.
 * Stores reset these bits through keepSlotOnly, because the slot state shares m_flags and must
 * survive. The readers other than toPointer go through ensureForm, which converts from the stored
 * form, caches the result and sets its bit.
 */
#include "Core/CAttrValue.h"

#include "Core/Rounding.h"

#include <cmath>
#include <limits>

namespace zyn {

namespace {

constexpr uint32_t formBit(int32_t form)
{
    // The Type numbers double as bit positions of the valid flags: kString is 3 and gives 0x08,
    // kTextValid. kEmpty has no such flag; its 5 would give 0x20, which is kQueued.
    return 1u << form;
}

bool isDigit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

CAttrValue::CAttrValue(const CAttrValue& other)
    : m_flags(other.m_flags & ~(kSlotFlags | kTextValid)), m_type(other.m_type), m_boolValue(other.m_boolValue),
      m_doubleValue(other.m_doubleValue), m_intValue(other.m_intValue), m_pointer(other.m_pointer)
{
    // A string always owns its text, so other.m_text is not null here. For other types the text is
    // just a cache, and toText rebuilds it.
    if (other.m_type == kString) {
        m_text = std::make_unique<CString>(*other.m_text);
        m_flags |= kTextValid;
    }
}

CAttrValue& CAttrValue::operator=(const CAttrValue& other)
{
    if (this != &other) {
        m_next = nullptr;
        m_handler = nullptr;
        // With no flags left, assignValue has no slot state to keep, so assignment resets the slot
        // where a direct assignValue would preserve it.
        m_flags = 0;
        assignValue(other);
    }
    return *this;
}

CAttrValue::~CAttrValue() = default;

CAttrValue CAttrValue::fromBool(bool value)
{
    CAttrValue v;
    v.m_type = kBool;
    v.m_flags = kBoolValid;
    v.m_boolValue = value ? 1 : 0;
    return v;
}

CAttrValue CAttrValue::fromInt(int32_t value)
{
    CAttrValue v;
    v.setInt(value);
    return v;
}

CAttrValue CAttrValue::fromDouble(double value)
{
    CAttrValue v;
    v.setDouble(value);
    return v;
}

CAttrValue CAttrValue::fromString(const CString& text)
{
    CAttrValue v;
    v.m_type = kString;
    v.m_flags = kTextValid;
    v.m_text = std::make_unique<CString>(text);
    return v;
}

CAttrValue CAttrValue::fromVerbatimString(const CString& text)
{
    CAttrValue v = fromString(text);
    v.m_flags |= kVerbatim;
    return v;
}

CAttrValue CAttrValue::fromPointer(void* value)
{
    CAttrValue v;
    v.setPointer(value);
    return v;
}

void CAttrValue::dropText()
{
    m_text.reset();
}

void CAttrValue::keepSlotOnly(uint32_t extra)
{
    // kVerbatim is not a slot flag and goes too unless extra brings it, so a typed store ends the
    // verbatim state while assignValue carries it over.
    m_flags = (m_flags & kSlotFlags) | extra;
}

void CAttrValue::setFromText(const CString& text)
{
    int32_t intValue = 0;
    if (parseInt(text, intValue)) {
        dropText();
        keepSlotOnly(kIntValid);
        m_type = kInt;
        m_intValue = intValue;
    } else if (text.isEmpty()) {
        dropText();
        keepSlotOnly(0);
        m_type = kEmpty;
    } else if (text == "true" || text == "false") {
        dropText();
        keepSlotOnly(kBoolValid);
        m_type = kBool;
        m_boolValue = text == "true" ? 1 : 0;
    } else {
        // Copied before the old text goes: it may be the text copied.
        m_text = std::make_unique<CString>(text);
        keepSlotOnly(kTextValid);
        m_type = kString;
    }
}

void CAttrValue::assignValue(const CAttrValue& other)
{
    if (this == &other)
        return;
    const uint32_t valueFlags = other.m_flags & ~kSlotFlags;
    if (other.m_type == kString) {
        m_text = std::make_unique<CString>(*other.m_text);
        keepSlotOnly(valueFlags);
    } else {
        dropText();
        // The text was not copied, so its bit must go as well; otherwise toText would dereference
        // a null m_text.
        keepSlotOnly(valueFlags & ~kTextValid);
    }
    m_type = other.m_type;
    m_boolValue = other.m_boolValue;
    m_doubleValue = other.m_doubleValue;
    m_intValue = other.m_intValue;
    m_pointer = other.m_pointer;
}

void CAttrValue::setInt(int32_t value)
{
    dropText();
    keepSlotOnly(kIntValid);
    m_type = kInt;
    m_intValue = value;
}

void CAttrValue::setDouble(double value)
{
    dropText();
    keepSlotOnly(kDoubleValid);
    m_type = kDouble;
    m_doubleValue = value;
}

void CAttrValue::setPointer(void* value)
{
    dropText();
    keepSlotOnly(kPointerValid);
    m_type = kPointer;
    m_pointer = value;
}

bool CAttrValue::parseBool(const CString& text, bool& value)
{
    if (text == "0" || text == "false") {
        value = false;
        return true;
    }
    if (text == "1" || text == "true") {
        value = true;
        return true;
    }
    return false;
}

bool CAttrValue::parseDouble(const CString& text, double& value)
{
    // Plain decimal text with '.' or ',' as separator: no blanks, signs other
    // than a leading '-', or exponents. Digits past what a double can hold
    // are dropped instead of overflowing the accumulators.
    constexpr uint64_t kIntCap = 1000000000000000000ull;
    constexpr int32_t kMaxFractionDigits = 18;
    const int32_t n = text.length();
    int32_t i = 0;
    const bool negative = n > 0 && text.at(0) == '-';
    if (negative)
        i = 1;
    uint64_t intPart = 0;
    double intScale = 1.0; // for integer digits beyond the cap
    for (; i < n && isDigit(text.at(i)); ++i) {
        // Below the cap one more digit gives at most 10^19 - 1, which fits 64 bits. A 1 with 19
        // zeros stops at 10^18 and gets intScale 10.
        if (intPart < kIntCap)
            intPart = intPart * 10 + (text.at(i) - '0');
        else
            intScale *= 10.0;
    }
    uint64_t fraction = 0;
    int32_t fractionDigits = 0;
    if (i < n && (text.at(i) == '.' || text.at(i) == ',')) {
        for (++i; i < n && isDigit(text.at(i)); ++i) {
            if (fractionDigits < kMaxFractionDigits) {
                fraction = fraction * 10 + (text.at(i) - '0');
                ++fractionDigits;
            }
        }
    }
    if (i != n) {
        value = 0.0;
        return false;
    }
    double divisor = 1.0;
    for (int32_t k = 0; k < fractionDigits; ++k)
        divisor *= 10.0;
    // "-12,5" gives intPart 12, fraction 5 and divisor 10, so 12.5 before the sign.
    double result = static_cast<double>(intPart) * intScale + static_cast<double>(fraction) / divisor;
    value = negative ? -result : result;
    return true;
}

bool CAttrValue::parseInt(const CString& text, int32_t& value)
{
    bool ok = false;
    const int32_t parsed = text.toInt(0, &ok);
    if (ok)
        value = parsed;
    return ok;
}

int32_t CAttrValue::doubleToInt(double value)
{
    const double rounded = roundHalfAway(value);
    // Tested before the cast, which is undefined for values out of range. Written as a negation
    // because NaN fails both comparisons and must take this branch too; 3e9 also gives the
    // minimum.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

bool CAttrValue::ensureForm(Type form)
{
    const uint32_t bit = formBit(form);
    // The stored form has its bit set already, so the switches below only convert between
    // different types. m_type stays as it is: an int read as text is still an int.
    if (m_flags & bit)
        return true;
    bool ok = false;
    switch (form) {
    case kBool:
        switch (m_type) {
        case kInt: m_boolValue = m_intValue != 0; ok = true; break;
        case kString: {
            bool b = false;
            ok = parseBool(*m_text, b);
            m_boolValue = b;
            break;
        }
        case kEmpty: m_boolValue = 0; ok = true; break;
        default: break;
        }
        break;
    case kDouble:
        switch (m_type) {
        case kInt: m_doubleValue = m_intValue; ok = true; break;
        case kString: ok = parseDouble(*m_text, m_doubleValue); break;
        case kEmpty: m_doubleValue = 0.0; ok = true; break;
        default: break;
        }
        break;
    case kInt:
        switch (m_type) {
        case kBool: m_intValue = m_boolValue ? 1 : 0; ok = true; break;
        case kDouble: m_intValue = doubleToInt(m_doubleValue); ok = true; break;
        case kString: ok = parseInt(*m_text, m_intValue); break;
        case kEmpty: m_intValue = 0; ok = true; break;
        default: break;
        }
        break;
    case kString: {
        CString text;
        switch (m_type) {
        case kBool: text = m_boolValue ? "true" : "false"; ok = true; break;
        case kDouble: text = CString::fromDouble(m_doubleValue, 4); ok = true; break;
        case kInt: text = CString::fromInt(m_intValue); ok = true; break;
        // text stays empty but is still stored, since toText dereferences m_text once the bit is
        // set.
        case kEmpty: ok = true; break;
        default: break;
        }
        if (ok) {
            m_text = std::make_unique<CString>(std::move(text));
        }
        break;
    }
    default:
        break;
    }
    if (ok)
        m_flags |= bit;
    return ok;
}

bool CAttrValue::toBool()
{
    return ensureForm(kBool) && m_boolValue != 0;
}

int32_t CAttrValue::toInt()
{
    return ensureForm(kInt) ? m_intValue : 0;
}

double CAttrValue::toDouble()
{
    return ensureForm(kDouble) ? m_doubleValue : 0.0;
}

const CString& CAttrValue::toText()
{
    // The reference into m_text holds until the next store to this value or its destruction.
    return ensureForm(kString) ? *m_text : CString::emptyString();
}

void* CAttrValue::toPointer()
{
    return m_type == kPointer ? m_pointer : nullptr;
}

const CString& attrValueToString(CAttrValue& value)
{
    return value.toText();
}

} // namespace zyn
