/*
 * Shows the fatal error window, records the library's path and folder, and posts window messages.
 * initModulePath fetches the system's name and passes it to setModulePath, which fills the two
 * process-wide strings that modulePath and moduleFolder return by reference. No lock guards these
 * strings, so recording must not overlap with their use on another thread.
 */
#include "Core/CSystem.h"

#include "Core/CError.h"
#include "Platform/CErrorWindow.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CModule.h"
#include "Platform/CSystemError.h"

#include <string>

namespace zyn {

namespace {

// Constant-initialised: ready before any dynamic initialiser, freed at exit.
constinit CString g_modulePath;
constinit CString g_moduleFolder;

CString wideOf(const CString& text)
{
    CString wide = text;
    wide.widen();
    return wide;
}

} // namespace

CString CSystem::errorWindowTitle()
{
    return CString("Zynthar Application Message");
}

CString CSystem::errorWindowNotice()
{
    CString notice("An issue has happened when executing Zynthar application.\n\n"
                   "If this issue persists please contact Zynthar support staff as soon as possible. "
                   "Please copy the following information to the clipboard by selecting its text and pressing "
                   "Ctrl+Insert, and send it via e-mail to ");
    notice.append(CString(kSupportEmail));
    notice.append(CString(". Use Shift+Insert to insert information from the clipboard into your e-mail message."));
    return notice;
}

void CSystem::showErrorWindow(CError* error)
{
    CString details;
    if (error) {
        CError::log(error);
        const CString lineEnd("\r\n");
        for (int32_t i = 0; i < error->lineCount(); ++i) {
            details.append(error->line(i));
            details.append(lineEnd);
        }
        // details already owns copies of the lines, so the error can go before the window opens.
        delete error;
    } else {
        details = "<no details>";
    }
    details.widen();
    // The wideOf temporaries live until the show call returns, which keeps the passed pointers
    // valid during it.
    CErrorWindow::show(wideOf(errorWindowTitle()).wchars(), wideOf(errorWindowNotice()).wchars(), details.wchars());
}

void CSystem::initModulePath()
{
    std::u16string name;
    if (!CModule::path(name))
        return;
    CString systemName;
    systemName.widen();
    // Widening comes first so that the length counts 16-bit units; resize also writes the
    // terminator, which name.copy does not.
    systemName.resize(int32_t(name.size()), false);
    name.copy(systemName.wchars(), name.size());
    setModulePath(systemName);
}

void CSystem::setModulePath(const CString& systemName)
{
    if (systemName.isEmpty())
        return;
    CString path = wideOf(systemName);
    char16_t* units = path.wchars();
    int32_t lastSlash = -1;
    for (int32_t i = 0; i < path.length(); ++i) {
        if (units[i] == u'\\')
            units[i] = u'/';
        if (units[i] == u'/')
            lastSlash = i;
    }
    g_modulePath = path;
    // The final slash is kept: for "C:/app/x.dll" lastSlash is 6 and mid(0, 7) gives "C:/app/".
    if (lastSlash >= 0)
        g_moduleFolder = path.mid(0, lastSlash + 1);
}

const CString& CSystem::modulePath()
{
    return g_modulePath;
}

const CString& CSystem::moduleFolder()
{
    return g_moduleFolder;
}

CError* CSystem::sendEvent(void* window, uint32_t message, int32_t lparam)
{
    const uint32_t code = CMessageQueue::post(window, message, lparam);
    if (code == CSystemError::kSuccess)
        return nullptr;
    // The system code goes in as decimal text, the argument for %1.
    return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CSystem_sendEvent_PostMessage Post message error %1."),
                       CString(std::to_string(code).c_str()));
}

} // namespace zyn
