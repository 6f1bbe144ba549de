#include "Platform/CModule.h"

#include <windows.h>

#include <vector>

namespace zyn {

namespace {

// Any address inside this module identifies it.
void anchor() {}

constexpr DWORD kLongestPath = 32768;

} // namespace

void* CModule::handle()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &module))
        return nullptr;
    return module;
}

bool CModule::path(std::u16string& path)
{
    path.clear();
    auto module = static_cast<HMODULE>(handle());
    if (!module)
        return false;
    // A name that fills the buffer was cut: try again with a larger one.
    for (DWORD size = MAX_PATH * 2; size <= kLongestPath; size *= 2) {
        std::vector<wchar_t> buffer(size);
        DWORD length = GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0)
            return false;
        if (length < size) {
            path.assign(reinterpret_cast<const char16_t*>(buffer.data()), length);
            return true;
        }
    }
    return false;
}

} // namespace zyn
