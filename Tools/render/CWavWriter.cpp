/*
 * Lays out a complete float WAV file in memory: RIFF header, format chunk, fact chunk, then
 * interleaved samples. Sizes are computed up front in 64 bits because the headers precede the data
 * and their 32-bit fields must be known to fit before anything is appended.
 */
#include "Tools/render/CWavWriter.h"

#include "Tools/common/CByteBuffer.h"
#include "Tools/common/CToolError.h"

#include <cstring>
#include <limits>

namespace zyn {

std::string CWavWriter::toFloat32(const std::string& path, const CWavSignal& signal)
{
    const int32_t channels = signal.channels();
    if (channels < 1 || channels > 0xFFFF)
        throw CToolError(path, "cannot write " + std::to_string(channels) + " channels");
    const bool extensible = channels > 2;
    // 18 is the 16 plain format bytes plus the 2-byte extension size; the extensible form adds 22
    // more.
    const uint32_t formatBytes = extensible ? 40 : 18;
    const uint64_t dataBytes = uint64_t(signal.frames()) * uint64_t(channels) * 4;
    // RIFF, WAVE, fmt, fact and data with their headers.
    const uint64_t total = 4 + (8 + formatBytes) + (8 + 4) + (8 + dataBytes);
    // The total counts what follows the RIFF size field. Stereo of 1000 frames has 8000 data
    // bytes, so 4 + 26 + 12 + 8008 = 8050.
    if (total > std::numeric_limits<uint32_t>::max())
        throw CToolError(path, "the signal is too long for a WAV file (" + std::to_string(dataBytes) +
                                   " bytes of samples)");
    CByteBuffer out;
    out.appendBytes("RIFF");
    out.appendU32(uint32_t(total));
    out.appendBytes("WAVE");
    out.appendBytes("fmt ");
    out.appendU32(formatBytes);
    out.appendU16(extensible ? 0xFFFE : 3);
    out.appendU16(uint16_t(channels));
    out.appendU32(signal.sampleRate());
    out.appendU32(signal.sampleRate() * uint32_t(channels) * 4);
    out.appendU16(uint16_t(channels * 4));
    out.appendU16(32);
    // Length of the extension: 0 for the plain form, 22 for the extensible one.
    out.appendU16(uint16_t(formatBytes - 18));
    if (extensible) {
        out.appendU16(32);
        out.appendU32(0); // no speaker positions: the plug-in's channels are not loudspeakers
        // The IEEE float sub-format: tag 3 and the standard GUID tail.
        static const uint8_t kFloatGuid[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                               0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.appendBytes(std::string_view(reinterpret_cast<const char*>(kFloatGuid), 16));
    }
    out.appendBytes("fact");
    out.appendU32(4);
    out.appendU32(uint32_t(signal.frames()));
    out.appendBytes("data");
    // Samples take four bytes, so the data length is even and no pad byte has to follow.
    out.appendU32(uint32_t(dataBytes));
    for (int64_t f = 0; f < signal.frames(); ++f) {
        for (int32_t c = 0; c < channels; ++c) {
            const float value = float(signal.channel(c)[f]);
            uint32_t word;
            std::memcpy(&word, &value, 4);
            out.appendU32(word);
        }
    }
    return out.bytes();
}

} // namespace zyn
