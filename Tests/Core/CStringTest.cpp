/*
 * Checks how CString stores, widens, compares and cuts text. Most tests build a text in a chosen
 * width with filled or makeText, run one operation and compare through units, which lets 8-bit and
 * 16-bit results be held against the same expected text. The buffer tests depend on byte counts:
 * 36 bytes including the terminator fit inside the object, and a longer text gets a heap buffer
 * whose capacity is expected to the byte. Changing the inline size or the slack therefore means
 * recalculating those tables.
 */
#include "Core/CString.h"
#include "Tests/Core/CStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The width is set first because it decides how many bytes resize has to provide. The alphabet
// repeats every 26 characters, and a shorter result is a prefix of a longer one, which the growth
// tests use.
CString filled(int32_t n, bool wide)
{
    CString s;
    if (wide)
        s.widen();
    s.resize(n, false);
    for (int32_t i = 0; i < n; ++i) {
        if (wide)
            s.wchars()[i] = char16_t('a' + i % 26);
        else
            s.chars()[i] = char('a' + i % 26);
    }
    return s;
}

// --- buffer sizing ------------------------------------------------------

TEST(CStringBufferTest, TextUpTo36BytesStaysInlineLongerGetsHeapWithSlack)
{
    struct Case { bool wide; int32_t n; bool heap; int32_t capacity; };
    // The last number is the capacity in bytes, 0 while the text is inline. A new heap buffer has
    // room for n + 9 characters, terminator included: 36 + 9 = 45 bytes in 8-bit, (18 + 9) * 2 =
    // 54 in 16-bit. The inline limit is 35 + 1 bytes or (17 + 1) * 2.
    const Case cases[] = {
        {false, 0, false, 0}, {false, 35, false, 0}, {false, 36, true, 45},
        {true, 17, false, 0}, {true, 18, true, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wide " << c.wide << " n " << c.n);
        CString s = filled(c.n, c.wide);
        EXPECT_EQ(s.usesHeap(), c.heap);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.length(), c.n);
        EXPECT_EQ(c.wide ? s.wchars()[c.n] : char16_t(s.chars()[c.n]), 0);
    }
}

TEST(CStringBufferTest, GrowingOneCharacterAtATimeReallocatesOnlyPastTheSlack)
{
    CString s;
    std::vector<std::pair<int32_t, int32_t>> moves; // (length, new capacity)
    for (int32_t n = 1; n <= 60; ++n) {
        const int32_t before = s.capacity();
        s.resize(n, true);
        s.chars()[n - 1] = char('a' + (n - 1) % 26);
        if (s.capacity() != before)
            moves.emplace_back(n, s.capacity());
    }
    // A buffer of 45 bytes holds 44 characters and the terminator, so length 45 is the first that
    // has to move, to 45 + 9 = 54. The same step leads from 54 to 63, which lasts until the loop
    // ends at 60.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{36, 45}, {45, 54}, {54, 63}};
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(units(s), units(filled(60, false)));
}

TEST(CStringBufferTest, HeapBufferShrinksOnlyWhenAtLeastTwiceTheNeedAndNeverReturnsInline)
{
    struct Case { int32_t n; int32_t capacity; };
    // Each starts from a heap buffer of 100 bytes (91 characters plus 9).
    const Case cases[] = {{90, 100}, {50, 100}, {49, 50}, {40, 41}, {99, 100}, {100, 109}, {0, 1}};
    const CString original = filled(91, false);
    ASSERT_EQ(original.capacity(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CString s = original;
        ASSERT_EQ(s.capacity(), 100);
        s.resize(c.n, true);
        EXPECT_TRUE(s.usesHeap());
        EXPECT_EQ(s.capacity(), c.capacity);
        // Growing past 91 leaves the new characters unset, so only the part present before is
        // compared.
        const int32_t kept = c.n < 91 ? c.n : 91;
        EXPECT_EQ(units(s.mid(0, kept)), units(original.mid(0, kept)));
    }
    // Shrinking to length 0 leaves a heap buffer of one byte. Length 10 would fit inline, yet the
    // string takes a new heap buffer of 10 + 9 bytes.
    CString s = original;
    s.resize(0, false);
    s.resize(10, false);
    EXPECT_TRUE(s.usesHeap());
    EXPECT_EQ(s.capacity(), 19);
}

TEST(CStringBufferTest, LengthsBeyondA32BitBufferThrowAndLeaveTheStringIntact)
{
    struct Case { bool wide; int32_t n; };
    // Each length asks for more bytes than an int32_t can count. INT32_MAX - 8 would fit with its
    // terminator, but the nine characters of room push it over; 2^30 units already take 2^31
    // bytes.
    const Case cases[] = {{false, INT32_MAX}, {false, INT32_MAX - 8}, {true, 1 << 30}, {true, INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CString s = makeText("keep", c.wide);
        EXPECT_THROW(s.resize(c.n, true), std::bad_alloc);
        // The string must still be whole after the exception, so the size has to be refused before
        // the old buffer is given up.
        EXPECT_EQ(s, CString("keep"));
        EXPECT_EQ(s.length(), 4);
    }
}

// A text written into room reserved beforehand keeps the buffer, whatever its
// length and width, as long as its characters and terminator fit; one that
// does not fit leaves the string as it was.
TEST(CStringBufferTest, AssignInPlaceFillsTheRoomHeldAndRefusesWhatDoesNotFit)
{
    struct Case
    {
        int32_t reserve;
        int32_t n;
        bool wide;
        bool fits;
    };
    // No slack is asked for here, only characters plus terminator: 63 + 1 bytes or (31 + 1) * 2
    // fill 64 exactly, and one character more is refused. Reserving 0 leaves the 36 inline bytes.
    const Case cases[] = {
        {0, 35, false, true},  {0, 36, false, false},   {0, 17, true, true},    {0, 18, true, false},
        {64, 63, false, true}, {64, 64, false, false},  {64, 31, true, true},   {64, 32, true, false},
        {512, 0, false, true}, {512, 300, false, true}, {512, 255, true, true}, {512, 256, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reserve << " " << c.n << (c.wide ? " wide" : ""));
        CString s = makeText("held", false);
        s.reserveBytes(c.reserve);
        EXPECT_EQ(s, CString("held"));
        // Null marks an inline text, for which just the capacity is compared. On the heap the
        // address must stay the same too, since equal capacity alone would not rule out a new
        // buffer.
        const uint8_t* buffer = s.usesHeap() ? reinterpret_cast<const uint8_t*>(s.chars()) : nullptr;
        const int32_t capacity = s.capacity();
        const CString text = filled(c.n, c.wide);
        EXPECT_EQ(s.assignInPlace(text), c.fits);
        EXPECT_EQ(s.capacity(), capacity);
        if (buffer) {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.chars()), buffer);
        }
        if (c.fits) {
            EXPECT_EQ(units(s), units(text));
            EXPECT_EQ(s.isWide(), c.wide);
            EXPECT_EQ(s.length(), c.n);
        } else {
            EXPECT_EQ(s, CString("held"));
            EXPECT_FALSE(s.isWide());
        }
    }
}

// --- widening and narrowing ---------------------------------------------

TEST(CStringWidthTest, WidenMovesToAnExactHeapBufferOnlyWhenNeeded)
{
    // 17 characters widen to exactly 36 bytes and stay inline. With 18 the need is 38, and
    // widening takes just that, without the slack resize adds. The 40 characters below need 82
    // bytes, more than the 49 held.
    CString inlineFits = filled(17, false);
    inlineFits.widen();
    EXPECT_FALSE(inlineFits.usesHeap());
    EXPECT_EQ(units(inlineFits), units(filled(17, false)));

    CString moves = filled(18, false);
    moves.widen();
    EXPECT_TRUE(moves.isWide());
    EXPECT_EQ(moves.capacity(), 38);
    EXPECT_EQ(units(moves), units(filled(18, false)));

    CString grows = filled(40, false); // heap of 49 bytes
    grows.widen();
    EXPECT_EQ(grows.capacity(), 82);
    EXPECT_EQ(units(grows), units(filled(40, false)));
}

TEST(CStringWidthTest, WidenInPlaceSpreadsBytesWithoutSignExtension)
{
    // A narrowed 16-bit heap string has room to widen again in its own buffer.
    CString s = filled(18, true);
    // Narrowing keeps the 54 bytes, and widening again needs 38, so source and target share one
    // buffer. Spreading from front to back would overwrite characters not yet read.
    s.narrow();
    ASSERT_EQ(s.capacity(), 54);
    // Where char is signed, 0xE9 is negative, and widening it directly would give 0xFFE9 instead
    // of 0x00E9.
    s.chars()[0] = char(0xE9);
    s.chars()[17] = char(0xFF);
    s.widen();
    EXPECT_EQ(s.capacity(), 54);
    std::u16string expected = units(filled(18, false));
    expected[0] = 0x00E9;
    expected[17] = 0x00FF;
    EXPECT_EQ(units(s), expected);
    EXPECT_EQ(s.wchars()[18], 0);
}

TEST(CStringWidthTest, NarrowKeepsTheLowByteAndTheBuffer)
{
    CString s;
    // The literal is split because 'a' would otherwise continue the hex escape. The euro sign is
    // unit 0x20AC, so 0xAC is what narrowing leaves.
    s.assignUtf8("\xE2\x82\xAC" "abcdefghijklmnopqrstuvwxyz"); // 27 units: on the heap
    ASSERT_TRUE(s.isWide());
    const int32_t capacity = s.capacity();
    s.narrow();
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(s.capacity(), capacity);
    EXPECT_EQ(units(s), u"\u00AC" u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(s.chars()[27], 0);
}

TEST(CStringWidthTest, AssignTakesTheSourceWidthAppendOnlyWidens)
{
    CString wide = makeText("wide", true);
    wide.assign(CString("n\xE9"));
    EXPECT_FALSE(wide.isWide());
    EXPECT_EQ(units(wide), u"n\u00E9");

    CString narrow("x");
    narrow.assign(makeText("yz", true));
    EXPECT_TRUE(narrow.isWide());
    EXPECT_EQ(units(narrow), u"yz");

    CString target("a\xE9");
    target.append(makeText("b", true));
    EXPECT_TRUE(target.isWide());
    EXPECT_EQ(units(target), u"a\u00E9b");
    target.append(CString("\xFF"));
    EXPECT_TRUE(target.isWide());
    EXPECT_EQ(units(target), u"a\u00E9b\u00FF");

    // Appending an empty 16-bit text adds no characters but still widens the target.
    CString emptyWide;
    emptyWide.widen();
    CString widened("abc");
    widened.append(emptyWide);
    EXPECT_TRUE(widened.isWide());
    EXPECT_EQ(units(widened), u"abc");

    CString assignedC = makeText("wide", true);
    assignedC.assignCStr("c");
    EXPECT_FALSE(assignedC.isWide());
    EXPECT_EQ(units(assignedC), u"c");
}

TEST(CStringWidthTest, SelfAppendSelfAssignAndAssignFromOwnCharacters)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        // In both widths the doubled text outgrows the buffer it is read from: from 21 to 41 bytes
        // in 8-bit, and from 42 to 82 in 16-bit. The characters must therefore be copied before
        // the old buffer goes.
        CString s = filled(20, wide); // doubling moves it to the heap
        s.append(s);
        EXPECT_EQ(units(s), units(filled(20, false)) + units(filled(20, false)));
        s.assign(s);
        EXPECT_EQ(s.length(), 40);
    }
    CString s = filled(60, false);
    // The source points into the string's own buffer, so that buffer may not be freed or cut
    // before the last ten characters are taken.
    s.assignCStr(s.chars() + 50);
    EXPECT_EQ(units(s), units(filled(60, false).mid(50)));
}

TEST(CStringWidthTest, CopiesAndMovesKeepWidthAndText)
{
    const CString source = filled(30, true); // 62 bytes: heap
    CString copy(source);
    EXPECT_TRUE(copy.isWide());
    EXPECT_EQ(units(copy), units(source));
    // A copy must have a buffer of its own, or a change to one string would show in the other.
    EXPECT_NE(copy.wchars(), source.wchars());

    CString moved(std::move(copy));
    EXPECT_EQ(units(moved), units(source));
    // A moved-from string is more than merely valid: it is empty, 8-bit and ready for new text.
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(copy.isWide());
    copy.append(CString("reuse"));
    EXPECT_EQ(units(copy), u"reuse");

    CString target("old");
    target = std::move(moved);
    EXPECT_EQ(units(target), units(source));
    // This text is short enough to be inline, so there is no heap buffer to hand over and the
    // characters themselves have to move, into a target that holds a heap buffer.
    CString small = makeText("short", true);
    target = std::move(small);
    EXPECT_EQ(units(target), u"short");
    EXPECT_TRUE(target.isWide());
}

TEST(CStringWidthTest, SharedEmptyStringIsEmptyAnd8Bit)
{
    const CString& e = CString::emptyString();
    EXPECT_TRUE(e.isEmpty());
    EXPECT_FALSE(e.isWide());
    EXPECT_EQ(e.chars()[0], 0);
    EXPECT_FALSE(CString(e).isWide());
}

// --- comparison and search ----------------------------------------------

TEST(CStringCompareTest, ComparesUnsignedCodeUnitsAcrossWidths)
{
    struct Case { const char* a; bool aWide; const char* b; bool bWide; int32_t expected; };
    // The result is exactly -1, 0 or 1, and a prefix sorts before the longer text. 0xE9 comes
    // after 'a' because units compare unsigned; as a signed char it would come before.
    const Case cases[] = {
        {"b", false, "a", true, 1},
        {"ab", false, "abc", false, -1},
        {"abc", true, "ab", false, 1},
        {"abc", false, "abc", true, 0},
        {"\xE9", false, "\xE9", true, 0},
        {"\xE9", false, "a", false, 1},
        {"a", true, "\xE9", false, -1},
        {"", false, "", true, 0},
        {"", true, "a", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        const CString a = makeText(c.a, c.aWide);
        const CString b = makeText(c.b, c.bWide);
        EXPECT_EQ(CString::compare(a, b), c.expected);
        // Swapping the operands must flip the sign, which also runs each mixed pair with the
        // widths the other way round.
        EXPECT_EQ(CString::compare(b, a), -c.expected);
        EXPECT_EQ(a.equals(c.b), c.expected == 0);
    }
    CString above255;
    above255.assignUtf8("\xC4\x80"); // U+0100
    // Comparing low bytes would see 0x00 against 0xFF and give the opposite result.
    EXPECT_EQ(CString::compare(above255, CString("\xFF")), 1);
    EXPECT_FALSE(above255.equals("\x01")); // the low byte alone is no match
    // A null pointer counts as an empty text.
    EXPECT_TRUE(CString().equals(nullptr));
}

TEST(CStringSearchTest, FindComparesTheLowByteFromTheStart)
{
    struct Case { const char* text; int32_t ch; int32_t start; int32_t expected; };
    // The character is cut to its low byte, so 0x141 finds 'A' (0x41) at index 1. A negative start
    // counts as 0, a start at the length finds nothing, and searching for 0 does not report the
    // terminator.
    const Case cases[] = {
        {"a.b.c", '.', 2, 3}, {"a.b.c", '.', 5, -1}, {"a.b.c", '.', 4, -1}, {"a.b.c", '.', 0, 1},
        {"abc", 'c', -3, 2},  {"aAb", 0x141, 0, 1},  {"abc", 0, 0, -1},      {"", 'a', 0, -1},
        {"x\xE9", 0xE9, 0, 1},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " " << c.ch << " from " << c.start << " wide " << wide);
            EXPECT_EQ(makeText(c.text, wide).find(c.ch, c.start), c.expected);
        }
    }
}

// --- parts --------------------------------------------------------------

TEST(CStringPartsTest, MidClampsTheCountAndKeepsTheWidth)
{
    struct Case { int32_t index; int32_t count; const char16_t* expected; };
    // A count of -1 means the rest of the text, while -2 gives nothing. A negative index becomes 0
    // without shortening the count, so (-2, 2) is "he". With INT32_MAX, adding index and count
    // would overflow, so the count has to be limited against what remains.
    const Case cases[] = {
        {1, 3, u"ell"}, {3, -1, u"lo"}, {4, 10, u"o"}, {5, 1, u""}, {7, -1, u""},
        {0, 0, u""},    {2, -2, u""},   {0, 5, u"hello"}, {-2, 2, u"he"},
        {1, INT32_MAX, u"ello"},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.index << "," << c.count << " wide " << wide);
            const CString part = makeText("hello", wide).mid(c.index, c.count);
            EXPECT_EQ(units(part), c.expected);
            // An empty part is 8-bit even when cut from a 16-bit text; trim and split follow the
            // same rule.
            EXPECT_EQ(part.isWide(), wide && !part.isEmpty());
        }
    }
}

TEST(CStringPartsTest, TrimDropsBlanksAtBothEnds)
{
    struct Case { const char* text; const char16_t* expected; };
    // Blanks are space, tab, carriage return and line feed. A vertical tab is not one of them, so
    // it stops the trimming and the space before it stays.
    const Case cases[] = {
        {" \ta b\r\n", u"a b"}, {"\t", u""}, {"", u""}, {"x", u"x"}, {"\n\r x", u"x"},
        {"x \v", u"x \v"},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " wide " << wide);
            const CString trimmed = makeText(c.text, wide).trim();
            EXPECT_EQ(units(trimmed), c.expected);
            EXPECT_EQ(trimmed.isWide(), wide && !trimmed.isEmpty());
        }
    }
}

// An owning array in the shape the framework's pointer arrays have.
struct PartList
{
    std::vector<std::unique_ptr<CString>> items;
    void clear() { items.clear(); }
    // Takes ownership of the part, so split has to hand over objects made with new.
    void add(CString* part) { items.emplace_back(part); }
};

TEST(CStringPartsTest, SplitKeepsOrDropsEmptyParts)
{
    struct Case { const char* text; bool skipEmpty; std::vector<std::u16string> expected; };
    // A text with n separators gives n + 1 parts, so "," gives two empty ones; the empty text is
    // the exception and gives none. Skipping drops empty parts at the ends as well as in the
    // middle.
    const std::vector<Case> cases = {
        {"a,,b", false, {u"a", u"", u"b"}},
        {"a,,b", true, {u"a", u"b"}},
        {",a,", false, {u"", u"a", u""}},
        {",a,", true, {u"a"}},
        {"", false, {}},
        {",", false, {u"", u""}},
        {",", true, {}},
        {"abc", false, {u"abc"}},
        {"a,b,", false, {u"a", u"b", u""}},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " skip " << c.skipEmpty << " wide " << wide);
            PartList parts;
            // This leftover must be gone afterwards, which shows that split clears the target
            // before adding.
            parts.add(new CString("stale"));
            makeText(c.text, wide).split(parts, u',', c.skipEmpty);
            std::vector<std::u16string> got;
            for (const auto& part : parts.items) {
                got.push_back(units(*part));
                EXPECT_EQ(part->isWide(), wide && !part->isEmpty());
            }
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST(CStringPartsTest, SplitComparesTheWholeUnit)
{
    CString s;
    // C4 AC encodes U+012C. Unlike find, which looks at the low byte 0x2C, split must not take
    // this character for a comma.
    s.assignUtf8("a\xC4\xAC" "b,c"); // U+012C, whose low byte is ','
    PartList parts;
    s.split(parts, u',', true);
    ASSERT_EQ(parts.items.size(), 2u);
    EXPECT_EQ(units(*parts.items[0]), u"a\u012Cb");
    EXPECT_EQ(units(*parts.items[1]), u"c");
}

} // namespace
} // namespace zyn
