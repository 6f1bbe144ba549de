/*
 * Creates a folder and tests for one through the Posix calls, which take the path converted to
 * UTF-8.
 */
#include "Platform/CFolder.h"

#include "Platform/CSystemError.h"
#include "Platform/Posix/CErrnoMap.h"
#include "Platform/Posix/CUtf8Text.h"

#include <cerrno>
#include <sys/stat.h>

namespace zyn {

uint32_t CFolder::create(const char16_t* path)
{
    std::string name = CUtf8Text::fromUtf16(path);
    return mkdir(name.c_str(), 0777) == 0 ? CSystemError::kSuccess : CErrnoMap::forPath(errno, name);
}

bool CFolder::exists(const char16_t* path)
{
    std::string name = CUtf8Text::fromUtf16(path);
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace zyn
