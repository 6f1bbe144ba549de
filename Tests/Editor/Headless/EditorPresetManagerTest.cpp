// The two preset manager windows of the shipped document on the headless
// desktop: the presets button opens the product's manager, which follows
// the master registry; the routing presets window lists the shipped routing
// presets; a preset or bank file that cannot be written is reported in the
// document's message popup. Both windows are drawn to PNG files to be
// looked at.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Core/CAttrMap.h"
#include "Core/CRecordFile.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "UI/CFileDialog.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CPresetManager.h"

#include "Tests/Platform/CTempFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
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
    void TearDown() override
    {
        CHeadlessFileDialogs::reset();
        closeHostWindow();
    }

    // A click on the main window's presets button: the manager's window.
    CPresetManager* openManager()
    {
        auto* button =
            dynamic_cast<CView*>(root->findObject(CString("ui.main-window.background.buttons-panel.buttons.presets")));
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        clickAt(main, button, 10, 10);
        CWindowRenderer* window = drawnLastWindow();
        return window ? dynamic_cast<CPresetManager*>(window->contentView()) : nullptr;
    }
    static void select(CTextView* list, int32_t paragraph)
    {
        list->wrapper()->setSelectedParagraph(paragraph);
        EXPECT_EQ(takeMessage(list->sendEvent("selected-paragraph-changed")), "");
    }

    // The window opened last, rendered until its lists settled.
    CWindowRenderer* drawnLastWindow() const
    {
        CWindowSharedData* shared = windowData();
        if (!shared || shared->openWindows().count() < 2)
            return nullptr;
        CWindowRenderer* window = lastWindow();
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
};

TEST_F(EditorPresetManagerTest, ThePresetsButtonOpensTheManagerOnTheMasterRegistry)
{
    CPresetManager* manager = openManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "168a");
    EXPECT_EQ(shown(manager->bankList()), (std::vector<std::string>{"Session Bank", "Factory ROM"}));
    // The factory bank's presets, the third one selected.
    select(manager->bankList(), 1);
    select(manager->presetList(), 2);
    EXPECT_EQ(shown(manager->presetList()).size(), 7u);
    writePicture(drawnLastWindow(), "zyn-editor-preset-manager.png", "preset manager");
}

// A file the dialog names that cannot be written (its temporary file cannot
// be made) opens the document's save-error popup with its text, and the file
// that was there stays as it was. The factory bank's files are written from
// the audio side's answer.
TEST_F(EditorPresetManagerTest, AFailedSaveShowsTheSaveErrorPopupAndKeepsTheOldFile)
{
    ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
    const struct
    {
        const char* command;
        const char* file;
        const char* title;
    } cases[] = {
        {"preset-save", "kept.cpf", "Preset file save"},
        {"bank-save", "kept.cbf", "Bank file save"},
    };
    CTempFolder folder;
    CPresetManager* manager = openManager();
    ASSERT_NE(manager, nullptr);
    const std::string managerWindow = narrowText(drawnLastWindow()->getFullName());
    select(manager->bankList(), 1);
    select(manager->presetList(), 2);
    for (const auto& c : cases) {
        const std::filesystem::path kept = folder.root() / c.file;
        std::ofstream(kept, std::ios::binary) << "old content";
        std::filesystem::create_directory(narrowText(CRecordFile::temporaryFileName(CString(kept.c_str()))));
        CHeadlessFileDialogs::choose({kept.generic_u16string()});
        ASSERT_EQ(takeMessage(manager->runEvent(CString(c.command))), "") << c.command;
        CMessageQueue::pump();
        ASSERT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0) << c.command;
        CWindowRenderer* popup = drawnLastWindow();
        ASSERT_NE(popup, nullptr) << c.command;
        ASSERT_NE(narrowText(popup->getFullName()), managerWindow) << c.command << ": no popup";
        EXPECT_EQ(narrowText(popup->contentView()->getAttrString("title")), c.title);
        auto* message = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".body.message")));
        ASSERT_NE(message, nullptr) << c.command;
        EXPECT_EQ(narrowText(message->wrapper()->getParagraph(0).text), "File write error.") << c.command;
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content") << c.command;
        ASSERT_EQ(takeMessage(popup->contentView()->runEvent(CString("close-window"))), "") << c.command;
        CMessageQueue::pump();
        ASSERT_EQ(narrowText(drawnLastWindow()->getFullName()), managerWindow) << c.command;
    }
}

TEST_F(EditorPresetManagerTest, TheRoutingPresetsWindowListsTheShippedRoutingPresets)
{
    CAttrMap request;
    request.setText("popup-tag", "ui:win-preset-manager-routing");
    ASSERT_EQ(takeMessage(root->findObject(CString("ui.main-window"))->runEvent(CString("popup-toggle"), request)), "");
    CMessageQueue::pump();
    CWindowRenderer* window = drawnLastWindow();
    ASSERT_NE(window, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(window->contentView());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->bankList(), nullptr);
    EXPECT_EQ(narrowText(manager->registryId()), "ZYIO");
    EXPECT_EQ(shown(manager->presetList()).size(), 9u);
    writePicture(window, "zyn-editor-routing-presets.png", "routing presets");
}

} // namespace
} // namespace zyn
