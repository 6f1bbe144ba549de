/*
 * Pins down which texts count as a 32-bit integer and how an attribute value is turned into one. A
 * table runs each text through the parser in narrow and wide form and checks both the verdict and
 * the output variable. The second test covers the variant with a fallback, which takes an integer
 * value as it is, parses a text, and otherwise returns the fallback.
 */
#include "Core/CIntegerText.h"
#include "Core/CAttrValue.h"
#include "Tests/Core/CStringTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// Every text in both widths: the reader must not care.
TEST(CIntegerTextTest, ReadsSignPrefixesAndDigitsAndRefusesEverythingElse)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The sign comes before the prefix, and 0x, 0X, # or $ selects hexadecimal, so "-$10" is -16.
    // A leading zero does not mean octal: "010" is 10. The magnitude may be 2147483647 at most for
    // either sign, so -2147483648 is refused although an int32_t could hold it.
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"7", true, 7},
        {"-12", true, -12},
        {"07", true, 7},
        {"010", true, 10},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"#1f", true, 31},
        {"$ff", true, 255},
        {"-0x10", true, -16},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483647", true, -2147483647},
        {"0x7FFFFFFF", true, 2147483647},
        // Beyond 31 bits: no number, neither wrapped nor saturated.
        {"2147483648", false, 0},
        {"-2147483648", false, 0},
        {"99999999999", false, 0},
        {"0x80000000", false, 0},
        {"#FFFFFFFF", false, 0},
        {"$100000000", false, 0},
        // Nothing after the sign or prefix, or a character of no digit.
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"#", false, 0},
        {"$", false, 0},
        {"-#", false, 0},
        {"12a", false, 0},
        {"1a", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"1.0", false, 0},
        {"0x1G", false, 0},
        {"00x5", false, 0},
        {"--1", false, 0},
        {"0-5", false, 0},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" wide " << wide);
            // No accepted text in the table yields -77, so finding it afterwards proves that a
            // refused text leaves the output untouched.
            int32_t value = -77;
            EXPECT_EQ(CIntegerText::parse(makeText(c.text, wide), value), c.ok);
            EXPECT_EQ(value, c.ok ? c.value : -77);
        }
    }
}

TEST(CIntegerTextTest, AttributeValuesGiveTheirIntegerOrTheirTextsReading)
{
    CAttrValue fromInt = CAttrValue::fromInt(-3);
    CAttrValue fromText = CAttrValue::fromString("$1F");
    // This is 2 to the power of 32, which would wrap to 0 in 32 bits. Getting 9 shows that it was
    // refused instead.
    CAttrValue overlong = CAttrValue::fromString("4294967296");
    CAttrValue empty;
    // A real number is not converted, even when it is whole: 2.0 gives the fallback.
    CAttrValue real = CAttrValue::fromDouble(2.0);
    EXPECT_EQ(CIntegerText::readOr(fromInt, 9), -3);
    EXPECT_EQ(CIntegerText::readOr(fromText, 9), 31);
    EXPECT_EQ(CIntegerText::readOr(overlong, 9), 9);
    EXPECT_EQ(CIntegerText::readOr(empty, 9), 9);
    EXPECT_EQ(CIntegerText::readOr(real, 9), 9);
}

} // namespace
} // namespace zyn
