#include "Platform/CModuleEntry.h"

#include "Core/CAllocator.h"
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"

#include "Audio/VST/ModuleElementClasses.h"
#include "Audio/VST/ModuleWindowClasses.h"

namespace zyn {

bool CModuleEntry::attach()
{
    // Until an unload says otherwise, whatever lives at the process's end
    // keeps valid memory.
    keepProcessChunksAtTearDown(true);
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

void CModuleEntry::detach(bool processExit)
{
    // At process exit the library is left as it stands, to the system: on
    // Posix the runtime has destroyed the module's statics before this runs
    // (their clean-ups are exit handlers, the library destructor comes
    // after), and on Windows the process's other threads were ended wherever
    // they stood, perhaps inside a call holding one of our locks. The
    // application and any instance the host left open stay in kept chunks.
    if (processExit || !isProcessAllocatorLive())
        return;
    destroyApplication();
    keepProcessChunksAtTearDown(false);
}

} // namespace zyn
