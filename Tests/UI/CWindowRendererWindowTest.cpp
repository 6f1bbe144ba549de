#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowPaint.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn {
namespace {

// The renderer's window on the platform's own windows: real ones on Windows
// (which need a display), records in the headless build.
class CWindowRendererWindowTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(load("RenderTree.xml"), "");
        renderer = view<CWindowRenderer>("win.window-renderer");
    }
    void TearDown() override
    {
        CViewTreeFixture::TearDown();
        CMessageQueue::pump();
    }

    CWindowRenderer* renderer = nullptr;
};

TEST_F(CWindowRendererWindowTest, TheWindowIsCreatedRenderedPaintedAndNotClosedByTheSystem)
{
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    renderer->setWindowPosition(60, 40);
    const std::string created = takeMessage(renderer->createWindow(300, 200));
    if (!created.empty())
        GTEST_SKIP() << "no window can be created here: " << created;
    void* window = renderer->windowHandle();
    CScreenRect rect;
    ASSERT_TRUE(CWindowGeometry::getScreenRect(window, rect));
    EXPECT_EQ(rect.width(), 300);
    EXPECT_EQ(rect.height(), 200);
    EXPECT_EQ(renderer->windowX(), double(rect.left));
    EXPECT_TRUE(CWindowGeometry::isVisible(window));
    EXPECT_EQ(CSysWindow::getUserData(window), renderer);

    // A pass invalidates its drawn tiles; painting them validates the window.
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CMessageQueue::pump();
    CScreenRect update;
    EXPECT_FALSE(CWindowPaint::getUpdateRect(window, update));

    EXPECT_EQ(CSysWindow::send(window, CWindowMessageId::kClose, 0, 0), 0);
    EXPECT_TRUE(CSysWindow::exists(window));
}

} // namespace
} // namespace zyn
