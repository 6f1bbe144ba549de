// The equaliser as the library ships it: the instance built from the real
// shared definitions, fed host-like blocks.

#include "Audio/Filters/CAudioFilterFIRSplineGen.h"
#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Processes/CModFilterFIR.h"

#include "Tests/Support/Instance/CAudioInstanceHarness.h"
#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;

constexpr double kShippedPi = 3.14159265358979323846;
constexpr int32_t kBands = 16;

// Stereo blocks through the harness; the whole output kept per channel.
class ShippedGraph : public ::testing::Test
{
protected:
    void build(double rate)
    {
        ASSERT_TRUE(harness.build(rate)) << harness.error();
        this->rate = rate;
    }

    // Runs frames of value(channel, frame) in host blocks of `block`.
    void run(int64_t frames, const std::function<double(int32_t, int64_t)>& value, int32_t block = 512)
    {
        std::vector<double> in[2], out[2];
        for (int64_t at = 0; at < frames; at += block) {
            const int32_t n = int32_t(std::min<int64_t>(block, frames - at));
            for (int32_t c = 0; c < 2; ++c) {
                in[c].resize(size_t(n));
                out[c].resize(size_t(n));
                for (int32_t i = 0; i < n; ++i)
                    in[c][size_t(i)] = value(c, fed + i);
            }
            const double* ins[] = {in[0].data(), in[1].data()};
            double* outs[] = {out[0].data(), out[1].data()};
            latencyChanges += harness.process(ins, outs, n) ? 1 : 0;
            for (int32_t c = 0; c < 2; ++c)
                output[c].insert(output[c].end(), out[c].begin(), out[c].end());
            fed += n;
        }
    }

    CModFilterFIR* fir() const
    {
        return dynamic_cast<CModFilterFIR*>(harness.findProcess("modBrisalBSQ.modFilterFIRSpline"));
    }

    // The taps the shipped generator designs for these band gains at the
    // shipped settings, straight from the generator element.
    std::vector<double> designedTaps(const std::vector<double>& gains) const
    {
        CObject* found = CObject::sharedObject()->findObject("audio.flt.firspline");
        auto* generator = dynamic_cast<CAudioFilterFIRSplineGen*>(found);
        EXPECT_NE(generator, nullptr);
        if (!generator)
            return {};
        CStringMap<int32_t> names;
        const char* inputs[] = {"length", "minphase", "minfreq", "maxfreq", "precision", "point-count",
                                "element-size", "element-count"};
        double values[] = {0.012, 0.0, 20.0, 20000.0, 64.0, double(kBands), 1.0, double(gains.size())};
        for (int32_t i = 0; i < 8; ++i)
            names.findOrInsert(CString(inputs[i]))->value = i;
        CAudioFilterGenOutput output;
        generator->generate(output, rate, values, 8, names, harness.context(), gains.data(), int32_t(gains.size()));
        EXPECT_EQ(output.records().count(), 1);
        if (output.records().isEmpty())
            return {};
        const CArray<double>& taps = output.records()[0]->coefs();
        return std::vector<double>(taps.begin(), taps.end());
    }

    CAudioInstanceHarness harness;
    double rate = 44100.0;
    std::vector<double> output[2];
    int64_t fed = 0;
    int32_t latencyChanges = 0;
};

// The shared definitions load and build an instance without a trace line;
// the main process runs its children in chain order (the junction makes no
// process), and the band frequencies follow the band count.
TEST_F(ShippedGraph, DefinitionsBuildTheChainInOrder)
{
    CTraceCapture trace;
    build(44100.0);
    EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
    auto* main = dynamic_cast<CAudioProcess*>(harness.main());
    ASSERT_NE(main, nullptr);
    std::vector<std::string> sequence;
    for (int32_t i = 0; i < main->sequenceCount(); ++i)
        sequence.push_back(narrowText(main->sequenceAt(i)->name()));
    EXPECT_EQ(sequence, (std::vector<std::string>{"plugin.modMain.modInRouter", "plugin.modMain.modMSEncoder",
                                                  "plugin.modMain.modBrisalBSQ", "plugin.modMain.modOutGain",
                                                  "plugin.modMain.modBypass", "plugin.modMain.modMSDecoder",
                                                  "plugin.modMain.modOutRouter"}));
    const CAudioParam* freqs = harness.collector()->getParam(CString("plugin.modMain.modBrisalBSQ.freqs"));
    ASSERT_EQ(freqs->values().elementCount(0), kBands);
    EXPECT_NEAR(freqs->values().values(0)[0], 20.0, 1e-9);
    EXPECT_NEAR(freqs->values().values(0)[1], 31.70, 0.01);
    EXPECT_NEAR(freqs->values().values(0)[kBands - 1], 20000.0, 1e-6);
}

// Flat band gains: each channel comes out as its input delayed by exactly
// the latency the output module reports (392 samples at 44100 Hz: a
// 529-tap linear-phase filter and a first block of 128), reported when
// processing started and not changed since.
TEST_F(ShippedGraph, FlatGainsDelayByTheReportedLatency)
{
    build(44100.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> input[2];
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 8192; ++i)
            input[c].push_back(noise(random));
    run(8192, [&](int32_t c, int64_t f) { return input[c][size_t(f)]; }, 300);
    ASSERT_EQ(harness.latency(), 392);
    EXPECT_EQ(latencyChanges, 0);
    EXPECT_EQ(fir()->crossfadeLength(), 1103);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 392; i < 8192; ++i)
            ASSERT_NEAR(output[c][size_t(i)], input[c][size_t(i - 392)], 1e-12) << c << " " << i;
}

// A band boost of group 0 shows in the output spectrum of both of its
// channels exactly as the designed filter's response says: at the boosted
// band (+12 dB), near it and far from it.
TEST_F(ShippedGraph, BandBoostShowsWhereTheDesignSays)
{
    build(44100.0);
    std::vector<double> gains(kBands, 1.0);
    gains[8] = std::pow(10.0, 12.0 / 20.0);
    harness.setParam("modMain.modBrisalBSQ.gains", 0, gains);

    // Tones on whole bins of a 4096-point window, one near the boosted
    // band's centre (20 Hz x 1000^(8/15), 796 Hz).
    constexpr int32_t kWindow = 4096;
    const int32_t bins[] = {19, 60, 74, 90, 464, 1393};
    auto tone = [&](int32_t, int64_t f) {
        double v = 0.0;
        for (int32_t bin : bins)
            v += 0.05 * std::cos(2.0 * kShippedPi * bin * double(f) / kWindow + bin);
        return v;
    };
    run(20000, tone);
    const std::vector<double> taps = designedTaps(gains);
    ASSERT_FALSE(taps.empty());
    const int64_t start = 20000 - kWindow;
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t bin : bins) {
            std::complex<double> in = 0.0, out = 0.0, response = 0.0;
            for (int32_t i = 0; i < kWindow; ++i) {
                const std::complex<double> w = std::polar(1.0, -2.0 * kShippedPi * bin * double(i) / kWindow);
                in += tone(c, start + i) * w;
                out += output[c][size_t(start + i)] * w;
            }
            for (size_t k = 0; k < taps.size(); ++k)
                response += taps[k] * std::polar(1.0, -2.0 * kShippedPi * bin * double(k) / kWindow);
            EXPECT_NEAR(std::abs(out) / std::abs(in), std::abs(response), 1e-9) << c << " bin " << bin;
            // The boosted band, as far as 12 ms of filter resolves it, and
            // bands far from it untouched.
            const double decibels = 20.0 * std::log10(std::abs(response));
            if (bin == 74) {
                EXPECT_NEAR(decibels, 12.0, 1.0);
            }
            if (bin >= 464) {
                EXPECT_NEAR(decibels, 0.0, 0.01);
            }
        }
    }
}

// A band change plays the old filter alone for the new module's latency
// (392 samples), then fades over 0.025 s (1103 samples) to the new one; the
// old module retires at the update after the fade.
TEST_F(ShippedGraph, BandChangeFadesAfterTheNewLatency)
{
    build(44100.0);
    run(4096, [](int32_t, int64_t) { return 1.0; });
    harness.setParam("modMain.modBrisalBSQ.gains", 0, std::vector<double>(kBands, 2.0));
    run(4096, [](int32_t, int64_t) { return 1.0; });
    EXPECT_EQ(fir()->pendingCount(), 0);
    EXPECT_EQ(fir()->spareCount(), 2);
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t k = 0; k < 392; ++k)
            ASSERT_NEAR(output[c][size_t(4096 + k)], 1.0, 1e-12) << k;
        for (int32_t k = 0; k < 1103; ++k) {
            const double x = 0.5 * std::cos(kShippedPi * k / 1103);
            ASSERT_NEAR(output[c][size_t(4096 + 392 + k)], (0.5 - x) * 2.0 + (0.5 + x) * 1.0, 1e-9) << k;
        }
        for (int32_t k = 4096 + 392 + 1103; k < 8192; ++k)
            ASSERT_NEAR(output[c][size_t(k)], 2.0, 1e-12) << k;
    }
}

// A new host rate designs every filter anew for it, in place and without a
// fade: the new latency (415 at 48000 Hz: 575 taps and 128) is reported once and the output is
// the input delayed by it.
TEST_F(ShippedGraph, SampleRateChangeDesignsAnewWithoutFade)
{
    build(44100.0);
    auto ramp = [](int32_t c, int64_t f) { return std::sin(0.01 * double(f) + c); };
    run(2048, ramp);
    ASSERT_EQ(harness.latency(), 392);
    harness.setSampleRate(48000.0);
    const int64_t switchAt = fed;
    latencyChanges = 0;
    run(512, ramp);
    EXPECT_EQ(fir()->pendingCount(), 0);
    run(4096, ramp);
    EXPECT_EQ(latencyChanges, 1);
    const int32_t latency = harness.latency();
    EXPECT_EQ(latency, 415);
    EXPECT_EQ(fir()->crossfadeLength(), 1200);
    // No fade, no retired module: each channel's spare is the one made ready
    // for its first change.
    EXPECT_EQ(fir()->spareCount(), 2);
    for (int32_t c = 0; c < 2; ++c)
        for (int64_t i = switchAt + latency + 600; i < fed; ++i)
            ASSERT_NEAR(output[c][size_t(i)], ramp(c, i - latency), 1e-12) << c << " " << i;
}


// Random parameter changes at random places, in blocks of random length,
// with a change of rate now and then: the output stays finite and, once the
// graph goes, every context buffer is back. Bounded to a few seconds of
// audio.
TEST_F(ShippedGraph, RandomChangesStayFiniteAndLeakNoBuffer)
{
    build(44100.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](int32_t n) { return int32_t(unit(random) * n) % n; };
    const char* switches[] = {"modMain.modOutGain.mute", "modMain.modOutGain.phaseinvert", "modMain.bypass-enable",
                              "modMain.io-params.channel-group-solo"};
    const char* tables[] = {"modMain.io-params.in-routing", "modMain.io-params.out-routing",
                            "modMain.io-params.grouping", "modMain.io-params.ms-pairs"};
    std::normal_distribution<double> signal(0.0, 0.3);
    for (int32_t block = 0; block < 240; ++block) {
        switch (pick(6)) {
        case 0: {
            std::vector<double> gains(kBands);
            for (double& g : gains)
                g = std::pow(10.0, (unit(random) * 24.0 - 12.0) / 20.0);
            harness.setParam("modMain.modBrisalBSQ.gains", pick(8), gains);
            break;
        }
        case 1:
            harness.setParam("modMain.modOutGain.gain", pick(8), {unit(random) * 4.0});
            break;
        case 2:
            harness.setParam(switches[pick(4)], pick(8), {double(pick(2))});
            break;
        case 3: {
            std::vector<double> values(size_t(1 + pick(16)));
            for (double& v : values)
                v = double(pick(18)) - 1.0;
            harness.setParam(tables[pick(4)], 0, values);
            break;
        }
        case 4:
            if (pick(10) == 0)
                harness.setSampleRate(pick(2) ? 48000.0 : 44100.0);
            break;
        default:
            break;
        }
        run(1 + pick(1500), [&](int32_t, int64_t) { return signal(random); }, 1 + pick(700));
    }
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < output[c].size(); ++i)
            ASSERT_TRUE(std::isfinite(output[c][i])) << c << " " << i;
    EXPECT_EQ(harness.releaseGraph(), 0);
}

} // namespace
} // namespace zyn
