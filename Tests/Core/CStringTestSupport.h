#pragma once

#include "Core/CString.h"

#include <string>

namespace zyn {

// The code units of a string of either width, for comparing and printing.
inline std::u16string units(const CString& s)
{
    std::u16string out;
    for (int32_t i = 0; i < s.length(); ++i)
        out += char16_t(s.at(i));
    return out;
}

// An 8-bit string from a C string, widened when asked.
inline CString makeText(const char* text, bool wide)
{
    CString s(text);
    if (wide)
        s.widen();
    return s;
}

} // namespace zyn
