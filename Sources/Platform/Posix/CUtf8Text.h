#pragma once

#include <string>

namespace zyn {

// Text conversion between the platform layer's UTF-16 and the UTF-8 of Posix
// system calls. Surrogate pairs become one code point; a lone surrogate is
// kept as its own three-byte form, so every UTF-16 name maps to a distinct
// byte name and back.
class CUtf8Text
{
public:
    static std::string fromUtf16(const char16_t* text);
    // Bytes that are not UTF-8 (nor a lone surrogate's form) become U+FFFD.
    static std::u16string toUtf16(const char* text);
};

} // namespace zyn
