/*
 * Puts a length-prefixed string into a byte buffer.
 */
#include "CStreamString.h"

namespace zyn {

bool CStreamString::append(CByteBuffer& out, std::string_view text)
{
    if (text.size() > kMaxLength)
        return false;
    // The limit above keeps this cast lossless.
    out.appendU32(static_cast<uint32_t>(text.size()));
    out.appendBytes(text);
    return true;
}

} // namespace zyn
