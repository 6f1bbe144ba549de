// Fuzzes the render tool's WAV reader. A file that reads must describe no
// more samples than its bytes can hold (two bytes at least per sample) and a
// channel count the reader allows.

#include "Tools/common/CToolError.h"
#include "Tools/render/CWavReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Little-endian writers for the seed files.
void put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    // Writes the lowest byte first and drops the bits above the requested width: put(out, 48000,
    // 4) appends 80 BB 00 00. A negative number converted to uint64_t keeps its two's complement
    // low bytes.
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    // Copies four characters without the terminator, so the tag must hold at least four.
    out.insert(out.end(), tag, tag + 4);
}

// A short ramp in the format: format 1 PCM, 3 float; extensible wraps the
// format in the extensible header.
std::vector<uint8_t> wavFile(int format, int bits, int channels, bool extensible)
{
    const int frames = 16;
    const int sampleBytes = bits / 8;
    std::vector<uint8_t> fmt;
    put(fmt, extensible ? 0xFFFE : format, 2);
    put(fmt, channels, 2);
    put(fmt, 48000, 4);
    // Bytes per second, then bytes per frame: 24-bit stereo gives 48000 * 2 * 3 = 288000 and 6.
    put(fmt, 48000 * channels * sampleBytes, 4);
    put(fmt, channels * sampleBytes, 2);
    put(fmt, bits, 2);
    if (extensible) {
        // The size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16
        // of GUID make 22.
        put(fmt, 22, 2);
        put(fmt, bits, 2);
        put(fmt, channels == 2 ? 3 : 4, 4);
        // The sub-format GUID: the format code, then the fixed tail.
        put(fmt, format, 2);
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    std::vector<uint8_t> samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // The last channel climbs from -8/16 = -0.5 to 7/16 = 0.4375, and earlier channels are
            // scaled down by (c + 1) / channels. The values stay inside -1 to 1, so the PCM
            // scaling below cannot overflow.
            const double value = (f - frames / 2) / double(frames) * (c + 1) / channels;
            if (format == 3 && bits == 32) {
                const float v = float(value);
                uint32_t raw;
                std::memcpy(&raw, &v, 4);
                put(samples, raw, 4);
            } else if (format == 3) {
                uint64_t raw;
                std::memcpy(&raw, &value, 8);
                put(samples, raw, 8);
            } else {
                // At 16 bits the first mono sample is -0.5 * 32767 = -16383.5, cut to -16383 and
                // stored as 01 C0. The step through int64_t matters, because converting a negative
                // double straight to an unsigned type is undefined.
                put(samples, uint64_t(int64_t(value * double((1ll << (bits - 1)) - 1))), sampleBytes);
            }
        }
    }
    std::vector<uint8_t> file;
    putTag(file, "RIFF");
    // The RIFF size counts what follows the field itself: the WAVE tag, two 8-byte chunk headers
    // and both contents. For pcm16-mono that is 4 + 8 + 16 + 8 + 32 = 68, in a file of 76 bytes.
    put(file, 4 + 8 + fmt.size() + 8 + samples.size(), 4);
    putTag(file, "WAVE");
    putTag(file, "fmt ");
    put(file, fmt.size(), 4);
    file.insert(file.end(), fmt.begin(), fmt.end());
    putTag(file, "data");
    put(file, samples.size(), 4);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

void writeSeeds(const char* folder)
{
    struct Seed
    {
        const char* name;
        int format, bits, channels;
        bool extensible;
    };
    const Seed seeds[] = {
        {"pcm16-mono", 1, 16, 1, false}, {"pcm24-stereo", 1, 24, 2, false}, {"pcm32-stereo", 1, 32, 2, false},
        {"float32-stereo", 3, 32, 2, false}, {"float64-mono", 3, 64, 1, false},
        {"extensible-pcm24-quad", 1, 24, 4, true}, {"extensible-float32-stereo", 3, 32, 2, true},
    };
    for (const Seed& seed : seeds) {
        const std::vector<uint8_t> bytes = wavFile(seed.format, seed.bits, seed.channels, seed.extensible);
        std::ofstream out(std::string(folder) + "/" + seed.name + ".wav", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %s\n", seed.name);
            std::exit(1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // With the variable set, the process only writes the seeds and exits before any input is run.
    if (const char* folder = std::getenv("ZYN_FUZZ_SEEDS")) {
        writeSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only CToolError counts as a refusal; another exception type leaves the function and ends the
    // run as a failure.
    try {
        const zyn::CWavSignal signal =
            zyn::CWavReader::read("fuzz.wav", std::string_view(reinterpret_cast<const char*>(data), size));
        // The sign of frames() is tested before the cast, so a negative count cannot pass as a
        // huge unsigned one. The bound uses the whole input with its headers: 16 mono frames need
        // 32 bytes of the 76 in pcm16-mono.
        if (signal.channels() < 1 || signal.channels() > zyn::CWavReader::kMaxChannels ||
            signal.frames() < 0 || uint64_t(signal.frames()) * uint64_t(signal.channels()) * 2 > size) {
            std::fprintf(stderr, "wav fuzz: %d channels of %lld frames from %zu bytes\n", signal.channels(),
                         static_cast<long long>(signal.frames()), size);
            std::abort();
        }
    } catch (const zyn::CToolError&) {
        // A refused file is the expected answer to damage.
    }
    return 0;
}
