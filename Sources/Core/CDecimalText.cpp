/*
 * Builds decimal texts backwards from the last digit in a local buffer, which CString copies or
 * formats from its first used character.
 */
#include "Core/CDecimalText.h"

namespace zyn {

CString CDecimalText::fromUnsigned(uint64_t value)
{
    char text[24];
    char* p = text + sizeof text;
    *--p = 0;
    // The body runs before the test, so 0 still yields one digit.
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value);
    return CString(p);
}

CString CDecimalText::fromSigned(int64_t value)
{
    if (value >= 0)
        return fromUnsigned(uint64_t(value));
    CString text("-");
    // Negating as unsigned also covers the minimum, whose magnitude 9223372036854775808 does not
    // fit int64_t.
    text.append(fromUnsigned(0 - uint64_t(value)));
    return text;
}

} // namespace zyn
