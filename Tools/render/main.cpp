// zyn-render: a WAV file through a plug-in module, as a host renders it.

#include "Tools/common/CToolError.h"
#include "Tools/common/CToolFile.h"
#include "Tools/render/CWavReader.h"
#include "Tools/render/CRenderOptions.h"
#include "Tools/render/CRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Runs either a render or a comparison of two WAV files and turns the outcome into an exit code.
// Without arguments the usage goes to stderr with code 2; on request it goes to stdout with 0. The
// comparison is handled before the render options are parsed, so it is not subject to their rules.
// Exceptions from both paths end as one line on stderr and code 1.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(zyn::CRenderOptions::usage(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    try {
        // zyn-render --compare a.wav b.wav <tolerance>: the CI's check that
        // two renders agree.
        if (args[0] == "--compare") {
            if (args.size() != 4)
                throw zyn::CToolError("zyn-render", "--compare wants two files and a tolerance");
            const zyn::CWavSignal a = zyn::CWavReader::read(args[1], zyn::CToolFile::read(args[1]));
            const zyn::CWavSignal b = zyn::CWavReader::read(args[2], zyn::CToolFile::read(args[2]));
            const double tolerance = std::strtod(args[3].c_str(), nullptr);
            const double difference = zyn::CRenderer::maxDifference(a, b, args[2]);
            std::printf("largest difference %.3g (tolerance %.3g)\n", difference, tolerance);
            // A NaN sample makes the difference infinite, so it fails against a finite tolerance.
            return difference <= tolerance ? 0 : 1;
        }
        const std::string line = zyn::CRenderer::run(zyn::CRenderOptions::parse(args));
        std::printf("%s\n", line.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
