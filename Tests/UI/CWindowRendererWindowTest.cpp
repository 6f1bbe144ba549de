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
        // The document shows its window: without a display there is none.
        const std::string loaded = load("RenderTree.xml");
        if (loaded.find("Unable to create window") != std::string::npos)
            GTEST_SKIP() << "no window can be created here: " << loaded;
        ASSERT_EQ(loaded, "");
        renderer = view<CWindowRenderer>("win.window-renderer");
        renderer->destroyWindow(true); // the test makes its own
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
