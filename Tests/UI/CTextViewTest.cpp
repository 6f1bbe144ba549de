// The text view as an element: attributes, tab groups, fonts and titles;
// its content sources; its content size, automatic height and scrolling.
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"

#include "Tests/UI/CScopedUiScale.h"
#include "Tests/UI/CTextTestSupport.h"

namespace zyn {
namespace {

// Each test gets its own tree, laid out once, with the clock standing still. A test changes
// attributes, source lists or the engine, runs layout() where a result depends on placement, and
// reads back the engine's paragraphs or the attributes the view published. Messages are compared
// with "", which stands for success.
class CTextViewTest : public CTextTreeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the clock is fixed before the tree loads, so that
        // the views' time-dependent state, such as the deadline for centring, starts from a known
        // time.
        CTextTreeFixture::SetUp();
        CUIClock::set(100.0);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with a null win.
        ASSERT_EQ(load("TextTree.xml"), "");
        win = view("win");
        ASSERT_EQ(layout(), "");
        recorder = view<CTextEventRecorder>("ui.rec");
        // Whatever loading and the first layout logged is dropped, so a test can compare the whole
        // log with just the events it caused.
        eventLog().clear();
    }
    std::string layout() { return takeMessage(win->area()->updateLayout()); }
    // The temporary string holding the path lives until the end of the full expression, so its
    // c_str() stays valid for the duration of the lookup.
    CTextView* text(const char* name) const { return view<CTextView>((std::string("win.") + name).c_str()); }
    CValueList* values() const { return view<CValueList>("win.values"); }
    CTestDynList* dyn() const { return view<CTestDynList>("win.dyn"); }
    // A text view made at run time below the window with these attributes
    // (texts read as the definitions read them); "" or the creation error.
    std::string make(const char* name, const std::vector<std::pair<const char*, const char*>>& attrs,
                     CTextView** made = nullptr)
    {
        CAttrMap map;
        map.setText("placement", "overlay");
        map.setText("alignment-h", "left");
        map.setText("alignment-v", "top");
        map.setText("font-name", "shared::font.base");
        map.setText("text-alignment", "left");
        map.setText("text-alignment-v", "top");
        map.setText("is-read-only", "true");
        // These come after the defaults and win over them: "scaled-edit" passes is-read-only
        // "false" and gets a field with room for the caret.
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        CTextView* created = nullptr;
        // The view becomes a child of the window. Its pointer is handed out even when a message
        // comes back, because the test of a taken group name inspects the failed view.
        const std::string message = takeMessage(win->createChild(created, "ui:textview", name, false, &map, nullptr));
        if (made)
            *made = created;
        return message;
    }
    // Copies the texts in list order, so comparing the result with a vector checks order and
    // duplicates as well as membership.
    static std::vector<std::string> valuesOf(const CValueList& list)
    {
        std::vector<std::string> texts;
        for (const CString* value : list.values())
            texts.push_back(narrowText(*value));
        return texts;
    }

    CView* win = nullptr;
    CTextEventRecorder* recorder = nullptr;
};

TEST_F(CTextViewTest, ALabelShowsItsTitleAndPublishesItsSize)
{
    // The expected width is the sum of the plain advances of "Hello " and the bold ones of
    // "world"; the tags themselves add no width.
    CTextView* label = text("label");
    CTextWrapper& wrapper = *label->wrapper();
    EXPECT_EQ(paragraphsOf(wrapper), "Hello [B]world[/B]");
    // The closing tag ends the extent at the pen: no pixel for the last glyph.
    const double width = advanceOf("Hello ") + advanceOf("world", true);
    EXPECT_EQ(label->getAttrDouble("compact-width"), width);
    EXPECT_EQ(label->getAttrDouble("compact-height"), 17.0);
    EXPECT_EQ(label->lastTotalRect().width, width) << "the layout gives the label its compact size";
    // An editable field keeps room for the caret.
    EXPECT_EQ(text("edit")->getAttrDouble("compact-width"), advanceOf("first") + 2.0);
    // A wrapped view follows its width: only its height is published.
    CTextView* wrapped = text("wrapped");
    EXPECT_EQ(wrapped->findAttr("compact-width"), nullptr);
    // Anything above 34 means that the text takes more than the height of two lines, so it did
    // break at the view's width.
    EXPECT_GT(wrapped->getAttrDouble("compact-height"), 17.0 * 2);
    // The engine sees the view's width as the layout gave it.
    EXPECT_EQ(wrapped->wrapper()->viewWidth(), 100.0);
}

TEST_F(CTextViewTest, SizesArePublishedInUnscaledPixels)
{
    // The scale has to be in force before the views are made, so that their fonts are measured at
    // 1.25. It ends with the scope.
    CScopedUiScale scale(1.25);
    CTextView* label = nullptr;
    CTextView* field = nullptr;
    ASSERT_EQ(make("scaled", {{"title", "Scaled text"}}, &label), "");
    ASSERT_EQ(make("scaled-edit", {{"title", "Scaled text"}, {"is-read-only", "false"}}, &field), "");
    double width = 0, height = 0;
    // The engine measures in scaled pixels, the attributes are divided by the scale. The height is
    // 22 and not 17 * 1.25 = 21.25, since ascent and descent are whole pixels each; the label
    // publishes 22 / 1.25 = 17.6.
    label->wrapper()->getContentSize(width, height);
    EXPECT_EQ(height, 22.0) << "ascent 18 and descent 4 at 1.25";
    EXPECT_EQ(label->getAttrDouble("compact-width"), width / 1.25);
    EXPECT_EQ(label->getAttrDouble("compact-height"), height / 1.25);
    // The caret's two pixels are added before the division, so they count as 2 / 1.25 = 1.6 in the
    // published width.
    EXPECT_EQ(field->getAttrDouble("compact-width"), (width + 2.0) / 1.25);
    // Pixel sizes given as attributes are multiplied by the scale.
    ASSERT_EQ(set(label, "line-height-modifier", "1"), "");
    ASSERT_EQ(set(label, "paragraph-spacing", "10"), "");
    EXPECT_EQ(label->wrapper()->lineHeightModifier(), 1.25);
    EXPECT_EQ(label->wrapper()->paragraphSpacing(), 12.5);
}

TEST_F(CTextViewTest, TabGroupsListTheirMembersBelowTheWindow)
{
    CTextView* edit = text("edit");
    // The leading dot makes the name relative: the list is found below the window, under the same
    // name.
    EXPECT_EQ(narrowText(edit->tabGroupListName()), ".tab-group-value-list-fields--one");
    auto* list = view<CValueList>("win.tab-group-value-list-fields--one");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(valuesOf(*list), (std::vector<std::string>{"win.edit", "win.edit2"}));
    EXPECT_EQ(text("label")->tabGroupListName().length(), 0) << "no group, no list";

    // Dots of the group name become "--", each.
    CTextView* dotted = nullptr;
    // Two dots in a row give two separate "--", so "a..b" ends up as "a----b" and not as "a--b".
    ASSERT_EQ(make("dotted", {{"tab-group", "a..b"}}, &dotted), "");
    EXPECT_NE(root->findObject("win.tab-group-value-list-a----b"), nullptr);

    // A detached member leaves the list, which says so once.
    recorder->follow(list, "values-changed");
    // Destroying the view is what takes it out of the group. The recorder must follow the list
    // before this, or the change would go unlogged.
    CObject::destroyTree(text("edit2"));
    EXPECT_EQ(valuesOf(*list), (std::vector<std::string>{"win.edit"}));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"values-changed@tab-group-value-list-fields--one"}));
}

TEST_F(CTextViewTest, AGroupNameTakenByAnotherObjectFailsTheView)
{
    // The group "taken" needs a value list of exactly this name, and a plain object already holds
    // it, so the view can neither find nor create its list.
    add(win, "tab-group-value-list-taken", "core:object");
    CTextView* failed = nullptr;
    const std::string message = make("taken", {{"tab-group", "taken"}}, &failed);
    EXPECT_NE(message.find("Unable to create tab group value list"), std::string::npos) << message;
    // The view object exists although its creation reported an error, but it has no engine. Code
    // that handles events must therefore check wrapper() before using it.
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->wrapper(), nullptr);
    // A view without its engine takes events without harm.
    CAttrMap press;
    EXPECT_EQ(takeMessage(failed->runEvent("mouse-press", press)), "");
    EXPECT_EQ(takeMessage(failed->runEvent("key-press", press)), "");
}

TEST_F(CTextViewTest, FontNamesAreCheckedAndAppliedOnce)
{
    CTextView* label = text("label");
    // The cases run in order on one label, and the order matters. An unknown font is reported the
    // first time and accepted silently the second, because the name is remembered even when it was
    // refused. An object that exists but is no font gets the same message as a missing one.
    const struct
    {
        const char* font;
        const char* message;
    } cases[] = {
        {"", "Attribute 'font-name' is empty"},
        {"shared::font.none", "Font 'shared::font.none' not found."},
        {"shared::font.none", ""},
        {"shared::is.button", "Font 'shared::is.button' not found."},
        {"shared::font.title", ""},
        {"shared::font.title", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(set(label, "font-name", c.font), c.message);
    }
    // One line of the title font is 22 high, 17 of them above the baseline, which leaves 5 below
    // it.
    EXPECT_EQ(label->wrapper()->ascent(), 17.0) << "the title font's bold style is the tallest";
    EXPECT_EQ(label->getAttrDouble("compact-height"), 22.0);
}

TEST_F(CTextViewTest, TitlesReplaceTheTextUnlessItIsBeingEdited)
{
    CTextView* label = text("label");
    // The mark left by earlier changes is cleared first; otherwise the check for an unchanged
    // title could not tell old from new.
    label->clearDirty();
    ASSERT_EQ(set(label, "title", "Hello [B]world[/B]"), "");
    EXPECT_FALSE(label->isWholeDirty()) << "the same title changes nothing";
    ASSERT_EQ(set(label, "title", "Other"), "");
    EXPECT_TRUE(label->isWholeDirty());
    EXPECT_EQ(narrowText(label->titleText()), "Other");

    // A title replaces list items: one paragraph.
    CTextView* list = text("list");
    ASSERT_EQ(setListValues(values(), {"A", "B"}), "");
    // An empty title counts as a title too: both items go and one empty paragraph takes their
    // place.
    ASSERT_EQ(set(list, "title", ""), "");
    EXPECT_EQ(paragraphsOf(*list->wrapper()), "");
    // The count is needed because the joined text is "" both for no paragraph and for a single
    // empty one.
    EXPECT_EQ(list->wrapper()->paragraphCount(), 1);

    // While the view has the key focus the text being edited stays.
    CTextView* edit = text("edit");
    CAttrMap focus;
    ASSERT_EQ(takeMessage(edit->runEvent("focus", focus)), "");
    // The title is passed over without an error: the message is "" and the edited text is still
    // "first".
    ASSERT_EQ(set(edit, "title", "from outside"), "");
    EXPECT_EQ(paragraphsOf(*edit->wrapper()), "first");
}

TEST_F(CTextViewTest, AlignmentKeywordsAreExact)
{
    CTextView* label = text("label");
    // Anything that is not exactly "left", "right" or "justify" gives 0, centred. That covers
    // "center" as well as "middle", an empty value and "Left" with its capital.
    const struct
    {
        const char* value;
        int32_t code;
    } horizontal[] = {{"left", 1}, {"center", 0}, {"middle", 0}, {"Left", 0}, {"", 0}, {"right", 2}, {"justify", 3}};
    for (const auto& c : horizontal) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(set(label, "text-alignment", c.value), "");
        EXPECT_EQ(label->wrapper()->textAlignment(), c.code);
    }
    // The second "top" shows that the flag can be set again after other values cleared it.
    const struct
    {
        const char* value;
        int32_t top;
    } vertical[] = {{"top", 1}, {"bottom", 0}, {"center", 0}, {"top", 1}};
    for (const auto& c : vertical) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(set(label, "text-alignment-v", c.value), "");
        EXPECT_EQ(label->wrapper()->isTopAligned(), c.top);
    }
    // A colour name set again still repaints.
    label->clearDirty();
    ASSERT_EQ(set(label, "text-color", "Text"), "");
    EXPECT_TRUE(label->isWholeDirty());
}

TEST_F(CTextViewTest, AValueListGivesOneParagraphPerValue)
{
    CTextView* list = text("list");
    // Empty, the list shows its empty-list title and is disabled.
    EXPECT_EQ(paragraphsOf(*list->wrapper()), "<no items>");
    EXPECT_TRUE(list->isNoItemsTitleShown());
    EXPECT_EQ(list->getAttrInt("is-disabled"), 1);
    // A view that keeps one paragraph shows an empty one instead.
    EXPECT_EQ(paragraphsOf(*text("scroll")->wrapper()), "");
    EXPECT_EQ(text("scroll")->getAttrInt("is-disabled"), 0);

    // The view follows its source: the change of the list alone brings the new paragraphs and
    // enables the view again, with no update event sent by the test.
    ASSERT_EQ(setListValues(values(), {"A", "B", "C"}), "");
    EXPECT_EQ(paragraphsOf(*list->wrapper()), "A|B|C");
    EXPECT_FALSE(list->isNoItemsTitleShown());
    EXPECT_EQ(list->getAttrInt("is-disabled"), 0);

    // One value only; past the end, one empty paragraph. The item texts
    // follow the paragraphs.
    const struct
    {
        // Values are counted from 0, so "1" shows "B". With three values "5" lies past the end and
        // still gives one item, an empty one; "-1" goes back to showing the whole list.
        const char* single;
        const char* text;
        int32_t items;
    } cases[] = {{"1", "B", 1}, {"5", "", 1}, {"-1", "A|B|C", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.single);
        ASSERT_EQ(set(list, "text-source-single-value", c.single), "");
        CAttrMap none;
        // The source is read again through this event, so the paragraphs are checked after it and
        // not right after the attribute is set.
        ASSERT_EQ(takeMessage(list->runEvent("text-source-update", none)), "");
        EXPECT_EQ(paragraphsOf(*list->wrapper()), c.text);
        EXPECT_EQ(list->itemTexts().count(), c.items);
    }

    // A title wins over the list and the view never follows it.
    CTextView* titled = nullptr;
    ASSERT_EQ(make("titled", {{"title", "Hello"}, {"text-source", "^values"}}, &titled), "");
    ASSERT_EQ(setListValues(values(), {"X"}), "");
    EXPECT_EQ(paragraphsOf(*titled->wrapper()), "Hello");
}

TEST_F(CTextViewTest, ContentChildrenGiveParagraphs)
{
    // paragraphsOf puts "|" between paragraphs, so this is two of them: the first holds a line
    // break as mark-up, the second is "c".
    EXPECT_EQ(paragraphsOf(*text("content")->wrapper()), "a[BR]b|c");
}

TEST_F(CTextViewTest, ADynamicListShowsItsItemsCutMarkedAndActive)
{
    CTestDynList* list = dyn();
    // Within this test root is the data of list 0, not the root of the object tree. It is edited
    // in place and reaches the view through update().
    CTestDynList::List& root = list->lists[0];
    root.items = {"Preset 1|x|42", "[N/A]Already", "Other", "|abc"};
    // Item 1 is disabled twice, by its own "[N/A]" and by this set.
    root.disabled = {0, 1};
    root.active = 2;
    ASSERT_EQ(list->update(), "");
    CTextView* view = text("dynview");
    CTextWrapper& wrapper = *view->wrapper();
    EXPECT_EQ(view->listId(), 0) << "the root list, under the parent id -1";
    // An item is cut at its last bar: "Preset 1|x|42" shows "Preset 1|x", and "|abc" shows
    // nothing. The bar at the end of the expected text therefore stands before an empty fourth
    // paragraph.
    EXPECT_EQ(paragraphsOf(wrapper), "Preset 1|x|Already|Other|");
    EXPECT_TRUE(wrapper.getParagraph(0).isDisabled);
    EXPECT_TRUE(wrapper.getParagraph(1).isDisabled) << "one marker, not two";
    EXPECT_FALSE(wrapper.getParagraph(2).isDisabled);
    EXPECT_EQ(narrowText(*view->itemTexts()[0]), "Preset 1|x|42") << "the item text stays whole";
    EXPECT_EQ(wrapper.activeParagraph(), 2);
    // The active item shows the arrow picture in front.
    EXPECT_FALSE(wrapper.getParagraph(2).lines[0]->runs[0].isGlyph);
    // The picture's mark-up occupies characters 0 to 32 in front of the item, so the first glyph
    // of "Other" has index 33 although paragraphsOf shows the plain text.
    EXPECT_EQ(wrapper.getParagraph(2).lines[0]->runs[1].charIndex, 33);
}

TEST_F(CTextViewTest, MaxItemCountSetsTheHeightOfThatManyLines)
{
    const struct
    {
        const char* spacing;
        const char* modifier;
        double scale;
        // Five lines of 17 make 85. Spacing counts between lines, four times: 85 + 4 * 2 = 93. The
        // modifier counts on each line: 5 * 18 = 90. At scale 1.25 a line is 22 + 1.25 = 23.25,
        // and 5 * 23.25 / 1.25 = 93.
        double height;
    } cases[] = {{"0", "0", 1.0, 85.0}, {"2", "0", 1.0, 93.0}, {"0", "1", 1.0, 90.0}, {"0", "1", 1.25, 93.0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        CScopedUiScale scale(c.scale);
        CTextView* view = nullptr;
        // The views of earlier cases stay below the window, so each case needs a name of its own.
        ASSERT_EQ(make(("items" + std::to_string(n++)).c_str(),
                       {{"max-item-count", "5"},
                        {"paragraph-spacing", c.spacing},
                        {"line-height-modifier", c.modifier}},
                       &view),
                  "");
        EXPECT_NEAR(view->maxTextHeight(), c.height, 1e-9) << "in unscaled pixels, the modifier included";
    }
    CTextView* none = nullptr;
    ASSERT_EQ(make("no-items", {{"max-item-count", "0"}}, &none), "");
    // A count of 0 means no limit: the attribute is not created at all.
    EXPECT_EQ(none->findAttr("max-text-height"), nullptr);
}

TEST_F(CTextViewTest, TheHeightFollowsTheTextUpToTheMaximum)
{
    CTextView* view = nullptr;
    ASSERT_EQ(make("growing",
                   {{"max-text-height", "100"},
                    {"line-height-modifier", "4"},
                    {"paragraph-spacing", "0"},
                    {"title", "1[BR]2[BR]3[BR]4[BR]5"}},
                   &view),
              "");
    ASSERT_EQ(layout(), "");
    EXPECT_NEAR(view->getAttrDouble("height"), 105.3, 1e-9) << "five lines of 21";
    ASSERT_EQ(set(view, "line-height-modifier", "1"), "");
    // Six lines of 17 + 1 would need 108, which is above the maximum of 100.
    ASSERT_EQ(set(view, "title", "1[BR]2[BR]3[BR]4[BR]5[BR]6"), "");
    ASSERT_EQ(layout(), "");
    EXPECT_EQ(view->getAttrDouble("height"), 100.0) << "six lines of 18 reach the maximum";
    EXPECT_EQ(view->lastTotalRect().height, 100.0);
    // An unchanged content height sets nothing.
    ASSERT_EQ(takeMessage(view->setAttrReal("height", 50.0, true)), "");
    // Nothing has changed since the last layout, so the area is put up for placing by hand.
    // Without that the layout might skip the view, and the height of 50 would prove nothing.
    view->area()->setForceUpdate(true);
    view->area()->graph()->addAreaToPlace(view->area());
    ASSERT_EQ(layout(), "");
    EXPECT_EQ(view->getAttrDouble("height"), 50.0);
}

TEST_F(CTextViewTest, ClampingTheSelectionAnnouncesItFirst)
{
    CTextView* list = text("list");
    ASSERT_EQ(setListValues(values(), {"A", "B", "C"}), "");
    recorder->follow(list, "selected-paragraph-changed");
    // The engine does not compare the index with the count, so 7 is stored and the clamp has
    // something to lower: with three values the last index is 2.
    EXPECT_TRUE(list->wrapper()->setSelectedParagraph(7));
    ASSERT_EQ(takeMessage(list->clampSelectedParagraph(true)), "");
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"selected-paragraph-changed@list"}));
    EXPECT_EQ(list->wrapper()->selectedParagraph(), 2);
    eventLog().clear();
    ASSERT_EQ(takeMessage(list->clampSelectedParagraph(true)), "");
    EXPECT_TRUE(eventLog().empty()) << "in range: nothing to announce";
}

TEST_F(CTextViewTest, ScrollingKeepsRatiosAndOffsetsInRange)
{
    CTextView* scroll = text("scroll");
    EXPECT_EQ(scroll->getAttrDouble("ratio-x"), 1.0);
    EXPECT_EQ(scroll->getAttrDouble("ratio-y"), 1.0);
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i)
        many.push_back("Item " + std::to_string(i));
    ASSERT_EQ(setListValues(values(), many), "");
    ASSERT_EQ(layout(), "");
    // Ten lines of 17 give a content of 170 in a view of 60. The ratio is the visible share, about
    // 0.353, so the largest useful offset is 1 - 0.353 = 0.647.
    EXPECT_NEAR(scroll->getAttrDouble("ratio-y"), 60.0 / 170.0, 1e-6);
    EXPECT_EQ(scroll->getAttrDouble("ratio-x"), 1.0);

    // An offset beyond the end is lowered, one within is kept.
    const struct
    {
        double offset;
        double kept;
    } cases[] = {{0.9, 1.0 - 60.0 / 170.0}, {0.2, 0.2}};
    for (const auto& c : cases) {
        ASSERT_EQ(takeMessage(scroll->setAttrReal("offset-y", c.offset, true)), "");
        // Setting the attribute stores the offset as given; this call brings it into range,
        // lowering 0.9 to about 0.647.
        ASSERT_EQ(takeMessage(scroll->updateScrollState()), "");
        EXPECT_NEAR(scroll->getAttrDouble("offset-y"), c.kept, 1e-6);
    }
    // Fewer values: everything fits, the offset goes back to 0.
    ASSERT_EQ(setListValues(values(), {"one"}), "");
    // Read without another layout(): the change of values brings both attributes up to date by
    // itself.
    EXPECT_EQ(scroll->getAttrDouble("ratio-y"), 1.0);
    EXPECT_EQ(scroll->getAttrDouble("offset-y"), 0.0);
}

TEST_F(CTextViewTest, TheSelectedParagraphIsCentredDuringTheFirstSecond)
{
    CTextView* scroll = text("scroll");
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i)
        many.push_back("Item " + std::to_string(i));
    ASSERT_EQ(setListValues(values(), many), "");
    ASSERT_EQ(layout(), "");
    const double ratio = 60.0 / 170.0;
    const struct
    {
        int32_t selected;
        // Offsets are shares of the content height. Paragraph 6 spans 102 to 119, so a view of 60
        // centred on it starts at 80.5, which is 0.474 of 170. Paragraph 9 would need 131.5 and is
        // held at the end, 110; index 12, past the last paragraph, ends there too.
        double offset;
    } cases[] = {{6, (102.0 + 119.0 - 60.0) / 2.0 / 170.0}, {9, 1.0 - ratio}, {12, 1.0 - ratio}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        EXPECT_TRUE(scroll->wrapper()->setSelectedParagraph(c.selected));
        // Selecting alone does not scroll; the centring happens while the content size is updated.
        ASSERT_EQ(takeMessage(scroll->updateContentSize()), "");
        // The ratio comes from the layout's single-precision cell.
        EXPECT_NEAR(scroll->getAttrDouble("offset-y"), c.offset, 1e-4);
    }
    // At the top nothing moves; a second later the view no longer centres.
    ASSERT_EQ(takeMessage(scroll->setAttrReal("offset-y", 0.3, true)), "");
    // Centring paragraph 0 would need a start above the content, (0 + 17 - 60) / 2 = -21.5, so the
    // offset set just before is kept.
    EXPECT_TRUE(scroll->wrapper()->setSelectedParagraph(0));
    ASSERT_EQ(takeMessage(scroll->updateContentSize()), "");
    EXPECT_NEAR(scroll->getAttrDouble("offset-y"), 0.3, 1e-6);
    // Before the deadline paragraph 6 moved the offset to 0.474, so an offset still at 0.3 shows
    // that the time has run out.
    CUIClock::set(scroll->centerDeadline() + 0.5);
    EXPECT_TRUE(scroll->wrapper()->setSelectedParagraph(6));
    ASSERT_EQ(takeMessage(scroll->updateContentSize()), "");
    EXPECT_NEAR(scroll->getAttrDouble("offset-y"), 0.3, 1e-6);
}

} // namespace
} // namespace zyn
