/*
 * Gathers the module's element classes, resources and window classes into one set of inputs for
 * AppInit, whose result goes to the caller unchanged.
 */
#include "Audio/VST/CModuleStartup.h"

#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"

#include "Audio/VST/ModuleElementClasses.h"
#include "Audio/VST/ModuleWindowClasses.h"

namespace zyn {

CError* CModuleStartup::start()
{
    constructProcessStatics();
    SStartupInputs inputs;
    inputs.classes = moduleElementClasses();
    inputs.resources = g_resourceDirectory;
    moduleWindowClasses(inputs.windowClasses, inputs.windowClassCount);
    return AppInit(inputs);
}

} // namespace zyn
