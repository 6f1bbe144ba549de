#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Core/ResourceDirectory.h"

#include <cstdint>

namespace zyn {

class CError;

// The process-wide name lookup over the embedded resource directory. The
// application object fills it once at start-up, before any resource is
// opened; afterwards it is only read, so any thread may look names up without
// a lock. Names compare exactly and case-sensitively.
class CResourceMap
{
public:
    struct SPayload
    {
        const uint8_t* data = nullptr;
        int32_t size = 0;
    };

    // Enters every entry of a directory (g_resourceDirectory in the library)
    // up to the closing entry; a name already present gets the new payload.
    // An entry without a name, or whose byte count reads as negative, is left
    // out and reported in the returned error; the others are entered.
    ZYN_MUST_CHECK static CError* fill(const ResourceDirectoryEntry* directory);

    // The payload of a name; false when the map does not hold it.
    static bool find(const CString& name, SPayload& payload);
};

} // namespace zyn
