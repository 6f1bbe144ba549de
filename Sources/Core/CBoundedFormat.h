#pragma once

#include <cstdint>

namespace zyn {

class CString;

// printf-style formats of one number that come from the definitions, for
// example "%.1f dB" or "%g": literal text ("%%" for a percent sign) around
// exactly one floating-point conversion, '%' followed by flags from "-+ #0",
// a width and a precision of at most two digits each, an optional 'l' and one
// of "fFeEgG". Anything else (a second conversion, an integer or string
// conversion, '*', "%n") makes the format refused: a definition can never
// make the formatter read an argument that is not there. The output holds at
// most kMaxChars characters.
class CBoundedFormat
{
public:
    static constexpr int32_t kMaxChars = 256;
    // Longer formats are refused.
    static constexpr int32_t kMaxFormatChars = 128;

    // True when the format would be accepted.
    static bool isValid(const CString& format);

    // The value in the format; false, and out empty, when it is refused.
    static bool formatReal(CString& out, const CString& format, double value);
};

} // namespace zyn
