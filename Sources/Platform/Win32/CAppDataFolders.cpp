/*
 * Asks the shell for the application data folder of the user or of all users.
 */
#include "Platform/CAppDataFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace zyn {

bool CAppDataFolders::query(EKind kind, std::u16string& folder)
{
    wchar_t buffer[MAX_PATH];
    int csidl = kind == EKind::User ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA;
    // On failure the caller's string is left unchanged.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return false;
    folder = reinterpret_cast<const char16_t*>(buffer);
    return !folder.empty();
}

} // namespace zyn
