#pragma once

// The library as the module starts it, with the editor's window classes,
// once per test program: every test of the instance's editor shares it. The
// settings the editor stores (window positions) go to a folder of the build
// tree that goes when the program ends, never to the user's own.

#include "Audio/VST/ModuleElementClasses.h"
#include "Audio/VST/ModuleWindowClasses.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CErrorWindow.h"

#include "Tests/Platform/CTestTempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zyn::test {

// False when the start failed (its lines went to the trace).
inline bool startEditorHooksLibrary()
{
    static const bool started = [] {
        static const std::filesystem::path settings =
            tempRoot() / ("zyn-editor-hooks-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(settings / "user");
        std::filesystem::create_directories(settings / "common");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(settings, ignored);
        });
        CAppDataFolders::setOverride((settings / "user").generic_u16string().c_str(),
                                     (settings / "common").generic_u16string().c_str());
        constructProcessStatics();
        SStartupInputs inputs;
        inputs.classes = moduleElementClasses();
        inputs.resources = g_resourceDirectory;
        moduleWindowClasses(inputs.windowClasses, inputs.windowClassCount);
        if (CError* error = AppInit(inputs)) {
            CError::logAndDelete(error);
            return false;
        }
        // An error window that waits for a user would stop the run.
        CErrorWindow::setCloseAtOnce(true);
        return true;
    }();
    return started;
}

} // namespace zyn::test
