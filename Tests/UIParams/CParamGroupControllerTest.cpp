// The group controller: copy and reset of the current channel group over its
// list of parameters, each as one undo step.

#include "UI/Controls/CParamGroupController.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"
#include "UI/CParamGroupSelector.h"

namespace zyn::test {
namespace {

using CParamGroupControllerTest = CUIParamsFixture;

TEST(CParamGroupCopyTargetTest, TheGroupAfterTheLastSemicolonOrTheWholeText)
{
    struct Case
    {
        const char* text;
        int32_t target;
    };
    // The number counts from one and the result from zero: "Left;2" gives 1, and 0x10, #10 and $10
    // are all 16, so 15. A leading zero does not mean octal: 012 is 12 and gives 11. A text that
    // is no number and the number 0 both give -1, and a blank after the digits is enough to spoil
    // a number.
    const Case cases[] = {
        {"Left;2", 1}, {"3", 2},    {"0x10", 15}, {"#10", 15},         {"$10", 15}, {"012", 11},
        {"a;b;4", 3},  {"x;0", -1}, {"x;", -1},   {"-2", -3},          {"1a", -1},  {"0x", -1},
        {"#", -1},     {"", -1},    {"x;2 ", -1}, {"99999999999", -1}, {"2;x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CParamGroupController::parseCopyTarget(CString(c.text)), c.target);
    }
}

TEST_F(CParamGroupControllerTest, ACopyIsOneStepOverEveryParameterOfTheList)
{
    auto* controller = find<CParamGroupController>("ui.group-controller");
    ASSERT_EQ(controller->bridgeCount(), 2);
    const double gains[] = {0.5, 1.5, 2.5};
    // The final true makes these three values the whole of group 0, which is why the copied group
    // below holds three elements and not sixteen.
    bridge("ui.gains-bridge")->setPlainValues(0, 0, 3, gains, true);
    const double outgain[] = {1.25};
    bridge("ui.outgain-bridge")->setPlainValues(0, 0, 1, outgain, true);
    clearRecord();

    CAttrMap copy;
    // The text before the semicolon is just a label; the 3 after it is group index 2. The source
    // is the current group, index 0.
    copy.setText("text", "Group 3;3");
    ASSERT_EQ(takeMessage(controller->runEvent("copy-group", copy)), "");
    // One change per parameter of the list, framed by one step. Both changes carry its id, so the
    // copy is a single entry in the history.
    EXPECT_EQ(requestNames(),
              (std::vector<std::string>{"create-undo-data", "change-param", "change-param", "submit-undo-data"}));
    const uint32_t step = record.requests[0].u32(0);
    EXPECT_EQ(record.requests[1].u32(4), step);
    EXPECT_EQ(record.requests[2].u32(4), step);
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 2), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(audioValues("modOutGain.gain", 2), std::vector<double>{1.25});
    EXPECT_EQ(history(), std::vector<std::string>{"Group 1 to 3 copy"});

    // The same list under another title, through the "object" child.
    auto* styled = find<CParamGroupController>("ui.styled-controller");
    ASSERT_EQ(styled->bridgeCount(), 2);
    EXPECT_EQ(styled->bridgeAt(0), bridge("ui.gains-bridge"));
    copy.setText("text", "2");
    ASSERT_EQ(takeMessage(styled->runEvent("copy-group", copy)), "");
    EXPECT_EQ(history().back(), "Group 1 to 2 copy (UI style)");
}

TEST_F(CParamGroupControllerTest, AResetIsOneStepOverTheCurrentGroup)
{
    auto* selector = find<CParamGroupSelector>("ui.groupsel");
    // The controller takes its group from the selector, so the selection has to come before the
    // reset. Selecting also writes an audio parameter, one reason the record is cleared further
    // down.
    ASSERT_EQ(takeMessage(selector->selectGroup(1)), "");
    auto* controller = find<CParamGroupController>("ui.group-controller");
    EXPECT_EQ(controller->currentGroup(), 1);
    const double raised[] = {3.0};
    bridge("ui.gains-bridge")->setPlainValues(1, 0, 1, raised, false);
    bridge("ui.outgain-bridge")->setPlainValues(1, 0, 1, raised, false);
    clearRecord();

    ASSERT_EQ(takeMessage(controller->runEvent("reset-group")), "");
    EXPECT_EQ(requestNames(),
              (std::vector<std::string>{"create-undo-data", "reset-param", "reset-param", "submit-undo-data"}));
    // In a reset request the group is at byte 4, the element at 8 and the step at 12. Element -1
    // means the whole group.
    for (const CRequest& reset : requestsNamed("reset-param")) {
        EXPECT_EQ(reset.u32(4), 1u);
        EXPECT_EQ(int32_t(reset.u32(8)), -1);
        EXPECT_EQ(reset.u32(12), record.requests[0].u32(0));
    }
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 1)[0], 1.0);
    EXPECT_EQ(audioValues("modOutGain.gain", 1)[0], 1.0);
    // The same under another title, once there is something to reset again:
    // a reset that finds the defaults leaves no step.
    bridge("ui.gains-bridge")->setPlainValues(1, 0, 1, raised, false);
    ASSERT_EQ(takeMessage(find<CParamGroupController>("ui.styled-controller")->runEvent("reset-group")), "");
    EXPECT_EQ(history(), (std::vector<std::string>{"Group 2 reset", "UI style (2) reset"}));
}

// No step without an action: nothing is sent at all.
TEST_F(CParamGroupControllerTest, NothingIsSentWhenNothingWouldAct)
{
    auto* controller = find<CParamGroupController>("ui.group-controller");
    // 1 is the current group itself, 0 and "x;" give the target -1, and 9 and 0x7FFFFFFF lie
    // beyond the eight groups of the instance, as indexes 8 and 2147483646.
    for (const char* text : {"1", "0", "x;", "9", "0x7FFFFFFF"}) {
        SCOPED_TRACE(text);
        CAttrMap copy;
        copy.setText("text", text);
        ASSERT_EQ(takeMessage(controller->runEvent("copy-group", copy)), "");
    }
    CAttrMap missing;
    ASSERT_EQ(takeMessage(controller->runEvent("copy-group", missing)), "");
    // No bridge of the list resolves.
    auto* empty = find<CParamGroupController>("ui.empty-controller");
    // An entry of the list can lead to null, so code that walks the list has to check a bridge
    // before using it.
    EXPECT_EQ(empty->bridgeAt(0), nullptr);
    CAttrMap copy;
    copy.setText("text", "2");
    ASSERT_EQ(takeMessage(empty->runEvent("copy-group", copy)), "");
    ASSERT_EQ(takeMessage(empty->runEvent("reset-group")), "");
    // In no group, neither a copy nor a reset (which would reset every group).
    CAttrMap none;
    // The event goes straight to the controller, past the selector, and leaves it in no group. A
    // copy to 2 would be valid otherwise, so the missing source alone stops it.
    none.setInt("index", -1);
    ASSERT_EQ(takeMessage(controller->runEvent("group-change", none)), "");
    ASSERT_EQ(takeMessage(controller->runEvent("reset-group")), "");
    ASSERT_EQ(takeMessage(controller->runEvent("copy-group", copy)), "");
    EXPECT_TRUE(record.requests.empty());
    EXPECT_TRUE(history().empty());
}

TEST_F(CParamGroupControllerTest, WithoutItsSelectorOrClientItSendsNothing)
{
    CObject* ui = root->findObject("ui");
    for (const char* broken : {"group-selector", "interface-client"}) {
        SCOPED_TRACE(broken);
        CAttrMap attrs;
        attrs.setText("group-selector", "ui.groupsel");
        attrs.setText("interface-client", "ui.interface-client");
        // Overwrites one of the two good paths just set, so each turn has one broken reference and
        // one that works.
        attrs.setText(broken, "ui.nowhere");
        CParamGroupController* controller = nullptr;
        ASSERT_EQ(takeMessage(ui->createChild(controller, "ui:param-group-controller", broken, false, nullptr, &attrs)),
                  "");
        CObject* entry = nullptr;
        CAttrMap entryAttrs;
        // The entry names a bridge that exists, so an empty list is not the reason nothing is
        // sent.
        entryAttrs.setText("bridge", "ui.gains-bridge");
        ASSERT_EQ(takeMessage(controller->createChild(entry, "core:object", "gains", false, nullptr, &entryAttrs)), "");
        CAttrMap copy;
        copy.setText("text", "2");
        ASSERT_EQ(takeMessage(controller->runEvent("copy-group", copy)), "");
        ASSERT_EQ(takeMessage(controller->runEvent("reset-group")), "");
    }
    EXPECT_TRUE(record.requests.empty());
}

} // namespace
} // namespace zyn::test
