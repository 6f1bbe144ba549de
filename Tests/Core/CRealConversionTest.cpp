// The printf conversion of one double without the C library: checked
// against the C library's own printf in the "C" locale over every conversion
// letter, flag, width and precision class, and for equal bytes when the
// process runs in a locale whose decimal mark is a comma.

#include "Core/CRealConversion.h"
#include "Tests/Platform/CCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace zyn {
namespace {

using Limits = std::numeric_limits<double>;

struct Flagged
{
    const char* text;
    uint8_t flags;
};

const Flagged kFlagSets[] = {
    {"", 0},
    {"-", CRealConversion::kLeft},
    {"+", CRealConversion::kPlus},
    {" ", CRealConversion::kSpace},
    {"#", CRealConversion::kAlternate},
    {"0", CRealConversion::kZero},
    {"+ ", CRealConversion::kPlus | CRealConversion::kSpace},
    {"-0", CRealConversion::kLeft | CRealConversion::kZero},
    {"#0", CRealConversion::kAlternate | CRealConversion::kZero},
    {"-+#", CRealConversion::kLeft | CRealConversion::kPlus | CRealConversion::kAlternate},
};

// Ties, carries into a new digit, the ends of the range, the switch points
// of %g between its two styles, and both zeros.
const double kValues[] = {
    0.0,
    -0.0,
    0.5,
    1.5,
    2.5,
    -3.25,
    0.125,
    9.5,
    99.95,
    9.9999996,
    0.0001,
    0.00001,
    0.000123456,
    123456.0,
    999999.5,
    1e21,
    -1e-300,
    Limits::max(),
    Limits::min(),
    Limits::denorm_min(),
    1.0 / 3.0,
    Limits::infinity(),
    -Limits::infinity(),
};

std::string written(const CRealConversion& conversion, double value)
{
    char out[CRealConversion::kMaxChars + 1];
    const int32_t length = conversion.write(value, out);
    EXPECT_EQ(std::string(out).size(), size_t(length));
    return std::string(out, size_t(length));
}

std::string printed(const std::string& format, double value)
{
    std::vector<char> out(1024);
    const int n = std::snprintf(out.data(), out.size(), format.c_str(), value);
    return n < 0 ? std::string("(error)") : std::string(out.data(), size_t(n));
}

TEST(CRealConversionTest, WritesWhatPrintfWritesInTheCLocale)
{
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (char letter : {'f', 'F', 'e', 'E', 'g', 'G'}) {
        for (const Flagged& flagSet : kFlagSets) {
            for (int32_t width : {0, 1, 14}) {
                for (int32_t precision : {-1, 0, 1, 3, 17, 99}) {
                    std::string format = std::string("%") + flagSet.text;
                    if (width > 0)
                        format += std::to_string(width);
                    if (precision >= 0)
                        format += "." + std::to_string(precision);
                    format += letter;
                    CRealConversion conversion;
                    conversion.flags = flagSet.flags;
                    conversion.width = width;
                    conversion.precision = precision;
                    conversion.conversion = letter;
                    for (double value : kValues) {
                        // glibc 2.36 writes "1.e+06" here, dropping the
                        // zeros '#' keeps when rounding carries into a new
                        // exponent; the next test holds the right text.
                        if ((letter | 0x20) == 'g' && (flagSet.flags & CRealConversion::kAlternate) && precision < 0 &&
                            value == 999999.5)
                            continue;
                        SCOPED_TRACE(testing::Message() << format << " of " << value);
                        ASSERT_EQ(written(conversion, value), printed(format, value));
                    }
                }
            }
        }
    }
}

TEST(CRealConversionTest, NotANumberCarriesAndOutOfRangeSettings)
{
    // The sign of a NaN is its sign bit's, as glibc writes it (the Windows
    // runtime's printf writes NaN its own way, so these are spelled out); a
    // carry into a new exponent keeps the zeros '#' asks for, as the C
    // standard has it; settings beyond the ranges are held to them.
    struct Case
    {
        uint8_t flags;
        int32_t width;
        int32_t precision;
        char conversion;
        double value;
        std::string text;
    };
    const double nan = Limits::quiet_NaN();
    const Case cases[] = {
        {0, 0, -1, 'f', nan, "nan"},
        {0, 0, -1, 'G', -nan, "-NAN"},
        {CRealConversion::kPlus | CRealConversion::kZero, 6, 2, 'e', nan, "  +nan"},
        {CRealConversion::kLeft, 5, 0, 'g', nan, "nan  "},
        {CRealConversion::kAlternate, 0, -1, 'g', 999999.5, "1.00000e+06"},
        {CRealConversion::kAlternate, 0, 2, 'G', 99.95, "1.0E+02"},
        {CRealConversion::kAlternate, 0, 3, 'g', 99.95, "100."},
        {0, 500, -1, 'f', 1.0, std::string(91, ' ') + "1.000000"},
        {0, -3, -1, 'f', 1.0, "1.000000"},
        {0, 0, 300, 'f', 0.5, "0.5" + std::string(98, '0')},
        {0, 0, 1, 'x', 0.25, "0.2"},
    };
    for (const Case& c : cases) {
        CRealConversion conversion;
        conversion.flags = c.flags;
        conversion.width = c.width;
        conversion.precision = c.precision;
        conversion.conversion = c.conversion;
        EXPECT_EQ(written(conversion, c.value), c.text) << c.conversion << " " << c.width << " " << c.precision;
    }
}

TEST(CRealConversionTest, TheDecimalMarkIsAPointInACommaLocale)
{
    test::CCommaLocale comma;
    ZYN_NEED_COMMA_LOCALE(comma);
    // The C library now writes the comma; the conversion does not.
    ASSERT_EQ(printed("%.1f", 12.5), "12,5") << comma.name();
    const struct
    {
        char conversion;
        uint8_t flags;
        int32_t precision;
        double value;
        const char* text;
    } cases[] = {
        {'f', 0, 1, 12.5, "12.5"},
        {'f', CRealConversion::kAlternate, 0, 3.0, "3."},
        {'e', 0, 2, -0.0042, "-4.20e-03"},
        {'g', 0, -1, 0.25, "0.25"},
        {'G', CRealConversion::kAlternate, 3, 1e-7, "1.00E-07"},
    };
    for (const auto& c : cases) {
        CRealConversion conversion;
        conversion.conversion = c.conversion;
        conversion.flags = c.flags;
        conversion.precision = c.precision;
        EXPECT_EQ(written(conversion, c.value), c.text) << c.conversion;
    }
}

} // namespace
} // namespace zyn
