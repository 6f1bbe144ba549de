/*
 * Derives the bytes left in a stream from its size and position.
 */
#include "Core/CPosInputStream.h"

#include "Core/CError.h"

namespace zyn {

CError* CPosInputStream::getRemaining(uint64_t& remaining, bool& known)
{
    remaining = 0;
    known = false;
    uint64_t size = 0;
    uint64_t position = 0;
    if (CError* e = getSize(size))
        return CError::add(e, ZYN_HERE);
    if (CError* e = getPosition(position))
        return CError::add(e, ZYN_HERE);
    // A position past the end gives 0; the unsigned subtraction would wrap.
    remaining = size > position ? size - position : 0;
    known = true;
    return nullptr;
}

} // namespace zyn
