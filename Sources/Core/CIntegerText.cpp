/*
 * Converts integer text to a 32-bit value and reads attributes by the same rules. An attribute
 * that already holds an integer bypasses the parser, a string attribute goes through it, and other
 * types are refused. The result is written only on success, so a caller's value survives a failed
 * read.
 */
#include "Core/CIntegerText.h"

#include "Core/CAttrValue.h"
#include "Core/CString.h"

namespace zyn {

namespace {

int32_t integerDigit(uint16_t unit, uint32_t radix)
{
    int32_t digit = -1;
    if (unit >= '0' && unit <= '9')
        digit = unit - '0';
    else if (unit >= 'a' && unit <= 'f')
        digit = unit - 'a' + 10;
    else if (unit >= 'A' && unit <= 'F')
        digit = unit - 'A' + 10;
    // The radix check refuses letters in decimal text: 'a' gives 10, which is no digit of radix
    // 10.
    return digit >= 0 && uint32_t(digit) < radix ? digit : -1;
}

} // namespace

bool CIntegerText::parse(const CString& text, int32_t& value)
{
    const int32_t n = text.length();
    int32_t i = 0;
    const bool negative = n > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    uint32_t radix = 10;
    if (i < n && text.at(i) == '0') {
        if (i + 1 == n) {
            value = 0;
            return true;
        }
        if (text.at(i + 1) == 'x' || text.at(i + 1) == 'X') {
            radix = 16;
            i += 2;
        } else {
            i += 1;
        }
    } else if (i < n && (text.at(i) == '#' || text.at(i) == '$')) {
        radix = 16;
        ++i;
    }
    // Catches empty text, a lone '-' and a prefix without digits, such as "0x" or "#".
    if (i >= n)
        return false;
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int32_t digit = integerDigit(text.at(i), radix);
        if (digit < 0)
            return false;
        magnitude = magnitude * radix + uint32_t(digit);
        // Checked after each digit, so the 64-bit sum cannot overflow in the next step. The limit
        // holds for negative text too: "-2147483647" is read, "-2147483648" is refused.
        if (magnitude > uint64_t(INT32_MAX))
            return false;
    }
    value = negative ? -int32_t(magnitude) : int32_t(magnitude);
    return true;
}

bool CIntegerText::read(CAttrValue& attr, int32_t& value)
{
    if (attr.type() == CAttrValue::kInt) {
        value = attr.toInt();
        return true;
    }
    if (attr.type() != CAttrValue::kString)
        return false;
    return parse(attr.stringValue(), value);
}

int32_t CIntegerText::readOr(CAttrValue& attr, int32_t fallback)
{
    int32_t value = fallback;
    return read(attr, value) ? value : fallback;
}

} // namespace zyn
