#include "Platform/CModule.h"

#include "Platform/Posix/CUtf8Text.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace zyn {

namespace {

// Any address inside this module identifies it.
void anchor() {}

bool findSelf(Dl_info& info, link_map*& map)
{
    map = nullptr;
    return dladdr1(reinterpret_cast<void*>(&anchor), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0
        && map;
}

} // namespace

void* CModule::handle()
{
    Dl_info info;
    link_map* map;
    return findSelf(info, map) ? info.dli_fbase : nullptr;
}

bool CModule::path(std::u16string& path)
{
    path.clear();
    Dl_info info;
    link_map* map;
    if (!findSelf(info, map))
        return false;
    char resolved[PATH_MAX];
    if (map->l_name && map->l_name[0]) {
        // A library keeps the name it was loaded by, which may be relative.
        if (!realpath(map->l_name, resolved))
            return false;
    } else {
        // The program itself has no name in the link map.
        ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n <= 0)
            return false;
        resolved[n] = 0;
    }
    path = CUtf8Text::toUtf16(resolved);
    return !path.empty();
}

} // namespace zyn
