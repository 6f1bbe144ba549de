#pragma once

namespace zyn {

// For the test hosts: a processor fault anywhere in the process (an access
// violation, an illegal instruction, a stack overflow, a trapped
// floating-point exception) ends it at once with a failing status. Windows
// calls a library's load and unload hooks under a handler of its own that
// swallows such a fault, so without the trap a host would end with status 0
// over a crash in a module's shut-down.
class CFaultTrap
{
public:
    static constexpr int kFaultStatus = 70;

    // Once per process; later calls change nothing.
    static void install();
};

} // namespace zyn
