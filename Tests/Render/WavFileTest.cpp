/*
 * Checks CWavReader and CWavWriter on byte strings held in memory. WavFixture assembles a small
 * file from its fields, the reader tests change those fields or patch the finished bytes, and
 * CWavReader::read() must answer with the right CWavSignal or a CToolError. The writer test goes
 * the other way: it fills a CWavSignal, has CWavWriter turn it into bytes and reads those back
 * through CWavReader. Patches at fixed positions depend on the fixture's layout, so a chunk placed
 * ahead of the format chunk would make them hit other fields.
 */
#include "Tools/common/CToolError.h"
#include "Tools/render/CWavReader.h"
#include "Tools/render/CWavWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A WAV file as bytes, built field by field so a test can break any of them.
struct WavFixture
{
    // Left alone, these values describe 16-bit PCM stereo at 48000 Hz with an empty data chunk, so
    // a test sets only what it is about.
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    bool extensible = false;
    // Added to the correct block align, not written in its place: the defaults give 2 * 16 / 8 =
    // 4, and a delta of 2 writes 6.
    int32_t blockAlignDelta = 0;
    std::string samples; // raw data chunk content
    int64_t dataSizeDelta = 0;
    bool withFormat = true;
    bool withData = true;

    // Low byte first whatever the host's byte order: 0xFFFE becomes FE FF. u32 builds on this by
    // writing its low half first.
    static void u16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
    static void u32(std::string& s, uint32_t v) { u16(s, uint16_t(v)), u16(s, uint16_t(v >> 16)); }

    std::string bytes() const
    {
        std::string body = "WAVE";
        if (withFormat) {
            std::string fmt;
            // An extensible header says 0xFFFE here and carries the real tag further down, at the
            // start of the sub-format.
            u16(fmt, extensible ? 0xFFFE : tag);
            u16(fmt, channels);
            u32(fmt, rate);
            u32(fmt, rate * channels * bits / 8);
            u16(fmt, uint16_t(int32_t(channels * bits / 8) + blockAlignDelta));
            u16(fmt, bits);
            if (extensible) {
                // Counts the bytes after this field: 2 + 4 + 2 + 14 = 22. With the field itself
                // they take the format chunk from 16 bytes to 40.
                u16(fmt, 22);
                u16(fmt, bits);
                u32(fmt, 3);
                u16(fmt, tag);
                // The explicit length is needed because the literal begins with a zero byte;
                // without it the string would be empty.
                fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
            }
            body += "fmt ";
            u32(body, uint32_t(fmt.size()));
            body += fmt;
        }
        // An unknown odd-sized chunk with its pad byte comes first.
        body += "LIST";
        // The stated size leaves out the pad byte: 3 here, though 4 bytes follow. A reader that
        // skipped just 3 would take the pad for the start of the next chunk's name.
        u32(body, 3);
        body += std::string("abc\0", 4);
        if (withData) {
            body += "data";
            // Summed in 64 bits, then narrowed: 8 sample bytes plus a delta of 0xFFFFFFF0 give
            // 0xFFFFFFF8, which still fits the 32-bit field.
            u32(body, uint32_t(int64_t(samples.size()) + dataSizeDelta));
            body += samples;
        }
        std::string file = "RIFF";
        // Counts from "WAVE" on, so it is 8 less than the length of the file.
        u32(file, uint32_t(body.size()));
        return file + body;
    }
};

std::string wavFloat32(std::initializer_list<float> values)
{
    std::string s;
    for (float v : values) {
        // Copies the bit pattern, so the value reaches the file without any conversion or
        // rounding.
        uint32_t w;
        std::memcpy(&w, &v, 4);
        WavFixture::u32(s, w);
    }
    return s;
}

std::string wavFloat64(std::initializer_list<double> values)
{
    std::string s;
    for (double v : values) {
        uint64_t w;
        std::memcpy(&w, &v, 8);
        WavFixture::u32(s, uint32_t(w));
        WavFixture::u32(s, uint32_t(w >> 32));
    }
    return s;
}

TEST(WavReaderTest, ReadsEverySupportedEncodingToTheSameSamples)
{
    // Two stereo frames: full negative scale, half scale; zero and a quarter.
    struct Case
    {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        bool extensible;
        std::string samples;
    };
    // Each expected value is exact in all the encodings, which is why the checks below need no
    // tolerance. In 16 bits, for example, 0x4000 is 16384, and 16384 / 32768 = 0.5.
    const std::vector<Case> cases = {
        {"PCM 16-bit", 1, 16, false, std::string("\x00\x80\x00\x40\x00\x00\x00\x20", 8)},
        {"PCM 24-bit", 1, 24, false, std::string("\x00\x00\x80\x00\x00\x40\x00\x00\x00\x00\x00\x20", 12)},
        {"PCM 32-bit", 1, 32, false,
         std::string("\x00\x00\x00\x80\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00\x20", 16)},
        {"float 32-bit", 3, 32, false, wavFloat32({-1.0f, 0.5f, 0.0f, 0.25f})},
        {"float 64-bit", 3, 64, false, wavFloat64({-1.0, 0.5, 0.0, 0.25})},
        {"PCM 24-bit", 1, 24, true, std::string("\x00\x00\x80\x00\x00\x40\x00\x00\x00\x00\x00\x20", 12)},
        {"float 32-bit", 3, 32, true, wavFloat32({-1.0f, 0.5f, 0.0f, 0.25f})},
    };
    for (const Case& c : cases) {
        // The extensible cases reuse the plain names because encoding() must report the same text
        // for both headers; the suffix tells them apart in a failure message.
        SCOPED_TRACE(std::string(c.name) + (c.extensible ? " extensible" : ""));
        WavFixture wav;
        wav.tag = c.tag;
        wav.bits = c.bits;
        wav.extensible = c.extensible;
        wav.samples = c.samples;
        const CWavSignal signal = CWavReader::read("in.wav", wav.bytes());
        EXPECT_EQ(signal.encoding(), c.name);
        // These two assert rather than expect, since the sample checks below index two channels
        // and two frames.
        ASSERT_EQ(signal.channels(), 2);
        ASSERT_EQ(signal.frames(), 2);
        EXPECT_EQ(signal.sampleRate(), 48000u);
        EXPECT_EQ(signal.channel(0)[0], -1.0);
        EXPECT_EQ(signal.channel(1)[0], 0.5);
        EXPECT_EQ(signal.channel(0)[1], 0.0);
        EXPECT_EQ(signal.channel(1)[1], 0.25);
    }
}

TEST(WavReaderTest, RefusesDamagedAndUnsupportedFilesWithTheReason)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Eight zero bytes are two 16-bit stereo frames, so the data size is 8 before a change: a
    // dataSizeDelta of 1 makes the chunk state 9.
    auto with = [](auto change) {
        WavFixture wav;
        wav.samples = std::string(8, '\0');
        change(wav);
        return wav.bytes();
    };
    const std::vector<Case> cases = {
        {"empty", "", "not a RIFF WAVE file"},
        {"other RIFF", "RIFF\x04\x00\x00\x00" "AVI ", "not a RIFF WAVE file"},
        {"data beyond the file", with([](WavFixture& w) { w.dataSizeDelta = 1; }), "chunk 'data' states 9 bytes"},
        {"data size near 4 GB", with([](WavFixture& w) { w.dataSizeDelta = 0xFFFFFFF0; }), "chunk 'data' states"},
        {"no format", with([](WavFixture& w) { w.withFormat = false; }), "no format chunk"},
        {"no data", with([](WavFixture& w) { w.withData = false; }), "no data chunk"},
        {"8-bit", with([](WavFixture& w) { w.bits = 8; }), "unsupported sample format"},
        {"float 16-bit", with([](WavFixture& w) { w.tag = 3; }), "unsupported sample format"},
        {"A-law", with([](WavFixture& w) { w.tag = 6; }), "unsupported sample format"},
        {"no channels", with([](WavFixture& w) { w.channels = 0; }), "channel count 0"},
        {"65 channels", with([](WavFixture& w) { w.channels = 65; }), "channel count 65"},
        {"rate 0", with([](WavFixture& w) { w.rate = 0; }), "sample rate is 0"},
        {"block align", with([](WavFixture& w) { w.blockAlignDelta = 2; }), "block align 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)CWavReader::read("in.wav", c.bytes);
            // Reached only when read() returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const CToolError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            // Searching backwards from position 0 can match only at the start, so this demands
            // that the message begin with the name given to read().
            EXPECT_EQ(std::string(error.what()).rfind("in.wav: error: ", 0), 0u) << error.what();
        }
    }
}

TEST(WavReaderTest, ExtensibleHeaderTooShortForItsSubFormatIsRefused)
{
    WavFixture wav;
    wav.extensible = true;
    wav.samples = std::string(8, '\0');
    // The count sits at byte 36: 12 bytes up to "WAVE", 8 of chunk header and 16 of plain format
    // fields. Its high byte is already 0, so patching one byte is enough. The chunk keeps its 40
    // bytes, so only the count gives the reader cause to refuse.
    std::string bytes = wav.bytes();
    // cbSize says 10: no room for the sub-format.
    bytes[36] = 10;
    EXPECT_THROW((void)CWavReader::read("in.wav", bytes), CToolError);
}

TEST(WavReaderTest, AStaleRiffSizeAndAPartialLastFrameAreTolerated)
{
    WavFixture wav;
    // At 4 bytes a frame, 5 bytes hold one whole frame: 0x4000 gives 0.5 and 0xC000, which is
    // -16384, gives -0.5.
    wav.samples = std::string("\x00\x40\x00\xC0\x01", 5); // one frame and a stray byte
    std::string bytes = wav.bytes();
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = '\xFF';
    const CWavSignal signal = CWavReader::read("in.wav", bytes);
    ASSERT_EQ(signal.frames(), 1);
    EXPECT_EQ(signal.channel(0)[0], 0.5);
    EXPECT_EQ(signal.channel(1)[0], -0.5);
}

TEST(WavWriterTest, WritesFloat32ThatReadsBackExactlyWithTheExtensibleHeaderFromThreeChannels)
{
    for (int32_t channels : {1, 2, 3, 8}) {
        SCOPED_TRACE(channels);
        CWavSignal signal(channels, 5, 44100);
        // Rounding to float first makes each sample one that a 32-bit file can hold. A plain
        // double such as 0.1 would come back changed and fail the exact comparison below.
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t f = 0; f < 5; ++f)
                signal.channel(c)[f] = double(float((c + 1) * 0.1 - f * 0.05));
        const std::string bytes = CWavWriter::toFloat32("out.wav", signal);
        // The tag is at bytes 20 and 21, low byte first. The casts to uint8_t stop a byte such as
        // 0xFE from being sign-extended where char is signed.
        const uint16_t tag = uint16_t(uint8_t(bytes[20]) | uint8_t(bytes[21]) << 8);
        EXPECT_EQ(tag, channels > 2 ? 0xFFFE : 3);
        const CWavSignal back = CWavReader::read("out.wav", bytes);
        EXPECT_EQ(back.encoding(), "float 32-bit");
        ASSERT_EQ(back.channels(), channels);
        ASSERT_EQ(back.frames(), 5);
        EXPECT_EQ(back.sampleRate(), 44100u);
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t f = 0; f < 5; ++f)
                EXPECT_EQ(back.channel(c)[f], signal.channel(c)[f]);
    }
}

} // namespace
} // namespace zyn
