/*
 * Checks how an attribute value is read from text, converted between its integer, bool, double,
 * string and pointer forms, and copied. Flags carry much of this: some tell which forms are valid,
 * others hold the state of the slot that the value sits in. The tests set a value, ask for another
 * form and then look at the result or the flags, so several of them depend on which conversions
 * ran before.
 */
#include "Core/CAttrValue.h"

#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zyn {
namespace {

// intValue is compared only for the integer and bool rows; in the others the 0 is a filler.
struct TextCase
{
    const char* text;
    CAttrValue::Type type;
    int32_t intValue;
};

TEST(CAttrValueTest, TextIsReadAsIntegerEmptyBoolOrString)
{
    // #, $ and 0x introduce hex: #FF8000 is 255 * 65536 + 128 * 256 = 16744448, and #ffffffff
    // fills all 32 bits, which reads as -1. A leading zero does not mean octal, so 09 is 9. A
    // prefix or sign without digits stays a string, and "True" does too, since case counts.
    const TextCase cases[] = {
        {"", CAttrValue::kEmpty, 0},         {"0", CAttrValue::kInt, 0},
        {"-0x1f", CAttrValue::kInt, -31},    {"#ffffffff", CAttrValue::kInt, -1},
        {"#FF8000", CAttrValue::kInt, 16744448}, {"$10", CAttrValue::kInt, 16},
        {"09", CAttrValue::kInt, 9},         {"007", CAttrValue::kInt, 7},
        {"1.5", CAttrValue::kString, 0},     {"true", CAttrValue::kBool, 1},
        {"false", CAttrValue::kBool, 0},     {"True", CAttrValue::kString, 0},
        {"12a", CAttrValue::kString, 0},     {"-", CAttrValue::kString, 0},
        {"0x", CAttrValue::kString, 0},
    };
    // Runs the table on narrow and on widened text, which must be read alike.
    for (bool wide : {false, true}) {
        for (const TextCase& c : cases) {
            CString text(c.text);
            if (wide)
                text.widen();
            CAttrValue v;
            v.setFromText(text);
            EXPECT_EQ(v.type(), c.type) << c.text;
            if (c.type == CAttrValue::kInt || c.type == CAttrValue::kBool) {
                EXPECT_EQ(v.toInt(), c.intValue) << c.text;
            }
            if (c.type == CAttrValue::kString) {
                EXPECT_EQ(v.toText(), text) << c.text;
            }
        }
    }
}

TEST(CAttrValueTest, SettingFromTextKeepsTheSlotStateOnly)
{
    // Starts verbatim so that the flag comparison also shows this mark being dropped by new text,
    // while the two slot flags stay.
    CAttrValue v = CAttrValue::fromVerbatimString("x");
    v.setSlotFlag(CAttrValue::kQueued, true);
    v.setSlotFlag(CAttrValue::kResolved, true);
    v.setFromText("5");
    EXPECT_EQ(v.flags(), CAttrValue::kQueued | CAttrValue::kResolved | CAttrValue::kIntValid);
    v.setFromText("");
    // Empty text sets no valid-form flag at all.
    EXPECT_EQ(v.flags(), CAttrValue::kQueued | CAttrValue::kResolved);
}

TEST(CAttrValueTest, ConversionsBetweenForms)
{
    CAttrValue d = CAttrValue::fromDouble(0.1);
    EXPECT_FALSE(d.toBool());
    EXPECT_EQ(narrowText(d.toText()), "0.1000");
    CAttrValue b = CAttrValue::fromBool(true);
    // A true bool gives 1 as an integer but 0.0 as a double, so code that wants a number from a
    // bool has to ask for the integer.
    EXPECT_EQ(b.toDouble(), 0.0);
    EXPECT_EQ(b.toInt(), 1);
    EXPECT_EQ(narrowText(b.toText()), "true");
    CAttrValue i = CAttrValue::fromInt(-7);
    EXPECT_EQ(narrowText(i.toText()), "-7");
    EXPECT_TRUE(i.toBool());
    EXPECT_EQ(i.toDouble(), -7.0);
    int dummy = 0;
    CAttrValue p = CAttrValue::fromPointer(&dummy);
    // A pointer has no text or integer form, and a value of another type gives a null pointer.
    EXPECT_TRUE(p.toText().isEmpty());
    EXPECT_EQ(p.toInt(), 0);
    EXPECT_EQ(p.toPointer(), &dummy);
    EXPECT_EQ(i.toPointer(), nullptr);
    CAttrValue e;
    EXPECT_FALSE(e.toBool());
    EXPECT_EQ(e.toInt(), 0);
    EXPECT_TRUE(e.toText().isEmpty());
    // Succeeds for an empty value as well: the empty string counts as its string form.
    EXPECT_TRUE(e.ensureForm(CAttrValue::kString));
}

TEST(CAttrValueTest, DoublesRoundHalfAwayAndSaturateLowOutsideTheIntRange)
{
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Anything outside the 32-bit
    // range gives INT32_MIN, also on the high side: 3e9 does not become INT32_MAX. NaN ends there
    // too. Rows with a null text skip the text check.
    const struct { double value; int32_t expected; const char* text; } cases[] = {
        {2.5, 3, "2.5000"},       {-2.5, -3, "-2.5000"},         {1.5, 2, "1.5000"},
        {0.0, 0, "0.0000"},       {-0.25, 0, "-0.2500"},         {2.00004, 2, "2.0000"},
        {3e9, INT32_MIN, nullptr}, {-3e9, INT32_MIN, nullptr},   {std::nan(""), INT32_MIN, nullptr},
        {2147483647.0, INT32_MAX, nullptr},
    };
    for (const auto& c : cases) {
        CAttrValue v = CAttrValue::fromDouble(c.value);
        EXPECT_EQ(v.toInt(), c.expected) << c.value;
        if (c.text) {
            EXPECT_EQ(narrowText(v.toText()), c.text) << c.value;
        }
    }
}

TEST(CAttrValueTest, StringsReadAsDoubles)
{
    // Point and comma both separate decimals, but only one may occur. Exponents, a plus sign and
    // leading spaces are refused.
    const struct { const char* text; bool ok; double value; } cases[] = {
        {"1,5", true, 1.5},   {".5", true, 0.5},     {"5.", true, 5.0},     {"", true, 0.0},
        {"-2.25", true, -2.25}, {"12", true, 12.0},  {" 1", false, 0.0},    {"+1", false, 0.0},
        {"1e3", false, 0.0},  {"1.2.3", false, 0.0}, {"1-", false, 0.0},    {"1,5,", false, 0.0},
        // Digits beyond what the accumulators hold do not wrap around.
        {"0.333333333333333333333333", true, 1.0 / 3.0},
        {"123456789012345678901234", true, 123456789012345678901234.0},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so the refused rows show that parseDouble writes 0.0
        // on failure too.
        double value = 99.0;
        EXPECT_EQ(CAttrValue::parseDouble(c.text, value), c.ok) << c.text;
        // The tolerance is relative, which makes it zero for an expected 0.0: those rows must
        // match exactly.
        EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-15) << c.text;
    }
    // A lone minus is accepted and gives -0.0. That compares equal to 0.0, hence the look at the
    // sign bit.
    double negativeZero = 1.0;
    EXPECT_TRUE(CAttrValue::parseDouble("-", negativeZero));
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(CAttrValueTest, FailedConversionIsTriedAgainAfterANewValue)
{
    CAttrValue v = CAttrValue::fromString("yes");
    EXPECT_FALSE(v.toBool());
    // The failed attempt must not mark the bool form as valid, or its false would pass for a real
    // result.
    EXPECT_FALSE(v.flags() & CAttrValue::kBoolValid);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(v.toDouble(), 0.0);
    EXPECT_TRUE(CAttrValue::fromString("1").toBool());
    EXPECT_FALSE(CAttrValue::fromString("false").toBool());
    CAttrValue text = CAttrValue::fromString("1.5");
    EXPECT_EQ(text.toDouble(), 1.5);
    // The integer is read from the text, not from the double made just before; 1.5 is no integer
    // text, so the result is 0.
    EXPECT_EQ(text.toInt(), 0);
}

TEST(CAttrValueTest, CopiesDropSlotStateAndStaleText)
{
    CAttrValue i = CAttrValue::fromInt(4);
    // Makes a text form inside i, which the copy below must not take over: only the integer flag
    // may arrive.
    EXPECT_EQ(narrowText(i.toText()), "4");
    i.setSlotFlag(CAttrValue::kQueued, true);
    CAttrValue copy(i);
    EXPECT_EQ(copy.flags(), CAttrValue::kIntValid);
    CAttrValue s = CAttrValue::fromVerbatimString("{x}");
    CAttrValue slot;
    slot.setSlotFlag(CAttrValue::kResolved, true);
    // Takes the value and its verbatim mark from s, but leaves the target's own slot flags as they
    // were.
    slot.assignValue(s);
    EXPECT_TRUE(slot.isVerbatim());
    EXPECT_EQ(slot.flags() & CAttrValue::kSlotFlags, CAttrValue::kResolved);
    EXPECT_EQ(narrowText(slot.stringValue()), "{x}");
    // Replacing the string by an integer must also clear the verbatim mark.
    slot.assignValue(i);
    EXPECT_EQ(slot.type(), CAttrValue::kInt);
    EXPECT_FALSE(slot.isVerbatim());
}

} // namespace
} // namespace zyn
