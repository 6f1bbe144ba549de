/*
 * Checks the converters that turn a parameter's stored double into text, parse text back, and map
 * the value to and from a norm of 0 to 1. A typical test makes a converter under some name, then
 * calls describe with that name, so the limits pass through the converter and end up in stored
 * units; make therefore has to come before describe. Tables of cases then run through two shared
 * helpers, one for parsing and one for display, while the norm mapping is compared directly.
 * textToValue keeps its result within the limits, whereas parseText and normToValue do not. The
 * last test feeds very long numbers to the whole set of converters.
 */
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioNumberText.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Audio/Converters/CAudioParamConverterTime.h"

#include "Tests/Audio/CAudioConverterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace zyn {
namespace {

// NaN compares false with everything, so a clamp built on plain comparisons can hand it on. The
// cases below expect the lower limit in its place, or norm 0 from valueToNorm.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A refused text still has an expected value, because the converters return a defined number along
// with ok false.
struct TextCase
{
    const char* text;
    // In stored units, so "-6" for a gain is listed as the factor 0.5011872336272722.
    double value;
    bool ok;
};

struct ShowCase
{
    double value;
    // Display form. In the cases below 0 is the normal one, 1 shortens numbers, 2 takes the short
    // name of a state, and 3 gives numbers two decimals.
    int32_t mode;
    const char* text;
};

// Adds the two table loops to the fixture. Both work on component 0 and use EXPECT with the case
// in the message, so one bad row does not hide the rows after it.
class CAudioParamConverterTest : public CConverterFixture
{
protected:
    // textToValue (or parseText) of each case, with its ok flag.
    void checkTexts(const CAudioParamConverter& c, const CAudioParamInfo& info, const std::vector<TextCase>& cases,
                    bool ranged)
    {
        for (const TextCase& t : cases) {
            // Starts as the opposite of the expected flag, so a converter that leaves the flag
            // unwritten fails the case.
            bool ok = !t.ok;
            // For limits 1 to 40 the text "-5" gives 1 through textToValue and -5 through
            // parseText. A refused text gives a limit through the first and the converter's own
            // zero through the second.
            const double v = ranged ? c.textToValue(info, 0, t.text, &ok) : c.parseText(info, 0, t.text, &ok);
            EXPECT_DOUBLE_EQ(v, t.value) << "'" << t.text << "'";
            EXPECT_EQ(ok, t.ok) << "'" << t.text << "'";
        }
    }

    void checkShown(const CAudioParamConverter& c, const CAudioParamInfo& info, const std::vector<ShowCase>& cases)
    {
        // Stays empty, which suits converters that print the number itself. The text converter
        // looks its strings up in the data and is checked separately.
        CAudioParamData data;
        for (const ShowCase& s : cases) {
            CString out;
            EXPECT_EQ(narrowText(c.valueToText(out, info, 0, s.value, data, s.mode)), s.text)
                << s.value << " mode " << s.mode;
        }
    }
};

// Semicolons part the states and empty entries are dropped, so "A;;B;" has two. A bar parts the
// name from its short name; without one, the short name is the name cut to seven characters, as
// "Mid/Side" becomes "Mid/Sid". A given short name is cut the same way. A bar at either end of an
// entry parts nothing and stays in the name.
TEST_F(CAudioParamConverterTest, StateNames)
{
    struct Case
    {
        const char* names;
        std::vector<std::pair<std::string, std::string>> states;
    };
    const Case cases[] = {
        {"Off;On", {{"Off", "Off"}, {"On", "On"}}},
        {"A;;B;", {{"A", "A"}, {"B", "B"}}},
        {"Stereo|St", {{"Stereo", "St"}}},
        {"Mid/Side", {{"Mid/Side", "Mid/Sid"}}},
        {"A|", {{"A|", "A|"}}},
        {"|B", {{"|B", "|B"}}},
        {"Long|Abbreviation|x", {{"Long", "Abbrevi"}}},
    };
    auto* c = make<CAudioParamConverterEnum>("audio:cvt-enum", "e", {{"state-names", "X;Y;Z"}});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->stateCount(), 3);
    for (const Case& k : cases) {
        CAttrValue v;
        v.setFromText(k.names);
        // One converter serves the whole table, so each call has to replace the earlier states,
        // not add to them. A null result means the attribute was accepted.
        ASSERT_EQ(c->attrStateNames(v), nullptr);
        // A wrong count has to stop the test here, since the loop below indexes k.states by the
        // converter's own count.
        ASSERT_EQ(c->stateCount(), int32_t(k.states.size())) << k.names;
        for (int32_t i = 0; i < c->stateCount(); ++i) {
            EXPECT_EQ(narrowText(c->stateName(i)), k.states[size_t(i)].first) << k.names;
            EXPECT_EQ(narrowText(c->shortName(i)), k.states[size_t(i)].second) << k.names;
        }
    }
}

TEST_F(CAudioParamConverterTest, Enumeration)
{
    auto* plain = make<CAudioParamConverterEnum>("audio:cvt-enum", "enum", {{"is-discrete", "true"}});
    auto* named = make<CAudioParamConverterEnum>("audio:cvt-enum", "enum-enable", {{"state-names", "Off;On|Yes"}});
    ASSERT_TRUE(plain && named);
    EXPECT_TRUE(plain->isDiscrete());

    const CAudioParamInfo wide = describe({"enum"}, "1", "40");
    // The prefixes 0x, # and $ read as hexadecimal: "#1A" is 26. Without a prefix "1A" is refused,
    // and so is a prefix or sign with no digits after it.
    checkTexts(*plain, wide,
               {{"16", 16, true}, {"0x1F", 31, true}, {"#1A", 26, true}, {"$10", 16, true}, {"007", 7, true},
                {"1A", 1, false}, {"-", 1, false}, {"", 1, false}, {"0x", 1, false}, {"99", 40, true}, {"-5", 1, true}},
               true);
    checkTexts(*plain, wide, {{"1A", 0, false}, {"-5", -5, true}}, false);
    // Without state names the text is the distance from the minimum: 16 in a range from 1 shows
    // "15", and 0 shows "-1". NaN counts as the minimum and shows "0".
    checkShown(*plain, wide, {{16, 0, "15"}, {1, 2, "0"}, {0, 0, "-1"}, {kNaN, 0, "0"}});

    const CAudioParamInfo onOff = describe({"enum-enable"}, "0", "1");
    // An index outside the list shows "Reserve" on either side of it; 0.4 lands on state 0.
    checkShown(*named, onOff, {{1, 0, "On"}, {1, 2, "Yes"}, {0.4, 1, "Off"}, {2, 0, "Reserve"}, {-1, 0, "Reserve"}});

    const CAudioParamInfo five = describe({"enum"}, "0", "4");
    // 0.625 * 4 is 2.5, which goes up to 3. A norm above 1 is carried on, so 1.5 gives 6, past the
    // maximum.
    EXPECT_EQ(plain->normToValue(five, 0, 0.625), 3.0);
    EXPECT_EQ(plain->normToValue(five, 0, 1.5), 6.0);
    EXPECT_EQ(plain->normToValue(five, 0, kNaN), 0.0);
    EXPECT_EQ(plain->valueToNorm(five, 0, 1), 0.25);
    EXPECT_EQ(plain->valueToNorm(five, 0, kNaN), 0.0);
}

TEST_F(CAudioParamConverterTest, Real)
{
    auto* c = make<CAudioParamConverterReal>("audio:cvt-real", "real", {{"decimals", "2"}});
    ASSERT_NE(c, nullptr);
    const CAudioParamInfo info = describe({"real"}, "-1", "10");
    // Comma and point both serve as decimal mark. A text without digits, such as "", "-" or ".",
    // is a valid 0, whereas a blank, a plus sign, an exponent or a second point is refused and
    // gives the minimum -1.
    checkTexts(*c, info,
               {{"1,5", 1.5, true}, {"1.5", 1.5, true}, {"-0.25", -0.25, true}, {"5.", 5, true}, {".", 0, true},
                {"", 0, true}, {"-", 0, true}, {" 1.5", -1, false}, {"1.5.2", -1, false}, {"+1", -1, false},
                {"1e3", -1, false}, {"100", 10, true}, {"-3", -1, true}},
               true);
    checkTexts(*c, info, {{"x", 0, false}, {"100", 100, true}}, false);
    // Halves round away from zero: 0.5 without decimals is "1", and -0.005 with two is "-0.01".
    checkShown(*c, info,
               {{0.5, 0, "0.50"}, {0.5, 2, "0.50"}, {0.5, 3, "0.50"}, {0.5, 1, "1"}, {-0.005, 0, "-0.01"},
                {kNaN, 0, "-1.00"}});
    // Linear and without a clamp: -1 + 1.5 * 11 is 15.5. The other way, (4.5 + 1) / 11 is 0.5.
    EXPECT_DOUBLE_EQ(c->normToValue(info, 0, 1.5), 15.5);
    EXPECT_DOUBLE_EQ(c->normToValue(info, 0, kNaN), -1.0);
    EXPECT_DOUBLE_EQ(c->valueToNorm(info, 0, 4.5), 0.5);

    // Limits given the other way round still bound the value.
    const CAudioParamInfo reversed = describe({"real"}, "10", "-1");
    // A refused text returns the first limit as given, here 10, and not the smaller of the two.
    checkTexts(*c, reversed, {{"20", 10, true}, {"-5", -1, true}, {"x", 10, false}}, true);
}

// Bad attributes make createChild itself return the error. Ten decimals are still accepted, eleven
// or a negative count are not. The scale has to be above 0, and one left out counts as 0, so a
// time converter cannot be created without it.
TEST_F(CAudioParamConverterTest, DecimalsAndScaleAreChecked)
{
    struct Case
    {
        const char* tag;
        std::vector<std::pair<const char*, const char*>> attrs;
        // Empty where creation has to succeed.
        const char* message;
    };
    const Case cases[] = {
        {"audio:cvt-real", {{"decimals", "10"}}, ""},
        {"audio:cvt-real", {{"decimals", "11"}}, "Invalid decimals 11 specified."},
        {"audio:cvt-real", {{"decimals", "-1"}}, "Invalid decimals -1 specified."},
        {"audio:cvt-gain", {{"decimals", "11"}}, "Invalid decimals 11 specified."},
        {"audio:cvt-time", {{"scale", "0.001"}}, ""},
        {"audio:cvt-time", {{"scale", "0"}}, "Invalid scale 0.0000 specified."},
        {"audio:cvt-time", {{"scale", "-1"}}, "Invalid scale -1.0000 specified."},
        {"audio:cvt-time", {}, "Invalid scale 0.0000 specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        CAttrMap map;
        for (const auto& [k, v] : c.attrs)
            map.setText(k, v);
        CAudioParamConverter* converter = nullptr;
        const std::string name = "c" + std::to_string(n++);
        EXPECT_EQ(takeMessage(folder->createChild(converter, c.tag, name.c_str(), false, nullptr, &map)), c.message)
            << c.tag;
    }
}

TEST_F(CAudioParamConverterTest, Text)
{
    auto* c = make<CAudioParamConverterText>("audio:cvt-text", "text");
    ASSERT_NE(c, nullptr);
    const CAudioParamInfo info = describe({"text"}, "", "", CAudioParamLayout::kString);
    checkTexts(*c, info, {{"anything", 0, true}, {"", 0, true}}, true);
    CAudioParamData data;
    data.addString("first");
    data.addEmptyRaw();
    CString out;
    // The value is an item id: 1.4 is taken as id 1 and shows its string. Id 2 is a raw item and
    // id 9 is absent, and both show an empty text.
    EXPECT_EQ(narrowText(c->valueToText(out, info, 0, 1.4, data, 2)), "first");
    EXPECT_EQ(narrowText(c->valueToText(out, info, 0, 2, data, 0)), "");
    EXPECT_EQ(narrowText(c->valueToText(out, info, 0, 9, data, 0)), "");
    // With empty limits a string parameter ranges from 0 to 8388608, and half of that is 4194304.
    EXPECT_DOUBLE_EQ(c->normToValue(info, 0, 0.5), 4194304.0);
}

TEST_F(CAudioParamConverterTest, Frequency)
{
    auto* c = make<CAudioParamConverterFreq>("audio:cvt-freq", "freq", {{"label", "Hz"}});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(narrowText(c->label()), "Hz");
    const CAudioParamInfo info = describe({"freq"}, "20", "21000");
    // A final k, small or capital, multiplies by 1000 and has to be the last character, right
    // after the number. "k" alone is 0 times 1000, which is valid and then raised to the minimum
    // 20.
    checkTexts(*c, info,
               {{"1k", 1000, true}, {"1K", 1000, true}, {"1,5k", 1500, true}, {"2.5", 20, true}, {"50k", 21000, true},
                {"1 k", 20, false}, {"1kHz", 20, false}, {"abck", 20, false}, {"k", 20, true}, {"", 20, true}},
               true);
    checkTexts(*c, info, {{"0.5k", 500, true}, {"x", 0, false}}, false);
    // Form 0 aims at three digits and picks the decimals and the k by the rounded value: 99.96
    // with one decimal would be 100.0, so it shows "100", and 999.5 shows "1.00k". Form 1 decides
    // on the k before rounding, which is why 999.5 shows "1000" there.
    checkShown(*c, info,
               {{20, 0, "20.0"},     {99.94, 0, "99.9"},  {99.96, 0, "100"},  {100, 0, "100"},   {999.4, 2, "999"},  {999.5, 0, "1.00k"},
                {1000, 0, "1.00k"},  {9994, 0, "9.99k"},  {9995, 2, "10.0k"}, {20000, 0, "20.0k"}, {-5, 0, "-5.0"},
                {20, 1, "20"},       {999.5, 1, "1000"},  {1000, 1, "1.0k"},  {20000, 1, "20k"},  {-5, 1, "-5"},
                {1000, 3, "1000.00"}, {kNaN, 0, "20.0"}});
    EXPECT_EQ(narrowText(CAudioParamConverterFreq::formatFrequency(9995, 0)), "10.0k");
    const CAudioParamInfo decade = describe({"freq"}, "10", "1000");
    // The norm is logarithmic: 10 * (1000 / 10)^0.5 is 100, so equal steps of the norm are equal
    // ratios of frequency.
    EXPECT_DOUBLE_EQ(c->normToValue(decade, 0, 0.5), 100.0);
    EXPECT_DOUBLE_EQ(c->valueToNorm(decade, 0, 100), 0.5);
    EXPECT_DOUBLE_EQ(c->normToValue(decade, 0, kNaN), 10.0);
    EXPECT_DOUBLE_EQ(c->valueToNorm(decade, 0, kNaN), 0.0);
}

TEST_F(CAudioParamConverterTest, Gain)
{
    auto* c = make<CAudioParamConverterGain>("audio:cvt-gain", "gain", {{"decimals", "1"}, {"label", "dB"}});
    ASSERT_NE(c, nullptr);
    const CAudioParamInfo info = describe({"gain"}, "-12", "12");
    // Limits are given in decibels but kept as factors: 10^(-12 / 20) is about 0.2512. The
    // comparison is exact, so a formula that differs in the last bit fails here.
    EXPECT_EQ(info.minValue(0), 0.251188643150958);
    EXPECT_EQ(info.maxValue(0), 3.9810717055349727);
    // An empty text is 0 dB and so the factor 1, not the minimum.
    checkTexts(*c, info, {{"-6", 0.5011872336272722, true}, {"-100", 0.251188643150958, true},
                          {"abc", 0.251188643150958, false}, {"", 1, true}},
               true);
    // The 0 of a refused text still passes through the decibel conversion, so parseText returns 1
    // and not 0.
    checkTexts(*c, info, {{"0", 1, true}, {"abc", 1, false}}, false);
    checkShown(*c, info,
               {{0.5, 0, "-6.0"}, {1, 0, "0.0"}, {0.251188643150958, 2, "-12.0"}, {0.5, 3, "-6.02"}, {0.5, 1, "-6"}});
    // The norm runs evenly in decibels: halfway between -12 and 12 is 0 dB, the factor 1.
    EXPECT_DOUBLE_EQ(c->normToValue(info, 0, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(c->valueToNorm(info, 0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(c->normToValue(info, 0, kNaN), 0.251188643150958);
}

TEST_F(CAudioParamConverterTest, Time)
{
    auto* plain = make<CAudioParamConverterTime>("audio:cvt-time", "time", {{"scale", "0.001"}, {"label", "ms"}});
    auto* precise = make<CAudioParamConverterTime>("audio:cvt-time", "precise", {{"scale", "0.001"}, {"is-precise", "true"}});
    auto* exact = make<CAudioParamConverterTime>("audio:cvt-time", "exact", {{"scale", "0.001"}, {"is-exact", "true"}});
    auto* log = make<CAudioParamConverterTime>("audio:cvt-time", "log", {{"scale", "0.001"}, {"is-log", "true"}});
    ASSERT_TRUE(plain && precise && exact && log);

    const CAudioParamInfo info = describe({"time"}, "0", "1000");
    // Texts and limits are both multiplied by the scale, so 0 to 1000 is kept as 0 to 1 and "12"
    // as 0.012.
    checkTexts(*plain, info, {{"12", 0.012, true}, {"x", 0, false}, {"", 0, true}, {"-3", 0, true}}, true);
    // Decimals shrink as the time grows: 0.50, 12.0, 750. Form 1 divides long times by a further
    // 1000 and marks them with a star, so 0.1, which is 100 in scaled units, shows "0.1*" while
    // 0.012 stays "12".
    checkShown(*plain, info,
               {{0.0005, 0, "0.50"}, {0.012, 0, "12.0"}, {0.75, 0, "750"}, {0.1, 0, "100"},
                {0.0005, 1, "0.5"}, {0.012, 1, "12"}, {0.75, 1, "0.8*"}, {0.1, 1, "0.1*"}});
    // is-precise adds one decimal at every size shown here, while is-exact keeps two decimals
    // throughout.
    checkShown(*precise, info, {{0.0005, 0, "0.500"}, {0.012, 0, "12.00"}, {0.75, 0, "750.0"}});
    checkShown(*exact, info, {{0.0005, 0, "0.50"}, {0.012, 0, "12.00"}, {0.75, 0, "750.00"}});

    const CAudioParamInfo five = describe({"time"}, "0", "5000");
    // The plain curve is quadratic: 5 * 0.5^2 is 1.25, and back, the root of 1.25 / 5 is 0.5. The
    // sign is dropped on the way back, so -1.25 gives 0.5 too. With is-exact the curve is linear,
    // hence 2.5.
    EXPECT_DOUBLE_EQ(plain->normToValue(five, 0, 0.5), 1.25);
    EXPECT_DOUBLE_EQ(plain->valueToNorm(five, 0, 1.25), 0.5);
    EXPECT_DOUBLE_EQ(plain->valueToNorm(five, 0, -1.25), 0.5);
    EXPECT_DOUBLE_EQ(exact->normToValue(five, 0, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(exact->valueToNorm(five, 0, 1.25), 0.25);
    EXPECT_DOUBLE_EQ(plain->normToValue(five, 0, kNaN), 0.0);

    const CAudioParamInfo decade = describe({"log"}, "1", "100");
    // is-log maps by ratio: the limits become 0.001 and 0.1, and the middle is 0.001 * 100^0.5, or
    // 0.01.
    EXPECT_DOUBLE_EQ(log->normToValue(decade, 0, 0.5), 0.01);
    EXPECT_DOUBLE_EQ(log->valueToNorm(decade, 0, 0.01), 0.5);
}

// Texts as long as a host may send them: the integer part saturates instead
// of wrapping, so a 19th digit cannot turn the top of a range into its
// bottom; signs, exponents and other characters keep their meaning.
TEST_F(CAudioParamConverterTest, LongDigitStringsSaturateInEveryConverter)
{
    auto* enumeration = make<CAudioParamConverterEnum>("audio:cvt-enum", "enum");
    auto* frequency = make<CAudioParamConverterFreq>("audio:cvt-freq", "freq");
    auto* gain = make<CAudioParamConverterGain>("audio:cvt-gain", "gain", {{"decimals", "1"}});
    auto* real = make<CAudioParamConverterReal>("audio:cvt-real", "real", {{"decimals", "2"}});
    auto* text = make<CAudioParamConverterText>("audio:cvt-text", "text");
    auto* time = make<CAudioParamConverterTime>("audio:cvt-time", "time", {{"scale", "0.001"}});
    ASSERT_TRUE(enumeration && frequency && gain && real && text && time);
    struct Ranged
    {
        const char* name;
        const CAudioParamConverter* converter;
        CAudioParamInfo info;
    };
    // The order here is the order of the entries in Case::want.
    const Ranged ranged[] = {
        {"enumeration", enumeration, describe({"enum"}, "1", "40")},
        {"frequency", frequency, describe({"freq"}, "20", "21000")},
        {"gain", gain, describe({"gain"}, "-12", "12")},
        {"real", real, describe({"real"}, "-1", "10")},
        {"time", time, describe({"time"}, "0", "1000")},
    };
    // What a text gives in each converter of the list above, in its order:
    // the top or bottom of the range, a refusal (the bottom with ok false),
    // or a value.
    enum Kind { kTop, kBottom, kRefused, kValue };
    struct Want
    {
        Kind kind;
        // Read for kValue alone; the other kinds take their number from the limits of the
        // parameter.
        double value = 0.0;
    };
    const Want top{kTop};
    const Want bottom{kBottom};
    const Want refused{kRefused};
    const std::string nines18(18, '9');
    const std::string nines19(19, '9');
    const std::string nines40(40, '9');
    struct Case
    {
        std::string text;
        // The loop below runs to the size of ranged, so a converter added there needs a longer
        // array here and one more entry in every case, or the index passes its end.
        Want want[5];
    };
    // One text can mean different things down the row. Thirty zeros and a 5 is plainly 5, which
    // lies below the frequency minimum of 20 and so gives the bottom there. A decimal point is
    // refused by the enumeration, and a final k by all but the frequency converter.
    const Case cases[] = {
        {nines18, {top, top, top, top, top}},
        {nines19, {top, top, top, top, top}},
        {nines40, {top, top, top, top, top}},
        {"9223372036854775807", {top, top, top, top, top}},
        {"9223372036854775808", {top, top, top, top, top}},
        {nines19 + "." + nines19, {refused, top, top, top, top}},
        {"-" + nines19, {bottom, bottom, bottom, bottom, bottom}},
        {"-" + nines40, {bottom, bottom, bottom, bottom, bottom}},
        {nines19 + "k", {refused, top, refused, refused, refused}},
        {std::string(30, '0') + "5",
         {{kValue, 5},
          bottom,
          {kValue, std::exp(5.0 / CAudioParamConverterGain::kDecibelsPerNeper)},
          {kValue, 5},
          {kValue, 0.005}}},
        {"1." + std::string(30, '0') + "1",
         {refused,
          bottom,
          {kValue, std::exp(1.0 / CAudioParamConverterGain::kDecibelsPerNeper)},
          {kValue, 1},
          {kValue, 0.001}}},
        {"+" + nines19, {refused, refused, refused, refused, refused}},
        {"--" + nines19, {refused, refused, refused, refused, refused}},
        {"1e19", {refused, refused, refused, refused, refused}},
        {"1E-19", {refused, refused, refused, refused, refused}},
        {nines19 + "e5", {refused, refused, refused, refused, refused}},
    };
    for (const Case& c : cases) {
        for (size_t k = 0; k < std::size(ranged); ++k) {
            const Ranged& r = ranged[k];
            SCOPED_TRACE(std::string(r.name) + " '" + c.text + "'");
            bool ok = false;
            const double value = r.converter->textToValue(r.info, 0, CString(c.text.c_str()), &ok);
            const Want& want = c.want[k];
            // kBottom and kRefused expect the same number, so this flag is what tells them apart.
            EXPECT_EQ(ok, want.kind != kRefused);
            const double hi = std::max(r.info.minValue(0), r.info.maxValue(0));
            const double lo = std::min(r.info.minValue(0), r.info.maxValue(0));
            switch (want.kind) {
            case kTop: EXPECT_EQ(value, hi); break;
            case kBottom:
            case kRefused: EXPECT_EQ(value, lo); break;
            case kValue: EXPECT_DOUBLE_EQ(value, want.value); break;
            }
        }
        // A text parameter takes any text as its own.
        bool ok = false;
        const CAudioParamInfo texts = describe({"text"}, "", "", CAudioParamLayout::kString);
        EXPECT_EQ(text->textToValue(texts, 0, CString(c.text.c_str()), &ok), 0.0) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }

    // The number itself: exact up to the largest 64-bit integer, that integer
    // beyond it, whatever follows.
    struct Exact
    {
        std::string text;
        double value;
    };
    // The double nearest to 9223372036854775807 is 9223372036854775808, so the texts on either
    // side of the integer limit compare equal. Forty nines after "0." lie closer to 1 than to any
    // other double, hence 1.0.
    const Exact exact[] = {
        {"922337203685477580", 922337203685477580.0},   {"9223372036854775807", 9223372036854775807.0},
        {"9223372036854775808", 9223372036854775807.0}, {nines40 + ",5", 9223372036854775807.0},
        {"-" + nines40, -9223372036854775807.0},        {"0." + nines40, 1.0},
    };
    for (const Exact& e : exact) {
        bool ok = false;
        EXPECT_EQ(CAudioNumberText::parseDecimal(CString(e.text.c_str()), ok), e.value) << e.text;
        EXPECT_TRUE(ok) << e.text;
    }
}

} // namespace
} // namespace zyn
