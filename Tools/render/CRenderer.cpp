/*
 * Drives one offline render from options to output file, and measures how far two signals differ.
 * The run entry point picks the generated sweep or a decoded file, hands it to the render step and
 * writes what comes back. That step brings up module, host and plug-in in turn, applies the
 * settings, then passes the signal through a block loop compiled for float or double. Signals stay
 * in double on both sides of the loop, so the chosen precision matters just at the plug-in's
 * buffers. Failures leave as exceptions, before the output is written.
 */
#include "Tools/render/CRenderer.h"

#include "Tools/common/CToolError.h"
#include "Tools/common/CToolFile.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"
#include "Tools/render/CWavReader.h"
#include "Tools/render/CWavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zyn {

namespace {

// The cpf preset file is the record a program chunk carries after its
// 16-byte head.
constexpr size_t kRenderChunkHead = 16;

// Feeds the input block by block and runs on for latency extra frames, so the delayed tail still
// comes out. With 1000 frames, a latency of 100 and blocks of 512, total is 1100 and the blocks
// are 512, 512 and 76 frames. Output sample 100 then lands at index 0 and sample 1099 at index
// 999.
template <typename T>
CWavSignal renderBlocks(CHostPlugin& plugin, const CWavSignal& input, int32_t block, int64_t latency)
{
    const int32_t channels = input.channels();
    const int64_t frames = input.frames();
    const int64_t total = frames + latency;
    CHostChannels<T> in(plugin.numInputs(), block);
    CHostChannels<T> out(plugin.numOutputs(), block);
    CWavSignal output(channels, frames, input.sampleRate());
    for (int64_t at = 0; at < total; at += block) {
        const int32_t n = int32_t(std::min<int64_t>(block, total - at));
        // Clearing first gives silence to inputs beyond the file's channels and to frames past the
        // end of the signal; otherwise the previous block's samples would be played again there.
        in.fill(T(0));
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n && at + i < frames; ++i)
                in.channel(c)[i] = T(input.channel(c)[at + i]);
        out.fill(T(0));
        plugin.process(in.pointers(), out.pointers(), n);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) {
                // Negative positions are the latency lead-in and are dropped. With latency 0 this
                // is simply the input position.
                const int64_t to = at + i - latency;
                if (to >= 0 && to < frames)
                    output.channel(c)[to] = double(out.channel(c)[i]);
            }
    }
    return output;
}

} // namespace

CWavSignal CRenderer::testSignal()
{
    constexpr uint32_t rate = 48000;
    constexpr int64_t frames = 2 * rate;
    CWavSignal signal(2, frames, rate);
    signal.setEncoding("test signal");
    // -12 dBFS as a linear peak: 10^(-0.6) is about 0.251.
    const double amplitude = std::pow(10.0, -12.0 / 20.0);
    const double seconds = double(frames) / rate;
    for (int32_t c = 0; c < 2; ++c) {
        // A sweep from f0 to f1 over the signal: phase of an exponential chirp.
        const double f0 = c == 0 ? 20.0 : 50.0;
        const double f1 = c == 0 ? 20000.0 : 5000.0;
        const double k = std::log(f1 / f0);
        for (int64_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            // The derivative of this phase is 2*pi*f0*exp(k*t/seconds), so the frequency is f0 at
            // t = 0 and reaches f0*exp(k) = f1 at t = seconds. On the left that is 20 Hz rising to
            // 20 kHz, passing about 632 Hz after one second.
            const double phase = 2.0 * std::numbers::pi * f0 * seconds / k * (std::exp(t / seconds * k) - 1.0);
            signal.channel(c)[i] = amplitude * std::sin(phase);
        }
    }
    return signal;
}

CWavSignal CRenderer::render(const CRenderOptions& options, const CWavSignal& input)
{
    // Declared before the host and the plug-in, so it is destroyed after both: the plug-in's code
    // has to stay loaded until the plug-in is gone.
    CHostModule module;
    std::string error;
    if (!module.open(options.plugin, error))
        throw CToolError(options.plugin, error);
    CHost::SSettings settings;
    settings.sampleRate = input.sampleRate();
    settings.blockSize = options.block;
    settings.time.sampleRate = input.sampleRate();
    CHost host(settings);
    // Lives outside the inner scope because the plug-in is torn down at that scope's end, while
    // host and module still exist.
    CWavSignal output;
    {
        CHostPlugin plugin(host);
        if (!plugin.create(module, error))
            throw CToolError(options.plugin, error);
        // The block loop indexes the input and output buffers by the file's channel number, so a
        // file wider than either side has to be refused here.
        if (input.channels() > plugin.numInputs() || input.channels() > plugin.numOutputs())
            throw CToolError(options.input.empty() ? "test signal" : options.input,
                             std::to_string(input.channels()) + " channels, the plug-in has " +
                                 std::to_string(plugin.numInputs()) + " inputs and " +
                                 std::to_string(plugin.numOutputs()) + " outputs");
        plugin.open();
        plugin.setSampleRate(float(input.sampleRate()));
        plugin.setBlockSize(options.block);
        // A refusal counts as an error just for 64-bit; a plug-in that answers no to the 32-bit
        // request is still run in 32-bit.
        if (!plugin.setProcessPrecision(options.doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32) &&
            options.doublePrecision)
            throw CToolError(options.plugin, "the plug-in refuses 64-bit processing");
        if (options.program >= 0) {
            if (options.program >= plugin.numPrograms())
                throw CToolError(options.plugin, "program " + std::to_string(options.program) +
                                                     " is out of range: the plug-in has " +
                                                     std::to_string(plugin.numPrograms()));
            plugin.dispatch(effSetProgram, 0, options.program);
        }
        if (!options.preset.empty()) {
            const std::string record = CToolFile::read(options.preset);
            // The record goes in behind a zero-filled head: a 100-byte preset becomes a 116-byte
            // chunk with the record starting at byte 16.
            std::vector<uint8_t> chunk(kRenderChunkHead + record.size(), 0);
            if (!record.empty())
                std::memcpy(chunk.data() + kRenderChunkHead, record.data(), record.size());
            if (plugin.setChunk(true, chunk) == 0)
                throw CToolError(options.preset, "the plug-in refuses this preset");
        }
        // Applied after program and preset, so a value given by name is set on top of what those
        // loaded. If a name is repeated, the later value is sent last.
        for (const auto& [name, value] : options.params) {
            const int32_t index = plugin.findParameter(name);
            if (index < 0)
                throw CToolError(options.plugin, "the plug-in has no parameter '" + name + "'");
            plugin.setParameter(index, float(value));
        }
        plugin.resume();
        plugin.startProcess();
        // Asked after resume, when the settings above are in place. A negative report is clamped
        // to 0, since it would otherwise shorten the render and shift the output the wrong way.
        const int64_t latency = options.raw ? 0 : std::max(0, plugin.latency());
        output = options.doublePrecision ? renderBlocks<double>(plugin, input, options.block, latency)
                                         : renderBlocks<float>(plugin, input, options.block, latency);
        plugin.stopProcess();
        plugin.suspend();
    }
    return output;
}

double CRenderer::maxDifference(const CWavSignal& a, const CWavSignal& b, const std::string& nameB)
{
    // Equal shape is what allows the loops below to index both signals with the bounds of the
    // first.
    if (a.channels() != b.channels() || a.frames() != b.frames() || a.sampleRate() != b.sampleRate())
        throw CToolError(nameB, "differs in shape: " + std::to_string(b.channels()) + " ch, " +
                                    std::to_string(b.frames()) + " frames at " + std::to_string(b.sampleRate()) +
                                    " Hz against " + std::to_string(a.channels()) + " ch, " +
                                    std::to_string(a.frames()) + " frames at " + std::to_string(a.sampleRate()) +
                                    " Hz");
    double largest = 0.0;
    for (int32_t c = 0; c < a.channels(); ++c)
        for (int64_t f = 0; f < a.frames(); ++f) {
            // Two infinities of the same sign also subtract to NaN, and so count as an infinite
            // difference even though the samples match.
            const double d = std::fabs(a.channel(c)[f] - b.channel(c)[f]);
            // NaN anywhere is as different as it gets.
            if (!(d <= largest))
                largest = std::isnan(d) ? INFINITY : d;
        }
    return largest;
}

std::string CRenderer::run(const CRenderOptions& options)
{
    const CWavSignal input =
        options.testSignal ? testSignal() : CWavReader::read(options.input, CToolFile::read(options.input));
    // Rendering finishes before the output path is touched, so a run that fails here leaves an
    // existing output file as it was.
    const CWavSignal output = render(options, input);
    CToolFile::writeAtomically(options.output, CWavWriter::toFloat32(options.output, output));
    return (options.testSignal ? std::string("test signal") : options.input) + " (" + input.encoding() + ", " +
           std::to_string(input.channels()) + " ch, " + std::to_string(input.sampleRate()) + " Hz, " +
           std::to_string(input.frames()) + " frames) -> " + options.output + " (float 32-bit)";
}

} // namespace zyn
