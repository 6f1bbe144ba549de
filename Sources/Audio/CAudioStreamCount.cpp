#include "Audio/CAudioStreamCount.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"

namespace zyn {

CError* CAudioStreamCount::check(CInputStream& in, int32_t count, int64_t bytesEach)
{
    const int64_t bytes = int64_t(count) * bytesEach;
    bool fits = count >= 0 && bytes <= CInputStream::kMaxBlockBytes;
    if (fits) {
        // The stream's own message speaks of a byte block; this one names the count.
        CError* e = in.checkBlockCount(int32_t(bytes));
        fits = e == nullptr;
        delete e;
    }
    if (!fits)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioStreamCount_check_InvalidCount Invalid item count %1 in parameter data.",
                           CString::fromInt(count));
    return nullptr;
}

} // namespace zyn
