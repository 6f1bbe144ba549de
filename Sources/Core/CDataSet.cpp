/*
 * Loads a data set by opening a reader on the named resource and passing it to the derived class's
 * readStream.
 */
#include "Core/CDataSet.h"

#include "Core/CError.h"
#include "Core/CResourceReader.h"

namespace zyn {

CError* CDataSet::loadResource(const CString& name)
{
    CResourceReader reader;
    if (CError* e = reader.open(name))
        return CError::add(e, ZYN_HERE);
    if (CError* e = readStream(reader))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
