/*
 * Turns the bytes of a WAV file into channels of double samples. The reader walks the chunk list
 * first, noting the format and the sample data, and decodes nothing until the walk is over, so the
 * two chunks may come in either order. The format is then checked for encoding, channel count,
 * rate and frame size, and the sample decoder relies on those checks instead of repeating them.
 * Integer samples are scaled by their negative full scale, so they fall in -1 to just below 1.
 */
#include "Tools/render/CWavReader.h"

#include "Tools/common/CToolError.h"

#include <cstring>

namespace zyn {

namespace {

constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavFormatFloat = 3;
constexpr uint16_t kWavFormatExtensible = 0xFFFE;

// Little-endian: the bytes 34 12 give 0x1234. The index is not checked here, so callers make sure
// that the bytes exist.
uint16_t wavU16(std::string_view bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t wavU32(std::string_view bytes, size_t at)
{
    return uint32_t(wavU16(bytes, at)) | uint32_t(wavU16(bytes, at + 2)) << 16;
}

struct WavFormat
{
    uint16_t tag = 0;
    int32_t channels = 0;
    uint32_t sampleRate = 0;
    int32_t blockAlign = 0;
    int32_t bits = 0;
};

WavFormat readWavFormat(const std::string& path, std::string_view chunk)
{
    // The fields read below end at byte 15, so 16 bytes cover them; the extensible part has its
    // own length check.
    if (chunk.size() < 16)
        throw CToolError(path, "format chunk of " + std::to_string(chunk.size()) + " bytes is too short");
    WavFormat format;
    format.tag = wavU16(chunk, 0);
    format.channels = wavU16(chunk, 2);
    format.sampleRate = wavU32(chunk, 4);
    format.blockAlign = wavU16(chunk, 12);
    format.bits = wavU16(chunk, 14);
    if (format.tag == kWavFormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID whose
        // first two bytes are the plain format tag.
        if (chunk.size() < 40 || wavU16(chunk, 16) < 22)
            throw CToolError(path, "extensible format chunk is too short");
        // Offset 24 is the 16 plain bytes plus 2 for cbSize, 2 for the valid bits and 4 for the
        // channel mask. Replacing the tag lets the code after this treat both header forms alike.
        format.tag = wavU16(chunk, 24);
    }
    return format;
}

// Names the encoding and also acts as the gate for it: a tag and width that pass here are ones
// wavSample can decode.
std::string wavEncoding(const std::string& path, const WavFormat& format)
{
    if (format.tag == kWavFormatPcm && (format.bits == 16 || format.bits == 24 || format.bits == 32))
        return "PCM " + std::to_string(format.bits) + "-bit";
    if (format.tag == kWavFormatFloat && (format.bits == 32 || format.bits == 64))
        return "float " + std::to_string(format.bits) + "-bit";
    throw CToolError(path, "unsupported sample format (tag " + std::to_string(format.tag) + ", " +
                               std::to_string(format.bits) + " bits): PCM 16, 24 or 32-bit or float 32 or 64-bit");
}

// Reads one sample of bits / 8 bytes. Assembling the value byte by byte keeps it independent of
// the machine's byte order and of the alignment of the data.
double wavSample(const WavFormat& format, const char* at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(at);
    if (format.tag == kWavFormatFloat) {
        if (format.bits == 32) {
            uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            float value;
            std::memcpy(&value, &word, 4);
            return value;
        }
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = word << 8 | p[i];
        double value;
        std::memcpy(&value, &word, 8);
        return value;
    }
    switch (format.bits) {
    case 16:
        // The cast to int16_t brings in the sign: 0x8000 becomes -32768 and gives -1.0, while
        // 0x7FFF gives 32767 / 32768.
        return int16_t(uint16_t(p[0] | p[1] << 8)) / 32768.0;
    case 24: {
        // The three bytes go into the top of the word, so the shift back down by 8 copies the sign
        // bit. FF FF FF becomes 0xFFFFFF00 and then -1, where a plain assembly would give
        // 16777215.
        const int32_t value = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return value / 8388608.0;
    }
    default: {
        const int32_t value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        return value / 2147483648.0;
    }
    }
}

} // namespace

CWavSignal CWavReader::read(const std::string& path, std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        throw CToolError(path, "not a RIFF WAVE file");
    // The RIFF size may be stale (streamed writers); the chunks are walked
    // within the bytes that are really there.
    bool haveFormat = false;
    WavFormat format;
    std::string_view data;
    bool haveData = false;
    size_t at = 12;
    // The position never passes the end of the bytes, so this unsigned subtraction cannot wrap. It
    // starts at 12, which the size check above guarantees, and the steps below keep it in range.
    while (bytes.size() - at >= 8) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t size = wavU32(bytes, at + 4);
        at += 8;
        // Compared with what is left instead of adding size to the position, so a huge stated size
        // cannot overflow the test.
        if (size > bytes.size() - at)
            throw CToolError(path, "chunk '" + std::string(id) + "' states " + std::to_string(size) +
                                       " bytes, the file holds " + std::to_string(bytes.size() - at) + " after it");
        const std::string_view body = bytes.substr(at, size);
        if (id == "fmt ") {
            // A repeated format chunk replaces the earlier one, whereas for data the first chunk
            // is kept.
            format = readWavFormat(path, body);
            haveFormat = true;
        } else if (id == "data" && !haveData) {
            data = body;
            haveData = true;
        }
        // Chunks are padded to an even length; a missing pad byte at the
        // very end is tolerated.
        at += size;
        if ((size & 1) && at < bytes.size())
            ++at;
    }
    if (!haveFormat)
        throw CToolError(path, "no format chunk");
    if (!haveData)
        throw CToolError(path, "no data chunk");
    const std::string encoding = wavEncoding(path, format);
    if (format.channels < 1 || format.channels > kMaxChannels)
        throw CToolError(path, "channel count " + std::to_string(format.channels) + " is outside 1 to " +
                                   std::to_string(kMaxChannels));
    if (format.sampleRate == 0)
        throw CToolError(path, "sample rate is 0");
    // Not zero, as channels and bits have been checked by now, so the division below is sound.
    // Stereo 24-bit gives 2 * 3 = 6 bytes.
    const int32_t frameBytes = format.channels * (format.bits / 8);
    if (format.blockAlign != frameBytes)
        throw CToolError(path, "block align " + std::to_string(format.blockAlign) + " does not match " +
                                   std::to_string(format.channels) + " channels of " + std::to_string(format.bits) +
                                   " bits");
    // A trailing partial frame is dropped.
    const int64_t frames = int64_t(data.size() / size_t(frameBytes));
    CWavSignal signal(format.channels, frames, format.sampleRate);
    signal.setEncoding(encoding);
    const size_t sampleBytes = size_t(format.bits / 8);
    for (int64_t f = 0; f < frames; ++f) {
        const char* frame = data.data() + size_t(f) * size_t(frameBytes);
        for (int32_t c = 0; c < format.channels; ++c)
            signal.channel(c)[f] = wavSample(format, frame + size_t(c) * sampleBytes);
    }
    return signal;
}

} // namespace zyn
