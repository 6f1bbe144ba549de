#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;

// Counts read from parameter streams are checked before anything is sized by
// them: negative counts, and counts whose items (each at least bytesEach
// bytes in the stream) cannot fit in what the stream still holds, fail.
class CAudioStreamCount
{
public:
    ZYN_MUST_CHECK static CError* check(CInputStream& in, int32_t count, int64_t bytesEach);
};

} // namespace zyn
