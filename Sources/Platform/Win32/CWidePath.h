#pragma once

namespace zyn {

// The platform layer's UTF-16 is the system's wide text.
class CWidePath
{
public:
    static const wchar_t* of(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
};

static_assert(sizeof(wchar_t) == sizeof(char16_t));

} // namespace zyn
