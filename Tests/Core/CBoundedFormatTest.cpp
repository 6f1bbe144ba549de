/*
 * Checks a formatter that accepts a printf-style format only if it holds exactly one conversion of
 * a real number with limited width and precision. One table of formats and results runs in the
 * default locale and again with a decimal comma, over narrow and wide format text. The other tests
 * cover refused formats and the limits on format and output length.
 */
#include "Core/CBoundedFormat.h"
#include "Tests/Core/CStringTestSupport.h"
#include "Tests/Platform/CCommaLocale.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zyn {
namespace {

// Cuts each character down to one char, which is enough for the plain ASCII these tests expect.
std::string narrowOf(const CString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += char(text.at(i));
    return out;
}

struct FormatCase
{
    const char* format;
    double value;
    const char* text;
};

// -3.25 and 1.5 are exact ties and go to the even digit, giving -3.2 and 2. The # flag keeps the
// point even without decimals: "12.".
const FormatCase kFormatCases[] = {
    {"%.1f dB", -3.25, "-3.2 dB"},
    {"%g", 2500.0, "2500"},
    {"%.0f", 1.5, "2"},
    {"%+.2f", 1.0, "+1.00"},
    {"%8.3f|", 1.0, "   1.000|"},
    {"%-6.1f|", 1.0, "1.0   |"},
    {"%05.1f", 2.5, "002.5"},
    {"%e", 1000.0, "1.000000e+03"},
    {"%.2E", 0.5, "5.00E-01"},
    {"%lf", 0.25, "0.250000"},
    {"100%% = %.0f%%", 12.0, "100% = 12%"},
    {"gain %G", 1e-7, "gain 1E-07"},
    {"%.0f", std::numeric_limits<double>::infinity(), "inf"},
    {"%#.0f Hz", 12.0, "12. Hz"},
    {"%.3g s", 0.0125, "0.0125 s"},
};

void expectFormatCases()
{
    for (const FormatCase& c : kFormatCases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.format << " wide " << wide);
            CString out;
            // A fatal failure here leaves only this helper, so the remaining rows are skipped but
            // the calling test goes on.
            ASSERT_TRUE(CBoundedFormat::formatReal(out, makeText(c.format, wide), c.value));
            EXPECT_EQ(narrowOf(out), c.text);
        }
    }
}

TEST(CBoundedFormatTest, FormatsOneRealConversionInItsLiteralText)
{
    expectFormatCases();
}

// Ruler labels and value formats read the same whatever numeric locale the
// host set.
TEST(CBoundedFormatTest, FormatsTheSameInACommaLocale)
{
    test::CCommaLocale comma;
    ZYN_NEED_COMMA_LOCALE(comma);
    SCOPED_TRACE(comma.name());
    // The same expectations hold under the comma locale: %+.2f of 1.0 must still read +1.00, not
    // +1,00.
    expectFormatCases();
}

TEST(CBoundedFormatTest, RefusesEveryFormatButOneBoundedRealConversion)
{
    // Only one double is passed on, so anything that would take another argument or type has to be
    // refused: * reads an int for the width, %Lf a long double, and %n a pointer to write through.
    // Three-digit widths and precisions are out as well.
    const char* refused[] = {
        "",     "no conversion", "100%%",  "%d",  "%s",  "%n", "%p",  "%x",    "%c",       "%f %f", "%f%%%g", "%*.1f",
        "%.*f", "%100f",         "%.100f", "%Lf", "%hf", "%",  "%.1", "abc %", "%-+ #0-f", "%'f",   "%1$f",   "%a",
    };
    for (const char* format : refused) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(CBoundedFormat::isValid(CString(format)));
        // Filled beforehand to show that a refused format empties the output instead of leaving
        // old text.
        CString out("stale");
        EXPECT_FALSE(CBoundedFormat::formatReal(out, CString(format), 1.0));
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(CBoundedFormatTest, OutputAndFormatLengthsAreBounded)
{
    // The widest accepted conversion of the largest double still fits.
    CString out;
    // The largest double has 309 digits before the point; with the point and 99 decimals that
    // makes 409 characters, so the width of 99 adds no padding.
    ASSERT_TRUE(CBoundedFormat::formatReal(out, CString("%99.99f"), std::numeric_limits<double>::max()));
    EXPECT_EQ(out.length(), CBoundedFormat::kMaxChars);

    // Leaves room for the two characters of %f, so the first format has exactly the permitted
    // length and one more x goes over it.
    std::string literal(CBoundedFormat::kMaxFormatChars - 2, 'x');
    EXPECT_TRUE(CBoundedFormat::isValid(CString((literal + "%f").c_str())));
    EXPECT_FALSE(CBoundedFormat::isValid(CString((literal + "x%f").c_str())));
}

} // namespace
} // namespace zyn
