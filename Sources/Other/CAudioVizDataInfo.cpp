/*
 * Writes and reads the body of a text record: the shared header fields, then the text, then its
 * number.
 */
#include "Other/CAudioVizDataInfo.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CAudioVizDataInfo::write(COutputStream& out) const
{
    if (CError* e = CAudioVizData::write(out))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeString(text))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(value))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Reads in the order write puts out. A failure returns at once, so fields not yet reached keep
// their old values.
CError* CAudioVizDataInfo::read(CInputStream& in)
{
    if (CError* e = CAudioVizData::read(in))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readString(text))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(value))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
