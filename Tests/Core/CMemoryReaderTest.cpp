/*
 * Exercises a stream reader over a fixed array of ten bytes: reading, skipping, seeking and the
 * messages of refused calls. A table of failing operations, each with its own start position,
 * checks that a refused call names its values and leaves the position where it was. Two tiny
 * readers at the end cover errors that pass through the base stream and a negative size.
 */
#include "Tests/Core/CStreamTestSupport.h"

#include "Core/CMemoryReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace zyn {
namespace {

// Ten bytes on the heap, so that any access past them is caught by the sanitizer.
class CMemoryReaderTest : public ::testing::Test
{
protected:
    // Must stay declared before the reader, which takes its address and size; members are
    // initialized in the order of their declaration.
    Bytes m_data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CMemoryReader m_reader{m_data.data(), int32_t(m_data.size())};

    uint64_t position()
    {
        uint64_t p = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_EQ(m_reader.getPosition(p), nullptr);
        return p;
    }
};

TEST_F(CMemoryReaderTest, ReadingToTheEndLeavesNoDataPointer)
{
    uint8_t out[10] = {};
    EXPECT_EQ(m_reader.getDataPtr(), m_data.data());
    ASSERT_EQ(m_reader.consume(3), nullptr);
    EXPECT_EQ(m_reader.getDataPtr(), m_data.data() + 3);
    // 3 skipped and 7 read make 10, the end. There the data pointer is null although the position
    // is valid, and reading zero bytes still succeeds.
    ASSERT_EQ(m_reader.read(out, 7), nullptr);
    EXPECT_EQ(out[6], 9);
    EXPECT_EQ(m_reader.getDataPtr(), nullptr);
    ASSERT_EQ(m_reader.read(out, 0), nullptr);

    int32_t count = 5;
    ASSERT_EQ(m_reader.readStreamed(out, count), nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(m_reader.setPosition(6), nullptr);
    // Four bytes are left from position 6, so the request for five is cut to four and succeeds.
    // read() would refuse the same request.
    count = 5;
    ASSERT_EQ(m_reader.readStreamed(out, count), nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(out[3], 9);
    uint64_t size = 0;
    EXPECT_EQ(m_reader.getSize(size), nullptr);
    EXPECT_EQ(size, 10u);
}

struct FailureCase
{
    const char* name;
    int32_t start;
    // A null result would mean success; each case in the table has to return an error.
    std::function<CError*(CMemoryReader&)> operation;
    const char* message;
};

TEST_F(CMemoryReaderTest, FailuresNameTheirValuesAndKeepThePosition)
{
    // Static, so that the lambdas can use it without a capture. The huge counts must be refused
    // before anything is copied, as there is room for just 16 bytes.
    static uint8_t sink[16];
    // Some values are chosen to defeat careless arithmetic. 8 + INT32_MAX overflows 32 bits, so
    // the count must be compared with the bytes left. The position 4294967298 would become a valid
    // 2 if it were cut to 32 bits, and -1 arrives as the largest unsigned 64-bit number.
    const FailureCase cases[] = {
        {"read past the end", 8, [](CMemoryReader& r) { return r.read(sink, 5); },
         "Premature end of memory resource while reading (pos 8, count 5, size 10)."},
        {"read that would wrap", 8, [](CMemoryReader& r) { return r.read(sink, INT32_MAX); },
         "Premature end of memory resource while reading (pos 8, count 2147483647, size 10)."},
        {"read negative", 2, [](CMemoryReader& r) { return r.read(sink, -1); },
         "Invalid count -1 while reading memory resource (pos 2, size 10)."},
        {"consume past the end", 8, [](CMemoryReader& r) { return r.consume(3); },
         "Premature end of memory resource while consuming (pos 8, count 3, size 10)."},
        {"consume that would wrap", 8, [](CMemoryReader& r) { return r.consume(INT32_MAX); },
         "Premature end of memory resource while consuming (pos 8, count 2147483647, size 10)."},
        {"consume negative", 8, [](CMemoryReader& r) { return r.consume(INT32_MIN); },
         "Invalid count -2147483648 while consuming memory resource (pos 8, size 10)."},
        {"readStreamed negative", 8,
         [](CMemoryReader& r) {
             // readStreamed() takes its count by reference, so a literal will not do.
             int32_t n = -4;
             return r.readStreamed(sink, n);
         },
         "Invalid count -4 while reading memory resource (pos 8, size 10)."},
        {"seek one past the size", 3, [](CMemoryReader& r) { return r.setPosition(11); },
         "Positioning beyond memory resource end (newpos 11, size 10)."},
        {"seek beyond 32 bits", 3, [](CMemoryReader& r) { return r.setPosition((uint64_t(1) << 32) + 2); },
         "Positioning beyond memory resource end (newpos 4294967298, size 10)."},
        {"seek negative", 3, [](CMemoryReader& r) { return r.setPosition(uint64_t(-1)); },
         "Positioning beyond memory resource end (newpos 18446744073709551615, size 10)."},
    };
    for (const FailureCase& c : cases) {
        // Each case sets its own start, so no case depends on where the last one stopped.
        ASSERT_EQ(m_reader.setPosition(uint64_t(c.start)), nullptr);
        const std::vector<std::string> lines = takeLines(c.operation(m_reader));
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.message) << c.name;
        EXPECT_EQ(lines[1].rfind("Sources/Core/CMemoryReader( ", 0), 0u) << c.name;
        EXPECT_EQ(position(), uint64_t(c.start)) << c.name;
    }
    // A position equal to the size is allowed; the table shows that 11 is the first one refused.
    ASSERT_EQ(m_reader.setPosition(10), nullptr);
}

TEST(CMemoryReaderEdgeTest, ForwardedFailuresGainALocationLine)
{
    const uint8_t two[2] = {1, 2};
    CMemoryReader reader(two, 2);
    // Four bytes are needed and two are there. The reader reports the error with its own location,
    // and the input stream adds a second one as it passes the error on, which makes three lines.
    int32_t value = 0;
    const std::vector<std::string> lines = takeLines(reader.readInt(value));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("Sources/Core/CMemoryReader( ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Sources/Core/CInputStream( ", 0), 0u);

    // A negative size is treated as zero, so no byte of the array can be reached.
    CMemoryReader negative(two, -5);
    uint64_t size = 1;
    ASSERT_EQ(negative.getSize(size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(negative.getDataPtr(), nullptr);
}

} // namespace
} // namespace zyn
