// The window classes of the test build of the module that offers its editor:
// the module's own, and an error window that closes at once, so that an
// editor that fails to open under a display cannot wait for a user.

#include "Audio/VST/ModuleWindowClasses.h"

#include "Core/CTimerClass.h"
#include "Platform/CErrorWindow.h"
#include "UI/CFileDialog.h"
#include "UI/CWindowClass.h"

namespace zyn {

namespace {

ZYN_MUST_CHECK CError* initEditorTestTimerClass(const CString& prefix)
{
    CErrorWindow::setCloseAtOnce(true);
    return CTimerClass::instance().init(prefix);
}

ZYN_MUST_CHECK CError* initEditorTestWindowClasses(const CString& prefix)
{
    return CWindowClass::instance().init(prefix);
}

ZYN_MUST_CHECK CError* initEditorTestFileDialogClass(const CString& prefix)
{
    return CFileDialog::instance().init(prefix);
}

const WindowClassInit kEditorTestClasses[] = {&initEditorTestTimerClass, &initEditorTestWindowClasses,
                                              &initEditorTestFileDialogClass};

} // namespace

void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count)
{
    classes = kEditorTestClasses;
    count = int32_t(sizeof kEditorTestClasses / sizeof kEditorTestClasses[0]);
}

} // namespace zyn
