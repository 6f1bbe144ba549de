#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowPaint.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CSectorMap.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/KeyboardHook.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn {
namespace {

// The window of RenderTree.xml: three by two tiles, "near" in tile (1, 0),
// "far" in tile (0, 1).
class CRenderPassTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        CHeadlessDesktop::reset();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(load("RenderTree.xml"), "");
        win = view<CFillView>("win");
        near = view<CFillView>("win.near");
        far = view<CFillView>("win.far");
        renderer = view<CWindowRenderer>("win.window-renderer");
        // The document showed the window; these tests make their own.
        renderer->destroyWindow(true);
    }
    void TearDown() override
    {
        CViewTreeFixture::TearDown();
        CMessageQueue::pump();
        CHeadlessDesktop::reset();
    }

    // "r g b" of a pixel of the window's surface.
    std::string screen(int32_t x, int32_t y) const
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
        if (!surface || surface->isEmpty() || x >= surface->width() || y >= surface->height())
            return "none";
        const uint8_t* p = surface->pixels() + (size_t(y) * size_t(surface->width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }

    CFillView* win = nullptr;
    CFillView* near = nullptr;
    CFillView* far = nullptr;
    CWindowRenderer* renderer = nullptr;
};

TEST_F(CRenderPassTest, APassBeforeTheWindowExistsDrawsButInvalidatesNothing)
{
    const uint32_t frame = renderer->frameNumber();
    near->invalidate();
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    EXPECT_EQ(renderer->frameNumber(), frame + 1);
    EXPECT_EQ(win->sectorMap()->tilesX(), 3); // sized by the layout's bounds update
    EXPECT_EQ(win->sectorMap()->tilesY(), 2);
    EXPECT_EQ(near->drawCount, 2); // once when the document showed the window
    EXPECT_EQ(renderer->windowHandle(), nullptr);
    EXPECT_TRUE(win->sectorMap()->drawnTiles().isEmpty());
}

TEST_F(CRenderPassTest, TheWindowShowsItsViewsAndOnlyDirtyTilesAreRedrawn)
{
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    renderer->setWindowPosition(-700, 40);
    ASSERT_EQ(takeMessage(renderer->createWindow(300, 200)), "");
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CMessageQueue::pump();
    EXPECT_EQ(screen(5, 5), "0 0 0");
    EXPECT_EQ(screen(210, 30), "200 0 0");
    EXPECT_EQ(screen(20, 160), "0 0 200");
    EXPECT_EQ(screen(299, 199), "0 0 0");

    // Nothing dirty: nothing drawn, nothing to paint.
    const int nearDraws = near->drawCount, farDraws = far->drawCount, winDraws = win->drawCount;
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CScreenRect update;
    EXPECT_FALSE(CWindowPaint::getUpdateRect(renderer->windowHandle(), update));
    EXPECT_EQ(near->drawCount, nearDraws);

    // One view changes: its tile alone is redrawn and repainted.
    near->invalidate();
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    ASSERT_TRUE(CWindowPaint::getUpdateRect(renderer->windowHandle(), update));
    EXPECT_EQ(update, (CScreenRect{128, 0, 256, 128}));
    EXPECT_EQ(near->drawCount, nearDraws + 1);
    EXPECT_EQ(far->drawCount, farDraws);
    // A static view changed: its tile is drawn again over that view,
    // background included, once.
    EXPECT_EQ(win->drawCount, winDraws + 1);
    CMessageQueue::pump();
    EXPECT_EQ(screen(210, 30), "200 0 0");
    EXPECT_EQ(screen(150, 100), "0 0 0");
}

// The window goes with its renderer, also with a paint and a key diversion
// pending: nothing reaches the freed renderer afterwards.
TEST_F(CRenderPassTest, AWindowClosedWithWorkPendingLeavesNothingBehind)
{
    ASSERT_EQ(takeMessage(renderer->createWindow(300, 200)), "");
    void* window = renderer->windowHandle();
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CScreenRect update;
    ASSERT_TRUE(CWindowPaint::getUpdateRect(window, update));
    attachKeyboardHook(window);
    CObject::destroyTree(win);
    win = near = far = nullptr;
    renderer = nullptr;
    EXPECT_FALSE(CSysWindow::exists(window));
    EXPECT_FALSE(isKeyboardHookAttached());
    CMessageQueue::pump();
    CHeadlessDesktop::key('A', true);
}

} // namespace
} // namespace zyn
