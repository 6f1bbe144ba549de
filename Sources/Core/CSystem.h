#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;

// Small services over the operating system: the fatal error window, the
// module path and folder, and posting a window message.
class CSystem
{
public:
    // The one address users are asked to send error details to.
    static constexpr const char* kSupportEmail = "support@zynthar.com";

    // Writes the error's lines to the trace, shows them (or "<no details>"
    // without an error) in the fatal error window until the user closes it,
    // then deletes the error. Never fails: what cannot be shown is at least
    // in the trace.
    static void showErrorWindow(CError* error);
    // The texts that window shows.
    static CString errorWindowTitle();
    static CString errorWindowNotice();

    // Records the module path and folder from the system's name of this
    // library; a name the system cannot give leaves both as they are.
    static void initModulePath();
    // The same from a name as the system gives it ('\' or '/' separated).
    static void setModulePath(const CString& systemName);
    // The library file's full path with '/' separators (16-bit), and its
    // folder with the final '/'. Empty until recorded.
    static const CString& modulePath();
    static const CString& moduleFolder();

    // Posts message to the window's queue with wparam 0 and lparam widened
    // with its sign.
    ZYN_MUST_CHECK static CError* sendEvent(void* window, uint32_t message, int32_t lparam);
};

} // namespace zyn
