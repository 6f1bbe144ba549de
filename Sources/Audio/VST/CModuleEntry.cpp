#include "Platform/CModuleEntry.h"

#include "Core/CAllocator.h"
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Core/LibraryStartup.h"

#include "Audio/VST/CModuleStartup.h"

#ifdef ZYN_MODULE_OWNS_CXX_RUNTIME
namespace __gnu_cxx {
// The C++ runtime's release of its emergency pool for exceptions thrown when
// the heap is exhausted: a block of about 71 kB that the runtime takes at
// start-up and otherwise never gives back. Heap checkers call it at process
// exit; a runtime linked into the module needs it at every unload.
void __freeres();
} // namespace __gnu_cxx
#endif

namespace zyn {

bool CModuleEntry::attach()
{
    // Until an unload says otherwise, whatever lives at the process's end
    // keeps valid memory.
    keepProcessChunksAtTearDown(true);
    if (CError* error = CModuleStartup::start()) {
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
#ifdef ZYN_MODULE_OWNS_CXX_RUNTIME
    // Last: the module's own code throws nothing more, and the runtime goes
    // with the module. A host that loads the module again gets a new pool;
    // one that scans many modules keeps nothing of this one.
    __gnu_cxx::__freeres();
#endif
}

} // namespace zyn
