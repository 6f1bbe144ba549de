// Text views on the headless desktop: the key focus, keys, Tab through a
// group, the clipboard commands, picks with the mouse, the temporary edit
// box, the on-screen keyboard's presses and sub-list popups.
#include "Platform/CClipboard.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CThread.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CGlobalSettings.h"
#include "UI/CKeyCode.h"
#include "UI/CUIClock.h"
#include "UI/CViewArea.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tests/UI/CTextTestSupport.h"

namespace zyn {
namespace {

using TextMsg = CWindowMessageId;

// Drives text views of a loaded tree through injected mouse messages and keys, or by running
// events on a view directly, and checks the focus, the paragraphs, the clipboard and the recorded
// events. Opening an edit box or a keyboard and releasing them is deferred work: a test has to
// call settle() between the input and the check. Expected logs are compared as a whole, so an
// extra event fails a test just as an absent one does.
class CTextInputTest : public CTextTreeFixture
{
protected:
    void SetUp() override
    {
        CTextTreeFixture::SetUp();
        CHeadlessDesktop::reset();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(takeMessage(CTimerClass::instance().init("zyn text test ")), "");
        // Bound before the document is loaded, so that the queue is in place for whatever the
        // views post from then on. Posted events wait there until settle() delivers them.
        root->setThreadBinding(CThread::currentId(), &queue);
        ASSERT_EQ(load("TextInputTree.xml"), "");
        // After the window's first pass, which starts the clock at 0.
        CUIClock::set(50.0);
        win = view("win");
        renderer = view<CWindowRenderer>("win.window-renderer");
        shared = view<CWindowSharedData>("ui.window-shared-data");
        recorder = view<CTextEventRecorder>("ui.rec");
        ASSERT_NE(renderer->windowHandle(), nullptr);
        // The clipboard starts with a text of length 0 and the log starts empty, so that neither
        // an earlier copy nor an event raised while loading gets into the exact comparisons of a
        // test.
        const std::u16string empty;
        CClipboard::setText(empty.data(), 0);
        eventLog().clear();
    }
    void TearDown() override
    {
        // The tree is torn down first, then the messages still waiting are pumped, and only then
        // is the desktop they belong to reset.
        CTextTreeFixture::TearDown();
        CMessageQueue::pump();
        CHeadlessDesktop::reset();
    }

    CTextView* text(const char* name) const { return view<CTextView>((std::string("win.") + name).c_str()); }
    // A mouse message at a point of a view (offsets from its top left).
    void mouseAt(uint32_t message, CView* target, double dx, double dy)
    {
        // The rectangle is the one of the last layout, relative to the window; adding the window's
        // position gives the screen point the desktop expects. The casts drop fractions. A view
        // that was just created or moved needs a layout pass before it can be hit here.
        const CViewRect& r = target->lastTotalRect();
        const int32_t x = int32_t(renderer->actualX() + r.x + dx);
        const int32_t y = int32_t(renderer->actualY() + r.y + dy);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, x, y)) << narrowText(target->getFullName());
    }
    void click(CView* target, double dx, double dy)
    {
        mouseAt(TextMsg::kLButtonDown, target, dx, dy);
        mouseAt(TextMsg::kLButtonUp, target, dx, dy);
    }
    void doubleClick(CView* target, double dx, double dy)
    {
        click(target, dx, dy);
        // The double-click message takes the place of the second press, so the view sees press,
        // release, double click, release. Both releases count: the first acts as a normal click,
        // the second must not act as another one.
        mouseAt(TextMsg::kLButtonDoubleClick, target, dx, dy);
        mouseAt(TextMsg::kLButtonUp, target, dx, dy);
    }
    // Keys through the desktop: letters (capitals with Shift), "\n" Enter,
    // "\t" Tab, "\x1b" Escape, "\b" Backspace.
    static void typeKeys(const std::string& keys)
    {
        for (const char c : keys) {
            // A character without a branch below is sent as its own code, which suits digits and
            // blanks, whose key codes equal their characters. It also lets a test pass a raw key
            // code as a char. Keep to codes below 128, since a negative char would widen to a huge
            // value.
            uint32_t key = uint32_t(c);
            if (c >= 'a' && c <= 'z')
                key = uint32_t(c - 'a' + 'A');
            else if (c == '\n')
                key = CVirtualKey::kReturn;
            else if (c == '\t')
                key = CVirtualKey::kTab;
            else if (c == '\x1b')
                key = CVirtualKey::kEscape;
            else if (c == '\b')
                key = CVirtualKey::kBack;
            // Key codes exist for capital letters only, so the case is carried by Shift: "Xy"
            // becomes Shift down, X, Shift up, Y.
            const bool shifted = c >= 'A' && c <= 'Z';
            if (shifted)
                CHeadlessDesktop::key(CVirtualKey::kShift, true);
            CHeadlessDesktop::key(key, true);
            CHeadlessDesktop::key(key, false);
            if (shifted)
                CHeadlessDesktop::key(CVirtualKey::kShift, false);
        }
    }
    // Holds the modifier around both the press and the release of the key. The key is passed on as
    // it is, so letters have to be given as capitals, the form of their key codes.
    static void withModifier(uint32_t modifier, uint32_t key)
    {
        CHeadlessDesktop::key(modifier, true);
        CHeadlessDesktop::key(key, true);
        CHeadlessDesktop::key(key, false);
        CHeadlessDesktop::key(modifier, false);
    }
    // A key press run on the view itself, as the window raises it.
    static std::string press(CTextView* target, int32_t code, bool ctrl = false, bool shift = false)
    {
        CAttrMap attrs;
        // The code is one of CKeyCode, not of CVirtualKey as in typeKeys(). The desktop and the
        // key focus are bypassed, so this reaches the target even when another view has the focus.
        attrs.setInt("keycode", code);
        attrs.setInt("is-ctrl", ctrl ? 1 : 0);
        attrs.setInt("is-shift", shift ? 1 : 0);
        return takeMessage(target->runEvent("key-press", attrs));
    }
    CView* focused() const { return shared->getKeyFocusView(); }
    // The layout pass at which requests of the views are served, then the
    // posted events (released edit boxes and timers).
    std::string settle()
    {
        const std::string message = takeMessage(win->area()->updateLayout());
        // Delivery comes after the layout pass, so events posted during that pass are handled in
        // the same call. The returned message is that of the layout pass alone.
        queue.deliver(root);
        return message;
    }
    // Comparing names rather than pointers makes a failed check print the path of the view that
    // has the focus instead.
    std::string focusName() const
    {
        const CView* view = focused();
        return view ? narrowText(view->getFullName()) : std::string("none");
    }
    void follow(CTextView* view)
    {
        // Has to run before the input whose events are checked. "can-rename" and "popup-result"
        // are not in this list: they reach the recorder as a target and are logged without
        // following a view.
        for (const char* event : {"text-changed", "editbox-text-changed", "selected-paragraph-changed",
                                  "paragraph-dbl-clicked", "paragraph-text-changed"})
            recorder->follow(view, event);
    }

    CQueuedEventBridge queue;
    // These pointers are borrowed from the loaded tree, which owns the objects; the fixture never
    // deletes them.
    CView* win = nullptr;
    CWindowRenderer* renderer = nullptr;
    CWindowSharedData* shared = nullptr;
    CTextEventRecorder* recorder = nullptr;
};

TEST_F(CTextInputTest, AClickFocusesAFieldAndKeysEditIt)
{
    CTextView* field = text("field1");
    follow(field);
    click(field, 95, 8);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->wrapper()->caret().index, 5) << "right of the text";
    // "alpha" grows to "alphaXy" and the Backspace takes the "y" away again. The undo below brings
    // back that one letter, not the text before the typing.
    typeKeys("Xy\b");
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "alphaX");
    withModifier(CVirtualKey::kControl, 'Z');
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "alphaXy") << "the Backspace undone";
    // Escape ends the editing: the text before the focus comes back.
    typeKeys("Q\x1b");
    EXPECT_EQ(focusName(), "none");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "alpha");
    // The log holds this one entry after several keys, a Backspace and an undo, so typing by
    // itself reports nothing; the report comes when the editing ends.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"editbox-text-changed@field1 text=alpha is-cancelled=1"}))
        << "no text-changed";

    // A field that selects all on focus does so for a click too; typing
    // replaces the selection, and characters it does not accept are not
    // typed.
    CTextView* digits = text("field3");
    click(digits, 5, 8);
    EXPECT_EQ(digits->wrapper()->selectionAnchor().index, 0);
    EXPECT_EQ(digits->wrapper()->selectionEnd().index, 3);
    // The field holds three characters, all selected. The "a" is refused and the "4" replaces the
    // selection, which leaves "4" alone.
    typeKeys("a4");
    EXPECT_EQ(paragraphsOf(*digits->wrapper()), "4");
}

TEST_F(CTextInputTest, EnterCommitsWhereAcceptedAndSplitsElsewhere)
{
    CTextView* field = text("field2");
    follow(field);
    click(field, 90, 8);
    typeKeys("s\n");
    EXPECT_EQ(focusName(), "none");
    // The order matters to listeners: the general "text-changed" comes first, then the event that
    // carries the text and whether the editing was cancelled.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"text-changed@field2",
                                                    "editbox-text-changed@field2 text=betas is-cancelled=0"}));
    // Without "is-accept-enter" Enter reaches the engine; a blur without
    // typing still reports.
    CTextView* other = text("field1");
    follow(other);
    eventLog().clear();
    click(other, 90, 8);
    typeKeys("\n");
    // paragraphsOf() puts "|" between paragraphs, so "alpha|" is the old text followed by an empty
    // second paragraph. The event expected below reports "alpha" without it.
    EXPECT_EQ(paragraphsOf(*other->wrapper()), "alpha|");
    // Focusing field2 is what takes the focus from field1 and makes it report. field2 is still
    // followed from above, but gaining the focus logs nothing.
    click(text("field2"), 5, 8);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"text-changed@field1",
                                                    "editbox-text-changed@field1 text=alpha is-cancelled=0"}));
}

TEST_F(CTextInputTest, TabMovesAlongTheGroupAndPassesOverWhatCannotTakeIt)
{
    CTextView* first = text("field1");
    click(first, 5, 8);
    // The steps of this test show the order of the group: field1, field2, field3, value, and round
    // again to field1.
    typeKeys("\t");
    EXPECT_EQ(focusName(), "win.field2");
    EXPECT_EQ(text("field2")->wrapper()->selectionEnd().index, 4) << "a focus by Tab selects the whole text";
    // Shift+Tab from the first member wraps to the last: the value view,
    // which opens its edit box instead of taking the focus.
    click(first, 5, 8);
    withModifier(CVirtualKey::kShift, CVirtualKey::kTab);
    // Tab only requests the box, so the focus is still on field1 here. The layout pass in settle()
    // creates the box and moves the focus to its readout.
    EXPECT_TRUE(text("value")->isEditBoxRequested());
    EXPECT_EQ(focusName(), "win.field1");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(focusName(), "win.value.temp-editbox.readout");
    typeKeys("\x1b");
    // Lets the closed box be released before the next part asks for a new one.
    ASSERT_EQ(settle(), "");

    // Hidden and disabled members are passed over.
    ASSERT_EQ(set(text("field2"), "is-hidden", "true"), "");
    ASSERT_EQ(set(text("field3"), "is-disabled", "true"), "");
    click(first, 5, 8);
    typeKeys("\t");
    EXPECT_TRUE(text("value")->isEditBoxRequested()) << "on to the value";
    ASSERT_EQ(settle(), "");
    typeKeys("\x1b");
    ASSERT_EQ(settle(), "");
    // Now field2 is hidden and both field3 and the value are disabled, so the search goes round
    // the whole group without finding another member.
    ASSERT_EQ(set(text("value"), "is-disabled", "true"), "");
    click(first, 5, 8);
    typeKeys("\t");
    EXPECT_EQ(focusName(), "win.field1") << "nothing else can take it: the focus stays";
    EXPECT_EQ(paragraphsOf(*first->wrapper()), "alpha") << "and no blanks are typed";

    // Ctrl with the Tab code types blanks into the field.
    ASSERT_EQ(press(first, CKeyCode::kTab, true), "");
    EXPECT_EQ(paragraphsOf(*first->wrapper()), "a    lpha");
}

TEST_F(CTextInputTest, CopyAndPasteTakeTheWholeText)
{
    CTextView* field = text("field1");
    follow(field);
    click(field, 5, 8);
    // Shift+Right selects one character, so that the copy has a partial selection to ignore. The
    // check after it shows that the copy leaves no selection.
    ASSERT_EQ(press(field, CKeyCode::kRight, false, true), "");
    ASSERT_EQ(takeMessage(field->runEvent("copy")), "");
    std::u16string clipboard;
    ASSERT_TRUE(CClipboard::getText(clipboard));
    EXPECT_EQ(clipboard, u"alpha") << "the whole text, whatever was selected";
    EXPECT_TRUE(field->wrapper()->isSelectionEmpty());

    const std::u16string pasted = u"one\r\ntwo";
    // The length is counted in UTF-16 units, not bytes. The line break inside the text becomes a
    // paragraph border when pasted.
    CClipboard::setText(pasted.data(), uint32_t(pasted.size()));
    ASSERT_EQ(takeMessage(field->runEvent("paste")), "");
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "one|two");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"text-changed@field1"}));
    withModifier(CVirtualKey::kControl, 'Z');
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "alpha") << "one undo step brings the old text back";

    // Through the keys: Ctrl+V pastes at the caret.
    typeKeys(std::string(1, char(CVirtualKey::kEnd)));
    // The key and the event differ: Ctrl+V inserts at the caret, here behind "alpha", while the
    // "paste" event replaces the whole text. The clipboard still holds "one" and "two" from above.
    withModifier(CVirtualKey::kControl, 'V');
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "alphaone|two");

    // An empty clipboard leaves one empty paragraph.
    CClipboard::setText(pasted.data(), 0);
    eventLog().clear();
    ASSERT_EQ(takeMessage(field->runEvent("paste")), "");
    EXPECT_EQ(paragraphsOf(*field->wrapper()), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"text-changed@field1"}));
}

// A read-only label one line high whose text is centred vertically, as the
// editor's name fields are: copy takes its whole text and paste replaces
// all of it, also when the text is taller than the view and so begins
// above the view's top.
TEST_F(CTextInputTest, CopyAndPasteTakeTheWholeTextOfACentredLabel)
{
    // A title uses "[BR]" between its lines, and the copy is expected to return that same
    // notation. afterPaste is in the notation of paragraphsOf(), with "|" between paragraphs.
    struct Case
    {
        const char* name;
        const char* title;
        const char16_t* pasted;
        const char* afterPaste;
    };
    const Case cases[] = {
        {"one line", "alpha", u"one", "one"},
        {"two lines", "alpha[BR]beta", u"one", "one"},
        {"two lines pasted into one", "alpha", u"one\r\ntwo", "one|two"},
    };
    int32_t made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAttrMap attrs;
        // A height of 17 holds one line. Two lines of 17 take 34, so centred text begins at (17 -
        // 34) / 2 = -8.5, above the top of the view. That is the case where taking the text from
        // the visible top would lose the first line.
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"placement", "overlay"},
                                                              {"alignment-h", "left"},
                                                              {"alignment-v", "top"},
                                                              {"outer-border", "L10 T150"},
                                                              {"width", "100"},
                                                              {"height", "17"},
                                                              {"font-name", "shared::font.base"},
                                                              {"text-alignment", "left"},
                                                              {"text-alignment-v", "center"},
                                                              {"is-read-only", "true"},
                                                              {"text-color", "Text"},
                                                              {"title", c.title}})
            attrs.setText(key, value);
        CTextView* label = nullptr;
        const std::string name = "label" + std::to_string(made++);
        ASSERT_EQ(takeMessage(
                      win->createChild(label, CString("ui:textview"), CString(name.c_str()), false, &attrs, nullptr)),
                  "");
        // The label was just created and needs its first layout pass before its vertical centring
        // can have any effect on the copy.
        ASSERT_EQ(settle(), "");
        ASSERT_EQ(takeMessage(label->runEvent("copy")), "");
        std::u16string clipboard;
        ASSERT_TRUE(CClipboard::getText(clipboard));
        // Each unit is narrowed to one char, which is exact only while the titles stay plain
        // ASCII.
        EXPECT_EQ(std::string(clipboard.begin(), clipboard.end()), c.title) << "the whole text";

        const std::u16string pasted = c.pasted;
        CClipboard::setText(pasted.data(), uint32_t(pasted.size()));
        ASSERT_EQ(takeMessage(label->runEvent("paste")), "");
        EXPECT_EQ(paragraphsOf(*label->wrapper()), c.afterPaste) << "nothing of the old text is left";
        // Every round puts its label in the same place, so the old one is removed before the next
        // is made.
        CObject::destroyTree(label);
    }
}

TEST_F(CTextInputTest, PicksReachTheResultTarget)
{
    // Here "|" belongs to the item text and is delivered with a pick, as "Bright|2" below. The
    // "[N/A]" prefix makes the third item the disabled one.
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Warm|1", "Bright|2", "[N/A]Gone", "Dark"}), "");
    CTextView* names = text("names");
    follow(names);
    // Items are 17 high, so y = 17 + 8 = 25 falls into item 1. Below, 2 * 17 + 8 = 42 hits the
    // disabled item 2, and 70 lies past the last item, which ends at 4 * 17 = 68.
    mouseAt(TextMsg::kMouseMove, names, 20, 17 + 8);
    click(names, 20, 17 + 8);
    EXPECT_EQ(names->wrapper()->selectedParagraph(), 1);
    EXPECT_EQ(recorder->getAttrInt("picked"), 1);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"selected-paragraph-changed@names",
                                                    "popup-result@rec index=1 list-id=-1 text=Bright|2"}));
    // Over a disabled item, or below the last one, nothing happens.
    eventLog().clear();
    click(names, 20, 2 * 17 + 8);
    click(names, 20, 70);
    EXPECT_TRUE(eventLog().empty());
    EXPECT_EQ(names->wrapper()->selectedParagraph(), 1);
    EXPECT_EQ(names->editBoxTimer(), nullptr);

    // A click on the selected item starts the rename timer; its tick asks
    // the can-rename target.
    mouseAt(TextMsg::kMouseMove, names, 20, 17 + 8);
    click(names, 20, 17 + 8);
    ASSERT_NE(names->editBoxTimer(), nullptr);
    EXPECT_TRUE(eventLog().empty());
    // The tick is run by hand, so the test need not wait for the timer. The timer is gone
    // afterwards: one click asks once.
    ASSERT_EQ(takeMessage(names->runEvent("editbox-timer")), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"can-rename@ui.rec"}));
    EXPECT_EQ(names->editBoxTimer(), nullptr);

    // A double click announces itself and its release starts no timer.
    eventLog().clear();
    // Item 1 is already selected, so the first click of the pair would start the rename timer as
    // above. No timer at the end means the double click dropped it and the second release started
    // no other.
    doubleClick(names, 20, 17 + 8);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"paragraph-dbl-clicked@names"}));
    EXPECT_EQ(names->editBoxTimer(), nullptr);
}

TEST_F(CTextInputTest, TheEditBoxRenamesTheItemItWasOpenedOn)
{
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Warm", "Bright", "Dark"}), "");
    CTextView* names = text("names");
    follow(names);
    EXPECT_TRUE(names->wrapper()->setSelectedParagraph(1));
    // With -1 the rename applies to the selected paragraph, which is why the selection is set
    // first and editedParagraph() gives 1.
    ASSERT_EQ(takeMessage(names->beginParagraphRename(-1, false)), "");
    ASSERT_EQ(settle(), "");
    CObject* box = root->findObject("win.names.temp-editbox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(names->editedParagraph(), 1);
    EXPECT_EQ(box->getAttrInt("z-index"), names->zIndex() + 10000);
    // The box lies over the edited item: item 1 begins one item height, 17, below the top of the
    // list.
    EXPECT_EQ(narrowText(box->getAttrString("outer-border")), "L0.0000 T17.0000");
    EXPECT_EQ(narrowText(box->getAttrString("width")), "compact");
    auto* readout = view<CTextView>("win.names.temp-editbox.readout");
    EXPECT_EQ(focused(), readout);
    EXPECT_EQ(readout->wrapper()->selectionEnd().index, 6) << "the box opens with its text selected";
    // The box opened with all six letters of "Bright" selected, so the typing replaces them. The
    // blanks around "Cold" are dropped on commit.
    typeKeys("  Cold  \n");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(root->findObject("win.names.temp-editbox"), nullptr) << "released once the event was delivered";
    EXPECT_EQ(paragraphsOf(*names->wrapper()), "Warm|Cold|Dark") << "trimmed";
    EXPECT_EQ(eventLog(),
              (std::vector<std::string>{"text-changed@names", "paragraph-text-changed@names index=1 text=Cold"}));
    EXPECT_TRUE(names->isNextClickIgnored());

    // A rebuild while a box is open puts another item there: the box
    // applies nothing.
    eventLog().clear();
    ASSERT_EQ(takeMessage(names->beginParagraphRename(-1, false)), "");
    ASSERT_EQ(settle(), "");
    // The box keeps the key focus during the rebuild, so the keys typed next still go to it and
    // not to the list. The rebuild itself logs none of the followed events either.
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Warm", "Other", "Dark"}), "");
    typeKeys("Renamed\n");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(paragraphsOf(*names->wrapper()), "Warm|Other|Dark");
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CTextInputTest, AValueTypedIntoItsBoxStaysAsTyped)
{
    CTextView* value = text("value");
    follow(value);
    // The box opens at the layout pass that follows the click.
    doubleClick(value, 5, 8);
    ASSERT_EQ(settle(), "");
    auto* readout = view<CTextView>("win.value.temp-editbox.readout");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(paragraphsOf(*readout->wrapper()), "42");
    EXPECT_EQ(narrowText(root->findObject("win.value.temp-editbox")->getAttrString("width")), "100%")
        << "a full box covers its owner";
    // The typing replaces the selected "42". The zeros have to survive: the value is kept as text
    // and not turned into the number 7.
    typeKeys("007\n");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(paragraphsOf(*value->wrapper()), "007");
    EXPECT_EQ(eventLog(),
              (std::vector<std::string>{"text-changed@value", "paragraph-text-changed@value index=0 text=007"}));

    // Escape keeps the old text; the next release starts nothing. The box
    // shows the text as it stands, not as the number it reads as.
    eventLog().clear();
    doubleClick(value, 5, 8);
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(paragraphsOf(*view<CTextView>("win.value.temp-editbox.readout")->wrapper()), "007");
    typeKeys("x\x1b");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(paragraphsOf(*value->wrapper()), "007");
    EXPECT_TRUE(eventLog().empty());
    EXPECT_TRUE(value->isNextClickIgnored());

    // An emptied box stores the empty value, trimmed.
    doubleClick(value, 5, 8);
    ASSERT_EQ(settle(), "");
    // One Backspace is enough because the box opens with its whole text selected. The view then
    // shows "Unnamed" in place of the empty text.
    typeKeys("\b\n");
    ASSERT_EQ(settle(), "");
    EXPECT_EQ(paragraphsOf(*value->wrapper()), "Unnamed");
}

TEST_F(CTextInputTest, KeyboardButtonsSendKeysToTheFocusedView)
{
    CTextView* field = text("field2");
    follow(field);
    click(field, 90, 8);
    // A plain object serves as the caps button, since the test needs only its "is-active"
    // attribute, found through the path sent with each key.
    CObject* caps = add(win, "caps", "core:object");
    ASSERT_EQ(set(caps, "is-active", "true"), "");
    auto key = [&](const char* label, const char* capsPath = "win.caps") {
        CAttrMap attrs;
        attrs.findOrInsertCStr("key")->value = CAttrValue::fromVerbatimString(label);
        attrs.findOrInsertCStr("caps-button")->value = CAttrValue::fromVerbatimString(capsPath);
        return takeMessage(field->runEvent("virtual-keyboard-press", attrs));
    };
    // The rows build on each other, so their order counts. Caps is on at first and gives "K"; the
    // CAPS row turns it off, so the next "K" types "k". "Bkspace" removes the "7". A path that
    // leads to no object means lower case, and CAPS then changes nothing. An empty key types
    // nothing.
    const struct
    {
        const char* key;
        const char* caps;
        const char* text;
    } cases[] = {
        {"K", "win.caps", "betaK"},         {"CAPS", "win.caps", "betaK"},     {"K", "win.caps", "betaKk"},
        {"7", "win.caps", "betaKk7"},       {"Bkspace", "win.caps", "betaKk"}, {"K", "win.nothing", "betaKkk"},
        {"CAPS", "win.nothing", "betaKkk"}, {"", "win.caps", "betaKkk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.caps);
        ASSERT_EQ(key(c.key, c.caps), "");
        EXPECT_EQ(paragraphsOf(*field->wrapper()), c.text);
    }
    EXPECT_FALSE(caps->getAttrBool("is-active"));
    ASSERT_EQ(key("OK"), "");
    EXPECT_EQ(focusName(), "none") << "OK commits";
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"text-changed@field2",
                                                    "editbox-text-changed@field2 text=betaKkk is-cancelled=0"}));
}

TEST_F(CTextInputTest, AFocusedViewOpensOneKeyboardPerWindow)
{
    // Both are set up before the first click: the global setting and, for each field, the tag
    // naming the keyboard to open.
    ASSERT_EQ(set(root->findObject("ui.global-settings"), "show-virtual-keyboard", "true"), "");
    for (const char* name : {"field1", "field2"})
        ASSERT_EQ(set(text(name), "virtual-keyboard-tag", "test:keyboard"), "");
    // The keyboard opens at the layout pass after the focus.
    click(text("field1"), 5, 8);
    ASSERT_EQ(settle(), "");
    // The renderer is asked for a name, not a pointer, so the name can still be looked up after
    // that keyboard has closed and then finds nothing.
    const CString first = renderer->getAttrString("last-virtual-keyboard");
    ASSERT_NE(root->findObject(first), nullptr);
    EXPECT_EQ(focusName(), "win.field1") << "the keyboard leaves the focus where it was";
    // A focus loss right after the focus came keeps it.
    ASSERT_EQ(takeMessage(renderer->runEvent("focus-lost")), "");
    EXPECT_EQ(focusName(), "win.field1");

    click(text("field2"), 5, 8);
    ASSERT_EQ(settle(), "");
    const CString second = renderer->getAttrString("last-virtual-keyboard");
    EXPECT_NE(narrowText(first), narrowText(second));
    EXPECT_NE(root->findObject(second), nullptr);
    EXPECT_EQ(root->findObject(first), nullptr) << "the older keyboard closed";
}

TEST_F(CTextInputTest, ItemsWithSubListsOpenPopupListsAndOthersDeliver)
{
    CTestDynList* dyn = view<CTestDynList>("win.dyn");
    dyn->lists[0].items = {"Factory", "User", "Single"};
    // Each pair is an item and the list it opens: "Factory" leads to list 1 and "User" to list 2.
    // "Single" has no pair and is therefore delivered as a pick.
    dyn->lists[0].subLists = {{0, 1}, {1, 2}};
    dyn->lists[1].items = {"Warm", "Cold"};
    dyn->lists[2].items = {"Mine"};
    ASSERT_EQ(dyn->update(), "");
    CTextView* menu = text("menu");
    EXPECT_EQ(paragraphsOf(*menu->wrapper()), "Factory|User|Single");
    mouseAt(TextMsg::kMouseMove, menu, 20, 8);
    click(menu, 20, 8);
    EXPECT_TRUE(eventLog().empty()) << "an item with a sub-list delivers nothing";
    auto* popupRenderer = dynamic_cast<CWindowRenderer*>(root->findObject(menu->popupWindowName()));
    ASSERT_NE(popupRenderer, nullptr);
    CView* popup = popupRenderer->contentView();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getAttrInt("popup-dynamic-list-parent-item"), 0);
    EXPECT_EQ(narrowText(popup->getAttrString("window-alignment")), "right");
    auto* nested = dynamic_cast<CTextView*>(popup->findChild("list"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(paragraphsOf(*nested->wrapper()), "Warm|Cold");

    // A pick in the nested list goes to the original opener.
    ASSERT_EQ(takeMessage(nested->area()->updateLayout()), "");
    CAttrMap at;
    at.findOrInsertCStr("x")->value = CAttrValue::fromDouble(10.0);
    // These events are run on the nested view itself, so the point is in its own coordinates: 17 +
    // 5 = 22 falls into item 1, "Cold". The move comes first, as it would with a real pointer.
    at.findOrInsertCStr("y")->value = CAttrValue::fromDouble(17.0 + 5.0);
    ASSERT_EQ(takeMessage(nested->runEvent("mouse-move", at)), "");
    ASSERT_EQ(takeMessage(nested->runEvent("mouse-release", at)), "");
    // The extra value names the list and the item in it: "item1.1" is item 1 of list 1, and
    // "item0.2" below is item 2 of the top list.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"popup-result@rec index=1 list-id=1 text=Cold extra=item1.1"}));

    // An item without a sub-list closes the nested popup and delivers.
    eventLog().clear();
    click(menu, 20, 2 * 17 + 8);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"popup-result@rec index=2 list-id=0 text=Single extra=item0.2"}));
}

} // namespace
} // namespace zyn
