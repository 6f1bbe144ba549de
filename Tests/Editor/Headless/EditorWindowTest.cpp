// The editor document's windows on the headless desktop: the main window
// opens inside the host's window and draws, and the editor opens and closes
// many times over.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CLocalDate.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessUrls.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIClock.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CSelector.h"

namespace zyn {
namespace {

const char16_t* const kEditorHostClass = u"ZynEditorDocumentHostWindow";

class EditorWindowTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kEditorHostClass, 100, 50)); }
    void TearDown() override { closeHostWindow(); }

    // "r g b" of a pixel of a window's surface.
    static std::string pixel(const CBitmapSurface& surface, int32_t x, int32_t y)
    {
        const uint8_t* p = surface.pixels() + (size_t(y) * size_t(surface.width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }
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
    writePicture(renderer, "zyn-editor-main-window.png", "main window");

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

// The quick lists' buttons are captioned by a picture alone, which draws
// in its named colour: inside each button's face some pixels differ from
// the face beside them.
TEST_F(EditorWindowTest, TheQuickListsButtonsShowTheirArrow)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
    ASSERT_NE(surface, nullptr);
    for (const char* name : {"presets-quick", "routing-quick"}) {
        SCOPED_TRACE(name);
        const CView* button = find(std::string(kMainButtonRow).append(".").append(name).c_str());
        ASSERT_NE(button, nullptr);
        const CViewRect& rect = button->lastTotalRect();
        const int32_t midY = int32_t(rect.y + rect.height / 2);
        const std::string face = pixel(*surface, int32_t(rect.x + 4), midY);
        int32_t ink = 0;
        for (int32_t y = int32_t(rect.y) + 6; y < int32_t(rect.y + rect.height) - 6; ++y)
            for (int32_t x = int32_t(rect.x) + 6; x < int32_t(rect.x + rect.width) - 6; ++x)
                ink += pixel(*surface, x, y) != face ? 1 : 0;
        EXPECT_GT(ink, 10);
    }
    writePicture(renderer, "zyn-editor-quick-buttons.png", "button row with the quick lists' arrows");
}

// The button row of the shipped document: the A/B button swaps the sides of
// the audio side and shows the live one, drawn in its "B" faces; the settings
// button opens the settings window, whose checkbox switches the minimal
// interface, where the compact group selector takes the place of A/B and copy.
TEST_F(EditorWindowTest, TheButtonRowSwapsSidesAndTheSettingsSwitchTheMinimalInterface)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    auto* ab = find<CButtonAB>("ui.main-window.background.buttons-panel.buttons.ab");
    ASSERT_NE(ab, nullptr);
    // A point of the face on the bar of its "A", inside the bowl of its "B".
    const int32_t glyphX = int32_t(ab->lastTotalRect().x + 26);
    const int32_t glyphY = int32_t(ab->lastTotalRect().y + 14);
    const std::string sideA = pixel(*CHeadlessDesktop::surface(renderer->windowHandle()), glyphX, glyphY);
    clickMiddle(renderer, ab);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 500, 300));
    EXPECT_FALSE(ab->isStateA());
    EXPECT_EQ(abState(), 1.0);
    EXPECT_TRUE(find("ui.main-window.background.buttons-panel.buttons.copy")->isStateSet(CString("b-state")));
    // Passes a second apart until the hover's fade and the new face's are
    // over.
    for (int32_t pass = 0; pass < 8 && (pass < 2 || !ab->isSettled()); ++pass) {
        CUIClock::hold(CUIClock::now() + 1.0);
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    }
    EXPECT_TRUE(ab->isSettled());
    CUIClock::release();
    CMessageQueue::pump();
    const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
    EXPECT_NE(pixel(*surface, glyphX, glyphY), sideA);
    writePicture(renderer, "zyn-editor-button-row-b.png", "button row, side B");

    clickMiddle(renderer, find(std::string(kMainButtonRow).append(".settings").c_str()));
    auto* shared = find<CWindowSharedData>("ui.window-shared-data");
    ASSERT_EQ(shared->openWindows().count(), 2);
    auto* settings = dynamic_cast<CWindowRenderer*>(root->findObject(*shared->openWindows()[1]));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(takeMessage(settings->renderPass()), "");
    CView* checkbox =
        dynamic_cast<CView*>(settings->contentView()->findObject(CString(".body.min-infrastructure.checkbox")));
    ASSERT_NE(checkbox, nullptr);
    CView* compact = find(std::string(kMainButtonRow).append(".group-sel").c_str());
    EXPECT_TRUE(compact->getAttrBool("is-hidden"));
    clickMiddle(settings, checkbox);
    EXPECT_TRUE(ab->getAttrBool("is-hidden"));
    EXPECT_TRUE(find(std::string(kMainButtonRow).append(".copy").c_str())->getAttrBool("is-hidden"));
    EXPECT_FALSE(compact->getAttrBool("is-hidden"));
    // Back to the full interface: the setting lives on in the store.
    clickMiddle(settings, checkbox);
    EXPECT_FALSE(ab->getAttrBool("is-hidden"));
    EXPECT_TRUE(compact->getAttrBool("is-hidden"));
}

// The information panels of the settings window: the plug-in list steps
// through its entries with its buttons and its card follows; the version
// check opens the check page and shows the date it was done.
TEST_F(EditorWindowTest, TheSettingsWindowShowsTheVersionCheckAndThePluginList)
{
    CLocalDate::setOverride({2025, 3, 3});
    (void)CHeadlessUrls::take();
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    clickMiddle(renderer, find(std::string(kMainButtonRow).append(".settings").c_str()));
    auto* shared = find<CWindowSharedData>("ui.window-shared-data");
    ASSERT_EQ(shared->openWindows().count(), 2);
    auto* settings = dynamic_cast<CWindowRenderer*>(root->findObject(*shared->openWindows()[1]));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(takeMessage(settings->renderPass()), "");
    CObject* content = settings->contentView();
    auto* list = dynamic_cast<CPluginInfoList*>(content->findObject(CString(".body.plugin-infolist")));
    ASSERT_NE(list, nullptr);
    auto* cardTitle = dynamic_cast<CTextView*>(list->findObject(CString(".card.card-title")));
    ASSERT_NE(cardTitle, nullptr);
    EXPECT_EQ(narrowText(list->getAttrString("current-title")), "LowCut");
    EXPECT_EQ(narrowText(cardTitle->wrapper()->getParagraph(0).text), "LowCut");
    clickMiddle(settings, dynamic_cast<CView*>(list->findObject(CString(".caption-row.next"))));
    EXPECT_EQ(narrowText(list->getAttrString("current-title")), "Presence");
    EXPECT_EQ(narrowText(cardTitle->wrapper()->getParagraph(0).text), "Presence");
    clickMiddle(settings, dynamic_cast<CView*>(list->findObject(CString(".caption-row.prev"))));
    clickMiddle(settings, dynamic_cast<CView*>(list->findObject(CString(".caption-row.prev"))));
    EXPECT_EQ(narrowText(list->getAttrString("current-title")), "MidSide") << "wraps around";
    clickMiddle(settings, dynamic_cast<CView*>(list->findObject(CString(".card"))));
    CMessageQueue::pump();
    EXPECT_EQ(CHeadlessUrls::take(), std::vector<std::u16string>{u"https://example.invalid/plugins/midside"});

    CObject* date = content->findObject(CString(".body.version-check.last-check-date"));
    ASSERT_NE(date, nullptr);
    clickMiddle(settings, dynamic_cast<CView*>(content->findObject(CString(".body.version-check.check-button"))));
    CMessageQueue::pump();
    EXPECT_EQ(narrowText(date->getAttrString("title")), "(last checked on Mar 3, 2025)");
    EXPECT_EQ(CHeadlessUrls::take(),
              std::vector<std::u16string>{
                  u"https://example.invalid/brisal-bsq/version-check?product=Brisal%20BSQ&version=1.2.0"});
    CLocalDate::clearOverride();

    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 500, 300));
    for (int32_t pass = 0; pass < 4; ++pass) {
        CUIClock::hold(CUIClock::now() + 1.0);
        ASSERT_EQ(takeMessage(settings->renderPass()), "");
    }
    CUIClock::release();
    CMessageQueue::pump();
    writePicture(settings, "zyn-editor-settings.png", "settings window");
}

// The settings window's rows show the stored palette and scale as their
// active buttons; a click on another button stores its choice, and every
// window takes the palette chosen.
TEST_F(EditorWindowTest, TheSettingsRowsChooseThePaletteAndTheScale)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    clickMiddle(renderer, find(std::string(kMainButtonRow).append(".settings").c_str()));
    auto* shared = find<CWindowSharedData>("ui.window-shared-data");
    ASSERT_EQ(shared->openWindows().count(), 2);
    auto* settings = dynamic_cast<CWindowRenderer*>(root->findObject(*shared->openWindows()[1]));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(takeMessage(settings->renderPass()), "");
    auto* palettes = dynamic_cast<CSelector*>(settings->contentView()->findObject(CString(".body.palette.selector")));
    auto* scales = dynamic_cast<CSelector*>(settings->contentView()->findObject(CString(".body.scale.selector")));
    ASSERT_NE(palettes, nullptr);
    ASSERT_NE(scales, nullptr);
    ASSERT_EQ(palettes->buttonCount(), 5);
    ASSERT_EQ(scales->buttonCount(), 3);
    EXPECT_EQ(palettes->activeIndex(), 0) << "Military";
    EXPECT_EQ(scales->activeIndex(), 1) << "100%";
    EXPECT_EQ(narrowText(scales->button(2)->getAttrString("title")), "125%");

    auto* scale = find<CObject>("ui.local-data.ui-scale");
    auto* scheme = find<CObject>("ui.local-data.ui-color-scheme");
    clickMiddle(settings, scales->button(2));
    EXPECT_EQ(scales->activeIndex(), 2);
    EXPECT_DOUBLE_EQ(scale->getAttrDouble("scale"), 1.25);
    clickMiddle(settings, palettes->button(1));
    EXPECT_EQ(palettes->activeIndex(), 1);
    EXPECT_EQ(narrowText(scheme->getAttrString("palette-name")), "Default");
    EXPECT_EQ(narrowText(find("ui.main-window")->getAttrString("palette")), "Default");
    // Passes a second apart, until the fades to the new faces are over.
    for (int32_t pass = 0; pass < 3; ++pass) {
        CUIClock::hold(CUIClock::now() + 1.0);
        ASSERT_EQ(takeMessage(settings->renderPass()), "");
    }
    CUIClock::release();
    CMessageQueue::pump();
    writePicture(settings, "zyn-editor-settings-default.png", "settings window, Default palette, 125%");

    // Back to the stored defaults: the store outlives the test.
    clickMiddle(settings, scales->button(1));
    clickMiddle(settings, palettes->button(0));
    EXPECT_DOUBLE_EQ(scale->getAttrDouble("scale"), 1.0);
    EXPECT_EQ(narrowText(scheme->getAttrString("palette-name")), "Military");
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
