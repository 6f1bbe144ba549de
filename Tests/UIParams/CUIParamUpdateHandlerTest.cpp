// The update handler's name table on a view: activity over the listed
// ui-params, the one decision on the view's disabled flag, and ui-params
// that come and go.

#include "Tests/UIParams/CUIParamsTestSupport.h"

namespace zyn::test {
namespace {

using CUIParamUpdateHandlerTest = CUIParamsFixture;

// The name-table control's reports in the log, in order.
std::vector<std::string> updatesIn(const std::vector<std::string>& log)
{
    std::vector<std::string> updates;
    for (const std::string& line : log)
        if (line.rfind("update", 0) == 0)
            updates.push_back(line);
    return updates;
}

TEST_F(CUIParamUpdateHandlerTest, TheViewIsDisabledWhileAListedUIParamIsInactive)
{
    auto* button = find<CTestNameTableControl>("ui.main-window.button");
    ASSERT_NE(button, nullptr);
    CUIParam* activity = param("ui.main-window.button.ui-param-activity");
    ASSERT_EQ(button->paramAt(0), activity);
    EXPECT_FALSE(button->isActive);
    EXPECT_TRUE(button->isDisabled());

    // A bridge with its parameter: active, the view follows "is-disabled".
    ASSERT_EQ(takeMessage(activity->setAttrValue("bridge", CAttrValue::fromString("ui.bypass-bridge"), true)), "");
    EXPECT_TRUE(button->isActive);
    EXPECT_FALSE(button->isDisabled());
    EXPECT_EQ(updatesIn(record.log), std::vector<std::string>{"update 0 0 0"});
    record.log.clear();

    // Changes arrive with the entry's index; a change of the attribute or a
    // reason of the control's own goes through the same decision.
    const CParamValue on{{1.0}};
    bridge("ui.bypass-bridge")->setPlainValue(0, 0, on);
    EXPECT_EQ(updatesIn(record.log), std::vector<std::string>{"update 0 0 1"});
    ASSERT_EQ(takeMessage(button->setOwnReason(true)), "");
    EXPECT_TRUE(button->isDisabled());
    ASSERT_EQ(takeMessage(button->setOwnReason(false)), "");
    EXPECT_FALSE(button->isDisabled());
    ASSERT_EQ(takeMessage(button->setAttrValue("is-disabled", CAttrValue::fromBool(true), true)), "");
    ASSERT_EQ(takeMessage(button->checkUIParamActivity()), "");
    EXPECT_TRUE(button->isDisabled());
    ASSERT_EQ(takeMessage(button->setAttrValue("is-disabled", CAttrValue::fromBool(false), true)), "");

    // Back to a bridge without a parameter: changes of the old one no longer
    // arrive, and nothing is kept for later.
    ASSERT_EQ(takeMessage(activity->setAttrValue("bridge", CAttrValue::fromString("ui.idle-bridge"), true)), "");
    EXPECT_TRUE(button->isDisabled());
    record.log.clear();
    bridge("ui.bypass-bridge")->setPlainValue(0, 0, CParamValue());
    EXPECT_TRUE(updatesIn(record.log).empty());
}

TEST_F(CUIParamUpdateHandlerTest, AMissingListedUIParamDisablesUnlessMissingIsAllowed)
{
    CObject* window = root->findObject("ui.main-window");
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        CAttrMap attrs;
        attrs.setText("param-names", ".first .second .first");
        attrs.setText("is-missing-allowed", allowed ? "true" : "false");
        CTestNameTableControl* control = nullptr;
        ASSERT_EQ(takeMessage(window->createChild(control, "test:name-table-control", allowed ? "allowed" : "strict",
                                                  false, nullptr, &attrs)),
                  "");
        CAttrMap bound;
        bound.setText("bridge", "ui.bypass-bridge");
        CUIParam* first = nullptr;
        ASSERT_EQ(takeMessage(control->createChild(first, "ui:ui-param", "first", false, nullptr, &bound)), "");
        // The same name listed twice: only its first entry is filled.
        EXPECT_EQ(control->paramAt(0), first);
        EXPECT_EQ(control->paramAt(2), nullptr);
        EXPECT_EQ(control->isActive, allowed);
        EXPECT_EQ(control->isDisabled(), !allowed);
    }
}

// A ui-param that goes while its control stays leaves no pointer behind.
TEST_F(CUIParamUpdateHandlerTest, AUIParamThatGoesLeavesItsEntry)
{
    auto* button = find<CTestNameTableControl>("ui.main-window.button");
    CUIParam* activity = param("ui.main-window.button.ui-param-activity");
    ASSERT_EQ(takeMessage(activity->setAttrValue("bridge", CAttrValue::fromString("ui.bypass-bridge"), true)), "");
    ASSERT_FALSE(button->isDisabled());
    CObject::destroyTree(activity);
    EXPECT_EQ(button->paramAt(0), nullptr);
    ASSERT_EQ(takeMessage(button->checkUIParamActivity()), "");
    EXPECT_FALSE(button->isActive);
    EXPECT_TRUE(button->isDisabled());
}

// Plain mode: every report reaches the control as it is, counts of 0 too,
// and no activity is kept.
TEST_F(CUIParamUpdateHandlerTest, PlainModePassesEveryReportOn)
{
    CObject* control = root->findObject("ui.outgain");
    CAttrMap bound;
    bound.setText("bridge", "ui.idle-bridge");
    CUIParam* created = nullptr;
    ASSERT_EQ(takeMessage(control->createChild(created, "ui:ui-param", "late", false, nullptr, &bound)), "");
    EXPECT_EQ(record.log, (std::vector<std::string>{"register ui.outgain.late", "deactivate ui.outgain.late",
                                                    "handle ui.outgain.late 0 0"}));
    EXPECT_FALSE(dynamic_cast<CUIParamUpdateHandler*>(control)->isActive);
}

} // namespace
} // namespace zyn::test
