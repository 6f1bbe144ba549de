// The plug-in module's entry on Posix: start-up from the library constructor,
// so it has run before the host's first call, and shut-down from the
// destructor. At an unload the destructor runs before the module's static
// objects are destroyed; at process exit without an unload, after them (the
// runtime's exit handlers come first), which the module detects. The loader
// cannot be told that start-up failed: the module then stays without an
// application and its entry point creates nothing.

#include "Platform/CModuleEntry.h"

namespace {

__attribute__((constructor)) void moduleLoaded()
{
    zyn::CModuleEntry::attach();
}

__attribute__((destructor)) void moduleUnloaded()
{
    zyn::CModuleEntry::detach(false);
}

} // namespace
