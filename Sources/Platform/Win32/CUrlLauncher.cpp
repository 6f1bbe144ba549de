#include "Platform/CUrlLauncher.h"

#include "Platform/Win32/CWidePath.h"

#include <windows.h>

#include <shellapi.h>

namespace zyn {

bool CUrlLauncher::launch(const std::u16string& url)
{
    // The shell's result is a number above 32 on success.
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", CWidePath::of(url.c_str()), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace zyn
