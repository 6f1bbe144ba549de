// The editor document's windows on the headless desktop: the main window
// opens inside the host's window and draws, and the editor opens and closes
// many times over.

#include "Tests/Editor/CEditorDocumentFixture.h"

#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Platform/CSurfacePng.h"

#include <cstdio>
#include <filesystem>

namespace zyn {
namespace {

const char16_t* const kEditorHostClass = u"ZynEditorDocumentHostWindow";

class EditorWindowTest : public CEditorDocumentFixture
{
protected:
    void SetUp() override
    {
        CHeadlessDesktop::reset();
        CEditorApplicationEnvironment::initWindowClasses();
        ASSERT_EQ(CSysWindow::registerClass(kEditorHostClass, &CSysWindow::defaultProc, 0), 0u);
        CWindowSpec spec;
        spec.className = kEditorHostClass;
        spec.x = 100;
        spec.y = 50;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        ASSERT_NE(host, nullptr);
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
    }
    void TearDown() override
    {
        close();
        CMessageQueue::pump();
        if (host)
            CSysWindow::destroy(host);
        CSysWindow::unregisterClass(kEditorHostClass);
        CHeadlessDesktop::reset();
    }

    // Opens the editor in the host's window and shows its main window after one pass.
    CWindowRenderer* openMainWindow()
    {
        EXPECT_EQ(open(host), "");
        auto* renderer = dynamic_cast<CWindowRenderer*>(root ? root->findObject(CString("ui.main-window.window-renderer"))
                                                             : nullptr);
        if (!renderer)
            return nullptr;
        CObject* main = root->findObject(CString("ui.main-window"));
        EXPECT_EQ(takeMessage(renderer->renderPass()), "");
        EXPECT_EQ(takeMessage(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height"))),
                  "");
        EXPECT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
        return renderer;
    }

    // "r g b" of a pixel of a window's surface.
    static std::string pixel(const CBitmapSurface& surface, int32_t x, int32_t y)
    {
        const uint8_t* p = surface.pixels() + (size_t(y) * size_t(surface.width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }

    void* host = nullptr;
};

TEST_F(EditorWindowTest, TheMainWindowOpensInTheHostsWindowAndDrawsItsPanels)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(traceLinesWith("Target object not found"), std::vector<std::string>{});
    CHeadlessDesktop::CWindowInfo info;
    ASSERT_TRUE(CHeadlessDesktop::info(renderer->windowHandle(), info));
    EXPECT_EQ(info.parent, host);
    EXPECT_EQ(info.screenRect, (CScreenRect{100, 50, 900, 530}));
    EXPECT_TRUE(info.visible);

    const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->width(), 800);
    ASSERT_EQ(surface->height(), 480);
    const std::string png = (std::filesystem::temp_directory_path() / "zyn-editor-main-window.png").string();
    EXPECT_TRUE(CSurfacePng::write(*surface, png));
    std::printf("main window: %s\n", png.c_str());

    // Title bar, equaliser panel and status bar are drawn panels: every
    // region differs from the window's unpainted black, and the title
    // bar's frame colours it apart from the panel below.
    struct Region
    {
        const char* what;
        int32_t x, y;
    };
    const Region regions[] = {{"title bar", 400, 20}, {"equaliser panel", 400, 240}, {"status bar", 400, 468}};
    for (const Region& region : regions)
    {
        SCOPED_TRACE(region.what);
        EXPECT_NE(pixel(*surface, region.x, region.y), "0 0 0");
    }
    EXPECT_NE(pixel(*surface, 400, 20), pixel(*surface, 400, 240));
}

// Open and close as a host does, many times: every window, timer and link of
// one editor goes with it (the sanitizer build checks for use after free).
TEST_F(EditorWindowTest, OpensAndClosesManyTimes)
{
    for (int cycle = 0; cycle < 12; ++cycle)
    {
        SCOPED_TRACE(cycle);
        CWindowRenderer* renderer = openMainWindow();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->windowHandle(), nullptr);
        EXPECT_EQ(CHeadlessDesktop::windowAt(500, 300), renderer->windowHandle());
        close();
        CMessageQueue::pump();
        EXPECT_EQ(CHeadlessDesktop::windowAt(500, 300), host);
    }
}

} // namespace
} // namespace zyn
