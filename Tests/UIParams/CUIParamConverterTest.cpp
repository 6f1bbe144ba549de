// The value converter: a parameter's value into another object's attribute.

#include "UI/CUIParamConverter.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

namespace zyn::test {
namespace {

using CUIParamConverterTest = CUIParamsFixture;

// Each row builds its own converter under "ui", with a simple-mode ui-param inside it, writes one
// text to that ui-param and reads what arrived in the holder. The result is the value plus "incr".
// Integer mode then rounds halves away from zero, so 6.5 gives 7 and -2.5 gives -3, and limits the
// sum to the int32_t range. An "incr" that is no number, such as "x", counts as 0. Fractional mode
// writes four decimals.
TEST_F(CUIParamConverterTest, SetsTheTargetsAttributeFromEveryReport)
{
    CObject* holder = root->findObject("ui.holder");
    // Built with the value 16.
    EXPECT_EQ(holder->getAttrInt("value-count"), 16);

    struct Case
    {
        bool integer;
        // Has an effect in integer mode: 0.4 - 1 = -0.6 rounds to -1 and is not written. In
        // fractional mode 2.25 - 3 is written as -0.7500 even with the flag set.
        bool ignoreNegative;
        const char* incr;
        const char* value;
        const char* written; // null: the attribute keeps its value
    };
    const Case cases[] = {
        {true, false, "0", "7.0", "7"},
        {true, false, "0", "6.5", "7"},
        {true, false, "0", "6.49", "6"},
        {true, false, "0", "-2.5", "-3"},
        {true, true, "-1", "0.4", nullptr},
        {true, false, "-1", "0.4", "-1"},
        {true, false, "1", "99999999999", "2147483647"},
        {true, false, "0", "-99999999999", "-2147483648"},
        {true, false, "x", "3", "3"},
        {false, false, "0.5", "2.25", "2.7500"},
        {false, true, "-3", "2.25", "-0.7500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " incr " << c.incr << " integer " << c.integer);
        CObject* ui = root->findObject("ui");
        CAttrMap attrs;
        attrs.setText("target", "ui.holder");
        attrs.setText("attr", "value-count");
        attrs.setText("incr", c.incr);
        attrs.setText("is-integer", c.integer ? "true" : "false");
        attrs.setText("is-ignore-negative", c.ignoreNegative ? "true" : "false");
        CUIParamConverter* made = nullptr;
        ASSERT_EQ(takeMessage(ui->createChild(made, "ui:ui-param-converter", "made", false, nullptr, &attrs)), "");
        CAttrMap simple;
        simple.setText("is-simple-attr", "true");
        simple.setText("shared-attribute-value", "7");
        CUIParam* source = nullptr;
        ASSERT_EQ(takeMessage(made->createChild(source, "ui:ui-param", "value", false, nullptr, &simple)), "");
        // Read after the ui-param exists, so that anything its starting value 7 wrote is already
        // in it. The null row then compares the attribute just before and just after one write.
        const std::string before = narrowText(holder->getAttrString("value-count"));
        ASSERT_EQ(takeMessage(source->setAttrValue("shared-attribute-value", CAttrValue::fromString(c.value), true)),
                  "");
        EXPECT_EQ(narrowText(holder->getAttrString("value-count")), c.written ? c.written : before);
        // Without this the converter would stay on the same target while later rows run.
        CObject::destroyTree(made);
    }
}

// The final value 16 covers all three failed or empty settings at once: none of them may have
// written the 4.
TEST_F(CUIParamConverterTest, AMissingTargetIsAnErrorAtEveryReportAndAnEmptyAttributeSetsNothing)
{
    CObject* converter = root->findObject("ui.converter");
    CUIParam* value = param("ui.converter.ui-param");
    CObject* holder = root->findObject("ui.holder");
    // Setting a path that leads nowhere succeeds. The path is looked up when a value is reported,
    // so the error comes out of the ui-param's write.
    ASSERT_EQ(takeMessage(converter->setAttrValue("target", CAttrValue::fromString("ui.nowhere"), true)), "");
    EXPECT_NE(takeMessage(value->setAttrValue("shared-attribute-value", CAttrValue::fromString("4"), true))
                  .find("refers to a non-existent object 'ui.nowhere'"),
              std::string::npos);
    ASSERT_EQ(takeMessage(converter->setAttrValue("target", CAttrValue::fromString(""), true)), "");
    // The text is "4" again, so this also relies on an unchanged text being reported anew.
    EXPECT_NE(takeMessage(value->setAttrValue("shared-attribute-value", CAttrValue::fromString("4"), true))
                  .find("cannot be empty"),
              std::string::npos);
    // The target is valid again, which leaves the empty "attr" as the sole reason that nothing is
    // written.
    ASSERT_EQ(takeMessage(converter->setAttrValue("target", CAttrValue::fromString("ui.holder"), true)), "");
    ASSERT_EQ(takeMessage(converter->setAttrValue("attr", CAttrValue::fromString(""), true)), "");
    EXPECT_EQ(takeMessage(value->setAttrValue("shared-attribute-value", CAttrValue::fromString("4"), true)), "");
    EXPECT_EQ(holder->getAttrInt("value-count"), 16);
}

} // namespace
} // namespace zyn::test
