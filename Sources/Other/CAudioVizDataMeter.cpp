/*
 * Writes and reads the body of a meter record: the shared header fields, then two doubles, 40
 * bytes in all.
 */
#include "Other/CAudioVizDataMeter.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CAudioVizDataMeter::write(COutputStream& out) const
{
    if (CError* e = CAudioVizData::write(out))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(value0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(value1))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// The base part comes first because it stands first in the body; reading the values before it
// would take header bytes for numbers.
CError* CAudioVizDataMeter::read(CInputStream& in)
{
    if (CError* e = CAudioVizData::read(in))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(value0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(value1))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
