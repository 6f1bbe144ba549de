/*
 * Checks the exact bytes that strings, integers and doubles take in a stream, and how reading
 * turns them back. Writing tests fill a CMemoryWriteBuffer and fetch its content with bytesOf;
 * reading tests run a CMemoryReader over hand-made bytes and compare text, width, position and
 * error message. A string is stored as a 4-byte little-endian count of bytes followed by UTF-8.
 * takeMessage deletes the error it is given and returns an empty text for success, so one
 * comparison covers both outcomes.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Core/CStringTestSupport.h"

#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zyn {
namespace {

// The width has to be set before the resize, since it decides which of the two buffers the loop
// may write. Setting units by index lets a zero inside the text survive. In 8-bit form the high
// byte is cut off, so callers pass units up to 0xFF there.
CString fromUnits(const std::u16string& units, bool wide)
{
    CString s;
    if (wide)
        s.widen();
    s.resize(int32_t(units.size()), false);
    for (size_t i = 0; i < units.size(); ++i) {
        if (wide)
            s.wchars()[i] = units[i];
        else
            s.chars()[i] = char(units[i]);
    }
    return s;
}

struct ReadStringCase
{
    const char* name;
    Bytes bytes; // count first
    std::u16string expected;
    bool wide;
    // Counted in bytes from the start, including the 4-byte count. A read refused for its length
    // stays behind the count, at 4; one that cannot even get the count stays at 0.
    uint64_t position; // after the read
    const char* error;  // message line, or nullptr
};

TEST(CStreamEncodingTest, ReadStringDecodesCountedUtf8)
{
    // Worked values: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC, which needs 16 bits and widens
    // the text. C1 81 gives 0x40 + 0x01 = 'A' although one byte would do. F0 9F 98 80 is U+1F600,
    // of which the low 16 bits 0xF600 remain. The count 01 F0 00 00 is 61441, one above the limit.
    // A count with the top bit set is negative as a signed number and yields an empty text without
    // an error.
    const ReadStringCase cases[] = {
        {"empty", {0, 0, 0, 0}, u"", false, 4, nullptr},
        {"zero ends the text", {3, 0, 0, 0, 0x41, 0x00, 0x42}, u"A", false, 7, nullptr},
        {"two bytes to 8-bit", {2, 0, 0, 0, 0xC3, 0xA9}, u"\u00E9", false, 6, nullptr},
        {"three bytes widen", {3, 0, 0, 0, 0xE2, 0x82, 0xAC}, u"\u20AC", true, 7, nullptr},
        {"widen after ASCII", {4, 0, 0, 0, 0x41, 0xE2, 0x82, 0xAC}, u"A\u20AC", true, 8, nullptr},
        {"cut sequence at the end", {3, 0, 0, 0, 0x41, 0xE2, 0x82}, u"A", false, 7, nullptr},
        {"stray bytes skipped", {4, 0, 0, 0, 0x80, 0x41, 0xBF, 0xF8}, u"A", false, 8, nullptr},
        {"overlong accepted", {2, 0, 0, 0, 0xC1, 0x81}, u"A", false, 6, nullptr},
        {"beyond the plane keeps low bits", {4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}, u"\uF600", true, 8, nullptr},
        {"top bit: empty", {0, 0, 0, 0x80, 0x41}, u"", false, 4, nullptr},
        {"minus one: empty", {0xFF, 0xFF, 0xFF, 0xFF}, u"", false, 4, nullptr},
        {"too long", {0x01, 0xF0, 0, 0}, u"", false, 4, "String length 61441 too long in readString()."},
        {"count beyond data", {5, 0, 0, 0, 0x41}, u"", false, 4,
         "Premature end of memory resource while reading (pos 4, count 5, size 5)."},
        {"short count", {1, 0}, u"", false, 0, "Premature end of memory resource while reading (pos 0, count 4, size 2)."},
    };
    for (const ReadStringCase& c : cases) {
        CMemoryReader reader(c.bytes.data(), int32_t(c.bytes.size()));
        // Starting from a long text proves that every case replaces the old content, including the
        // refused reads, which must leave the string empty.
        CString text("old text that is long enough for the heap");
        const std::string error = takeMessage(reader.readString(text));
        EXPECT_EQ(error, c.error ? c.error : "") << c.name;
        EXPECT_EQ(units(text), c.expected) << c.name;
        EXPECT_EQ(text.isWide(), c.wide) << c.name;
        uint64_t position = 0;
        ASSERT_EQ(reader.getPosition(position), nullptr) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(CStreamEncodingTest, ReadStringAcceptsTheLongestCountAndKeepsAWideTarget)
{
    // 0xF000 is 61440, the largest count accepted; the table above has 61441 refused.
    Bytes bytes = {0x00, 0xF0, 0x00, 0x00};
    bytes.resize(4 + 61440, 'a');
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    CString text;
    ASSERT_EQ(reader.readString(text), nullptr);
    EXPECT_EQ(text.length(), 61440);
    EXPECT_FALSE(text.isWide());

    const Bytes ascii = {2, 0, 0, 0, 'h', 'i'};
    CMemoryReader second(ascii.data(), int32_t(ascii.size()));
    // A target that is already 16-bit keeps its width even for plain ASCII, whereas the 8-bit
    // target in the table widens only when a character needs it.
    CString wide = makeText("", true);
    ASSERT_EQ(second.readString(wide), nullptr);
    EXPECT_TRUE(wide.isWide());
    EXPECT_EQ(units(wide), u"hi");
}

struct WriteStringCase
{
    const char* name;
    std::u16string text;
    bool wide;
    Bytes expected;
};

TEST(CStreamEncodingTest, WriteStringEncodesUtf8WithItsByteCount)
{
    // The count is in bytes, not characters: U+07FF takes two, U+0800 and U+FFFF three each, so 8
    // in total. Both halves of a surrogate pair vanish and are not counted. The literal is split
    // before "B" because that letter would otherwise continue the hex escape, and the embedded
    // zero needs the explicit length 3 to get into the string at all.
    const WriteStringCase cases[] = {
        {"empty", u"", false, {0, 0, 0, 0}},
        {"8-bit high byte", u"\u00E9", false, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"same text 16-bit", u"\u00E9", true, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"surrogates dropped", u"A\xD83D\xDE00" u"B", true, {2, 0, 0, 0, 0x41, 0x42}},
        {"two and three byte limits", u"\u07FF\u0800\uFFFF", true, {8, 0, 0, 0, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {"embedded zero ends", std::u16string(u"a\0b", 3), false, {1, 0, 0, 0, 0x61}},
    };
    for (const WriteStringCase& c : cases) {
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeString(fromUnits(c.text, c.wide)), nullptr) << c.name;
        EXPECT_EQ(bytesOf(buffer), c.expected) << c.name;
    }
}

// The end of a text, as a parameter's state names it without the
// registry's prefix: counted and encoded from the given unit on.
TEST(CStreamEncodingTest, WriteStringFromAUnitWritesTheEnd)
{
    struct Case
    {
        const char* name;
        bool wide;
        int32_t from;
        Bytes expected;
    };
    // The start is an index in units, not bytes. From unit 1 of the four-unit text remain 'a', the
    // euro sign and 'b', which is 1 + 3 + 1 = 5 bytes. A start at or past the end writes a count
    // of 0 and is no error.
    const Case cases[] = {
        {"8-bit tail", false, 2, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"16-bit tail", true, 1, {5, 0, 0, 0, 0x61, 0xE2, 0x82, 0xAC, 0x62}},
        {"from the end", true, 4, {0, 0, 0, 0}},
        {"beyond the end", false, 9, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::u16string text = c.wide ? u"xa\u20ACb" : u"xy\u00E9";
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeString(fromUnits(text, c.wide), c.from), nullptr) << c.name;
        EXPECT_EQ(bytesOf(buffer), c.expected) << c.name;
    }
}

TEST(CStreamEncodingTest, WriteTextWithTerminator)
{
    CMemoryWriteBuffer buffer;
    // Unlike writeString, this puts no count in front; the zero byte is the sole mark of the end.
    ASSERT_EQ(buffer.writeText(CString("ab"), true), nullptr);
    EXPECT_EQ(bytesOf(buffer), (Bytes{0x61, 0x62, 0x00}));
}

TEST(CStreamEncodingTest, LongStringsRoundTripAcrossTheStagingArea)
{
    // Multi-byte characters at every offset of the 128-byte staging area.
    std::u16string text;
    // Three neighbouring characters take 1 + 2 + 3 = 6 bytes. 128 is no multiple of 6, so in the
    // 16-bit text the 128-byte marks cut the cycle at changing places: 128 leaves 2, inside the
    // two-byte character, and 256 leaves 4, inside the three-byte one.
    for (int i = 0; i < 700; ++i)
        text += char16_t(i % 3 == 0 ? u'x' : i % 3 == 1 ? u'\u00E9' : u'\u20AC');
    for (bool wide : {false, true}) {
        std::u16string source = text;
        // The euro sign does not fit in 8 bits; fromUnits would cut it to 0xAC and the comparison
        // with the source would fail.
        if (!wide)
            for (char16_t& u : source)
                if (u > 0xFF)
                    u = u'y';
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeString(fromUnits(source, wide)), nullptr);
        const Bytes bytes = bytesOf(buffer);
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        CString back;
        ASSERT_EQ(reader.readString(back), nullptr);
        EXPECT_EQ(units(back), source);
        // A null data pointer means nothing is left, so the count matched the bytes written.
        EXPECT_EQ(reader.getDataPtr(), nullptr);
    }
}

TEST(CStreamEncodingTest, IntegersAndDoublesAreLittleEndian)
{
    CMemoryWriteBuffer buffer;
    ASSERT_EQ(buffer.writeInt(0x12345678), nullptr);
    // Written as an unsigned pattern and read back below as a signed -2.
    ASSERT_EQ(buffer.writeInt(0xFFFFFFFE), nullptr);
    ASSERT_EQ(buffer.writeDouble(1.0), nullptr);
    ASSERT_EQ(buffer.writeDouble(-0.0), nullptr);
    ASSERT_EQ(buffer.writeDouble(std::numeric_limits<double>::quiet_NaN()), nullptr);
    const Bytes bytes = bytesOf(buffer);
    // The first 24 bytes are two integers and two doubles, 4 + 4 + 8 + 8. The NaN is left out, as
    // its exact bits are not the point; isnan checks it below.
    const Bytes head(bytes.begin(), bytes.begin() + 24);
    EXPECT_EQ(head, (Bytes{0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x80}));

    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    uint32_t u = 0;
    int32_t i = 0;
    double a = 0, b = 0, c = 0;
    ASSERT_EQ(reader.readInt(u), nullptr);
    ASSERT_EQ(reader.readInt(i), nullptr);
    ASSERT_EQ(reader.readDouble(a), nullptr);
    ASSERT_EQ(reader.readDouble(b), nullptr);
    ASSERT_EQ(reader.readDouble(c), nullptr);
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(a, 1.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(b));
    EXPECT_TRUE(std::isnan(c));
    double d = 0;
    EXPECT_EQ(takeMessage(reader.readDouble(d)), "Premature end of memory resource while reading (pos 32, count 8, size 32).");
}

TEST(CStreamEncodingTest, SkipBlockRefusesNegativeCounts)
{
    // Skipping the first record passes 4 + 3 bytes and stops at 7. The next count is -1, which
    // must not move the reader backwards.
    const Bytes bytes = {3, 0, 0, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 9};
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(reader.skipBlock(), nullptr);
    uint64_t position = 0;
    ASSERT_EQ(reader.getPosition(position), nullptr);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(takeMessage(reader.skipBlock()), "Invalid block size -1 in skipBlock().");
}

} // namespace
} // namespace zyn
