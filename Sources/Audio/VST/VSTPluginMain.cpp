// The module's one exported symbol: the host calls it with its callback to
// create an instance.

#include "Core/LibraryStartup.h"
#include "Platform/CFloatControlGuard.h"

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void* hostCallback)
{
    zyn::CFloatControlGuard guard;
    // Without an application (start-up failed) there is nothing to create.
    if (!hostCallback || !zyn::isApplicationRunning())
        return nullptr;
    // Instances arrive with the host wrapper.
    return nullptr;
}
