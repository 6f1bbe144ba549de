#pragma once

#include <cstdint>

namespace zyn {

class CAttrValue;
class CString;

// Integer texts that come from outside the code: definitions, event fields,
// list entries, stored settings. An optional '-', then hexadecimal digits
// after "0x", "0X", "#" or "$", else decimal digits; a lone "0" is 0 and a
// leading zero is no octal prefix ("07" is 7). Nothing else, not even a
// blank. A magnitude beyond 31 bits is no number: an index or count read
// from such a text must never wrap or saturate into a value that looks
// valid. 8-bit and 16-bit texts read alike.
class CIntegerText
{
public:
    // The value; false, and value untouched, when the text is no number.
    static bool parse(const CString& text, int32_t& value);

    // An attribute value or event field: an integer value as it is, any
    // other read as text by parse. A value that is no number gives false.
    static bool read(CAttrValue& attr, int32_t& value);

    // read, or the fallback when the value is no number.
    static int32_t readOr(CAttrValue& attr, int32_t fallback);
};

} // namespace zyn
