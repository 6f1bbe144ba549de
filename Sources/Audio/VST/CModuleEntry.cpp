#include "Platform/CModuleEntry.h"

#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"

#include "Audio/VST/ModuleElementClasses.h"
#include "Audio/VST/ModuleWindowClasses.h"

namespace zyn {

bool CModuleEntry::attach()
{
    constructProcessStatics();
    SStartupInputs inputs;
    inputs.classes = moduleElementClasses();
    inputs.resources = g_resourceDirectory;
    moduleWindowClasses(inputs.windowClasses, inputs.windowClassCount);
    if (CError* error = AppInit(inputs)) {
        CSystem::showErrorWindow(error);
        return false;
    }
    return true;
}

void CModuleEntry::detach()
{
    destroyApplication();
}

} // namespace zyn
