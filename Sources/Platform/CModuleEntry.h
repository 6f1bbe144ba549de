#pragma once

namespace zyn {

// What the plug-in module runs when the system loads and unloads it. The
// module defines both; the platform's entry calls them: the library
// constructor and destructor on Posix, DllMain on Windows.
//
// Declared here and defined above this layer, by the module: the inversion is
// deliberate, since the system's load hook lives in the platform layer, and
// it is the only one (Tools/ci/layers.txt allows no other).
class CModuleEntry
{
public:
    // Start-up; false refuses the load where the system allows it (Windows),
    // elsewhere the module stays loaded without an application and creates
    // no instance.
    static bool attach();
    // Shut-down; safe after a failed attach. processExit: the system is
    // ending the process rather than unloading the module, as the Windows
    // loader says; the Posix loader runs the same destructor in both cases,
    // and the module tells them apart itself.
    static void detach(bool processExit);
};

} // namespace zyn
