#pragma once

#include "../common/CByteBuffer.h"

#include <cstddef>
#include <string_view>

namespace zyn {

// A string as the library's streams carry it: 32-bit byte count, then UTF-8
// without terminator.
class CStreamString
{
public:
    // Readers refuse longer strings, so the tools never write one.
    static const size_t kMaxLength = 61440;

    // False (and nothing written) when the text is longer than kMaxLength.
    static bool append(CByteBuffer& out, std::string_view text);
};

} // namespace zyn
