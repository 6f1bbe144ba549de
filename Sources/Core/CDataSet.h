#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;
class CString;

// Base of the graphics data sets (brush sets, fonts, image sets, palettes):
// each reads and writes its own format and is loaded from a named resource.
class CDataSet : public CCheckedObject
{
public:
    // The class's four-letter tag, first letter in the lowest byte.
    virtual uint32_t typeTag() const = 0;
    // Reads the data set from an opened stream. A memory-backed stream lends
    // its bytes through getDataPtr for as long as the library is loaded.
    ZYN_MUST_CHECK virtual CError* readStream(CInputStream& stream) = 0;
    ZYN_MUST_CHECK virtual CError* writeStream(COutputStream& stream) = 0;

    // Opens the name through CResourceReader and reads it with readStream.
    // After a failed read the content is whatever readStream left.
    ZYN_MUST_CHECK CError* loadResource(const CString& name);
};

} // namespace zyn
