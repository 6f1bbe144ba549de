#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// Decimal texts of 64-bit numbers for stream messages (positions and sizes).
class CDecimalText
{
public:
    static CString fromUnsigned(uint64_t value);
    static CString fromSigned(int64_t value);
};

// The decimal text of a count, size, offset or error code in a message.
inline CString decimal(uint64_t value)
{
    return CDecimalText::fromUnsigned(value);
}

} // namespace zyn
