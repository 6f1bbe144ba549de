#include "Audio/Processes/CModMSCoder.h"
#include "Audio/Processes/CModRouter.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <ostream>
#include <string>

namespace zyn {
namespace {

using test::ModuleFixture;

// Every frame of every channel its own value.
double passedSample(int32_t c, int64_t f)
{
    return 0.5 * double(c + 1) + 0.001 * double(f);
}

struct CutPassCase
{
    const char* what;
    const char* process;
    const char* param;
    std::vector<double> value;
    // The source channel each output channel carries.
    std::vector<int32_t> carried;
};

void PrintTo(const CutPassCase& c, std::ostream* out)
{
    *out << c.what;
}

class CutBlockPass : public ModuleFixture, public ::testing::WithParamInterface<CutPassCase>
{
};

// Processes that pass their input blocks on by reference hand a block read
// to its end on with the input's own use. A parameter event within a block
// cuts it: the part before the event must leave the rest queued, and an
// input channel two outputs carry must reach both, every frame in place,
// without a use left over or given back twice (the fixture counts them).
TEST_P(CutBlockPass, PassesEveryFrameOnce)
{
    const CutPassCase& c = GetParam();
    makeSource({0, 0});
    add<CAudioProcessBase>(c.process);
    close();
    const std::string param = std::string(c.process) + "." + c.param;
    set(param, 0, c.value);
    run(64, passedSample);
    // The same value again, at frame 100: the block of 64 to 127 is cut.
    set(param, 0, c.value, 0, 100 / 44100.0);
    run(192, passedSample);
    ASSERT_EQ(sink->findPort(0)->channelCount, int32_t(c.carried.size()));
    for (int32_t k = 0; k < int32_t(c.carried.size()); ++k) {
        const std::vector<double> o = out(k);
        ASSERT_EQ(o.size(), 256u) << k;
        for (int32_t f = 0; f < 256; ++f)
            ASSERT_EQ(o[size_t(f)], passedSample(c.carried[size_t(k)], f)) << k << " " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutBlockPass,
    ::testing::Values(CutPassCase{"input router", "inRouter", "routing", {1, 2}, {0, 1}},
                      CutPassCase{"input router, channels swapped", "inRouter", "routing", {2, 1}, {1, 0}},
                      CutPassCase{"output router", "outRouter", "routing", {1, 2}, {0, 1}},
                      CutPassCase{"output router, one input twice", "outRouter", "routing", {2, 2}, {1, 1}},
                      CutPassCase{"coder without pairs", "encoder", "pairs", {0, 0}, {0, 1}}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
} // namespace zyn
