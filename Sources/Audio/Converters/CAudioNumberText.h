#pragma once

#include "Core/CString.h"

namespace zyn {

// The number texts users type and definitions give: an optional leading '-',
// digits, and at most one decimal separator ',' or '.' with further digits.
// Nothing else: no blanks, '+' or exponents. The empty text, "-" and "." are 0.
class CAudioNumberText
{
public:
    // The value, or 0 with ok false when the text is no number.
    static double parseDecimal(const CString& text, bool& ok);
};

} // namespace zyn
