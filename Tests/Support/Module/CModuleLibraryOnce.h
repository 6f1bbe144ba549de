#pragma once

#include "Audio/VST/CModuleStartup.h"
#include "Core/CError.h"
#include "Platform/CErrorWindow.h"

#include "Tests/Support/Platform/CTempAppDataFolders.h"

#include <string>

namespace zyn::test {

// The library as the module starts it, with the window classes of the
// program's build, once per program: every instance and editor the program
// makes shares it. The settings the instance and its editor store go to a
// folder of the build tree that goes when the program ends, never to the
// user's own.
class CModuleLibraryOnce
{
public:
    // settingsName names the settings folder at the first call. False when
    // the start failed (its lines went to the trace).
    static bool start(const std::string& settingsName)
    {
        static const bool started = [&settingsName] {
            static const CTempAppDataFolders settings(settingsName);
            if (CError* error = CModuleStartup::start()) {
                CError::logAndDelete(error);
                return false;
            }
            // An error window that waits for a user would stop the run.
            CErrorWindow::setCloseAtOnce(true);
            return true;
        }();
        return started;
    }
};

} // namespace zyn::test
