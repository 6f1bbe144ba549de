#pragma once

#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The library's start as the module makes it: the process's statics, then
// the application with every element class of the module, its embedded
// resources and the window classes of this build. The module's entry runs
// it at load; programs that drive the module's instance in-process run the
// same steps through it.
class CModuleStartup
{
public:
    // Null once the library runs; otherwise what failed, for the caller to
    // show or log and delete.
    ZYN_MUST_CHECK static CError* start();
};

} // namespace zyn
