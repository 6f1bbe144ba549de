// The editor document's windows on the headless desktop: the main window
// opens inside the host's window and draws, and the editor opens and closes
// many times over.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Core/CApplication.h"
#include "Core/LibraryStartup.h"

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
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CSelector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace zyn {
namespace {

const char16_t* const kEditorHostClass = u"ZynEditorDocumentHostWindow";

class EditorWindowTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kEditorHostClass, 100, 50)); }
    void TearDown() override
    {
        closeHostWindow();
        if (uiScale() != 1.0)
            restartAt(1.0);
    }

    // A part of a window's picture with a margin, four times as large, as a
    // PNG file of the screenshot folder.
    static void writeEnlarged(const CWindowRenderer* window, const CViewRect& part, const std::string& file)
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(window->windowHandle());
        ASSERT_NE(surface, nullptr);
        constexpr int32_t kZoom = 4;
        const int32_t left = std::max(0, int32_t(part.x) - 4);
        const int32_t top = std::max(0, int32_t(part.y) - 4);
        const int32_t right = std::min(surface->width(), int32_t(part.x + part.width) + 4);
        const int32_t bottom = std::min(surface->height(), int32_t(part.y + part.height) + 4);
        const int32_t width = (right - left) * kZoom;
        const int32_t height = (bottom - top) * kZoom;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 4],
                            surface->pixels() +
                                (size_t(top + y / kZoom) * size_t(surface->width()) + size_t(left + x / kZoom)) * 4,
                            4);
        std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
        const std::string png = std::string(ZYN_SCREENSHOT_DIR "/") + file;
        std::ofstream(png, std::ios::binary) << CSurfacePng::encode(pixels.data(), width, height);
        std::printf("enlarged: %s\n", png.c_str());
    }

    // "r g b" of a pixel of a window's surface.
    static std::string pixel(const CBitmapSurface& surface, int32_t x, int32_t y)
    {
        const uint8_t* p = surface.pixels() + (size_t(y) * size_t(surface.width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }

    // The check run at each interface scale on the main window opened
    // there, as a host starts the module at it (fonts and pictures built at
    // that scale), with the scale and its label ("@80"); each scale in a
    // host's window of its own. A fatal failure ends the round.
    template <class Check>
    void atEveryScale(Check check)
    {
        for (const double scale : {0.8, 1.0, 1.25}) {
            const std::string at = "@" + std::to_string(int32_t(std::lround(scale * 100)));
            SCOPED_TRACE(at);
            ASSERT_NO_FATAL_FAILURE(restartAt(scale));
            CWindowRenderer* renderer = openScaledMainWindow();
            ASSERT_NE(renderer, nullptr);
            check(scale, at, renderer);
            if (HasFatalFailure())
                return;
            closeHostWindow();
            ASSERT_NO_FATAL_FAILURE(openHostWindow(kEditorHostClass, 100, 50));
        }
    }

    static bool holds(const CViewRect& outer, const CViewRect& inner)
    {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }
    static std::string rectText(const CViewRect& r) { return narrowText(r.toText()); }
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
// the audio side and shows the live one, its letter turned bold; the settings
// button opens the settings window, whose checkbox switches the minimal
// interface, where the compact group selector takes the place of A/B and copy.
TEST_F(EditorWindowTest, TheButtonRowSwapsSidesAndTheSettingsSwitchTheMinimalInterface)
{
    CWindowRenderer* renderer = openMainWindow();
    ASSERT_NE(renderer, nullptr);
    auto* ab = find<CButtonAB>("ui.main-window.background.buttons-panel.buttons.ab");
    ASSERT_NE(ab, nullptr);
    // The switch as drawn, pixel by pixel.
    auto drawn = [&] {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
        const CViewRect& r = ab->lastTotalRect();
        std::string pixels;
        for (int32_t y = int32_t(r.y); y < int32_t(r.y + r.height); ++y)
            for (int32_t x = int32_t(r.x); x < int32_t(r.x + r.width); ++x)
                pixels += pixel(*surface, x, y) + ";";
        return pixels;
    };
    const std::string sideA = drawn();
    clickMiddle(renderer, ab);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 500, 300));
    EXPECT_FALSE(ab->isStateA());
    EXPECT_EQ(abState(), 1.0);
    EXPECT_TRUE(find("ui.main-window.background.buttons-panel.buttons.copy")->isStateSet(CString("b-state")));
    // Passes a second apart until the hover's fade and the new face's are
    // over.
    for (int32_t pass = 0; pass < 8 && (pass < 2 || !ab->isSettled()); ++pass) {
        passInterfaceTime(1.0);
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    }
    EXPECT_TRUE(ab->isSettled());
    CMessageQueue::pump();
    EXPECT_NE(drawn(), sideA);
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

// The A/B switch at each interface scale, the fonts and pictures built at
// that scale: its captions are text views reading "A" and "B", the live
// side's in bold, each whole inside its half of the switch; a click swaps
// the sides of the audio side and the bold letter with them; the face under
// the captions draws no letter of its own. Each look is written, enlarged,
// as a PNG.
TEST_F(EditorWindowTest, TheABSwitchShowsBothLettersWithTheLiveOneInBold)
{
    atEveryScale([&](double scale, const std::string& at, CWindowRenderer* renderer) {
        auto* ab = find<CButtonAB>(std::string(kMainButtonRow) + ".ab");
        ASSERT_NE(ab, nullptr);
        auto* labels = dynamic_cast<CView*>(ab->findObject(CString(".labels")));
        auto* a = dynamic_cast<CTextView*>(ab->findObject(CString(".labels.a")));
        auto* b = dynamic_cast<CTextView*>(ab->findObject(CString(".labels.b")));
        ASSERT_NE(labels, nullptr);
        ASSERT_NE(a, nullptr) << "the caption of A is a text view";
        ASSERT_NE(b, nullptr) << "the caption of B is a text view";
        // The pixels of a caption that differ from the face around its
        // letter, the colour most of them show.
        auto ink = [&](const CView* caption) {
            const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
            const CViewRect& r = caption->lastTotalRect();
            std::map<std::string, int32_t> colours;
            int32_t count = 0;
            for (int32_t y = int32_t(r.y); y < int32_t(r.y + r.height); ++y)
                for (int32_t x = int32_t(r.x); x < int32_t(r.x + r.width); ++x) {
                    ++colours[pixel(*surface, x, y)];
                    ++count;
                }
            int32_t face = 0;
            for (const auto& [colour, seen] : colours)
                face = std::max(face, seen);
            return count - face;
        };
        std::map<std::string, int32_t> inked;
        // Side A at first, then B and A again, each clicked as a user
        // clicks.
        for (const int32_t step : {0, 1, 2}) {
            const bool isA = step != 1;
            SCOPED_TRACE(isA ? "side A" : "side B");
            if (step > 0)
                clickMiddle(renderer, ab);
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 500, 300));
            for (int32_t pass = 0; pass < 8 && (pass < 2 || !ab->isSettled()); ++pass) {
                passInterfaceTime(1.0);
                ASSERT_EQ(takeMessage(renderer->renderPass()), "");
            }
            CMessageQueue::pump();
            EXPECT_EQ(ab->isStateA(), isA);
            EXPECT_EQ(abState(), isA ? 0.0 : 1.0);
            EXPECT_EQ(narrowText(a->getAttrString("title")), isA ? "[B]A[/B]" : "A");
            EXPECT_EQ(narrowText(b->getAttrString("title")), isA ? "B" : "[B]B[/B]");
            for (CTextView* caption : {a, b}) {
                const std::string name = narrowText(caption->getAttrString("name"));
                double width = 0.0;
                double height = 0.0;
                caption->wrapper()->getContentSize(width, height);
                const CViewRect& r = caption->lastTotalRect();
                const CViewRect& face = ab->lastTotalRect();
                EXPECT_LE(width, r.width) << name << " cut";
                EXPECT_LE(height, r.height) << name << " cut";
                EXPECT_GE(r.x, face.x) << name;
                EXPECT_LE(r.x + r.width, face.x + face.width) << name;
                // The text stands centred in its caption, inside the face.
                EXPECT_GE(r.y + (r.height - height) / 2, face.y) << name;
                EXPECT_LE(r.y + (r.height + height) / 2, face.y + face.height) << name;
                const int32_t drawn = ink(caption);
                EXPECT_GT(drawn, 8) << name << " shows its letter";
                const bool bold = (caption == a) == isA;
                inked[name + (bold ? " bold" : " plain")] = drawn;
            }
            EXPECT_LT(a->lastTotalRect().x + a->lastTotalRect().width, b->lastTotalRect().x + 1);
            writeEnlarged(renderer, ab->lastTotalRect(), "zyn-editor-ab-" + std::string(isA ? "a" : "b") + at + ".png");
        }
        for (const char* name : {"a", "b"})
            EXPECT_GT(inked[std::string(name) + " bold"], inked[std::string(name) + " plain"])
                << name << ": the live side's letter is bold";
        // The face alone: a flat fill, no letter of its own beneath the
        // captions.
        ASSERT_EQ(takeMessage(labels->storeAttr(CString("is-hidden"), CString("true"), true)), "");
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
        const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
        const CViewRect& r = ab->lastTotalRect();
        const int32_t inset = int32_t(std::ceil(4 * scale));
        std::set<std::string> colours;
        for (int32_t y = int32_t(r.y) + inset; y < int32_t(r.y + r.height) - inset; ++y)
            for (int32_t x = int32_t(r.x) + inset; x < int32_t(r.x + r.width) - inset; ++x)
                colours.insert(pixel(*surface, x, y));
        EXPECT_LE(colours.size(), 3u) << "the face draws a letter or a mark of its own";
        writeEnlarged(renderer, r, "zyn-editor-ab-face" + at + ".png");
    });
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
        passInterfaceTime(1.0);
        ASSERT_EQ(takeMessage(settings->renderPass()), "");
    }
    CMessageQueue::pump();
    writePicture(settings, "zyn-editor-settings.png", "settings window");
}

// The plug-in card of the settings window at each interface scale, the
// fonts and pictures built at that scale: every plug-in's picture, stepped
// to with the list's next button, is laid out at its image's size, drawn
// whole inside its place, and its place lies inside the card's frame, the
// card inside the window. The pictures are stored at one scale only, so at
// 80 and 125 % the place must follow the image, not the scale. The window is
// written as a PNG at each scale.
TEST_F(EditorWindowTest, TheSettingsCardShowsEveryPluginsPictureWholeAtEveryScale)
{
    atEveryScale([&](double, const std::string& at, CWindowRenderer* renderer) {
        clickMiddle(renderer, find(std::string(kMainButtonRow) + ".settings"));
        settle();
        ASSERT_EQ(windowData()->openWindows().count(), 2);
        CWindowRenderer* settings = lastWindow();
        ASSERT_NE(settings, nullptr);
        auto* list = inWindow<CPluginInfoList>(settings, ".body.plugin-infolist");
        auto* card = inWindow<CView>(settings, ".body.plugin-infolist.card");
        auto* picture = inWindow<CPicture>(settings, ".body.plugin-infolist.card.screenshot");
        auto* cardTitle = inWindow<CTextView>(settings, ".body.plugin-infolist.card.card-title");
        auto* cardText = inWindow<CTextView>(settings, ".body.plugin-infolist.card.card-text");
        auto* next = inWindow<CView>(settings, ".body.plugin-infolist.caption-row.next");
        ASSERT_TRUE(list && card && picture && cardTitle && cardText && next);
        const CViewRect& window = settings->contentView()->lastTotalRect();
        const CViewArea& cardArea = *card->area();
        ASSERT_GT(list->entryCount(), 0);
        for (int32_t entry = 0; entry < list->entryCount(); ++entry) {
            const std::string title = narrowText(list->getAttrString("current-title"));
            SCOPED_TRACE(title);
            double width = 0.0;
            double height = 0.0;
            picture->getImageSize(0, true, width, height);
            EXPECT_EQ(width, 180.0);
            EXPECT_EQ(height, 120.0);
            const CViewRect& place = picture->lastTotalRect();
            EXPECT_EQ(place.width, width) << "the place takes the image's width";
            EXPECT_EQ(place.height, height) << "the place takes the image's height";
            EXPECT_EQ(rectText(picture->lastClipRect()), rectText(place)) << "nothing of the place is hidden";
            CViewRect drawn;
            ASSERT_TRUE(picture->getImageBounds(0, true, picture->imageX(), picture->imageY(), drawn));
            EXPECT_TRUE(holds(place, drawn)) << rectText(drawn) << " drawn in " << rectText(place);
            // Inside the card's frame: its inner border is where the frame's
            // sides draw.
            const CViewRect& c = card->lastTotalRect();
            const CViewRect inside{c.x + cardArea.value(CViewArea::kInnerLeft),
                                   c.y + cardArea.value(CViewArea::kInnerTop),
                                   c.width - cardArea.value(CViewArea::kInnerLeft) -
                                       cardArea.value(CViewArea::kInnerRight),
                                   c.height - cardArea.value(CViewArea::kInnerTop) -
                                       cardArea.value(CViewArea::kInnerBottom)};
            EXPECT_TRUE(holds(inside, place)) << rectText(place) << " in the card's frame " << rectText(inside);
            // The title and the text stand beside the picture, whole.
            for (CTextView* words : {cardTitle, cardText}) {
                const std::string name = narrowText(words->getAttrString("name"));
                const CViewRect& r = words->lastTotalRect();
                double wordsWidth = 0.0;
                double wordsHeight = 0.0;
                words->wrapper()->getContentSize(wordsWidth, wordsHeight);
                EXPECT_GE(r.x, place.x + place.width) << name;
                EXPECT_TRUE(holds(inside, r))
                    << name << " " << rectText(r) << " in the card's frame " << rectText(inside);
                EXPECT_LE(wordsHeight, r.height) << name << " cut";
            }
            EXPECT_EQ(rectText(card->lastClipRect()), rectText(c)) << "nothing of the card is hidden";
            EXPECT_TRUE(holds(window, c)) << rectText(c) << " in the window " << rectText(window);
            if (entry == 0)
                writePicture(settings, "zyn-editor-settings" + at + ".png", "settings window");
            clickMiddle(settings, next);
            settle();
        }
        EXPECT_EQ(list->currentIndex(), 0) << "the next button steps round to the first plug-in";
    });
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
        passInterfaceTime(1.0);
        ASSERT_EQ(takeMessage(settings->renderPass()), "");
    }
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
