/*
 * Loads a shared library through dlopen, one at a time per object, and looks up its symbols.
 */
#include "Platform/CDynamicLibrary.h"

#include <dlfcn.h>

namespace zyn {

bool CDynamicLibrary::open(const std::string& path, std::string& error)
{
    close();
    // RTLD_NOW resolves functions here, so a missing one fails the open and not a later call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return false;
    }
    error.clear();
    return true;
}

void* CDynamicLibrary::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

bool CDynamicLibrary::close()
{
    if (!m_handle)
        return true;
    const bool ok = dlclose(m_handle) == 0;
    m_handle = nullptr;
    return ok;
}

} // namespace zyn
