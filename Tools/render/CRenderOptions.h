#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zyn {

// What one run of the render tool does, from its command line:
//
//   zyn-render --plugin <module> [options] <in.wav> <out.wav>
//   zyn-render --plugin <module> [options] --test-signal <out.wav>
//
//   --block <frames>        host block size (default 512; 1 to 65536)
//   --double                64-bit processing (default 32-bit)
//   --raw                   keep the plug-in's latency in the output
//   --preset <file.cpf>     a preset file handed over as a program chunk
//   --program <index>       a factory program by index
//   --param <name>=<value>  a host parameter by name, normalised 0 to 1
//   --test-signal           render a short generated signal instead of a file
//
// A wrong command line is a CToolError naming what is wrong.
class CRenderOptions
{
public:
    static constexpr int32_t kMaxBlock = 65536;

    static CRenderOptions parse(const std::vector<std::string>& args);
    static const char* usage();

    std::string plugin;
    std::string input;     // empty with the test signal
    std::string output;
    int32_t block = 512;
    bool doublePrecision = false;
    bool raw = false;
    std::string preset;
    int32_t program = -1;
    std::vector<std::pair<std::string, double>> params;
    bool testSignal = false;
};

} // namespace zyn
