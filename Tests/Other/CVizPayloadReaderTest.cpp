/*
 * Checks how visualisation data and export slot names are decoded from bytes, both whole and
 * damaged. Each test builds a payload by hand, runs the reader over it in memory and compares the
 * error text as well as what was delivered. Visualisation data is a stream time followed by items,
 * each a count, a name and that many framed records, up to a zero count. Slot names are a count
 * followed by pairs of number and name.
 */
#include "Other/CVizPayloadReader.h"

#include "Other/CAudioVizData.h"
#include "Other/CAudioVizDataInfo.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CAudioVizDataRGB.h"
#include "Other/CAudioVizDataSpectrum.h"

#include "Tests/Other/CVizTestBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CBytes;

// Keeps what the reader hands over, in order.
class CRecordingSink : public CVizPayloadReader::CRecordSink
{
public:
    // Copies of the record's values, since the record is gone once onRecord returns. The times are
    // compared exactly, which works because values such as 0.5 and 1.5 have exact binary forms.
    struct Seen
    {
        std::string source;
        uint32_t type;
        double time;
        double streamTime;
        bool operator==(const Seen&) const = default;
    };

    void onStreamTime(double streamTime) override { times.push_back(streamTime); }
    void onRecord(const CString& source, CAudioVizData* record, double streamTime) override
    {
        // The sink owns each record it is given; this frees it on return, even if push_back
        // throws.
        std::unique_ptr<CAudioVizData> owned(record);
        seen.push_back({narrowText(source), record->type(), record->time, streamTime});
    }

    std::vector<double> times;
    std::vector<Seen> seen;
};

// Found by the test framework through the namespace of Seen, so it has to stay in that namespace.
// Without it a failed comparison would not print readable fields.
void PrintTo(const CRecordingSink::Seen& s, std::ostream* os)
{
    *os << "{" << s.source << " type " << s.type << " t " << s.time << " at " << s.streamTime << "}";
}

Bytes frameOf(const CAudioVizData& record, double time)
{
    // Changes the caller's record despite the const reference, which is allowed only while the
    // object passed in is not itself const. The record can be used again with another time, since
    // the returned bytes are a copy.
    const_cast<CAudioVizData&>(record).time = time;
    CCollectingStream out;
    EXPECT_EQ(takeMessage(record.writeFramed(out)), "");
    return out.bytes;
}

// Returns the error text, empty on success. The sink keeps what it received before a failure, so
// callers can check both.
std::string readViz(const Bytes& payload, CRecordingSink& sink)
{
    CMemoryReader in(payload.data(), int32_t(payload.size()));
    return takeMessage(CVizPayloadReader::readVizData(in, sink));
}

TEST(CVizPayloadReaderTest, VizDataHandsOverEveryRecordOfAKnownTypeInOrder)
{
    CAudioVizDataMeter meter;
    CAudioVizDataRGB rgb;
    CAudioVizDataInfo info;
    CAudioVizDataSpectrum spectrum;
    // The type 2 frame does not appear in the expected list: its 12 bytes are passed over by the
    // size in its header, so the spectrum record behind it is still read from the right position.
    // "nothing" has no records and leaves no trace either.
    const Bytes payload = CBytes()
                              .f64bits(test::kF64_2)
                              .u32(2)
                              .str("levels")
                              .append(frameOf(meter, 1.0))
                              .append(frameOf(rgb, 1.5))
                              // Top bit set: the name only.
                              .u32(0x80000000)
                              .str("nothing")
                              .u32(3)
                              .str("mixed")
                              .append(frameOf(info, 0.5))
                              .frame(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                              .append(frameOf(spectrum, 3.0))
                              .u32(0)
                              .bytes;
    CRecordingSink sink;
    EXPECT_EQ(readViz(payload, sink), "");
    EXPECT_EQ(sink.times, std::vector<double>{2.0});
    const std::vector<CRecordingSink::Seen> expected = {
        {"levels", CAudioVizData::kMeter, 1.0, 2.0},
        {"levels", CAudioVizData::kRGB, 1.5, 2.0},
        {"mixed", CAudioVizData::kInfo, 0.5, 2.0},
        {"mixed", CAudioVizData::kSpectrum, 3.0, 2.0},
    };
    EXPECT_EQ(sink.seen, expected);
}

TEST(CVizPayloadReaderTest, AnEmptyAnswerCarriesTheStreamTimeOnly)
{
    CRecordingSink sink;
    EXPECT_EQ(readViz(CBytes().f64bits(test::kF64_1_5).u32(0).bytes, sink), "");
    EXPECT_EQ(sink.times, std::vector<double>{1.5});
    EXPECT_TRUE(sink.seen.empty());
}

// Records read before a failure have been handed over; a count the payload
// cannot hold is refused before anything of its item is read.
TEST(CVizPayloadReaderTest, DamagedVizDataFailsAfterTheRecordsBeforeIt)
{
    CAudioVizDataMeter meter;
    // These are 57 bytes: 4 for the count, 5 for the name with its length, 48 for the meter frame.
    // After the 8-byte stream time the next count is therefore due at position 65.
    const Bytes first = CBytes().u32(1).str("a").append(frameOf(meter, 1.0)).bytes;
    const Bytes meterFrame = frameOf(meter, 2.0);
    // In the cut item the count and name end at 74, the meter frame at 122 and the next type at
    // 126, where one byte is left of the four-byte size. A count of 1000 needs at least 8 bytes
    // per record for type and size, 8000 in all, but only the last 4 remain after the name.
    // 0x7FFFFFFF is the largest count without the top bit and gets an error of its own.
    const struct
    {
        const char* name;
        Bytes payload;
        std::string message;
        size_t delivered;
    } cases[] = {
        {"no stream time", CBytes().raw({0, 0, 0}).bytes,
         "Premature end of memory resource while reading (pos 0, count 8, size 3).", 0},
        {"no end marker", CBytes().f64bits(0).append(first).bytes,
         "Premature end of memory resource while reading (pos 65, count 4, size 65).", 1},
        {"cut inside an item",
         CBytes().f64bits(0).append(first).u32(2).str("b").append(meterFrame).raw({0, 0, 0, 0, 40}).bytes,
         "Premature end of memory resource while reading (pos 126, count 4, size 127).", 2},
        {"count beyond the payload", CBytes().f64bits(0).append(first).u32(1000).str("b").u32(0).bytes,
         "Invalid block size 8000 (4 bytes left in the stream).", 1},
        {"count of a quarter billion records",
         CBytes().f64bits(0).append(first).u32(0x7FFFFFFF).str("b").u32(0).bytes,
         "Invalid entry count 2147483647 in visualisation data.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingSink sink;
        EXPECT_EQ(readViz(c.payload, sink), c.message);
        EXPECT_EQ(sink.seen.size(), c.delivered);
    }
}

// Copies into an ordered map, so the comparison does not depend on the order in which the source
// is walked.
std::map<int32_t, std::string> namesOf(const CIntMap<CString>& names)
{
    std::map<int32_t, std::string> out;
    for (auto* n = names.begin(); n; n = names.next(n))
        out[n->key] = narrowText(n->value);
    return out;
}

TEST(CVizPayloadReaderTest, ExportSlotNamesReplaceTheSetAndARepeatedNumberKeepsTheLastName)
{
    const struct
    {
        const char* name;
        Bytes payload;
        std::map<int32_t, std::string> expected;
    } cases[] = {
        {"two names", CBytes().u32(2).u32(0).str("1: A (1)|color=0").u32(3).str("4: B (2)|color=-2").bytes,
         {{0, "1: A (1)|color=0"}, {3, "4: B (2)|color=-2"}}},
        {"repeated number", CBytes().u32(2).u32(5).str("first").u32(5).str("second").bytes, {{5, "second"}}},
        {"none", CBytes().u32(0).bytes, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntMap<CString> names;
        // An entry that is in none of the payloads: it must be gone afterwards, even when the
        // payload holds no names.
        names.findOrInsert(9)->value = "old";
        CMemoryReader in(c.payload.data(), int32_t(c.payload.size()));
        EXPECT_EQ(takeMessage(CVizPayloadReader::readExportSlotNames(in, names)), "");
        EXPECT_EQ(namesOf(names), c.expected);
    }
}

TEST(CVizPayloadReaderTest, DamagedExportSlotNamesLeaveTheSetUntouchedOrAsFarAsRead)
{
    // Three entries need at least 8 bytes each for number and length, 24 in all, but 9 are left;
    // this is found before the set is cleared, so entry 9 survives. In the last case the count
    // fits (16 of 18 bytes), so the old entry goes and entry 0 is stored. The second name then
    // needs 2 bytes at position 21 of 22, and number 1 is not added.
    const struct
    {
        const char* name;
        Bytes payload;
        std::string message;
        std::map<int32_t, std::string> expected;
    } cases[] = {
        {"no count", CBytes().raw({1}).bytes,
         "Premature end of memory resource while reading (pos 0, count 4, size 1).", {{9, "old"}}},
        {"count beyond the payload", CBytes().u32(3).u32(0).str("a").bytes,
         "Invalid block size 24 (9 bytes left in the stream).", {{9, "old"}}},
        {"cut inside the entries", CBytes().u32(2).u32(0).str("a").u32(1).u32(2).raw({0x62}).bytes,
         "Premature end of memory resource while reading (pos 21, count 2, size 22).", {{0, "a"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntMap<CString> names;
        names.findOrInsert(9)->value = "old";
        CMemoryReader in(c.payload.data(), int32_t(c.payload.size()));
        EXPECT_EQ(takeMessage(CVizPayloadReader::readExportSlotNames(in, names)), c.message);
        EXPECT_EQ(namesOf(names), c.expected);
    }
}

} // namespace
} // namespace zyn
