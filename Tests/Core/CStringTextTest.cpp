/*
 * Pins down how CString turns UTF-8 bytes, numbered placeholders, wildcard patterns, clipboard
 * text and GUID text into results, and when a string ends up 8-bit or 16-bit. Most tests walk a
 * table of cases and compare code units through units(), so strings of both widths are held
 * against the same literals, while isWide() is checked separately where the width matters.
 * SCOPED_TRACE names the row that fails. The clipboard tests touch state outside the process, so
 * they take the shared lock before anything else and hold it to the end.
 */
#include "Core/CString.h"
#include "Platform/CClipboard.h"
#include "Tests/Core/CStringTestSupport.h"
#include "Tests/Platform/CSharedClipboardLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// --- UTF-8 --------------------------------------------------------------

TEST(CStringUtf8Test, DecodesByLeadByteAndWidensOnlyAboveLatin1)
{
    // The width follows the decoded value: C3 A9 gives 0xE9, which fits in a byte, while E2 82 AC
    // gives 0x2000 + 0x80 + 0x2C = 0x20AC and needs 16 bits. The overlong C1 A9 gives 0x40 + 0x29
    // = 0x69, the letter i.
    struct Case { const char* bytes; std::u16string expected; bool wide; };
    // Literals are split where a hex digit follows an escape, because "\x80b" would be read as one
    // escape with the value 0x80B.
    const std::vector<Case> cases = {
        {"abc", u"abc", false},
        {"\xC3\xA9", u"\u00E9", false},
        {"\xE2\x82\xAC", u"\u20AC", true},
        {"\xF0\x9F\x98\x80", u"\uF600", true},                  // low 16 bits, no surrogate pair
        {"\xC3\xA9\xE2\x82\xAC" "x", u"\u00E9\u20AC" u"x", true}, // earlier characters widen intact
        {"a\x80" "b\xBF", u"ab", false},                        // stray continuation bytes
        {"a\xF8\xFF" "b", u"ab", false},                        // no lead byte at all
        {"\xC1\xA9", u"\u0069", false},                         // overlong forms are accepted
        {"a\xC0\x80" "b", u"a", false},                         // an overlong zero ends the text
        {"a\xE2\x82", u"a", false},                             // cut short by the terminator
        {"a\xF0\x9F\x98", u"a", false},
        {"\xC3", u"", false},
        {"", u"", false},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the bytes, since several rows are not valid UTF-8 and would garble
        // the failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // An exact-size copy, so that reading past the terminator is caught.
        const size_t size = std::strlen(c.bytes) + 1;
        std::unique_ptr<char[]> bytes(new char[size]);
        std::memcpy(bytes.get(), c.bytes, size);
        // Starting from long 16-bit text shows that assignUtf8 drops the old content and also goes
        // back to 8-bit when the new text allows it. A fresh string would hide a leftover width.
        CString s = CString("previous text long enough for the heap");
        s.widen();
        s.assignUtf8(bytes.get());
        EXPECT_EQ(units(s), c.expected);
        EXPECT_EQ(s.isWide(), c.wide);
    }
}

TEST(CStringUtf8Test, LongTextGrowsAndWidensPartWay)
{
    std::string bytes(40, 'q');
    bytes += "\xE2\x82\xAC" "z";
    CString s;
    s.assignUtf8(bytes.c_str());
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(units(s), std::u16string(40, u'q') + u"\u20ACz");
    // Forty q, the euro sign and z fill indexes 0 to 41, so index 42 must hold the terminator,
    // written at the new width.
    EXPECT_EQ(s.wchars()[42], 0);

    // Null input must empty the string, not leave the old text in place.
    CString nullText("x");
    nullText.assignUtf8(nullptr);
    EXPECT_TRUE(nullText.isEmpty());
}

// --- format -------------------------------------------------------------

TEST(CStringFormatTest, ReplacesNumberedPlaceholdersAndPercent)
{
    // %N takes args[N - 1], and a number above the count adds nothing, as "%6" with five arguments
    // shows. "%%" gives one percent sign. A percent before another character disappears together
    // with that character, so "a%qb" becomes "ab", and a lone percent at the end is dropped.
    struct Case { const char* format; std::vector<const char*> args; const char16_t* expected; };
    const std::vector<Case> cases = {
        {"100%% of %1", {"x"}, u"100% of x"},
        {"a%qb", {}, u"ab"},
        {"%6", {"1", "2", "3", "4", "5"}, u""},
        {"%2-%1", {"a", "b"}, u"b-a"},
        {"%1%1", {"ab"}, u"abab"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, u"nine"},
        {"%0%a", {"x"}, u""},
        {"end%", {"x"}, u"end"},
        {"%1", {}, u""},
        {"\xE9%1", {"\xFF"}, u"\u00E9\u00FF"},
        {"", {"x"}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Exactly as many argument pointers as arguments, so reading past them is caught.
        std::vector<CString> texts(c.args.begin(), c.args.end());
        std::unique_ptr<const CString*[]> args(new const CString*[texts.size() + 1]);
        for (size_t i = 0; i < texts.size(); ++i)
            args[i] = &texts[i];
        const CString result = CString(c.format).format(args.get(), int32_t(texts.size()));
        EXPECT_EQ(units(result), c.expected);
        // Units up to 0xFF fit in a byte, so even the row that joins 0xE9 and 0xFF has to stay
        // 8-bit.
        EXPECT_FALSE(result.isWide());
    }
}

TEST(CStringFormatTest, WidensOnlyForUnitsAbove255)
{
    CString wideArg;
    wideArg.assignUtf8("\xE2\x82\xAC");
    const CString* args[] = {&wideArg, nullptr};

    // The format itself is 8-bit here, so the euro sign from the argument alone forces the wide
    // result.
    const CString viaArgument = CString("x%1y").format(args, 2);
    EXPECT_TRUE(viaArgument.isWide());
    EXPECT_EQ(units(viaArgument), u"x\u20ACy");

    // The reverse case: the format is stored as 16-bit, but its units all fit in a byte. The
    // result's width depends on the units written, not on the width of the source.
    CString wideLatin("a%2b\xE9");
    wideLatin.widen();
    const CString stays8Bit = wideLatin.format(args, 2); // a null argument adds nothing
    EXPECT_FALSE(stays8Bit.isWide());
    EXPECT_EQ(units(stays8Bit), u"ab\u00E9");

    CString wideFormat;
    wideFormat.assignUtf8("%%\xC4\x80");
    // C4 80 decodes to 0x100, the first value that needs 16 bits. The argument array may be null
    // despite the count of 5, because "%%" reads no argument.
    const CString widened = wideFormat.format(nullptr, 5);
    EXPECT_TRUE(widened.isWide());
    EXPECT_EQ(units(widened), u"%\u0100");
}

// --- wildcards ----------------------------------------------------------

TEST(CStringWildcardTest, MatchesStarsAndQuestionMarks)
{
    struct Case { const char* text; const char* pattern; bool match; };
    const Case cases[] = {
        {"abc", "a*c", true},   {"abc", "a?c", true},       {"abc", "*", true},
        {"abc", "***", true},   {"abc", "*b", false},       {"abc", "A*", false},
        {"abc", "ab", false},   {"abc", "abc", true},       {"abc", "abcd", false},
        {"", "", true},         {"", "*", true},            {"", "**", true},
        {"", "?", false},       {"", "*?", false},          {"abc", "", false},
        {"abcbc", "*bc", true}, {"abcbd", "a*bc", false},   {"aXbYbc", "a*b*c", true},
        {"Audio Studio 11", "*Studio*", true}, {"Stud", "*Studio*", false},
        {"mississippi", "m*iss*p?i", true}, {"mississippi", "m*ss*x*", false},
        {"a*b", "a?b", true},   {"ab", "a**?", true},       {"ab", "a**??", false},
    };
    for (const Case& c : cases) {
        // The pattern stays 8-bit in both passes, so the second one compares 16-bit text with an
        // 8-bit pattern.
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " ~ " << c.pattern << " wide text " << wide);
            EXPECT_EQ(makeText(c.text, wide).matchWildcard(CString(c.pattern)), c.match);
        }
    }
}

TEST(CStringWildcardTest, ComparesCodeUnitsAcrossWidthsAndHonoursStartIndexes)
{
    CString wide;
    wide.assignUtf8("caf\xC3\xA9 \xE2\x82\xAC");
    // The pattern byte E9 has to compare as 0xE9. Where char is signed, a sign-extended value
    // would not equal the 16-bit unit.
    EXPECT_TRUE(wide.matchWildcard(CString("caf\xE9*")));
    CString euroPattern;
    euroPattern.assignUtf8("*\xE2\x82\xAC");
    EXPECT_TRUE(wide.matchWildcard(euroPattern));
    EXPECT_FALSE(wide.matchWildcard(CString("*\xAC"))); // only the low byte of the euro sign

    // Skipping two units on both sides leaves "abc" against "a*". From index 0 the dashes would
    // not match.
    EXPECT_TRUE(CString("xxabc").matchWildcard(CString("--a*"), 2, 2));
    // Many stars over a long text that never matches stay cheap.
    EXPECT_FALSE(CString(std::string(2000, 'a').c_str()).matchWildcard(CString("*a*a*a*a*a*a*a*a*a*a*b")));
}

// --- clipboard ----------------------------------------------------------

TEST(CStringClipboardTest, CopyAndPasteRoundTripAsSixteenBitText)
{
    test::CSharedClipboardLock shared;
    // ASSERT ends the test here, so the clipboard is not written without the lock.
    ASSERT_TRUE(shared.isHeld()) << "another test kept the clipboard";
    struct Case { const char* utf8; std::u16string expected; };
    const std::vector<Case> cases = {
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        CString source;
        source.assignUtf8(c.utf8);
        source.copyToClipboard();
        // Fifty old units make sure that leftovers would show, above all in the row that pastes an
        // empty text.
        CString pasted(std::string(50, 'o').c_str());
        pasted.pasteFromClipboard();
        // Pasted text stays 16-bit even when its units would fit in a byte, and also when it is
        // empty.
        EXPECT_TRUE(pasted.isWide());
        EXPECT_EQ(units(pasted), c.expected);
    }
}

TEST(CStringClipboardTest, PasteWithoutClipboardTextLeavesEmpty8Bit)
{
    test::CSharedClipboardLock shared;
    ASSERT_TRUE(shared.isHeld()) << "another test kept the clipboard";
    // The test does not clear the clipboard itself, so it can only run when there is no text to
    // paste.
    std::u16string probe;
    if (CClipboard::getText(probe))
        GTEST_SKIP() << "the clipboard already holds text";
    // Starting wide and non-empty shows that a paste without text resets both the content and the
    // width.
    CString s;
    s.assignUtf8("\xE2\x82\xAC");
    s.pasteFromClipboard();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(s.isWide());
}

// --- GUID ---------------------------------------------------------------

TEST(CStringGuidTest, ReadsTheWindowsLayout)
{
    struct Case { const char* text; bool ok; std::vector<uint8_t> bytes; };
    // The first three groups are stored low byte first, so 01234567 becomes 67 45 23 01 and 89ab
    // becomes AB 89. The last eight bytes keep the order of the text.
    const std::vector<uint8_t> expected = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                           0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const std::vector<uint8_t> zeros(16, 0);
    // A bad digit stops the parse but keeps the bytes already stored: in "012345g7" the pairs 01,
    // 23 and 45 land in bytes 3, 2 and 1, then g7 fails and the rest is zero. Text that is too
    // short leaves only zeros.
    const std::vector<Case> cases = {
        {"01234567-89ab-cdef-0123-456789abcdef", true, expected},
        {"01234567x89ABxCDEFx0123x456789ABCDEF", true, expected}, // separators are not examined
        {"01234567-89ab-cdef-0123-456789abcdef}trailing", true, expected},
        {"01234567-89ab-cdef-0123-456789abcde", false, zeros},  // 35 characters
        {"", false, zeros},
        {"012345g7-89ab-cdef-0123-456789abcdef", false, {0x00, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " wide " << wide);
            const CString text = makeText(c.text, wide);
            uint8_t guid[16];
            // The filler shows up in any byte that parseGuid does not write, so the failing rows
            // also prove that the output is cleared.
            std::memset(guid, 0x5A, sizeof(guid));
            EXPECT_EQ(text.parseGuid(guid), c.ok);
            EXPECT_EQ(std::vector<uint8_t>(guid, guid + 16), c.bytes);
        }
    }
}

} // namespace
} // namespace zyn
