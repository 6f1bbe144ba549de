#include "Audio/Processes/CModFilterFIR.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::ModuleFixture;

constexpr double kFirTestPi = 3.14159265358979323846;

// source -> FIR ("fir": 0.001 s of linear-phase filter over four flat
// points, first block 2^5) -> sink.
class FirTest : public ModuleFixture
{
protected:
    CModFilterFIR* makeChain(const char* name = "fir", double rate = 44100.0, int32_t channels = 1)
    {
        makeSource(std::vector<int32_t>(size_t(channels), 0), rate);
        CModFilterFIR* fir = add<CModFilterFIR>(name);
        close();
        return fir;
    }

    // The latency the sink's input announces.
    int32_t announcedLatency() const
    {
        const CAudioProcessPort* port = sink->findPort(0);
        return port && port->channelCount > 0 ? port->channels[0].latency : -1;
    }

    // Where the largest output sample of an impulse at frame 100 on channel
    // 0 is (the stages start as if the input had always been its first
    // sample); the other channels get silence.
    int64_t impulsePeak(int32_t frames, int32_t block = 512)
    {
        const auto impulse = [](int32_t c, int64_t f) { return c == 0 && f == 100 ? 1.0 : 0.0; };
        run(frames, impulse, block);
        const std::vector<double> o = out(0);
        int64_t peak = 0;
        for (size_t i = 0; i < o.size(); ++i)
            if (std::fabs(o[i]) > std::fabs(o[size_t(peak)]))
                peak = int64_t(i);
        return peak;
    }
};

struct LatencyCase
{
    double exponent;
    int32_t firstBlock;
    const char* definition = "fir";
    int32_t channels = 1;
};

class FirLatency : public FirTest, public ::testing::WithParamInterface<LatencyCase>
{
};

// The output latency is the generator's (the centre tap of a linear-phase
// filter) plus the first block, 2 to the power "latency" kept to 32-16384;
// flat points make the filter a delayed impulse, seen exactly there. One
// module serving several channels filters the first into the first output.
TEST_P(FirLatency, FirstBlockAndFilterDelay)
{
    const LatencyCase c = GetParam();
    CModFilterFIR* fir = makeChain(c.definition, 44100.0, c.channels);
    set(std::string(c.definition) + ".latency", 0, {c.exponent});
    const int64_t peak = impulsePeak(c.firstBlock + 2048, c.firstBlock > 512 ? 4096 : 512);
    ASSERT_EQ(fir->instanceCount(), 1);
    const CModFilterFIRModule* module = fir->currentModule(0);
    ASSERT_TRUE(module->hasFilter());
    EXPECT_EQ(module->firstBlock(), c.firstBlock);
    // 0.001 s at 44100 Hz: 45 taps, centre tap 22.
    EXPECT_EQ(announcedLatency(), 22 + c.firstBlock);
    EXPECT_EQ(peak, 100 + 22 + c.firstBlock);
    EXPECT_NEAR(out(0)[size_t(peak)], 1.0, 1e-12);
    for (int32_t channel = 1; channel < c.channels; ++channel) {
        const std::vector<double> silent = out(channel);
        ASSERT_EQ(silent.size(), out(0).size()) << channel;
        for (size_t i = 0; i < silent.size(); ++i)
            ASSERT_EQ(silent[i], 0.0) << channel << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FirLatency,
                         ::testing::Values(LatencyCase{5, 32}, LatencyCase{7, 128}, LatencyCase{10, 1024},
                                           LatencyCase{-3, 32}, LatencyCase{4.4, 32}, LatencyCase{20, 16384},
                                           LatencyCase{5, 32, "firWhole", 2}));

struct PassCase
{
    const char* what;
    const char* param;
    double value;
};

class FirPassThrough : public FirTest, public ::testing::WithParamInterface<PassCase>
{
};

// Inputs that give no filter pass the audio through at the base latency.
TEST_P(FirPassThrough, NoFilterPassesAudioUnchanged)
{
    const PassCase c = GetParam();
    CModFilterFIR* fir = makeChain();
    set(c.param, 0, {c.value});
    run(256, [](int32_t, int64_t f) { return std::sin(0.1 * double(f)); });
    EXPECT_FALSE(fir->currentModule(0)->hasFilter()) << c.what;
    EXPECT_EQ(announcedLatency(), 0) << c.what;
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(out(0)[size_t(i)], std::sin(0.1 * i)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, FirPassThrough,
                         ::testing::Values(PassCase{"count 0", "fir.count", 0.0},
                                           PassCase{"count below 0", "fir.count", -2.0},
                                           PassCase{"index beyond the array", "fir.index", 3.0},
                                           PassCase{"index below 0", "fir.index", -1.0},
                                           PassCase{"too few design points", "fir.precision", 1.0}));

// A definition without "gen-array": one trace line per module object (the
// channel's and the spare made ready for its first change) naming the empty
// path and the process, and audio passes through; a long path is cut, not
// overrun.
TEST_F(FirTest, MissingGeneratorArrayIsTracedAndPassesThrough)
{
    CTraceCapture trace;
    CModFilterFIR* noArray = makeChain("firNoArray");
    runConstant(64, 0.5);
    ASSERT_EQ(noArray->instanceCount(), 1);
    ASSERT_EQ(noArray->spareCount(), 1);
    EXPECT_EQ(trace.count("The 'gen-array' '' not found in 'plugin.firNoArray'."), 2);
    EXPECT_EQ(out(0)[10], 0.5);
    EXPECT_EQ(announcedLatency(), 0);

    const std::string path(5000, 'x');
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(build(CDefNode{"audio:modFilterFIR", "firLong", {{"gen-array", path.c_str()}}}, &made)),
              "");
    auto* definition = dynamic_cast<CAudioProcessDefBase*>(made);
    ASSERT_NE(definition, nullptr);
    CAudioProcessBase* process = nullptr;
    ASSERT_EQ(takeMessage(definition->createProcess(&process, "plugin.firLong", creation, 0.0, 0, 0, {})), "");
    chain.emplace_back(process);
    EXPECT_EQ(takeMessage(source->addLink(process, 0, 0)), "");
    runConstant(64, 0.5);
    ASSERT_GE(trace.lines.size(), 2u);
    EXPECT_LE(trace.lines.back().size(), 2047u);
    EXPECT_NE(trace.lines.back().find("The 'gen-array' 'xxx"), std::string::npos);
}

// Two runs of the generator give two FIRs: the first plays, with its own
// latency, and the combining notice is traced once per module however often
// it designs.
TEST_F(FirTest, SeveralFirsUseTheFirstAndTraceOnce)
{
    CTraceCapture trace;
    CModFilterFIR* fir = makeChain();
    set("fir.count", 0, {2.0});
    run(256, [](int32_t, int64_t f) { return f == 100 ? 1.0 : 0.0; });
    EXPECT_EQ(announcedLatency(), 22 + 32);
    EXPECT_NEAR(out(0)[154], 1.0, 1e-12);
    set("fir.points", 0, {1.0, 1.0, 1.0, 1.0});
    runConstant(256, 0.0);
    const int32_t modules = fir->instanceCount() + fir->spareCount();
    EXPECT_EQ(modules, 2);
    EXPECT_EQ(trace.count("FIR filter combining was not implemented yet!"), modules);
}

// "fixsr" designs for 44100 Hz whatever the rate: at 96000 Hz the filter
// then has the 45 taps of 44100 Hz instead of 95.
TEST_F(FirTest, FixedRateDesignsFor44100)
{
    CModFilterFIR* fir = makeChain("fir", 96000.0);
    runConstant(64, 0.0);
    EXPECT_EQ(announcedLatency(), 47 + 32);
    set("fir.fixsr", 0, {1.0});
    runConstant(256, 0.0);
    EXPECT_EQ(announcedLatency(), 22 + 32);
    EXPECT_TRUE(fir->currentModule(0)->hasFilter());
}

// A change plays the old filter alone for the new module's latency, then
// fades over "xfade-length" (44 samples) to the new filter; the old module
// retires at the update after the fade.
TEST_F(FirTest, OldFilterThenFadeTimeline)
{
    CModFilterFIR* fir = makeChain();
    runConstant(512, 1.0, 64);
    set("fir.points", 0, {2.0, 2.0, 2.0, 2.0});
    runConstant(512, 1.0, 64);
    const std::vector<double> o = out(0);
    const int32_t delay = 22 + 32;
    for (int32_t k = 0; k < delay; ++k)
        ASSERT_NEAR(o[size_t(512 + k)], 1.0, 1e-12) << k;
    for (int32_t k = 0; k < 44; ++k) {
        const double x = 0.5 * std::cos(kFirTestPi * k / 44);
        ASSERT_NEAR(o[size_t(512 + delay + k)], (0.5 - x) * 2.0 + (0.5 + x) * 1.0, 1e-12) << k;
    }
    for (int32_t k = 512 + delay + 44; k < 1024; ++k)
        ASSERT_NEAR(o[size_t(k)], 2.0, 1e-12) << k;
    EXPECT_EQ(fir->pendingCount(), 0);
    EXPECT_EQ(fir->spareCount(), 1);
}

// A reset keeps the filter; its stages restart as if the input had been
// constant at the next block's first sample, so a constant runs on unchanged.
TEST_F(FirTest, ResetKeepsTheFilter)
{
    CModFilterFIR* fir = makeChain();
    runConstant(256, 0.75);
    fir->reset();
    runConstant(256, 0.75);
    EXPECT_TRUE(fir->currentModule(0)->hasFilter());
    const std::vector<double> o = out(0);
    for (size_t i = 256; i < o.size(); ++i)
        ASSERT_NEAR(o[i], 0.75, 1e-12) << i;
}

// Inputs in allocation order, then the derived ones a parameter does not
// stand in for; two points lists make one block of 3 + 5 gains.
TEST_F(FirTest, PointsListsAndDerivedInputs)
{
    CModFilterFIR* fir = makeChain("firLists");
    runConstant(64, 1.0);
    const CModFilterFIRModule* module = fir->currentModule(0);
    const char* names[] = {"length", "minphase", "minfreq", "maxfreq", "precision", "points", "points2",
                           "element-size", "element-count", "element-count2"};
    ASSERT_EQ(module->inputCount(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        const auto* node = module->inputNames().find(CString(names[i]));
        ASSERT_NE(node, nullptr) << names[i];
        EXPECT_EQ(node->value, i) << names[i];
    }
    EXPECT_EQ(module->inputValues()[7], 1.0);
    EXPECT_EQ(module->inputValues()[8], 3.0);
    EXPECT_EQ(module->inputValues()[9], 5.0);
    EXPECT_TRUE(module->hasFilter());
    EXPECT_EQ(announcedLatency(), 22 + 128);
}

// A latency change fades to a fresh module and makes the spare ready for the
// new latency; the module faded out, designed for the old one, retires behind
// it, so the next change takes the spare whose convolver fits.
TEST_F(FirTest, ModulesRetiredAfterALatencyChangeWaitBehindTheReadySpares)
{
    CModFilterFIR* fir = makeChain();
    runConstant(256, 0.0);
    ASSERT_EQ(fir->spareCount(), 1);
    EXPECT_EQ(fir->spareModule(0)->firstBlock(), 32);
    set("fir.latency", 0, {7.0});
    runConstant(2048, 0.0);
    ASSERT_EQ(fir->pendingCount(), 0);
    ASSERT_EQ(fir->currentModule(0)->firstBlock(), 128);
    ASSERT_GE(fir->spareCount(), 2);
    EXPECT_EQ(fir->spareModule(fir->spareCount() - 1)->firstBlock(), 128);
    EXPECT_EQ(fir->spareModule(0)->firstBlock(), 32);
}

// Without crossfades a change designs the running module in place; a new
// latency is announced downstream at once, and the filter runs at it.
TEST_F(FirTest, InPlaceDesignAnnouncesItsLatency)
{
    CModFilterFIR* fir = makeChain("firHard");
    runConstant(256, 0.0);
    EXPECT_EQ(announcedLatency(), 22 + 32);
    set("firHard.latency", 0, {7.0});
    run(1024, [](int32_t, int64_t f) { return f == 400 ? 1.0 : 0.0; });
    EXPECT_EQ(announcedLatency(), 22 + 128);
    EXPECT_EQ(fir->pendingCount(), 0);
    // No module retired: the one spare is the channel's, made ready when the
    // format was set and again for the new latency.
    EXPECT_EQ(fir->spareCount(), 1);
    EXPECT_NEAR(out(0)[size_t(400 + 22 + 128)], 1.0, 1e-12);
}

} // namespace
} // namespace zyn
