/*
 * Turns the renderer's command-line arguments into a filled options object, or throws an error
 * that names the tool and the offending argument. One pass sorts arguments into options and file
 * names; number texts are checked as they are met. The module and the number of files are checked
 * after the pass, because --test-signal may come after the file names and changes how many are
 * wanted.
 */
#include "Tools/render/CRenderOptions.h"

#include "Tools/common/CToolError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zyn {

namespace {

const std::string kRenderTool = "zyn-render";

// Reads a whole decimal number within low and high, both included. Text left after the digits, as
// in "12x", is refused.
int64_t renderInteger(const std::string& option, const std::string& text, int64_t low, int64_t high)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || value < low || value > high)
        throw CToolError(kRenderTool, option + " wants a whole number from " + std::to_string(low) + " to " +
                                          std::to_string(high) + ", not '" + text + "'");
    return value;
}

// Reads a number from 0 to 1. The negated range also refuses "nan", which strtod accepts, and an
// overflow, which comes back as infinity.
double renderNormalised(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !(value >= 0.0 && value <= 1.0))
        throw CToolError(kRenderTool, option + " wants a normalised value from 0 to 1, not '" + text + "'");
    return value;
}

} // namespace

const char* CRenderOptions::usage()
{
    return "usage: zyn-render --plugin <module> [options] <in.wav> <out.wav>\n"
           "       zyn-render --plugin <module> [options] --test-signal <out.wav>\n"
           "options:\n"
           "  --block <frames>        host block size (default 512)\n"
           "  --double                process in 64-bit floating point (default 32-bit)\n"
           "  --raw                   keep the plug-in's latency in the output\n"
           "  --preset <file.cpf>     load a preset file as the current program\n"
           "  --program <index>       select a factory program\n"
           "  --param <name>=<value>  set a host parameter, normalised 0 to 1 (repeatable)\n"
           "  --test-signal           render a short generated test signal\n";
}

CRenderOptions CRenderOptions::parse(const std::vector<std::string>& args)
{
    CRenderOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves the loop index past it, so it is not read again as an
        // option or file. It may itself start with '-'.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw CToolError(kRenderTool, arg + " wants a value");
            return args[++i];
        };
        if (arg == "--plugin") {
            options.plugin = value();
        } else if (arg == "--block") {
            options.block = int32_t(renderInteger(arg, value(), 1, kMaxBlock));
        } else if (arg == "--double") {
            options.doublePrecision = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--preset") {
            options.preset = value();
        } else if (arg == "--program") {
            options.program = int32_t(renderInteger(arg, value(), 0, INT32_MAX));
        } else if (arg == "--param") {
            const std::string& setting = value();
            // Splits at the last '=', so a name may contain one: "a=b=0.5" sets "a=b" to 0.5.
            const size_t equals = setting.rfind('=');
            if (equals == std::string::npos || equals == 0)
                throw CToolError(kRenderTool, "--param wants <name>=<value>, not '" + setting + "'");
            // Settings keep their command-line order, and a repeated name is stored again rather
            // than replaced.
            options.params.emplace_back(setting.substr(0, equals),
                                        renderNormalised("--param " + setting.substr(0, equals),
                                                         setting.substr(equals + 1)));
        } else if (arg == "--test-signal") {
            options.testSignal = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here; it counts as a file name.
            throw CToolError(kRenderTool, "unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (options.plugin.empty())
        throw CToolError(kRenderTool, "no plug-in module given (--plugin)");
    const size_t wanted = options.testSignal ? 1 : 2;
    if (files.size() != wanted)
        throw CToolError(kRenderTool, options.testSignal ? "--test-signal wants exactly one output file"
                                                         : "wants an input and an output file");
    if (!options.testSignal)
        options.input = files[0];
    // The output is the last file in both forms, the single one with --test-signal or the second
    // of two.
    options.output = files.back();
    return options;
}

} // namespace zyn
