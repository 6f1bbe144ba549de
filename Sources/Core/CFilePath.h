#pragma once

#include "Core/CString.h"
#include "Platform/CFile.h"

#include <cstdint>

namespace zyn {

// What the file streams hand to the system for a file name.
class CFilePath
{
public:
    // A 16-bit copy of the name with every backslash turned into a slash.
    static CString systemName(const CString& name);
    // Share and scan options from the streams' open flags.
    static CFile::SOpenOptions options(int32_t flags, CFile::EAccess access, CFile::ECreate create, bool sequential);
};

} // namespace zyn
