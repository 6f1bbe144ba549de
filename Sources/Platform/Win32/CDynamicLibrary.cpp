/*
 * Loads one library at a time from a UTF-8 path and looks up its exports. Opening again releases
 * the previous library first, so pointers from symbol() must not be used after a later open() or
 * close().
 */
#include "Platform/CDynamicLibrary.h"

#include <windows.h>

namespace zyn {

bool CDynamicLibrary::open(const std::string& path, std::string& error)
{
    close();
    const int count = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    // The count includes the terminator, so "abc" gives 4; a failed conversion leaves a single
    // zero unit.
    std::wstring wide(count > 0 ? size_t(count) : 1u, L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), count);
    m_handle = LoadLibraryW(wide.c_str());
    if (!m_handle) {
        error = "LoadLibraryW failed with error " + std::to_string(GetLastError());
        return false;
    }
    error.clear();
    return true;
}

void* CDynamicLibrary::symbol(const char* name) const
{
    return m_handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name)) : nullptr;
}

bool CDynamicLibrary::close()
{
    if (!m_handle)
        return true;
    const bool ok = FreeLibrary(static_cast<HMODULE>(m_handle)) != 0;
    m_handle = nullptr;
    return ok;
}

} // namespace zyn
