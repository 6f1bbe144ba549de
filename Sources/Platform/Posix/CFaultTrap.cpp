#include "Platform/CFaultTrap.h"

namespace zyn {

void CFaultTrap::install()
{
    // Nothing to add: a fault's signal already ends the process with a
    // status that says so, and the sanitizers keep the handlers they report
    // from.
}

} // namespace zyn
