/*
 * Reads and changes the floating-point control word. set() returns the word from before the
 * change, so passing it back with the same mask restores those bits.
 */
#include "Platform/CFloatControl.h"

#include <float.h>

namespace zyn {

static_assert(CFloatControl::kMaskEm == _MCW_EM && CFloatControl::kMaskRc == _MCW_RC
              && CFloatControl::kMaskDn == _MCW_DN && CFloatControl::kEmDenormal == _EM_DENORMAL);

uint32_t CFloatControl::get()
{
    return _controlfp(0, 0);
}

uint32_t CFloatControl::set(uint32_t value, uint32_t mask)
{
    uint32_t old = _controlfp(0, 0);
    _controlfp(value, mask);
    return old;
}

} // namespace zyn
