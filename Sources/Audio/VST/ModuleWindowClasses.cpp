/*
 * Gives start-up a fixed table of functions, each handing its prefix to the init of one shared
 * instance and returning that call's error unchanged.
 */
#include "Audio/VST/ModuleWindowClasses.h"

#include "Core/CTimerClass.h"
#include "UI/CFileDialog.h"
#include "UI/CWindowClass.h"

namespace zyn {

namespace {

ZYN_MUST_CHECK CError* initTimerClass(const CString& prefix)
{
    return CTimerClass::instance().init(prefix);
}

ZYN_MUST_CHECK CError* initWindowClasses(const CString& prefix)
{
    return CWindowClass::instance().init(prefix);
}

ZYN_MUST_CHECK CError* initFileDialogClass(const CString& prefix)
{
    return CFileDialog::instance().init(prefix);
}

// In start-up's order, each named by windowClassPrefix() and its suffix.
const WindowClassInit kClasses[] = {&initTimerClass, &initWindowClasses, &initFileDialogClass};

} // namespace

void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count)
{
    // The caller gets the static table itself, not a copy, so it has nothing to free.
    classes = kClasses;
    count = int32_t(sizeof kClasses / sizeof kClasses[0]);
}

} // namespace zyn
