/*
 * Renders signals through the gain fixture plug-in and compares the output with values worked out
 * from the input, mostly sample for sample. CRenderer::render() maps options and a signal in
 * memory to a new signal; CRenderer::run() adds reading the input file, or making a test signal,
 * and writing the output file. Errors are expected as CToolError, matched by a fragment of the
 * message. The remaining tests cover the comparison of two renders and the parsing of the command
 * line into CRenderOptions.
 */
#include "Tools/common/CToolError.h"
#include "Tools/common/CToolFile.h"
#include "Tools/render/CRenderOptions.h"
#include "Tools/render/CRenderer.h"
#include "Tools/render/CWavReader.h"
#include "Tools/render/CWavWriter.h"

#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The gain fixture delays by 3 frames; its gain parameter v gives 2v, its
// programs are Unity, Half and Silent, and its preset record is "FXGN" then
// gain and invert as floats.
constexpr int32_t kRenderFixtureLatency = 3;

// Sets nothing but the plug-in, so its default gain applies; several tests count on that being
// unity, with output equal to input.
CRenderOptions renderGainOptions()
{
    CRenderOptions options;
    options.plugin = ZYN_GAIN_PLUGIN_PATH;
    return options;
}

// Makes a ramp from 0 to 0.699 that restarts every 700 frames, negated after the first channel so
// that swapped channels show. Frame 701 holds 0.001 in channel 0 and -0.001 in channel 1. The
// values are rounded to float first, so a single-precision render can return them exactly and
// needs no tolerance.
CWavSignal renderRamp(int32_t channels, int64_t frames)
{
    CWavSignal signal(channels, frames, 44100);
    for (int32_t c = 0; c < channels; ++c)
        for (int64_t f = 0; f < frames; ++f)
            signal.channel(c)[f] = double(float(0.001 * double(f % 700) * (c == 0 ? 1.0 : -1.0)));
    return signal;
}

// A file of the test's own folder, which goes with all it holds when the
// test ends, also when it fails.
std::string renderScratch(const CTempFolder& folder, const std::string& name)
{
    return (folder.root() / name).string();
}

TEST(RenderToolTest, OutputLinesUpWithTheInputInEveryBlockSizeAndPrecisionUnlessKeptRaw)
{
    const CWavSignal input = renderRamp(2, 1300);
    struct Case
    {
        int32_t block;
        bool doublePrecision;
        bool raw;
    };
    // With 1300 frames, blocks of 512 and 333 leave a last block of 276 and 301 frames, 1 is
    // shorter than the latency, 4096 exceeds the whole signal and 100 divides it evenly.
    for (const Case& c : {Case{512, false, false}, Case{1, false, false}, Case{333, true, false},
                          Case{4096, true, false}, Case{100, false, true}}) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << (c.doublePrecision ? " double" : " float")
                                        << (c.raw ? " raw" : ""));
        CRenderOptions options = renderGainOptions();
        options.block = c.block;
        options.doublePrecision = c.doublePrecision;
        options.raw = c.raw;
        const CWavSignal output = CRenderer::render(options, input);
        ASSERT_EQ(output.channels(), 2);
        ASSERT_EQ(output.frames(), input.frames());
        EXPECT_EQ(output.sampleRate(), input.sampleRate());
        // Raw output keeps the delay: frames 0 to 2 are silent, frame 3 holds input frame 0, and
        // the last 3 input frames are lost because the length stays that of the input. Otherwise
        // the plug-in has to run 3 frames past the input to deliver its end.
        const int64_t shift = c.raw ? kRenderFixtureLatency : 0;
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int64_t f = 0; f < output.frames(); ++f) {
                const double expected = f - shift >= 0 ? input.channel(ch)[f - shift] : 0.0;
                ASSERT_EQ(output.channel(ch)[f], expected) << "channel " << ch << " frame " << f;
            }
    }
}

TEST(RenderToolTest, MonoFeedsTheFirstInputAndComesBackAsOneChannel)
{
    const CWavSignal input = renderRamp(1, 600);
    const CWavSignal output = CRenderer::render(renderGainOptions(), input);
    ASSERT_EQ(output.channels(), 1);
    for (int64_t f = 0; f < input.frames(); ++f)
        ASSERT_EQ(output.channel(0)[f], input.channel(0)[f]);
}

TEST(RenderToolTest, PresetProgramAndParametersReachThePlugin)
{
    const CWavSignal input = renderRamp(2, 200);
    const CTempFolder scratch;
    const std::string preset = renderScratch(scratch, "half.cpf");
    {
        std::string record = "FXGN";
        // Gain 0.25 gives a factor of 2 * 0.25 = 0.5 and invert flips its sign, hence the -0.5 of
        // the preset case.
        const float gain = 0.25f, invert = 1.0f;
        record.append(reinterpret_cast<const char*>(&gain), 4).append(reinterpret_cast<const char*>(&invert), 4);
        CToolFile::writeAtomically(preset, record);
    }
    struct Case
    {
        const char* name;
        void (*apply)(CRenderOptions&, const std::string&);
        double factor;
    };
    // Program 1 is Half, and Gain at 1.0 gives 2.0. Program 2 is Silent; inverted it may give
    // -0.0, which compares equal to 0.0. The factors are zero or powers of two, so scaling a
    // sample loses no precision and the comparison can be exact.
    const Case cases[] = {
        {"preset", [](CRenderOptions& o, const std::string& p) { o.preset = p; }, -0.5},
        {"program", [](CRenderOptions& o, const std::string&) { o.program = 1; }, 0.5},
        {"parameter", [](CRenderOptions& o, const std::string&) { o.params = {{"Gain", 1.0}}; }, 2.0},
        {"program then parameter",
         [](CRenderOptions& o, const std::string&) { o.program = 2, o.params = {{"Invert", 1.0}}; }, -0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderOptions options = renderGainOptions();
        c.apply(options, preset);
        const CWavSignal output = CRenderer::render(options, input);
        for (int64_t f = 0; f < input.frames(); ++f)
            ASSERT_EQ(output.channel(0)[f], double(float(input.channel(0)[f] * c.factor))) << f;
    }
}

TEST(RenderToolTest, WhatThePluginCannotTakeIsAnErrorNamingIt)
{
    const CTempFolder scratch;
    const std::string badPreset = renderScratch(scratch, "bad.cpf");
    // As long as a valid record, 4 bytes of tag and two floats, but with the wrong tag, so the
    // length alone cannot be the reason for refusal.
    CToolFile::writeAtomically(badPreset, "XXXX12345678");
    struct Case
    {
        const char* name;
        void (*apply)(CRenderOptions&, const std::string&);
        int32_t channels;
        const char* reason;
    };
    // The limits are tested one step outside: programs run from 0 to 2, and the plug-in has 2
    // inputs.
    const Case cases[] = {
        {"missing module", [](CRenderOptions& o, const std::string&) { o.plugin = "/nonexistent/module.so"; }, 2,
         "/nonexistent/module.so"},
        {"too many channels", [](CRenderOptions&, const std::string&) {}, 3, "3 channels, the plug-in has 2 inputs"},
        {"program out of range", [](CRenderOptions& o, const std::string&) { o.program = 3; }, 2, "program 3"},
        {"unknown parameter", [](CRenderOptions& o, const std::string&) { o.params = {{"Volume", 0.5}}; }, 2,
         "no parameter 'Volume'"},
        {"refused preset", [](CRenderOptions& o, const std::string& p) { o.preset = p; }, 2, "refuses this preset"},
        {"missing preset", [](CRenderOptions& o, const std::string& p) { o.preset = p + ".none"; }, 2,
         "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderOptions options = renderGainOptions();
        options.input = "in.wav";
        c.apply(options, badPreset);
        try {
            (void)CRenderer::render(options, renderRamp(c.channels, 10));
            ADD_FAILURE() << "rendered";
        } catch (const CToolError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(RenderToolTest, RunWritesAFloatFileFromEachInputFormatAndFromTheTestSignal)
{
    const CTempFolder scratch;
    const std::string in = renderScratch(scratch, "in.wav");
    const std::string out = renderScratch(scratch, "out.wav");
    // A 24-bit input: what the file held comes back as float, unchanged by
    // the unity fixture.
    std::string wav = "RIFF____WAVEfmt ";
    const uint8_t fmt[] = {16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x98, 0x09, 0x02, 0, 3, 0, 24, 0};
    wav.append(reinterpret_cast<const char*>(fmt), sizeof fmt);
    // The length is given because the text holds zero bytes and would otherwise end at the first
    // one. It counts 4 bytes of tag, 4 of size and two 3-byte samples, low byte first: 0x400000 /
    // 2^23 is 0.5, and 0xC00000 is negative, giving -0.5.
    wav += std::string("data\x06\x00\x00\x00\x00\x00\x40\x00\x00\xC0", 14);
    CToolFile::writeAtomically(in, wav);
    CRenderOptions options = renderGainOptions();
    options.input = in;
    options.output = out;
    EXPECT_NE(CRenderer::run(options).find("PCM 24-bit, 1 ch, 44100 Hz, 2 frames"), std::string::npos);
    const CWavSignal back = CWavReader::read(out, CToolFile::read(out));
    EXPECT_EQ(back.encoding(), "float 32-bit");
    ASSERT_EQ(back.frames(), 2);
    EXPECT_EQ(back.channel(0)[0], 0.5);
    EXPECT_EQ(back.channel(0)[1], -0.5);

    // The test signal replaces the input file, so the path is cleared; the second run overwrites
    // the same output.
    options.input.clear();
    options.testSignal = true;
    (void)CRenderer::run(options);
    const CWavSignal test = CWavReader::read(out, CToolFile::read(out));
    EXPECT_EQ(test.channels(), 2);
    EXPECT_EQ(test.sampleRate(), 48000u);
    EXPECT_EQ(test.frames(), 96000);
    double peak = 0.0;
    for (int64_t f = 0; f < test.frames(); ++f)
        peak = std::max(peak, std::fabs(test.channel(0)[f]));
    // A peak of -12 dB is about 0.251 of full scale. The tolerance allows for samples that miss
    // the exact crest.
    EXPECT_NEAR(peak, std::pow(10.0, -12.0 / 20.0), 1e-3);
}

TEST(RenderToolTest, RendersAreComparedSampleBySample)
{
    CWavSignal a = renderRamp(2, 10);
    CWavSignal b = renderRamp(2, 10);
    EXPECT_EQ(CRenderer::maxDifference(a, b, "b.wav"), 0.0);
    b.channel(1)[7] += 1e-6;
    EXPECT_NEAR(CRenderer::maxDifference(a, b, "b.wav"), 1e-6, 1e-12);
    // Ordinary comparisons with NaN are false, so a plain maximum could pass over it; the result
    // must be infinite instead.
    b.channel(0)[0] = std::nan("");
    EXPECT_TRUE(std::isinf(CRenderer::maxDifference(a, b, "b.wav")));
    // Signals of different length or channel count are refused rather than compared over the part
    // they share.
    EXPECT_THROW((void)CRenderer::maxDifference(a, renderRamp(2, 11), "b.wav"), CToolError);
    EXPECT_THROW((void)CRenderer::maxDifference(a, renderRamp(1, 10), "b.wav"), CToolError);
}

TEST(RenderOptionsTest, ParsesTheCommandLineAndRefusesWhatItCannotUse)
{
    // A parameter splits at its last equals sign, so "a=b=1" sets "a=b" to 1. Parameters keep the
    // order in which they were given.
    const CRenderOptions options = CRenderOptions::parse({"--plugin", "p.so", "--block", "64", "--double", "--raw",
                                                          "--preset", "x.cpf", "--program", "2", "--param",
                                                          "Gain=0.25", "--param", "a=b=1", "in.wav", "out.wav"});
    EXPECT_EQ(options.plugin, "p.so");
    EXPECT_EQ(options.block, 64);
    EXPECT_TRUE(options.doublePrecision);
    EXPECT_TRUE(options.raw);
    EXPECT_EQ(options.preset, "x.cpf");
    EXPECT_EQ(options.program, 2);
    ASSERT_EQ(options.params.size(), 2u);
    EXPECT_EQ(options.params[0], std::make_pair(std::string("Gain"), 0.25));
    EXPECT_EQ(options.params[1], std::make_pair(std::string("a=b"), 1.0));
    EXPECT_EQ(options.input, "in.wav");
    EXPECT_EQ(options.output, "out.wav");

    struct Case
    {
        std::vector<std::string> args;
        const char* reason;
    };
    // Apart from the first, the cases name a plug-in, so that its absence does not hide the error
    // under test. Numbers must be used up whole, which rules out "12x", and NaN is refused along
    // with values outside 0 to 1. An option that ends the line has no value to take.
    const std::vector<Case> cases = {
        {{"in.wav", "out.wav"}, "no plug-in module"},
        {{"--plugin", "p", "in.wav"}, "an input and an output"},
        {{"--plugin", "p", "--test-signal", "in.wav", "out.wav"}, "exactly one output"},
        {{"--plugin", "p", "--block", "0", "a", "b"}, "--block wants a whole number from 1 to 65536, not '0'"},
        {{"--plugin", "p", "--block", "12x", "a", "b"}, "not '12x'"},
        {{"--plugin", "p", "--program", "-1", "a", "b"}, "--program wants"},
        {{"--plugin", "p", "--param", "Gain=1.5", "a", "b"}, "normalised value from 0 to 1, not '1.5'"},
        {{"--plugin", "p", "--param", "Gain=nan", "a", "b"}, "not 'nan'"},
        {{"--plugin", "p", "--param", "Gain", "a", "b"}, "<name>=<value>"},
        {{"--plugin", "p", "a", "b", "--block"}, "--block wants a value"},
        {{"--plugin", "p", "--speed", "a", "b"}, "unknown option --speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            (void)CRenderOptions::parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const CToolError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace zyn
