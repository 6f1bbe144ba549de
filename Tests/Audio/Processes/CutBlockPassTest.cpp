#include "Audio/Processes/CModGain.h"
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

constexpr int32_t kChangeFrame = 300;
constexpr int32_t kTotalFrames = 2048;

double swapped(int32_t c, int64_t f)
{
    return passedSample(1 - c, f);
}

double secondTwice(int32_t, int64_t f)
{
    return passedSample(1, f);
}

double doubled(int32_t c, int64_t f)
{
    return 2.0 * passedSample(c, f);
}

// Mid and side of the two channels, as the coder's primitive forms them.
double midSide(int32_t c, int64_t f)
{
    const double first = passedSample(0, f);
    const double second = passedSample(1, f);
    const double side = (second - first) * -0.5;
    return c == 0 ? second + side : side;
}

struct SteadyPassCase
{
    const char* what;
    const char* process;
    const char* param;
    std::vector<double> before;
    std::vector<double> after;
    // Frames the change takes to settle: 0 when it switches at its sample.
    int32_t fade;
    double (*settled)(int32_t c, int64_t f);
    // The process still hands its input on after the change.
    bool passesAfter;
};

void PrintTo(const SteadyPassCase& c, std::ostream* out)
{
    *out << c.what;
}

class SteadyPass : public ModuleFixture, public ::testing::WithParamInterface<SteadyPassCase>
{
};

// A process that hands its input on runs its steady blocks through a pass
// plan. A change due within a block must still cut that block and act at
// its own sample, as on the general path: the output is the input up to
// that sample and the changed process's output from there (after its fade).
TEST_P(SteadyPass, AChangeActsAtItsSample)
{
    const SteadyPassCase& c = GetParam();
    makeSource({0, 0});
    CAudioProcessBase* process = add<CAudioProcessBase>(c.process);
    close();
    const std::string param = std::string(c.process) + "." + c.param;
    set(param, 0, c.before);
    run(256, passedSample);
    EXPECT_TRUE(process->passPlanned());
    set(param, 0, c.after, 0, kChangeFrame / 44100.0);
    run(kTotalFrames - 256, passedSample);
    EXPECT_EQ(process->passPlanned(), c.passesAfter);

    ASSERT_EQ(sink->findPort(0)->channelCount, 2);
    int32_t firstChanged = kTotalFrames;
    for (int32_t k = 0; k < 2; ++k) {
        const std::vector<double> o = out(k);
        ASSERT_EQ(o.size(), size_t(kTotalFrames)) << k;
        for (int32_t f = 0; f < kChangeFrame; ++f)
            ASSERT_EQ(o[size_t(f)], passedSample(k, f)) << k << " " << f;
        for (int32_t f = kChangeFrame; f < kTotalFrames && f < firstChanged; ++f)
            if (o[size_t(f)] != passedSample(k, f))
                firstChanged = f;
        for (int32_t f = kChangeFrame + c.fade; f < kTotalFrames; ++f)
            ASSERT_EQ(o[size_t(f)], c.settled(k, f)) << k << " " << f;
    }
    if (c.settled != passedSample) {
        // A fade's first frame may still weigh the new output at nothing.
        EXPECT_GE(firstChanged, kChangeFrame);
        EXPECT_LE(firstChanged, kChangeFrame + (c.fade > 0 ? 1 : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteadyPass,
    ::testing::Values(
        SteadyPassCase{"input router, channels swapped", "inRouter", "routing", {1, 2}, {2, 1}, 0, swapped, true},
        SteadyPassCase{"output router, one input twice", "outRouter", "routing", {1, 2}, {2, 2}, 0, secondTwice, true},
        SteadyPassCase{"gain moved off unity", "gain", "gain", {1}, {2}, 46, doubled, false},
        SteadyPassCase{"coder, a pair made", "encoder", "pairs", {0, 0}, {1, 1}, 0, midSide, false},
        SteadyPassCase{"coder switched without pairs", "encoder", "mode", {0}, {1}, 0, passedSample, true},
        SteadyPassCase{"coder bypassed without pairs", "encoder", "bypass", {0}, {1}, 0, passedSample, true}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

// A new input format reaches every passing process of a chain after the
// last block of the old one: the processes take it the general way, the
// sink gets every frame in order at the new rate, and the steady blocks
// after it run through new plans.
TEST_F(ModuleFixture, ANewFormatPassesThroughAChainOfPlannedProcesses)
{
    makeSource({0, 0});
    std::vector<CAudioProcessBase*> processes = {add<CAudioProcessBase>("inRouter"), add<CAudioProcessBase>("encoder"),
                                                 add<CAudioProcessBase>("gain"), add<CAudioProcessBase>("outRouter")};
    close();
    run(256, passedSample);
    for (size_t i = 0; i < processes.size(); ++i)
        EXPECT_TRUE(processes[i]->passPlanned()) << i;

    source->setOutputRate(48000.0);
    source->openOutputQueues();
    run(256, passedSample, 48);
    EXPECT_EQ(sink->sampleRate(), 48000.0);
    for (size_t i = 0; i < processes.size(); ++i) {
        EXPECT_TRUE(processes[i]->passPlanned()) << i;
        EXPECT_EQ(processes[i]->sampleRate(), 48000.0) << i;
    }
    ASSERT_EQ(sink->findPort(0)->channelCount, 2);
    for (int32_t k = 0; k < 2; ++k) {
        const std::vector<double> o = out(k);
        ASSERT_EQ(o.size(), 512u) << k;
        for (int32_t f = 0; f < 512; ++f)
            ASSERT_EQ(o[size_t(f)], passedSample(k, f)) << k << " " << f;
    }
}

} // namespace
} // namespace zyn
