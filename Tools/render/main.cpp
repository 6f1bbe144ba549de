// zyn-render: a WAV file through a plug-in module, as a host renders it.

#include "Tools/common/CToolError.h"
#include "Tools/render/CRenderOptions.h"
#include "Tools/render/CRenderer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(zyn::CRenderOptions::usage(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    try {
        const std::string line = zyn::CRenderer::run(zyn::CRenderOptions::parse(args));
        std::printf("%s\n", line.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
