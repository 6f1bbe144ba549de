/*
 * Streams a text item through the stream's own string calls, and hands a failure up to the caller
 * with this place added to it.
 */
#include "Audio/CAudioParamDataItemString.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CAudioParamDataItemString::write(COutputStream& out) const
{
    if (CError* e = out.writeString(m_text))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioParamDataItemString::read(CInputStream& in)
{
    if (CError* e = in.readString(m_text))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
