#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zyn {

// UTF-8 checks and encoding for the authored texts the tools read.
class CUtf8
{
public:
    // Offset of the first byte that does not start or continue a well-formed
    // sequence (overlong forms, surrogates and code points beyond U+10FFFF
    // included), or npos when the whole text is well-formed.
    static size_t findInvalid(std::string_view text);

    // Appends a code point that the caller has checked to be a scalar value.
    static void append(std::string& out, uint32_t codePoint);
};

} // namespace zyn
