#pragma once

#include "Core/CString.h"

#include <string>

namespace zyn {

// A 16-bit string holding exactly these code units.
inline CString wideText(const std::u16string& text)
{
    CString s;
    s.widen();
    s.resize(int32_t(text.size()), false);
    text.copy(s.wchars(), text.size());
    return s;
}

} // namespace zyn
