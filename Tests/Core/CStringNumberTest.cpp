/*
 * Checks number parsing, number formatting and rounding against tables with the expected results.
 * Every integer text goes through CString::toInt in both widths and through parseIntegerA and
 * parseIntegerW, so the parsers cannot drift apart. The formatting tables compare whole texts, and
 * also require the result to be 8-bit. The tables concentrate on the limits of 32 and 64 bits,
 * where results saturate.
 */
#include "Core/CString.h"
#include "Core/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zyn {
namespace {

struct IntCase
{
    const char* text;
    bool ok;
    // For refused texts this is 0, the result of the two free parsers; toInt returns its fallback
    // instead.
    int32_t value; // when ok
};

// A leading zero does not mean octal: "012" is 12. The minus sign is applied to the finished
// 32-bit value, so "-#FFFFFFFF" is the pattern -1 negated to 1. Prefix or sign without a digit is
// refused, as are blanks and a plus sign.
const IntCase kIntCases[] = {
    {"#ff", true, 255},
    {"0xFF", true, 255},
    {"0Xff", true, 255},
    {"$10", true, 16},
    {"012", true, 12},
    {"007", true, 7},
    {"00", true, 0},
    {"-#10", true, -16},
    {"-0x10", true, -16},
    {"0", true, 0},
    {"-0", true, 0},
    {"42", true, 42},
    {"-42", true, -42},
    {"#FFFFFFFF", true, -1},        // hexadecimal is a 32-bit pattern
    {"0x80000000", true, INT32_MIN},
    {"-#FFFFFFFF", true, 1},
    {"0x00000000ff", true, 255},     // leading zeros are no overflow
    {"#100000000", true, -1},        // beyond 32 bits: saturates at 0xFFFFFFFF
    {"2147483647", true, INT32_MAX},
    {"2147483648", true, INT32_MAX}, // decimal saturates instead of wrapping
    {"4294967296", true, INT32_MAX},
    {"99999999999999999999999", true, INT32_MAX},
    {"-2147483648", true, INT32_MIN},
    {"-2147483649", true, INT32_MIN},
    {"-99999999999999999999999", true, INT32_MIN},
    {"", false, 0},
    {"-", false, 0},
    {"0x", false, 0},
    {"#", false, 0},
    {"$", false, 0},
    {"-0x", false, 0},
    {"+5", false, 0},
    {" 5", false, 0},
    {"5 ", false, 0},
    {"1G", false, 0},
    {"1A", false, 0},
    {"12a", false, 0},
    {"1.5", false, 0},
    {"--5", false, 0},
    {"0-5", false, 0},
    {"#-5", false, 0},
    {"0a", false, 0},
};

// Going through uint8_t keeps bytes above 0x7F from turning into units such as 0xFFE9 where char
// is signed.
std::u16string widened(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out += char16_t(uint8_t(*p));
    return out;
}

TEST(CStringNumberTest, IntegerParsersShareOneGrammar)
{
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.text);
        for (bool wide : {false, true}) {
            CString s(c.text);
            if (wide)
                s.widen();
            // Preset to the wrong answer, so a parser that leaves the flag untouched fails the
            // test.
            bool ok = !c.ok;
            EXPECT_EQ(s.toInt(77, &ok), c.ok ? c.value : 77) << "wide " << wide;
            EXPECT_EQ(ok, c.ok);
        }
        bool okA = !c.ok;
        EXPECT_EQ(parseIntegerA(c.text, &okA), c.value);
        EXPECT_EQ(okA, c.ok);
        bool okW = !c.ok;
        EXPECT_EQ(parseIntegerW(widened(c.text).c_str(), &okW), c.value);
        EXPECT_EQ(okW, c.ok);
    }
}

TEST(CStringNumberTest, IntegerParsersRefuseUnitsAboveLatin1AndNull)
{
    bool ok = true;
    // Cutting U+0131 to its low byte 0x31 would make this text read as 11.
    EXPECT_EQ(parseIntegerW(u"1\u0131", &ok), 0); // low byte '1'
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(parseIntegerA(nullptr, &ok), 0);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(parseIntegerW(nullptr, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CString("12").toInt(5), 12); // the ok flag is optional
}

TEST(CStringNumberTest, FromIntPadsBeforeTheSign)
{
    struct Case { int32_t value; int32_t minDigits; int32_t radix; const char* expected; };
    // minDigits counts digits without the sign, so -5 with 3 becomes "-005", and a longer number
    // is not cut. Any radix outside 2 to 36 falls back to decimal. The magnitude of INT32_MIN is
    // 2^31, which does not fit an int32_t; in binary it is a 1 with 31 zeros.
    const Case cases[] = {
        {INT32_MIN, 0, 10, "-2147483648"},
        {INT32_MAX, 0, 10, "2147483647"},
        {0, 0, 10, "0"},
        {-5, 3, 10, "-005"},
        {123, 2, 10, "123"},
        {255, 0, 16, "FF"},
        {-255, 4, 16, "-00FF"},
        {5, 0, 2, "101"},
        {INT32_MIN, 0, 2, "-10000000000000000000000000000000"},
        {35, 0, 36, "Z"},
        {7, 40, 10, "0000000000000000000000000000000000000007"},
        {12, 0, 0, "12"}, // no digits in radix 0 or 1: decimal instead
        {12, 0, 1, "12"},
        {12, 0, 37, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.minDigits << " " << c.radix);
        const CString text = CString::fromInt(c.value, c.minDigits, c.radix);
        EXPECT_TRUE(text == c.expected) << text.chars();
        EXPECT_FALSE(text.isWide());
    }
}

TEST(CStringNumberTest, FromDoubleRoundsHalvesAwayFromZero)
{
    struct Case { double value; int32_t decimals; const char* expected; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The expected texts match a value scaled by 10^decimals, rounded to a 64-bit integer and
    // given its point afterwards: 1234.5678 becomes 123457 and then "1234.57". This explains the
    // saturated cases: infinity with one decimal is INT64_MAX with the point before its last
    // digit, and 1.0 with 20 decimals shows the same digits behind "0.0". A value that rounds to
    // zero, such as -0.004, loses its sign, and NaN prints as zero.
    const Case cases[] = {
        {0.05, 2, "0.05"},
        {-0.05, 2, "-0.05"},
        {-0.004, 2, "0.00"},
        {12, 1, "12.0"},
        {1234.5678, 2, "1234.57"},
        {0, 3, "0.000"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {-0.5, 0, "-1"},
        {0.001, 3, "0.001"},
        {-0.125, 2, "-0.13"},
        {0.5, 18, "0.500000000000000000"},
        {0.0009765625, 20, "0.00097656250000000000"},
        {0.0009765625, 25, "0.00097656250000000000"}, // decimals above 20 count as 20
        {123, -1, "123"},                              // and below 0 as 0
        {4503599627370497.0, 0, "4503599627370497"},
        {1e300, 0, "9223372036854775807"},        // saturates
        {-1e300, 0, "-9223372036854775808"},
        {inf, 1, "922337203685477580.7"},
        {1.0, 20, "0.09223372036854775807"}, // 10^20 itself is beyond 64 bits
        {nan, 2, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals);
        const CString text = CString::fromDouble(c.value, c.decimals);
        EXPECT_TRUE(text == c.expected) << text.chars();
        EXPECT_FALSE(text.isWide());
    }
}

TEST(CStringNumberTest, RoundHalfAwayGivesTheNearestWholeNumber)
{
    struct Case { double x; double expected; };
    // 4503599627370497 is 2^52 + 1, where doubles are 1 apart. Adding 0.5 lands halfway between
    // two of them and rounds to the even 4503599627370498.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {1.4999999999999998, 1},
        {0.49999999999999994, 0}, // floor(x + 0.5) would give 1
        {-0.49999999999999994, -0.0},
        {4503599627370497.0, 4503599627370497.0}, // x + 0.5 would round to even
        {-4503599627370497.0, -4503599627370497.0},
        {1e300, 1e300},
        {0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(roundHalfAway(c.x), c.expected);
    }
    // The table cannot tell -0.0 from 0.0, because they compare equal, so the signs are checked
    // here. A negative fraction rounds to -0.0, while -0.0 itself comes back as positive zero.
    EXPECT_TRUE(std::signbit(roundHalfAway(-0.4)));
    EXPECT_FALSE(std::signbit(roundHalfAway(-0.0)));
    EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(roundHalfAway(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace zyn
