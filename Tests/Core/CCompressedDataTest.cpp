/*
 * Exercises compressed records and the zip streams beneath them, from exact bytes to damaged input
 * and failing sinks. A record is a 12-byte head (tag, content size, Adler-32 of the size bytes)
 * followed by a zlib stream. makeRecord builds a good one, a case may damage it, and readRecord
 * reads it back in the required order: head first, then a body buffer of the announced size. Small
 * stream classes stand in for inputs that hide their length, fail, or deliver one byte at a time.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CInputZipStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputZipStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

namespace zyn {
namespace {

// Tags are stored low byte first, so 0x6B6E6261 appears in a record as 61 62 6E 6B.
constexpr uint32_t kBank = 0x6B6E6261;   // "abnk"
constexpr uint32_t kPreset = 0x73727061; // "aprs"

// The fixed seed gives the same bytes on every run, so record sizes and expected messages are
// repeatable. Noise hardly compresses, which keeps the zlib data about as long as the content.
Bytes randomBytes(size_t n)
{
    std::mt19937 random(1234);
    Bytes b(n);
    for (uint8_t& x : b)
        x = uint8_t(random());
    return b;
}

// Goes through a memory buffer and then copies it to a collecting stream, so both steps must
// succeed for the returned bytes to be a full record.
Bytes makeRecord(const Bytes& content, uint32_t tag)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(buffer.writeCompressedData(content.data(), int32_t(content.size()), tag), nullptr);
    CCollectingStream out;
    EXPECT_EQ(buffer.copyTo(out), nullptr);
    return out.bytes;
}

// Reads one record the way a caller with its own storage does.
ZYN_MUST_CHECK CError* readRecord(CInputStream& in, uint32_t tag, Bytes& content)
{
    content.clear();
    int32_t size = 0;
    // The size must pass the head's checks before it is used for the resize below; on failure
    // content stays empty. If the body fails instead, content keeps its announced size, so callers
    // must look at the error before using it.
    if (CError* e = in.readCompressedHead(tag, size))
        return e;
    content.resize(size_t(size));
    return in.readCompressedBody(content.data(), size);
}

// A stream that tells neither its size nor its position.
class CPlainInput : public CInputStream
{
public:
    // The failing flag affects readStreamed only; read and consume keep working on the bytes.
    explicit CPlainInput(const Bytes& bytes, bool failing = false) : m_reader(bytes.data(), int32_t(bytes.size())), m_failing(failing) {}
    ZYN_MUST_CHECK CError* consume(int32_t count) override { return m_reader.consume(count); }
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override { return m_reader.read(buffer, count); }
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override
    {
        if (m_failing)
            return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_Test_read_Broken Broken test stream."));
        return m_reader.readStreamed(buffer, count);
    }

private:
    CMemoryReader m_reader;
    bool m_failing;
};

// Rewrites the record's size and its check, as a careful forger would.
void setSize(Bytes& record, uint32_t size)
{
    // Size and check are both written low byte first, at offsets 4 and 8. The record must
    // therefore hold at least its 12-byte head.
    for (int i = 0; i < 4; ++i)
        record[size_t(4 + i)] = uint8_t(size >> (8 * i));
    // The check covers just the four size bytes, starting from Adler-32's initial value 1. Without
    // this update a changed size would be stopped as a bad check and never reach the later tests
    // of its value.
    const uint32_t check = uint32_t(adler32(1, record.data() + 4, 4));
    for (int i = 0; i < 4; ++i)
        record[size_t(8 + i)] = uint8_t(check >> (8 * i));
}

TEST(CCompressedDataTest, RecordsRoundTripWhateverTheirSize)
{
    // Runs of 100 equal bytes over 1 MiB compress very well, the opposite extreme to the random
    // contents.
    Bytes compressible(1 << 20);
    for (size_t i = 0; i < compressible.size(); ++i)
        compressible[i] = uint8_t(i / 100);
    const Bytes contents[] = {{}, {42}, randomBytes(32), randomBytes(33), randomBytes(100000), compressible};
    for (const Bytes& content : contents) {
        const Bytes record = makeRecord(content, kPreset);
        CMemoryReader reader(record.data(), int32_t(record.size()));
        Bytes back;
        ASSERT_EQ(takeMessage(readRecord(reader, kPreset, back)), "") << content.size();
        EXPECT_EQ(back, content);
    }
}

TEST(CCompressedDataTest, RecordLayout)
{
    // For size 0 the check sums four zero bytes: the low half stays 1 and the high half reaches 4,
    // giving 0x00040001, stored as 01 00 04 00. Next come the zlib header 78 9C, an empty final
    // block 03 00, and the content's own Adler-32, which zlib stores high byte first, as 00 00 00
    // 01.
    EXPECT_EQ(makeRecord({}, kPreset), (Bytes{0x61, 0x70, 0x72, 0x73, 0, 0, 0, 0, 0x01, 0x00, 0x04, 0x00, 0x78, 0x9C, 0x03, 0x00, 0, 0, 0, 0x01}));
    // 12722 is 0x31B2, stored as B2 31 00 00. The low half of the check is 1 + 178 + 49 = 228
    // (0xE4); the high half adds the running sums 179 + 228 + 228 + 228 = 863 (0x35F), hence E4 00
    // 5F 03.
    const Bytes bank = makeRecord(Bytes(12722, 7), kBank);
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 14), (Bytes{0x61, 0x62, 0x6E, 0x6B, 0xB2, 0x31, 0x00, 0x00, 0xE4, 0x00, 0x5F, 0x03, 0x78, 0x9C}));
}

struct BadRecordCase
{
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string message;
};

TEST(CCompressedDataTest, DamagedRecordsFailWithClearMessages)
{
    const Bytes content = randomBytes(1000);
    const Bytes good = makeRecord(content, kBank);
    // Nothing is reserved beyond what the compressed bytes could inflate to.
    const std::string limit = std::to_string((good.size() - 12) * 1032);
    // In the first case size 1000 becomes 1001 while its check stays: 61669612 is the stored value
    // and 61931757 the one computed from the altered bytes. The cases using setSize have a
    // matching check and so get further: 1001 is within the limit and fails only when the data
    // runs out, while 60 MiB exceeds what about a thousand zlib bytes can inflate to. Byte 14 is
    // the first deflate byte after head and zlib header; 0xFF selects the reserved block type 3.
    const BadRecordCase cases[] = {
        {"altered size", [](Bytes& r) { r[4] ^= 1; },
         "Invalid CRC encountered when reading compressed data (expected 61669612, read 61931757)."},
        {"size above the data", [](Bytes& r) { setSize(r, 1001); }, "Premature end of file."},
        {"size with the top bit", [](Bytes& r) { setSize(r, 0x80000000u); },
         "Invalid size 2147483648 encountered when reading compressed data (limit " + limit + ")."},
        {"size beyond what the data can hold", [](Bytes& r) { setSize(r, 60 << 20); },
         "Invalid size 62914560 encountered when reading compressed data (limit " + limit + ")."},
        {"content check", [](Bytes& r) { r.back() ^= 0x55; }, "zlib inflate error -3 (incorrect data check)."},
        {"deflate data", [](Bytes& r) { r[14] = 0xFF; }, "zlib inflate error -3 (invalid block type)."},
        {"truncated in the data", [](Bytes& r) { r.resize(r.size() / 2); }, "Premature end of file."},
        {"truncated in the check", [](Bytes& r) { r.resize(r.size() - 2); }, "Premature end of file."},
        {"head only", [](Bytes& r) { r.resize(12); setSize(r, 0); }, "Premature end of file."},
    };
    for (const BadRecordCase& c : cases) {
        Bytes record = good;
        c.damage(record);
        CMemoryReader reader(record.data(), int32_t(record.size()));
        Bytes back;
        const std::vector<std::string> lines = takeLines(readRecord(reader, kBank, back));
        // A failure must carry its message and at least one location line, so lines[0] below is
        // certain to exist.
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.message) << c.name;
    }
}

// Hands out at most one byte per streamed read, the least a stream may give.
class COneByteInput : public CInputStream
{
public:
    explicit COneByteInput(const Bytes& bytes) : m_reader(bytes.data(), int32_t(bytes.size())) {}
    ZYN_MUST_CHECK CError* consume(int32_t count) override { return m_reader.consume(count); }
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override { return m_reader.read(buffer, count); }
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override
    {
        // count is both request and result: it is cut to 1 before the inner read, and a request
        // for 0 stays 0. Callers that take one short read for the end of the data would fail on
        // this stream.
        count = count > 0 ? 1 : 0;
        return m_reader.readStreamed(buffer, count);
    }

private:
    CMemoryReader m_reader;
};

struct LenientRecordCase
{
    const char* name;
    std::function<void(Bytes&)> change;
    size_t yielded;      // bytes of the content read back on success
    std::string message; // empty for success
};

// An announced size smaller than the stream is accepted, but the stream is still followed to its
// end: with size 999 a wrong or missing content check is an error although all 999 bytes were
// available. Bytes after the zlib stream are ignored. A size larger than the stream fails, with or
// without trailing bytes to read.
TEST(CCompressedDataTest, RecordsHoldingMoreThanTheirSizeYieldItsFirstBytes)
{
    const Bytes content = randomBytes(1000);
    const Bytes good = makeRecord(content, kBank);
    const Bytes other = makeRecord({9, 9, 9}, kPreset);
    // One case captures the other record by reference, so it must stay alive as long as this table
    // is used.
    const LenientRecordCase cases[] = {
        {"exact", [](Bytes&) {}, 1000, ""},
        {"stream longer than the size", [](Bytes& r) { setSize(r, 999); }, 999, ""},
        {"size 0 over a full stream", [](Bytes& r) { setSize(r, 0); }, 0, ""},
        {"trailing bytes", [](Bytes& r) { r.push_back(0); }, 1000, ""},
        {"another record after it", [&](Bytes& r) { r.insert(r.end(), other.begin(), other.end()); }, 1000, ""},
        {"longer and trailing", [](Bytes& r) { setSize(r, 10); r.insert(r.end(), 40000, 0xAA); }, 10, ""},
        {"stream shorter than the size", [](Bytes& r) { setSize(r, 1001); }, 0, "Premature end of file."},
        {"shorter with trailing bytes", [](Bytes& r) { setSize(r, 1001); r.push_back(0); }, 0,
         "Premature end of file."},
        {"bad content check", [](Bytes& r) { r.back() ^= 0x55; }, 0, "zlib inflate error -3 (incorrect data check)."},
        {"bad check on a longer stream", [](Bytes& r) { setSize(r, 999); r.back() ^= 0x55; }, 0,
         "zlib inflate error -3 (incorrect data check)."},
        {"longer stream cut before its check", [](Bytes& r) { setSize(r, 999); r.resize(r.size() - 2); }, 0,
         "Premature end of file."},
    };
    for (const LenientRecordCase& c : cases) {
        Bytes record = good;
        c.change(record);
        CMemoryReader memory(record.data(), int32_t(record.size()));
        COneByteInput trickle(record);
        // Each case runs over both inputs, so the result may not depend on how many bytes a
        // streamed read returns. The casts give the list a single element type, which the loop
        // needs.
        for (CInputStream* in : {static_cast<CInputStream*>(&memory), static_cast<CInputStream*>(&trickle)}) {
            const char* inner = in == &memory ? "memory" : "one byte per read";
            Bytes back;
            EXPECT_EQ(takeMessage(readRecord(*in, kBank, back)), c.message) << c.name << ", " << inner;
            // The content is compared only on success, because a failed body read leaves the
            // buffer at its announced size.
            if (c.message.empty()) {
                EXPECT_EQ(back, Bytes(content.begin(), content.begin() + long(c.yielded))) << c.name << ", " << inner;
            }
        }
    }
}

TEST(CCompressedDataTest, WrongTagStopsRightAfterIt)
{
    const Bytes record = makeRecord({1, 2, 3}, kBank);
    CMemoryReader reader(record.data(), int32_t(record.size()));
    Bytes back;
    const std::vector<std::string> lines = takeLines(readRecord(reader, kPreset, back));
    ASSERT_EQ(lines.size(), 2u);
    // The tags are printed in decimal: 1936879713 is kPreset and 1802396257 is kBank.
    EXPECT_EQ(lines[0], "Invalid ID encountered when reading compressed data (expected 1936879713, read 1802396257).");
    EXPECT_EQ(lines[1].rfind("Sources/Core/CInputStream( ", 0), 0u);
    uint64_t position = 0;
    ASSERT_EQ(reader.getPosition(position), nullptr);
    // Only the four tag bytes have been taken; size and check are still unread.
    EXPECT_EQ(position, 4u);
}

TEST(CCompressedDataTest, AStreamOfUnknownLengthCapsTheSize)
{
    Bytes record = makeRecord({1, 2, 3}, kBank);
    // The largest positive 32-bit size, with a valid check, so that only the limit can reject it.
    setSize(record, 0x7FFFFFFF);
    CPlainInput in(record);
    Bytes back;
    // With no length to derive a limit from, a fixed one of 64 MiB (67108864) applies. The refusal
    // comes from the head, before readRecord resizes, so no memory is claimed for the false size.
    EXPECT_EQ(takeMessage(readRecord(in, kBank, back)), "Invalid size 2147483647 encountered when reading compressed data (limit 67108864).");
    EXPECT_TRUE(back.empty());
}

TEST(CCompressedDataTest, RecordsRoundTripThroughFiles)
{
    CTempFolder folder;
    CString name(folder.root().generic_string().c_str());
    name.append(CString("/item"));
    const Bytes content = randomBytes(70000);
    {
        // The inner block destroys the writer before the same path is opened for reading.
        CFileWriter writer;
        ASSERT_EQ(writer.open(name, 0, false), nullptr);
        ASSERT_EQ(writer.writeCompressedData(content.data(), int32_t(content.size()), kBank), nullptr);
    }
    CFileReader reader;
    ASSERT_EQ(reader.open(name, 0), nullptr);
    Bytes back;
    ASSERT_EQ(takeMessage(readRecord(reader, kBank, back)), "");
    EXPECT_EQ(back, content);
}

TEST(CCompressedDataTest, WriterFailuresAreNeverReportedAsSuccess)
{
    const Bytes content = randomBytes(100000);
    const size_t full = makeRecord(content, kBank).size();
    // The limits place the failure at different stages: at the first byte, after the tag, one byte
    // short of the head, right after the head, within the data, and at the very last byte. The
    // last one matters most, since it can only show up while the end of the stream is written.
    for (int64_t limit : {int64_t(0), int64_t(4), int64_t(11), int64_t(12), int64_t(40000), int64_t(full - 1)}) {
        CCollectingStream out(limit);
        EXPECT_EQ(takeMessage(out.writeCompressedData(content.data(), int32_t(content.size()), kBank)), "Test stream full.") << limit;
    }
    CCollectingStream out;
    // A negative size is refused before the tag goes out, so the sink stays empty.
    EXPECT_EQ(takeMessage(out.writeCompressedData(content.data(), -1, kBank)), "Invalid size -1 of compressed data.");
    EXPECT_TRUE(out.bytes.empty());
}

TEST(CZipStreamTest, InputStreamCannotSkipAndFailsAtTheEnd)
{
    const Bytes record = makeRecord({1, 2, 3}, kBank);
    // Dropping the 12-byte head leaves the bare zlib stream that CInputZipStream expects.
    const Bytes zlibData(record.begin() + 12, record.end());
    CMemoryReader inner(zlibData.data(), int32_t(zlibData.size()));
    CInputZipStream zip;
    uint8_t out[8] = {};
    EXPECT_EQ(takeMessage(zip.read(out, 1)), "Input stream not specified.");
    ASSERT_EQ(zip.open(inner), nullptr);
    EXPECT_EQ(zip.getDataPtr(), nullptr);
    EXPECT_EQ(takeMessage(zip.consume(1)), "Consuming is not supported in zip streams.");
    // An empty read succeeds, also showing that the refused consume left the stream usable.
    ASSERT_EQ(zip.read(out, 0), nullptr);
    // Eight bytes are asked of a stream that holds three. The call fails, yet the three bytes have
    // already been delivered to out.
    int32_t count = 8;
    EXPECT_EQ(takeMessage(zip.readStreamed(out, count)), "Premature end of file.");
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(takeMessage(zip.read(out, -1)), "Invalid count -1 while inflating.");
    ASSERT_EQ(zip.close(), nullptr);
    // Closing a closed stream is allowed and reports no error.
    ASSERT_EQ(zip.close(), nullptr);
}

TEST(CZipStreamTest, FailedOpensLeaveTheStreamsClosed)
{
    const Bytes nothing;
    CPlainInput broken(nothing, true);
    {
        CInputZipStream zip;
        // The inner stream fails in readStreamed, so its error appearing here shows that open
        // already pulls input instead of waiting for the first read.
        EXPECT_EQ(takeMessage(zip.open(broken)), "Broken test stream.");
        EXPECT_FALSE(zip.isOpen());
        uint8_t out[1];
        EXPECT_EQ(takeMessage(zip.read(out, 1)), "Input stream not specified.");
        EXPECT_EQ(zip.close(), nullptr);
    }
    CCollectingStream sink;
    {
        COutputZipStream zip;
        // zlib accepts levels -1 to 9, so 42 gives its stream error -2; the parentheses are empty
        // because there is no message text.
        EXPECT_EQ(takeMessage(zip.open(sink, 42)), "zlib deflateInit error -2 ().");
        EXPECT_FALSE(zip.isOpen());
        EXPECT_EQ(takeMessage(zip.write("x", 1)), "Output stream not specified.");
        EXPECT_EQ(zip.close(), nullptr);
    }
    // Neither the failed open nor the close after it may write to the sink.
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(CZipStreamTest, OutputStreamHoldsBackUntilItsBufferIsFull)
{
    CCollectingStream sink;
    COutputZipStream zip;
    // Level -1 is zlib's default compression.
    ASSERT_EQ(zip.open(sink, -1), nullptr);
    ASSERT_EQ(zip.write(nullptr, 0), nullptr);
    ASSERT_EQ(zip.write("abc", 3), nullptr);
    EXPECT_EQ(sink.writes, 0);
    const Bytes noise = randomBytes(100000);
    ASSERT_EQ(zip.write(noise.data(), int32_t(noise.size())), nullptr);
    EXPECT_GE(sink.writes, 2);
    // Before close the sink receives whole 32768-byte blocks only, so its size is a multiple of
    // that. Close has to write the remainder; without it the data below would be cut short.
    EXPECT_EQ(sink.bytes.size() % 32768, 0u);
    ASSERT_EQ(zip.close(), nullptr);

    CMemoryReader inner(sink.bytes.data(), int32_t(sink.bytes.size()));
    CInputZipStream in;
    ASSERT_EQ(in.open(inner), nullptr);
    // 100003 is the 3 bytes of "abc" plus the 100000 of noise; the comparison below skips those
    // first 3.
    Bytes back(100003);
    ASSERT_EQ(in.read(back.data(), int32_t(back.size())), nullptr);
    // All content has been read by now; this must find the proper end of the zlib data behind it.
    ASSERT_EQ(in.skipToEnd(), nullptr);
    EXPECT_EQ(Bytes(back.begin() + 3, back.end()), noise);
}

} // namespace
} // namespace zyn
