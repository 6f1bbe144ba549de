// The group selector: entries of the list of active groups, validation of a
// requested group, and the audio parameter that holds the selection.

#include "UI/CParamGroupSelector.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

namespace zyn::test {
namespace {

using CParamGroupSelectorTest = CUIParamsFixture;

TEST(CParamGroupSuffixTest, TheNumberAfterTheLastSemicolonCountsFromOne)
{
    struct Case
    {
        const char* text;
        int32_t group;
    };
    const Case cases[] = {
        {"Left;1", 0},
        {"Mid", 0},
        {"", 0},
        {"A;", -1},
        {"B;0", -1},
        {"C;-3", -4},
        {"D;1;2", 1},
        {"E;0x0A", 9},
        {"F;#1f", 30},
        {"G;$10", 15},
        {"H;12x", -1},
        {"I;0x", -1},
        {"J;07", 6},
        {"K; 2", -1},
        {"L;2 ", -1},
        {";3", 2},
        {"M;99999999999", -1},
        {"N;2147483647", 2147483646},
        {"O;-2147483647", INT32_MIN},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.text << " wide " << wide);
            CString text(c.text);
            if (wide)
                text.widen();
            EXPECT_EQ(CParamGroupSelector::parseGroupSuffix(text), c.group);
        }
    }
}

CPtrArray<CString>* entries(std::initializer_list<const char*> texts)
{
    auto* list = new CPtrArray<CString>();
    for (const char* text : texts)
        list->add(new CString(text));
    return list;
}

TEST_F(CParamGroupSelectorTest, ARequestedGroupIsCheckedAgainstTheActiveGroups)
{
    auto* selector = find<CParamGroupSelector>("ui.groupsel");
    auto* list = find<CValueList>("ui.active-groups");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(list, nullptr);
    follow("ui.groupsel", "group-change");
    std::unique_ptr<CPtrArray<CString>> texts(entries({"A;1", "B;3", "C;x"}));
    ASSERT_EQ(takeMessage(list->setValues(*texts)), "");

    ASSERT_EQ(takeMessage(selector->selectGroup(2)), "");
    EXPECT_EQ(selector->currentGroup(), 2);
    // Group 1 is not active: the first active group instead, while the
    // request is kept.
    ASSERT_EQ(takeMessage(selector->selectGroup(1)), "");
    EXPECT_EQ(selector->currentGroup(), 0);
    EXPECT_EQ(selector->requestedGroup(), 1);
    // Selecting the current group again changes nothing.
    ASSERT_EQ(takeMessage(selector->selectGroup(1)), "");
    texts.reset(entries({"A;1", "D;2", "B;3"}));
    ASSERT_EQ(takeMessage(list->setValues(*texts)), "");
    EXPECT_EQ(selector->currentGroup(), 1);
    std::vector<std::string> changes;
    for (const std::string& line : record.log)
        if (line.rfind("group-change", 0) == 0)
            changes.push_back(line);
    EXPECT_EQ(changes, (std::vector<std::string>{"group-change 2", "group-change 0", "group-change 1"}));

    // Only entries that are no group: group 0. A negative request is taken
    // as it is.
    texts.reset(entries({"C;x"}));
    ASSERT_EQ(takeMessage(list->setValues(*texts)), "");
    ASSERT_EQ(takeMessage(selector->selectGroup(5)), "");
    EXPECT_EQ(selector->currentGroup(), 0);
    ASSERT_EQ(takeMessage(selector->selectGroup(-1)), "");
    EXPECT_EQ(selector->currentGroup(), -1);
}

TEST_F(CParamGroupSelectorTest, TheSelectionLivesInItsAudioParameterBothWays)
{
    auto* selector = find<CParamGroupSelector>("ui.groupsel");
    ASSERT_TRUE(selector->isActive);
    EXPECT_EQ(selector->currentGroup(), 0);
    ASSERT_EQ(takeMessage(selector->selectGroup(3)), "");
    EXPECT_EQ(audioValues("ui-params.edit-group", 0), std::vector<double>{3.0});
    // The ui-params following the selector took the group.
    EXPECT_EQ(param("ui.gains.band0")->groupIndex(), 3);
    EXPECT_TRUE(history().empty());

    // The parameter changed from elsewhere (another editor, a preset).
    const CParamValue five{{5.0}};
    bridge("ui.edit-group-bridge")->setPlainValue(0, 0, five);
    EXPECT_EQ(selector->currentGroup(), 5);
    EXPECT_EQ(param("ui.outgain.gain")->groupIndex(), 5);
    EXPECT_EQ(selector->requestedGroup(), 5);

    // "group-index" is an integer text.
    ASSERT_EQ(takeMessage(selector->setAttrValue("group-index", CAttrValue::fromString("$2"), true)), "");
    EXPECT_EQ(selector->currentGroup(), 2);
    EXPECT_EQ(audioValues("ui-params.edit-group", 0), std::vector<double>{2.0});
}

} // namespace
} // namespace zyn::test
