/*
 * Builds a shell command for a tool, runs it and gathers its output, errors and exit code from
 * files in the scratch folder. The path getters return what the build defined, or null.
 */
#include "Tests/Tools/CToolProcess.h"

#include <cstdlib>

namespace zyn {
namespace {

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quote(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

const char* CToolProcess::definitionCompiler()
{
#ifdef ZYN_DEFC_PATH
    return ZYN_DEFC_PATH;
#else
    return nullptr;
#endif
}

const char* CToolProcess::resourcePacker()
{
#ifdef ZYN_RESPACK_PATH
    return ZYN_RESPACK_PATH;
#else
    return nullptr;
#endif
}

const char* CToolProcess::graphicsCompiler()
{
#ifdef ZYN_GFXC_PATH
    return ZYN_GFXC_PATH;
#else
    return nullptr;
#endif
}

const char* CToolProcess::presetCompiler()
{
#ifdef ZYN_PRESETC_PATH
    return ZYN_PRESETC_PATH;
#else
    return nullptr;
#endif
}

CToolProcess::Result CToolProcess::run(const std::string& program, const std::vector<std::string>& arguments,
                                       const CScratchFolder& scratch)
{
    std::string command = quote(program);
    for (const std::string& argument : arguments)
        command += " " + quote(argument);
    command += " >" + quote(scratch.path("stdout.log")) + " 2>" + quote(scratch.path("stderr.log")) + "; echo $? >" + quote(scratch.path("exit.log"));
    Result result;
    // The echo comes last, so a failing tool still leaves the shell with status 0. Any other
    // status returns the default result, with exit code -1.
    if (std::system(command.c_str()) != 0)
        return result;
    result.errorText = scratch.read("stderr.log");
    result.outputText = scratch.read("stdout.log");
    result.exitCode = std::atoi(scratch.read("exit.log").c_str());
    return result;
}

} // namespace zyn
