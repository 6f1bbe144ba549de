#pragma once

#include "Tests/Tools/CScratchFolder.h"

#include <string>
#include <vector>

namespace zyn {

// Runs a build-time tool through the POSIX shell and collects what it said.
// Only native builds know the tools (ZYN_DEFC_PATH, ZYN_RESPACK_PATH, ZYN_GFXC_PATH,
// ZYN_PRESETC_PATH); a cross-built test program cannot start them and skips
// these tests.
class CToolProcess
{
public:
    struct Result
    {
        int exitCode = -1;
        std::string errorText;
        std::string outputText;
    };

    // The tools' paths; null where the test program cannot start them.
    static const char* definitionCompiler();
    static const char* resourcePacker();
    static const char* graphicsCompiler();
    static const char* presetCompiler();

    // Runs program with the arguments; its stdout, stderr and exit code pass
    // through files in the scratch folder.
    static Result run(const std::string& program, const std::vector<std::string>& arguments,
                      const CScratchFolder& scratch);
};

} // namespace zyn
