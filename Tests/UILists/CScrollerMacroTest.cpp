// The editor's standard scroller, as its macro writes it, on a pane with
// the shipped image sets: the arrows scroll while they are held.

#include "Tests/UILists/CListsTestSupport.h"
#include "UI/CViewArea.h"
#include "UI/Controls/CScrollerBar.h"

namespace zyn::test {
namespace {

using CScrollerMacroTest = CListsFixture;

TEST_F(CScrollerMacroTest, TheArrowsScrollWhileHeld)
{
    auto* window = find<CView>("ui.main-window");
    ASSERT_EQ(takeMessage(window->area()->updateLayout()), "");
    auto* bar = find<CScrollerBar>("ui.main-window.pane.scroller-v.bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->scrolledView(), find<CView>("ui.main-window.pane"));
    ASSERT_EQ(takeMessage(bar->runEvent(CString("update-scroller"))), "");
    EXPECT_EQ(bar->ratio(), 0.25);
    EXPECT_TRUE(find<CView>("ui.main-window.pane.scroller-v")->isStateSet(CString("shown")));

    CAttrMap press;
    auto* next = find<CView>("ui.main-window.pane.scroller-v.button-next");
    auto* prev = find<CView>("ui.main-window.pane.scroller-v.button-prev");
    ASSERT_EQ(takeMessage(next->onMousePress(press)), "");
    EXPECT_NEAR(bar->offset(), 0.1, 1e-12);
    EXPECT_NEAR(find<CView>("ui.main-window.pane")->getAttrDouble(CString("offset-y")), 0.1, 1e-12);
    ASSERT_EQ(takeMessage(next->onMouseRelease(press)), "");
    ASSERT_EQ(takeMessage(prev->onMousePress(press)), "");
    EXPECT_NEAR(bar->offset(), 0.0, 1e-12);
    ASSERT_EQ(takeMessage(prev->onMouseCancel()), "");
}

} // namespace
} // namespace zyn::test
