// The document's popups driven by mouse and key messages on the headless
// desktop, in the editor's real windows against the real audio side: the
// compact group selector's popup list, a modal message over the main window,
// the keys while a popup is open, and the edit box a text view opens.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CClassInfo.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CScreenRect.h"
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CReadOut.h"
#include "UI/KeyboardHook.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kPopupHostClass = u"ZynEditorPopupHostWindow";

CString joinedName(const CString& head, const char* tail)
{
    CString joined = head;
    joined.append(CString(tail));
    return joined;
}

// Counts the "popup-result" runs it is the target of.
class CPopupResultCounter : public CObject
{
public:
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("popup-result", ZYN_EVENT_DATA_THUNK(CPopupResultCounter, onPopupResult));
    }
    CError* onPopupResult(CAttrMap& attrs)
    {
        ++count;
        if (auto* text = attrs.find(CString("object-value-string")))
            texts.push_back(narrowText(text->value.toText()));
        return nullptr;
    }
    int32_t count = 0;
    std::vector<std::string> texts;
};

class EditorPopupTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override
    {
        CObject::Factory factory = nullptr;
        CClassInfo* info = nullptr;
        if (!CObject::findCreator(CString("test:popup-result-counter"), factory, info)) {
            ASSERT_EQ(takeMessage(CObject::registerCreator(CString("test:popup-result-counter"),
                                                           &CObject::createInstance<CPopupResultCounter>,
                                                           &CPopupResultCounter::registerHandlers)),
                      "");
        }
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kPopupHostClass, 100, 50));
    }
    void TearDown() override
    {
        // The setting lives in the program's store: the next test starts
        // with the full interface.
        if (auto* setting =
                root ? dynamic_cast<CSharedAttribute*>(root->findObject(CString("ui.local-data.ui-min-infrastructure")))
                     : nullptr) {
            EXPECT_EQ(takeMessage(setting->storeValue(CString("false"))), "");
        }
        closeHostWindow();
    }

    // A counter below parent, with a view command of parent that hands it
    // each "popup-result" parent runs.
    CPopupResultCounter* countPopupResults(CObject* parent, const char* name)
    {
        CPopupResultCounter* counter = nullptr;
        EXPECT_EQ(takeMessage(parent->createChild(counter, CString("test:popup-result-counter"), CString(name), false,
                                                  nullptr, nullptr)),
                  "");
        CAttrMap attrs;
        attrs.setText("on-event", "popup-result");
        attrs.setText("run-event", "popup-result");
        attrs.setText("run-event-target", counter->getFullName());
        attrs.setText("run-event-forward-params", "index object-value-string");
        CObject* command = nullptr;
        EXPECT_EQ(takeMessage(parent->createChild(command, CString("ui:view-command"),
                                                  joinedName(CString(name), "-command"), true, &attrs, nullptr)),
                  "");
        return counter;
    }
};

// In the minimal interface the compact selector's button shows the current
// group's name and opens the popup list of the active groups; a pick
// selects that group, and the selector sends the value selector exactly one
// "popup-result" back. The caption follows every way the group changes.
TEST_F(EditorPopupTest, TheCompactSelectorsPopupListPicksAGroupWithOneResult)
{
    ASSERT_NE(openMainWindow(), nullptr);
    auto* setting = find<CSharedAttribute>("ui.local-data.ui-min-infrastructure");
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(takeMessage(setting->storeValue(CString("true"))), "");
    settle();
    const std::string compactPath = std::string(kMainButtonRow) + ".group-sel";
    CView* compact = find(compactPath);
    ASSERT_FALSE(compact->getAttrBool("is-hidden"));
    CView* item = find(compactPath + ".value-selector.object0");
    ASSERT_NE(item, nullptr);
    auto* caption = dynamic_cast<CTextView*>(item->findObject(CString(".caption")));
    ASSERT_NE(caption, nullptr);
    // The caption as drawn; the groups keep their default names, "1" on.
    const auto shownCaption = [caption] {
        return caption->wrapper()->paragraphCount() ? narrowText(caption->wrapper()->getParagraph(0).text)
                                                    : std::string();
    };
    auto* groups = find<CParamGroupSelector>("ui.groupsel");
    ASSERT_EQ(groups->currentGroup(), 0);
    EXPECT_EQ(shownCaption(), "1") << "the current group at start";
    EXPECT_FALSE(item->isStateSet(CString("error")));
    CPopupResultCounter* atSelector = countPopupResults(compact, "counter");
    CPopupResultCounter* atArray = countPopupResults(find(compactPath + ".value-selector"), "counter");

    clickMiddle(main, item);
    settle();
    ASSERT_EQ(windowData()->openWindows().count(), 2) << "the popup list opened";
    CWindowRenderer* popup = lastWindow();
    ASSERT_NE(popup, nullptr);
    auto* list = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".frame.list")));
    ASSERT_NE(list, nullptr);
    const int32_t entries = list->wrapper()->paragraphCount();
    ASSERT_GT(entries, 2);
    writePicture(popup, "zyn-editor-popup-list.png", "popup list");

    // The third entry: its middle, from the paragraph's place.
    const double y = list->wrapper()->getParagraph(2).y + 6;
    clickAt(popup, list, 20, y);
    settle();
    EXPECT_EQ(windowData()->openWindows().count(), 1) << "the pick closed the popup";
    // The array hears the pick and the selector's one answer; the selector
    // hears the pick and the echo of its answer, which finds the group shown
    // and ends there.
    EXPECT_EQ(atArray->count, 2) << "the pick, then the selector's one answer";
    EXPECT_EQ(atSelector->count, 2);
    const int32_t picked = groups->currentGroup();
    EXPECT_NE(picked, 0);
    ASSERT_EQ(atSelector->texts.size(), 2u);
    for (const std::string& text : atSelector->texts)
        EXPECT_EQ(CParamGroupSelector::parseGroupSuffix(CString(text.c_str())), picked) << text;
    EXPECT_EQ(traceLinesWith("Infinite loop"), std::vector<std::string>{});
    EXPECT_EQ(shownCaption(), std::to_string(picked + 1)) << "the picked group";

    // The edited group picked in the eq panel's row.
    clickMiddle(main, inWindow(main, ".background.eq-panel.eq.bands.groups.edit-group.selector.button3"));
    settle();
    ASSERT_EQ(groups->currentGroup(), 3);
    EXPECT_EQ(shownCaption(), "4") << "the edit-group row's pick";

    // A group change from elsewhere: one answer to the array, its echo ends
    // at the selector.
    atSelector->count = 0;
    atArray->count = 0;
    ASSERT_EQ(takeMessage(groups->selectGroup(0)), "");
    settle();
    EXPECT_EQ(groups->currentGroup(), 0);
    EXPECT_EQ(atArray->count, 1);
    EXPECT_EQ(atSelector->count, 1);
    EXPECT_EQ(shownCaption(), "1") << "a group selected from elsewhere";
}

// While a modal message is open the main window takes no click; once the
// message's close button closed it, the same click swaps the A/B sides.
TEST_F(EditorPopupTest, AModalMessageBlocksClicksOnTheMainWindow)
{
    ASSERT_NE(openMainWindow(), nullptr);
    auto* ab = find<CButtonAB>(std::string(kMainButtonRow) + ".ab");
    CView* reset = find(std::string(kMainButtonRow) + ".reset");
    ASSERT_NE(ab, nullptr);
    CAttrMap request;
    request.setText("popup-tag", "ui:win-message");
    request.setText("title", "Preset file load");
    request.setText("title-message", "Unsupported file or file read error.");
    ASSERT_EQ(takeMessage(reset->runEvent("popup-toggle", request)), "");
    settle();
    ASSERT_EQ(windowData()->openWindows().count(), 2);
    CWindowRenderer* message = lastWindow();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(main->contentView()->getAttrBool("is-blocked"));
    auto* text = dynamic_cast<CTextView*>(message->contentView()->findObject(CString(".body.message")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(narrowText(text->wrapper()->getParagraph(0).text), "Unsupported file or file read error.");
    writePicture(message, "zyn-editor-message.png", "message");

    clickMiddle(main, ab);
    EXPECT_TRUE(ab->isStateA()) << "the blocked window took the click";
    EXPECT_EQ(abState(), 0.0);

    CView* close = dynamic_cast<CView*>(message->contentView()->findObject(CString(".body.buttons.close")));
    ASSERT_NE(close, nullptr);
    clickMiddle(message, close);
    settle();
    EXPECT_EQ(windowData()->openWindows().count(), 1);
    EXPECT_FALSE(main->contentView()->getAttrBool("is-blocked"));
    clickMiddle(main, ab);
    EXPECT_FALSE(ab->isStateA());
    EXPECT_EQ(abState(), 1.0);
}

// A text view of the main window that edits its title in a box: a double
// click opens the document's edit box over it at the next pass with the
// on-screen keyboard; typed keys and the keyboard's keys go into the box
// (a click on the keyboard keeps the box open long after the field took the
// focus), its OK gives the text back as typed.
TEST_F(EditorPopupTest, AnEditBoxOpenedOnATextViewTakesTypedText)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CObject* panel = find("ui.main-window.background.eq-panel");
    CAttrMap attrs;
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"placement", "overlay"},
                                                          {"alignment-h", "left"},
                                                          {"alignment-v", "top"},
                                                          {"outer-border", "L40 T40"},
                                                          {"width", "160"},
                                                          {"height", "20"},
                                                          {"title", "Unnamed"},
                                                          {"is-editbox-on-dblclick", "true"},
                                                          {"is-editbox-full", "true"},
                                                          {"is-click-through", "false"},
                                                          {"max-paragraph-length", "28"},
                                                          {"font-name", "shared::font.base"},
                                                          {"is-read-only", "true"},
                                                          {"text-color", "Text"},
                                                          {"text-alignment", "left"},
                                                          {"text-alignment-v", "center"},
                                                          {"editbox-popup-tag", "ui:editbox-popup"},
                                                          {"editbox-placement", "overlay"},
                                                          {"editbox-readout-placement", "full"},
                                                          {"virtual-keyboard-tag", "ui:virtual-keyboard"},
                                                          {"timer-tag", "core:timer"},
                                                          // Above the panel's own controls.
                                                          {"z-index", "10000"}})
        attrs.setText(key, value);
    CTextView* name = nullptr;
    ASSERT_EQ(takeMessage(panel->createChild(name, CString("ui:textview"), CString("name"), false, &attrs, nullptr)),
              "");
    settle();
    for (const uint32_t message : {CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp,
                                   CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kLButtonUp})
        mouseAt(message, main, name, 10, 10);
    settle();
    auto* readout =
        dynamic_cast<CTextView*>(root->findObject(joinedName(name->getFullName(), ".temp-editbox.readout")));
    ASSERT_NE(readout, nullptr) << "the box opened at the pass after the double click";
    EXPECT_EQ(windowData()->getKeyFocusView(), readout);
    // Its field is a read-out of no parameter: enabled, its typed text its own.
    auto* field = dynamic_cast<CReadOut*>(readout);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->uiParam(), nullptr);
    EXPECT_FALSE(field->isDisabledInTree());
    writePicture(main, "zyn-editor-editbox.png", "edit box");
    // The focused field opened the document's on-screen keyboard.
    ASSERT_EQ(windowData()->openWindows().count(), 2);
    CWindowRenderer* keyboard = lastWindow();
    ASSERT_NE(keyboard, nullptr);
    writePicture(keyboard, "zyn-editor-keyboard.png", "on-screen keyboard");
    for (const char c : std::string("DRUMS007")) {
        const bool letter = c >= 'A' && c <= 'Z';
        if (letter)
            CHeadlessDesktop::key(CVirtualKey::kShift, true);
        CHeadlessDesktop::key(uint32_t(c), true);
        CHeadlessDesktop::key(uint32_t(c), false);
        if (letter)
            CHeadlessDesktop::key(CVirtualKey::kShift, false);
    }
    EXPECT_EQ(narrowText(readout->wrapper()->getParagraph(0).text), "DRUMS007");
    // Its keys type into the box too: "x" with the caps switch on as it
    // starts, then with it off, then OK commits. A click on the keyboard
    // keeps the box and the keyboard open, however long the field has held
    // the focus.
    const CString keyboardName = keyboard->getFullName();
    auto key = [&](const char* path) {
        keyboard = dynamic_cast<CWindowRenderer*>(root->findObject(keyboardName));
        ASSERT_NE(keyboard, nullptr) << "the keyboard closed before " << path;
        auto* view = dynamic_cast<CView*>(keyboard->contentView()->findObject(CString(path)));
        ASSERT_NE(view, nullptr) << path;
        clickMiddle(keyboard, view);
    };
    passInterfaceTime(1.0);
    key(".main.alpha.row3.x");
    key(".main.alpha.caps");
    key(".main.alpha.row3.x");
    EXPECT_EQ(narrowText(readout->wrapper()->getParagraph(0).text), "DRUMS007Xx");
    key(".main.special.row3.ok");
    settle();
    EXPECT_EQ(root->findObject(joinedName(name->getFullName(), ".temp-editbox")), nullptr);
    EXPECT_EQ(narrowText(name->wrapper()->getParagraph(0).text), "DRUMS007Xx");
}

// No popup of the document takes the keyboard: opening one, or clicking a
// part of it that takes no keys, leaves the keyboard focus with no view and
// the keyboard hook off, so Escape, Enter and letters go on to the host and
// close nothing. Each popup closes as a click closes it: a message by its
// button, a list by a press outside it.
TEST_F(EditorPopupTest, KeysReachNoPopupAndCloseNothing)
{
    ASSERT_NE(openMainWindow(), nullptr);
    using Request = std::vector<std::pair<const char*, const char*>>;
    struct Case
    {
        const char* name;
        std::string opener; // clicked when there is no request
        Request request;
        const char* clicked; // a part of the popup clicked first, or null
        bool isModal;
        const char* closer; // the popup's button that closes it; null: a press outside
    };
    const std::string row = std::string(kMainButtonRow) + ".";
    const std::string copyTo = "ui.main-window.background.eq-panel.eq.bands.tools.copy-group.button";
    const Request message = {{"popup-tag", "ui:win-message"}, {"title", "A title"}, {"title-message", "A message."}};
    const Request error = {{"popup-tag", "ui:win-error-message"}, {"title-message", "An error."}};
    const Request confirmation = {{"popup-tag", "ui:win-confirmation"}, {"title", "Go on?"}, {"title-message", "Go?"}};
    const Request copyPaste = {{"popup-tag", "ui:label-copy-paste"}, {"owner-label", "^^"}};
    const char* const close = ".body.buttons.close";
    const Case cases[] = {
        {"message", row + "reset", message, nullptr, true, close},
        {"message, its text clicked", row + "reset", message, ".body.message", true, close},
        {"message, its title clicked", row + "reset", message, ".title-frame.title", true, close},
        {"error", row + "ab", error, ".body.message", true, close},
        {"confirmation", row + "reset", confirmation, nullptr, true, close},
        {"confirmation, its text clicked", row + "reset", confirmation, ".body.message", true, close},
        {"the Copy to list", copyTo, {}, nullptr, false, nullptr},
        {"copy and paste", row + "reset.caption", copyPaste, nullptr, false, nullptr},
    };
    CView* outside = find("ui.main-window.background.title.title-panel.logo");
    ASSERT_NE(outside, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.request.empty()) {
            clickMiddle(main, find(c.opener));
        } else {
            CAttrMap request;
            for (const auto& [key, value] : c.request)
                request.setText(key, value);
            ASSERT_EQ(takeMessage(find(c.opener)->runEvent("popup-toggle", request)), "");
        }
        settle();
        ASSERT_EQ(windowData()->openWindows().count(), 2);
        CWindowRenderer* popup = lastWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(main->contentView()->getAttrBool("is-blocked"), c.isModal);
        if (c.clicked) {
            clickAt(popup, inWindow(popup, c.clicked), 4, 4);
            settle();
        }
        EXPECT_EQ(windowData()->getKeyFocusView(), nullptr);
        EXPECT_FALSE(isKeyboardHookAttached()) << "the host's keys would go to the editor";
        for (const uint32_t key : {uint32_t('A'), CVirtualKey::kEscape, CVirtualKey::kReturn, CVirtualKey::kSpace}) {
            SCOPED_TRACE(key);
            pressKey(key);
            settle();
            EXPECT_EQ(windowData()->openWindows().count(), 2) << "a key closed the popup";
            EXPECT_EQ(windowData()->getKeyFocusView(), nullptr);
        }
        ASSERT_EQ(lastWindow(), popup);
        if (c.closer)
            clickMiddle(popup, inWindow(popup, c.closer));
        else
            clickMiddle(main, outside);
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), 1) << "the popup closed";
        EXPECT_FALSE(main->contentView()->getAttrBool("is-blocked"));
        EXPECT_FALSE(isKeyboardHookAttached());
    }
    EXPECT_EQ(traceLinesWith("Unknown event"), std::vector<std::string>{});
}

// A plain view that holds the keyboard focus takes its keys and does
// nothing with them: commands bound to names of keys never run. A press
// elsewhere ends the focus and gives the keys back to the host.
TEST_F(EditorPopupTest, AFocusedPlainViewDoesNothingWithItsKeys)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CObject* panel = find("ui.main-window.background.eq-panel");
    CAttrMap attrs;
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{{"placement", "overlay"},
                                                                                     {"alignment-h", "left"},
                                                                                     {"alignment-v", "top"},
                                                                                     {"outer-border", "L40 T40"},
                                                                                     {"width", "60"},
                                                                                     {"height", "20"},
                                                                                     {"is-focusable", "true"},
                                                                                     {"is-click-through", "false"},
                                                                                     {"z-index", "10000"}})
        attrs.setText(key, value);
    CView* plain = nullptr;
    ASSERT_EQ(takeMessage(panel->createChild(plain, CString("ui:view"), CString("plain"), false, &attrs, nullptr)), "");
    for (const char* event : {"key-press", "key-release", "key-escape", "key-enter"}) {
        CAttrMap command;
        command.setText("on-event", event);
        command.setText("set-attr", "heard");
        command.setText("set-attr-value", event);
        CObject* made = nullptr;
        ASSERT_EQ(takeMessage(plain->createChild(made, CString("ui:view-command"),
                                                 joinedName(CString(event), "-command"), true, &command, nullptr)),
                  "");
    }
    settle();
    clickMiddle(main, plain);
    settle();
    ASSERT_EQ(windowData()->getKeyFocusView(), plain);
    EXPECT_TRUE(isKeyboardHookAttached());
    for (const uint32_t key : {CVirtualKey::kEscape, CVirtualKey::kReturn, uint32_t('A')})
        pressKey(key);
    settle();
    EXPECT_EQ(narrowText(plain->getAttrString("heard")), "");
    EXPECT_EQ(windowData()->getKeyFocusView(), plain);

    clickMiddle(main, find("ui.main-window.background.title.title-panel.logo"));
    EXPECT_EQ(windowData()->getKeyFocusView(), nullptr);
    EXPECT_FALSE(isKeyboardHookAttached());
}

// The on-screen keyboards of the main window's fields open centred under
// the field's box, its top edge on the box's bottom edge, and are moved onto
// the monitor where that leaves it: the instance name's letters, a band
// gain's digits, with the host's window where the user put it.
TEST_F(EditorPopupTest, AFieldsKeyboardOpensCentredUnderItsBoxOnTheMonitor)
{
    ASSERT_NE(openMainWindow(), nullptr);
    struct Case
    {
        const char* name;
        int32_t band; // whose gain is typed; -1: the instance name
        int32_t hostX, hostY;
        const char* edge; // of the work area the keyboard is moved to, or ""
    };
    const Case cases[] = {
        {"instance name", -1, 100, 50, ""},
        {"instance name, the host at the monitor's right edge", -1, 1500, 50, "right"},
        {"gain of band 5", 4, 100, 50, ""},
        {"gain of band 1, the host at the monitor's left edge", 0, 0, 50, "left"},
        {"gain of band 16, the host at the monitor's bottom", 15, 100, 650, "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CWindowGeometry::setBounds(host, c.hostX, c.hostY, 0, 0,
                                               CWindowGeometry::kNoSize | CWindowGeometry::kNoZOrder |
                                                   CWindowGeometry::kNoActivate));
        ASSERT_EQ(takeMessage(main->updateActualPosition()), "");
        settle();
        CView* field = c.band < 0 ? find("ui.main-window.background.title.title-panel.instance-frame.instance-name")
                                  : gainLabel(c.band);
        ASSERT_NE(field, nullptr);
        if (c.band < 0)
            clickMiddle(main, field);
        else
            doubleClickAt(main, field, field->lastTotalRect().width / 2, field->lastTotalRect().height / 2);
        settle();
        CTextView* box = editBoxOf(field);
        ASSERT_NE(box, nullptr) << "the box opened";
        ASSERT_EQ(windowData()->openWindows().count(), 2) << "the keyboard opened";
        CWindowRenderer* keyboard = lastWindow();
        std::string picture = std::string("zyn-editor-keyboard-") + c.name + ".png";
        std::replace(picture.begin(), picture.end(), ' ', '-');
        picture.erase(std::remove_if(picture.begin(), picture.end(), [](char ch) { return ch == ',' || ch == '\''; }),
                      picture.end());
        writeDesktopPicture(picture, c.name);
        EXPECT_EQ(expectKeyboardUnderItsField(keyboard), box);
        CScreenRect placed;
        ASSERT_TRUE(CWindowGeometry::getScreenRect(keyboard->windowHandle(), placed));
        const std::string edge = c.edge;
        EXPECT_EQ(placed.left == 0, edge == "left") << placed.left;
        EXPECT_EQ(placed.right == kWorkAreaRight, edge == "right") << placed.right;
        EXPECT_EQ(placed.bottom == kWorkAreaBottom, edge == "bottom") << placed.bottom;
        // Escape ends the typing; the keyboard goes with the box.
        pressKey(CVirtualKey::kEscape);
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), 1);
        EXPECT_EQ(editBoxOf(field), nullptr);
    }
}

} // namespace
} // namespace zyn
