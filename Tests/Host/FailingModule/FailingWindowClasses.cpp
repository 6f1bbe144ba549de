// The window classes of the test build of the module whose start-up fails:
// one class registers, the next fails. The fatal error goes to a trace file
// in the build tree (ZYN_FAILING_TRACE_PATH) that the test host reads, and
// its window closes at once.

#include "Audio/VST/ModuleWindowClasses.h"

#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Platform/CErrorWindow.h"

namespace zyn {

namespace {

ZYN_MUST_CHECK CError* registers(const CString&)
{
    CTrace::setLogPath(CString(ZYN_FAILING_TRACE_PATH));
    CErrorWindow::setCloseAtOnce(true);
    return nullptr;
}

ZYN_MUST_CHECK CError* fails(const CString& prefix)
{
    CString name = prefix;
    name.append(CString("Test"));
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_FailingWindowClasses_RegClassError Unable to register window class '%1' (error %2).",
                       name, CString("1410"));
}

const WindowClassInit kClasses[] = {registers, fails};

} // namespace

void moduleWindowClasses(const WindowClassInit*& classes, int32_t& count)
{
    classes = kClasses;
    count = 2;
}

} // namespace zyn
