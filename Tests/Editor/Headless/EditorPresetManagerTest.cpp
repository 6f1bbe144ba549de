// The two preset manager windows of the shipped document on the headless
// desktop: the presets button opens the product's manager, which follows
// the master registry; the routing presets window lists the shipped routing
// presets. Both are drawn to PNG files to be looked at.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Core/CAttrMap.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CPresetManager.h"

#include "Tests/Platform/CSurfacePng.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kPresetsHostClass = u"ZynEditorPresetsHostWindow";

class EditorPresetManagerTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kPresetsHostClass, 100, 50));
        ASSERT_EQ(open(host), "");
        main = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
        ASSERT_NE(main, nullptr);
        CObject* view = root->findObject(CString("ui.main-window"));
        ASSERT_EQ(takeMessage(main->renderPass()), "");
        ASSERT_EQ(takeMessage(main->createWindow(view->getAttrDouble("width"), view->getAttrDouble("height"))), "");
        ASSERT_EQ(takeMessage(main->renderPass()), "");
        CMessageQueue::pump();
    }
    void TearDown() override { closeHostWindow(); }

    // The window opened last, rendered until its lists settled.
    CWindowRenderer* lastWindow() const
    {
        auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
        if (!shared || shared->openWindows().count() < 2)
            return nullptr;
        auto* window =
            dynamic_cast<CWindowRenderer*>(root->findObject(*shared->openWindows()[shared->openWindows().count() - 1]));
        for (int32_t pass = 0; window && pass < 3; ++pass) {
            EXPECT_EQ(takeMessage(window->renderPass()), "");
            CMessageQueue::pump();
        }
        return window;
    }
    static std::vector<std::string> shown(CTextView* list)
    {
        std::vector<std::string> texts;
        if (CValueList* values = list ? list->valueList().get() : nullptr)
            for (const CString* text : values->values())
                texts.push_back(narrowText(*text));
        return texts;
    }
    static void writePng(CWindowRenderer* window, const char* file)
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(window->windowHandle());
        ASSERT_NE(surface, nullptr);
        const std::string png = (std::filesystem::temp_directory_path() / file).string();
        EXPECT_TRUE(CSurfacePng::write(*surface, png));
        std::printf("%s\n", png.c_str());
    }

    CWindowRenderer* main = nullptr;
};

TEST_F(EditorPresetManagerTest, ThePresetsButtonOpensTheManagerOnTheMasterRegistry)
{
    auto* button =
        dynamic_cast<CView*>(root->findObject(CString("ui.main-window.background.buttons-panel.buttons.presets")));
    ASSERT_NE(button, nullptr);
    const int32_t x = int32_t(main->actualX() + button->lastTotalRect().x + 10);
    const int32_t y = int32_t(main->actualY() + button->lastTotalRect().y + 10);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y));
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y));
    CMessageQueue::pump();
    CWindowRenderer* window = lastWindow();
    ASSERT_NE(window, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(window->contentView());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "168a");
    EXPECT_EQ(shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM"}));
    // The factory bank's presets, the third one selected.
    manager->bankList()->wrapper()->setSelectedParagraph(1);
    ASSERT_EQ(takeMessage(manager->bankList()->sendEvent("selected-paragraph-changed")), "");
    manager->presetList()->wrapper()->setSelectedParagraph(2);
    ASSERT_EQ(takeMessage(manager->presetList()->sendEvent("selected-paragraph-changed")), "");
    EXPECT_EQ(shown(manager->presetList()).size(), 7u);
    window = lastWindow();
    writePng(window, "zyn-editor-preset-manager.png");
}

TEST_F(EditorPresetManagerTest, TheRoutingPresetsWindowListsTheShippedRoutingPresets)
{
    CAttrMap request;
    request.setText("popup-tag", "ui:win-preset-manager-routing");
    ASSERT_EQ(takeMessage(root->findObject(CString("ui.main-window"))->runEvent(CString("popup-toggle"), request)), "");
    CMessageQueue::pump();
    CWindowRenderer* window = lastWindow();
    ASSERT_NE(window, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(window->contentView());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->bankList(), nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "ZYIO");
    EXPECT_EQ(shown(manager->presetList()).size(), 9u);
    writePng(window, "zyn-editor-routing-presets.png");
}

} // namespace
} // namespace zyn
