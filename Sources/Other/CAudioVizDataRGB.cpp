/*
 * Writes and reads the body of a colour record: the shared header fields, then red, green and blue
 * as doubles, 24 + 3 x 8 = 48 bytes in all.
 */
#include "Other/CAudioVizDataRGB.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CAudioVizDataRGB::write(COutputStream& out) const
{
    if (CError* e = CAudioVizData::write(out))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(red))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(green))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(blue))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// The order must stay that of write, or the components would swap unnoticed. No range is checked
// here; the components are taken as they come.
CError* CAudioVizDataRGB::read(CInputStream& in)
{
    if (CError* e = CAudioVizData::read(in))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(red))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(green))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(blue))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
