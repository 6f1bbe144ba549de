/*
 * Creates folders and tests for them. create() makes just the last component of the path and
 * reports an existing one as an error; exists() is false for a plain file.
 */
#include "Platform/CFolder.h"

#include "Platform/CSystemError.h"
#include "Platform/Win32/CWidePath.h"

#include <windows.h>

namespace zyn {

uint32_t CFolder::create(const char16_t* path)
{
    return CreateDirectoryW(CWidePath::of(path), nullptr) ? CSystemError::kSuccess : uint32_t(GetLastError());
}

bool CFolder::exists(const char16_t* path)
{
    DWORD attributes = GetFileAttributesW(CWidePath::of(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace zyn
