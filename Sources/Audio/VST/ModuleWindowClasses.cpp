#include "ModuleWindowClasses.h"

namespace zyn {

namespace {

// The timer, UI window and bridge, and file-dialog classes join here as
// their subsystems arrive; each is named by windowClassPrefix() and a suffix.
const WindowClassInit kClasses[] = {nullptr};

} // namespace

void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count)
{
    classes = kClasses;
    count = 0;
}

} // namespace zyn
