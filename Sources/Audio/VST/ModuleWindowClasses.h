#pragma once

#include "Core/LibraryStartup.h"

namespace zyn {

// The window classes start-up registers, in order: defined once per module
// build, so a test build of the module can register its own.
void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count);

} // namespace zyn
