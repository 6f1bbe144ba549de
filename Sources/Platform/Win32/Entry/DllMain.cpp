// The plug-in module's entry on Windows: start-up on process attach (a
// failure refuses the load; the system then sends process detach), shut-down
// on process detach, before the runtime destroys the module's static objects.
// A non-null reserved argument at detach means the process is ending rather
// than the module being unloaded.

#include "Platform/CModuleEntry.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return zyn::CModuleEntry::attach() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        zyn::CModuleEntry::detach(reserved != nullptr);
        return TRUE;
    default:
        return TRUE;
    }
}
