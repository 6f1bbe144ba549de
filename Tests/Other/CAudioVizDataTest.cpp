/*
 * Checks the framed byte format of the visualisation records: a 32-bit type, a 32-bit body size,
 * then a body that opens with a 24-byte header shared by the record types tested here. Records are
 * written through writeFramed into a collecting stream and compared with bytes built by hand, then
 * createFromStream reads those bytes back through a record pointer it may replace. The remaining
 * tests cover the spectrum's inline and heap storage, types without a class, damaged frames,
 * bodies shorter than their frame and streams that refuse a write.
 */
#include "Other/CAudioVizData.h"
#include "Other/CAudioVizDataInfo.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CAudioVizDataRGB.h"
#include "Other/CAudioVizDataSpectrum.h"

#include "Tests/Other/CVizTestBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zyn {
namespace {

using test::CBytes;
using test::header;
using test::positionOf;

// Returns the type and size words together with the body. The check is an EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value.
Bytes framed(const CAudioVizData& record)
{
    CCollectingStream out;
    EXPECT_EQ(takeMessage(record.writeFramed(out)), "");
    return out.bytes;
}

// The record read back from bytes; the reader must stand at the end.
std::unique_ptr<CAudioVizData> readBack(const Bytes& bytes)
{
    CMemoryReader in(bytes.data(), int32_t(bytes.size()));
    CAudioVizData* record = nullptr;
    EXPECT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), "");
    EXPECT_EQ(test::positionOf(in), int32_t(bytes.size()));
    // The raw pointer handed out by createFromStream becomes the caller's to free here, and it may
    // be null.
    return std::unique_ptr<CAudioVizData>(record);
}

struct SLayoutCase
{
    const char* name;
    // Builds a fresh record on the heap; whoever calls it owns the result.
    std::function<CAudioVizData*()> make;
    Bytes expected;
};

TEST(CAudioVizDataTest, EveryTypeFramesToItsByteLayoutAndReadsBackAsWritten)
{
    const double five[5] = {1.0, 2.0, 3.0, 0.5, 0.25};
    // The second word of each expected frame counts only the body. For the meter that is 24 header
    // bytes plus two doubles, 24 + 16 = 40, so the whole frame takes 48 bytes.
    const SLayoutCase cases[] = {
        {"meter",
         [] {
             auto* m = new CAudioVizDataMeter();
             m->channel = -1;
             m->group = 2;
             m->aux = 0x11223344;
             m->time = 1.5;
             m->slot = -1;
             m->value0 = 0.25;
             m->value1 = -2.0;
             return m;
         },
         CBytes()
             .u32(0)
             .u32(40)
             .append(header(-1, 2, 0x11223344, test::kF64_1_5, -1).bytes)
             .f64bits(test::kF64_0_25)
             .f64bits(test::kF64_minus2)
             .bytes},
        {"info with text beyond ASCII, counted in UTF-8 bytes",
         [] {
             auto* i = new CAudioVizDataInfo();
             i->channel = 3;
             i->slot = 7;
             // Two characters but three bytes: the body is 24 + 4 for the length + 3 + 4 for the
             // value = 35.
             i->text.assignUtf8("A\xC3\xA9");
             i->value = 9;
             return i;
         },
         CBytes().u32(1).u32(35).append(header(3, 0, 0, test::kF64_0, 7).bytes).str("A\xC3\xA9").u32(9).bytes},
        {"info with empty text",
         [] { return new CAudioVizDataInfo(); },
         CBytes().u32(1).u32(32).append(header(0, 0, 0, test::kF64_0, -1).bytes).u32(0).u32(0).bytes},
        {"spectrum without values",
         [] {
             auto* s = new CAudioVizDataSpectrum();
             s->real0 = 1.0;
             s->int0 = 5;
             s->int1 = 6;
             s->real1 = 3.0;
             return s;
         },
         CBytes()
             .u32(3)
             .u32(52)
             .append(header(0, 0, 0, test::kF64_0, -1).bytes)
             .u32(0)
             .f64bits(test::kF64_1)
             .u32(5)
             .u32(6)
             .f64bits(test::kF64_3)
             .bytes},
        {"spectrum of five values",
         [&five] {
             auto* s = new CAudioVizDataSpectrum();
             // Five is one more than the record keeps inside itself, so this case writes from the
             // heap block. The values sit between the count and the four trailing fields, which
             // makes the body 52 + 5 * 8 = 92 bytes.
             s->setValues(five, 5);
             return s;
         },
         CBytes()
             .u32(3)
             .u32(92)
             .append(header(0, 0, 0, test::kF64_0, -1).bytes)
             .u32(5)
             .f64bits(test::kF64_1)
             .f64bits(test::kF64_2)
             .f64bits(test::kF64_3)
             .f64bits(test::kF64_0_5)
             .f64bits(test::kF64_0_25)
             .f64bits(0)
             .u32(0)
             .u32(0)
             .f64bits(0)
             .bytes},
        {"colour",
         [] {
             auto* c = new CAudioVizDataRGB();
             c->time = 2.0;
             c->red = 1.0;
             c->green = 0.5;
             c->blue = 0.25;
             return c;
         },
         CBytes()
             .u32(4)
             .u32(48)
             .append(header(0, 0, 0, test::kF64_2, -1).bytes)
             .f64bits(test::kF64_1)
             .f64bits(test::kF64_0_5)
             .f64bits(test::kF64_0_25)
             .bytes},
    };
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAudioVizData> record(c.make());
        EXPECT_EQ(framed(*record), c.expected);
        std::unique_ptr<CAudioVizData> back = readBack(c.expected);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->type(), record->type());
        // Writing the read record again compares every field that reaches the stream, without a
        // comparison for each type.
        EXPECT_EQ(framed(*back), c.expected);
    }
}

TEST(CAudioVizDataTest, SpectrumKeepsUpToFourValuesInsideAndFreesAnOldHeapBlockOnRead)
{
    const double values[5] = {1, 2, 3, 4, 5};
    CAudioVizDataSpectrum four;
    four.setValues(values, 4);
    CAudioVizDataSpectrum five;
    five.setValues(values, 5);
    CAudioVizDataSpectrum empty;

    // A record that held five values reads four, then none: the heap block
    // goes (the sanitizer build sees a leak otherwise).
    CAudioVizDataSpectrum target;
    target.setValues(values, 5);
    ASSERT_TRUE(target.usesHeap());
    // The order matters: four values take the target from heap to inline storage, the empty source
    // leaves it without values, and five make it allocate again.
    for (const CAudioVizDataSpectrum* source : {&four, &empty, &five}) {
        const Bytes bytes = framed(*source);
        // read takes the body alone, so the 8 bytes of type and size are stepped over.
        CMemoryReader in(bytes.data() + 8, int32_t(bytes.size()) - 8);
        ASSERT_EQ(takeMessage(target.read(in)), "");
        EXPECT_EQ(target.count(), source->count());
        EXPECT_EQ(target.usesHeap(), source->count() > 4);
        EXPECT_EQ(target.values() == nullptr, source->count() == 0);
        // Each source holds a prefix of the same array, so one array serves to check them all.
        for (uint32_t i = 0; i < target.count(); ++i)
            EXPECT_EQ(target.values()[i], values[i]);
    }
}

TEST(CAudioVizDataTest, FramesOfTypesWithoutClassAreSteppedOverAndClearTheRecord)
{
    const struct
    {
        uint32_t type;
        uint32_t size;
    } cases[] = {{2, 12}, {7, 12}, {5, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
        CBytes b;
        b.u32(c.type).u32(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            b.raw({0xAB});
        // One byte beyond the frame shows a reader that goes too far: with size 12 it must stop at
        // 20, with size 0 at 8.
        b.raw({0x99});
        CMemoryReader in(b.bytes.data(), int32_t(b.bytes.size()));
        // Starting with a live record proves that the call itself sets the pointer to null.
        CAudioVizData* record = new CAudioVizDataMeter();
        ASSERT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), "");
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(positionOf(in), int32_t(8 + c.size));
    }
}

struct SDamageCase
{
    const char* name;
    Bytes bytes;
    std::string message;
};

// A frame that is damaged fails with its own message and leaves the caller's
// record as it was; nothing is allocated for a count the data cannot hold.
TEST(CAudioVizDataTest, DamagedFramesFailAndKeepTheCallersRecord)
{
    const Bytes meterBody = CBytes()
                                .append(header(1, 1, 1, test::kF64_1, -1).bytes)
                                .f64bits(test::kF64_1)
                                .f64bits(test::kF64_2)
                                .bytes;
    const Bytes shortBody(meterBody.begin(), meterBody.begin() + 20);
    // Each message shows which check stopped the read. A meter frame of 20 bytes ends after
    // channel, group, aux and time (4 + 4 + 4 + 8), so the slot finds 0 bytes left although more
    // data follows in the stream. A spectrum count of 0x20000000 times 8 is 2^32, which is 0 in 32
    // bits, so the count itself must be refused. A count of 1000 asks for 8000 bytes where 52 - 28
    // = 24 remain.
    const SDamageCase cases[] = {
        {"stream ends inside the body", CBytes().u32(0).u32(40).append(shortBody).bytes,
         "Invalid block size 40 (20 bytes left in the stream)."},
        {"frame shorter than the body of its type", CBytes().u32(0).u32(20).append(meterBody).bytes,
         "Premature end of visualisation record while reading (count 4, 0 bytes left in the record)."},
        {"frame size beyond the stream", CBytes().u32(2).u32(1000).u32(0).bytes,
         "Invalid block size 1000 (4 bytes left in the stream)."},
        {"frame size of 4 GiB", CBytes().u32(0).u32(0xFFFFFFFF).append(meterBody).bytes,
         "Invalid visualisation record size 4294967295 (type 0)."},
        {"spectrum count whose byte size wraps to 0",
         CBytes().u32(3).u32(52).append(header(0, 0, 0, 0, -1).bytes).u32(0x20000000)
             .f64bits(0).u32(0).u32(0).f64bits(0).bytes,
         "Invalid spectrum value count 536870912."},
        {"spectrum count beyond its frame",
         CBytes().u32(3).u32(52).append(header(0, 0, 0, 0, -1).bytes).u32(1000)
             .f64bits(0).u32(0).u32(0).f64bits(0).bytes,
         "Invalid block size 8000 (24 bytes left in the stream)."},
        {"spectrum count just inside the 2 GiB range",
         CBytes().u32(3).u32(52).append(header(0, 0, 0, 0, -1).bytes).u32(0x0FFFFFFF)
             .f64bits(0).u32(0).u32(0).f64bits(0).bytes,
         "Invalid block size 2147483640 (24 bytes left in the stream)."},
        {"info text beyond its frame",
         CBytes().u32(1).u32(32).append(header(0, 0, 0, 0, -1).bytes).u32(20).u32(0).append(meterBody).bytes,
         "Premature end of visualisation record while reading (count 20, 4 bytes left in the record)."},
        {"cut inside the frame head", CBytes().u32(0).raw({40, 0}).bytes,
         "Premature end of memory resource while reading (pos 4, count 4, size 6)."},
    };
    for (const SDamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryReader in(c.bytes.data(), int32_t(c.bytes.size()));
        // The second pointer keeps the original address, so a replaced or cleared record is
        // noticed. After a failure the caller still owns it and frees it once.
        auto* held = new CAudioVizDataRGB();
        CAudioVizData* record = held;
        EXPECT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), c.message);
        EXPECT_EQ(record, held);
        delete record;
    }
}

// A body shorter than its frame leaves bytes that are skipped, so the next
// frame is read in step.
TEST(CAudioVizDataTest, BytesOfTheFrameThatTheBodyLeavesAreSkipped)
{
    CAudioVizDataMeter meter;
    meter.value0 = 0.5;
    // The body is 24 + 16 + 4 = 44 bytes, of which a meter reads 40. If the last four were not
    // skipped, they would be taken for the type of the next frame.
    const Bytes body = CBytes()
                           .append(header(0, 0, 0, 0, -1).bytes)
                           .f64bits(test::kF64_0_5)
                           .f64bits(0)
                           .raw({1, 2, 3, 4})
                           .bytes;
    CAudioVizDataRGB rgb;
    rgb.red = 1.0;
    const Bytes stream = CBytes().frame(0, body).append(framed(rgb)).bytes;

    CMemoryReader in(stream.data(), int32_t(stream.size()));
    CAudioVizData* record = nullptr;
    ASSERT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), "");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<CAudioVizDataMeter*>(record)->value0, 0.5);
    // The meter is still held when the second call comes in, and the test frees only the record
    // that this call leaves behind.
    ASSERT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), "");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type(), CAudioVizData::kRGB);
    EXPECT_EQ(static_cast<CAudioVizDataRGB*>(record)->red, 1.0);
    EXPECT_EQ(positionOf(in), int32_t(stream.size()));
    delete record;
}

TEST(CAudioVizDataTest, AFailingWriteEndsTheRecordWithTheStreamsError)
{
    const double values[6] = {};
    CAudioVizDataSpectrum spectrum;
    spectrum.setValues(values, 6);
    // Six values make a body of 52 + 48 = 100 bytes and a frame of 108, so every limit is too
    // small for it. The limits spread the failure over the frame: 0 at the type, 8 where the body
    // starts, 20 in the header, 40 among the values and 95 in the fields after them.
    for (int64_t limit : {0, 8, 20, 40, 95}) {
        SCOPED_TRACE(limit);
        CCollectingStream out(limit);
        const std::vector<std::string> lines = takeLines(spectrum.writeFramed(out));
        ASSERT_FALSE(lines.empty());
        // Only the first line is compared, so the error may carry further lines after the stream's
        // own.
        EXPECT_EQ(lines.front(), "Test stream full.");
    }
}

} // namespace
} // namespace zyn
