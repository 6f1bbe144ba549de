#include "ModuleWindowClasses.h"

#include "Core/CTimerClass.h"
#include "UI/CWindowClass.h"

namespace zyn {

namespace {

CError* initTimerClass(const CString& prefix)
{
    return CTimerClass::instance().init(prefix);
}

CError* initWindowClasses(const CString& prefix)
{
    return CWindowClass::instance().init(prefix);
}

// In start-up's order; the file-dialog class joins when file dialogs arrive.
// Each is named by windowClassPrefix() and its suffix.
const WindowClassInit kClasses[] = {&initTimerClass, &initWindowClasses};

} // namespace

void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count)
{
    classes = kClasses;
    count = int32_t(sizeof kClasses / sizeof kClasses[0]);
}

} // namespace zyn
