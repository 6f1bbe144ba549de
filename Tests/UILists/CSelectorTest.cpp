// Selector rows against the real audio side: the rows of group buttons
// with their group selectors and the opposite row, the scale and palette
// rows with their shared attributes, and the compact group selector. The
// buttons are plain views: their mouse events run the view commands the
// rows give them, as a button's do.

#include "Core/CSharedAttribute.h"
#include "Tests/UILists/CListsTestSupport.h"
#include "UI/CParamGroupSelector.h"
#include "UI/Controls/CControlArray.h"
#include "UI/Controls/CSelectorGroup.h"
#include "UI/Controls/CSelectorGroupMinimal.h"
#include "UI/Controls/CSelectorPalette.h"
#include "UI/Controls/CSelectorScale.h"

namespace zyn::test {
namespace {

using Texts = std::vector<std::string>;

class CSelectorTest : public CListsFixture
{
protected:
    void SetUp() override
    {
        CListsFixture::SetUp();
        edit = find<CSelectorGroup>("ui.main-window.edit-row");
        underlay = find<CSelectorGroup>("ui.main-window.underlay-row");
        groupsel = find<CParamGroupSelector>("ui.groupsel");
        groupsel2 = find<CParamGroupSelector>("ui.groupsel2");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(underlay, nullptr);
        ASSERT_NE(groupsel2, nullptr);
    }
    static std::string attr(CObject* object, const char* name) { return narrowText(object->getAttrString(name)); }
    static Texts column(CSelector* row, const char* name)
    {
        Texts out;
        for (int32_t i = 0; i < row->buttonCount(); ++i)
            out.push_back(attr(row->button(i), name));
        return out;
    }
    // A mouse event of a button, as the window delivers it.
    static CError* buttonEvent(CSelector* row, int32_t index, const char* event, int32_t xbutton = 0)
    {
        CAttrMap attrs;
        if (xbutton)
            attrs.setInt(CString("xbutton"), xbutton);
        CView* b = row->button(index);
        const std::string name = event;
        if (name == "release")
            return b->onMouseRelease(attrs);
        if (name == "press-r")
            return b->onMousePressR(attrs);
        if (name == "release-r")
            return b->onMouseReleaseR(attrs);
        if (name == "cancel-r")
            return b->onMouseCancelR();
        if (name == "enter")
            return b->onMouseEnter();
        if (name == "exit")
            return b->onMouseExit();
        // A plain view does not pass the extra buttons on: the event as the
        // button's view command would raise it.
        attrs.setInt(CString("index"), index);
        return row->runEvent(CString("button-xbutton"), attrs);
    }

    CSelectorGroup* edit = nullptr;
    CSelectorGroup* underlay = nullptr;
    CParamGroupSelector* groupsel = nullptr;
    CParamGroupSelector* groupsel2 = nullptr;
};

TEST_F(CSelectorTest, GroupRowsFollowTheirSelectors)
{
    // Four active groups; the rows follow the selectors' groups 0 and 1.
    EXPECT_EQ(column(edit, "title"), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(column(edit, "real-title"), (Texts{"1;1", "2;2", "3;3", "4;4"}));
    EXPECT_EQ(edit->activeIndex(), 0);
    EXPECT_EQ(underlay->activeIndex(), 1);
    EXPECT_EQ(column(edit, "is-active"), (Texts{"1", "0", "0", "0"}));
    // Each button carries its index back to the row on a click.
    for (int32_t i = 0; i < edit->buttonCount(); ++i) {
        CObject* params = edit->button(i)->findChild(CString("run-event-params"));
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(attr(params->getChild(0), "value"), std::to_string(i));
    }
    ASSERT_EQ(takeMessage(buttonEvent(edit, 2, "release")), "");
    EXPECT_EQ(groupsel->currentGroup(), 2);
    EXPECT_EQ(edit->activeIndex(), 2);
    EXPECT_EQ(attr(find<CView>("ui.main-window.group-label"), "title"), "Group");
    // The selector's own change moves the row.
    ASSERT_EQ(takeMessage(groupsel->selectGroup(3)), "");
    EXPECT_EQ(edit->activeIndex(), 3);
    // A group no button carries leaves the row as it is.
    CAttrMap none;
    none.setInt(CString("index"), 7);
    ASSERT_EQ(takeMessage(edit->runEvent(CString("group-change"), none)), "");
    EXPECT_EQ(edit->activeIndex(), 3);
    // The extra mouse buttons step through the row and wrap around.
    ASSERT_EQ(takeMessage(buttonEvent(edit, 0, "xbutton", 1)), "");
    EXPECT_EQ(edit->activeIndex(), 0);
    ASSERT_EQ(takeMessage(buttonEvent(edit, 0, "xbutton", 2)), "");
    EXPECT_EQ(edit->activeIndex(), 3);
    EXPECT_EQ(groupsel->currentGroup(), 3);
}

TEST_F(CSelectorTest, TheRightButtonActsOnTheOppositeRow)
{
    ASSERT_EQ(takeMessage(buttonEvent(edit, 2, "press-r")), "");
    EXPECT_EQ(attr(underlay->button(2), "is-temp-pushed"), "1");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 2, "exit")), "");
    EXPECT_EQ(attr(underlay->button(2), "is-temp-pushed"), "0");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 2, "enter")), "");
    EXPECT_EQ(attr(underlay->button(2), "is-temp-pushed"), "1");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 2, "release-r")), "");
    EXPECT_EQ(attr(underlay->button(2), "is-temp-pushed"), "0");
    EXPECT_EQ(underlay->activeIndex(), 2);
    EXPECT_EQ(groupsel2->currentGroup(), 2);
    EXPECT_EQ(edit->activeIndex(), 0);
    // A cancelled press only clears the look.
    ASSERT_EQ(takeMessage(buttonEvent(edit, 1, "press-r")), "");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 1, "cancel-r")), "");
    EXPECT_EQ(attr(underlay->button(1), "is-temp-pushed"), "0");
    EXPECT_EQ(underlay->activeIndex(), 2);
    // A release without a usable index, or with one past the opposite
    // row's buttons, picks nothing over there.
    const std::string past = std::to_string(underlay->buttonCount());
    for (const std::string& index : {std::string("x"), std::string("-1"), past, past + "9"}) {
        SCOPED_TRACE(index);
        CAttrMap bad;
        bad.findOrInsertCStr("index")->value = CAttrValue::fromVerbatimString(CString(index.c_str()));
        ASSERT_EQ(takeMessage(edit->runEvent(CString("button-released-r"), bad)), "");
        EXPECT_EQ(underlay->activeIndex(), 2);
        EXPECT_EQ(groupsel2->currentGroup(), 2);
    }
}

TEST_F(CSelectorTest, TheOppositeRowIsLookedUpOnEachUse)
{
    // The opposite goes: the gesture finds nothing (and says so in the
    // trace) instead of touching a destroyed row.
    CObject::destroyTree(underlay);
    underlay = nullptr;
    CTraceCapture trace;
    ASSERT_EQ(takeMessage(buttonEvent(edit, 1, "press-r")), "");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 1, "release-r")), "");
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_NE(trace.lines[0].find("Opposite group selector not found: ui.main-window.underlay-row"), std::string::npos);
}

TEST_F(CSelectorTest, RebuildsKeepTheSelectionWhileItsItemKeepsItsIdentity)
{
    auto* list = find<CValueList>("ui.active-groups");
    ASSERT_EQ(takeMessage(buttonEvent(edit, 1, "release")), "");
    ASSERT_EQ(groupsel->currentGroup(), 1);
    // Group names change: the same groups, the selection stays.
    setText("ui.group-names-bridge", 1, "Rear {x}");
    EXPECT_EQ(column(edit, "title"), (Texts{"1", "Rear {x}", "3", "4"}));
    EXPECT_EQ(edit->activeIndex(), 1);
    // Rebuilt twice before the old buttons' releases are handled: one row.
    ASSERT_EQ(takeMessage(edit->runEvent(CString("rebuild-buttons"))), "");
    ASSERT_EQ(takeMessage(edit->runEvent(CString("rebuild-buttons"))), "");
    CMessageQueue::pump();
    int32_t views = 0;
    for (int32_t i = 0; i < edit->getChildCount(); ++i)
        views += dynamic_cast<CView*>(edit->getChild(i)) != nullptr;
    EXPECT_EQ(views, 4);
    EXPECT_EQ(edit->activeIndex(), 1);
    ASSERT_EQ(takeMessage(buttonEvent(edit, 3, "release")), "");
    EXPECT_EQ(groupsel->currentGroup(), 3);
    (void)list;
}

TEST_F(CSelectorTest, TheScaleRowStoresTheFactorOfAClick)
{
    auto* row = find<CSelectorScale>("ui.main-window.scale-row");
    auto* shared = find<CSharedAttribute>("ui.local-data.ui-scale");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->activeIndex(), 1);
    struct Case
    {
        double scale;
        int32_t active;
    };
    for (const Case& c :
         {Case{1.1, 1}, Case{1.125, 1}, Case{0.0, 0}, Case{2000.0, -1}, Case{-1000.0, -1}, Case{1.2, 2}}) {
        ASSERT_EQ(takeMessage(row->setScale(c.scale)), "");
        EXPECT_EQ(row->activeIndex(), c.active) << c.scale;
    }
    ASSERT_EQ(takeMessage(row->setScale(1.0)), "");
    ASSERT_EQ(takeMessage(buttonEvent(row, 2, "release")), "");
    CMessageQueue::pump();
    EXPECT_EQ(attr(shared, "scale"), "1.2500");
    EXPECT_EQ(row->activeIndex(), 2);
}

TEST(CSelectorScaleTest, PercentTitles)
{
    struct Case
    {
        const char* title;
        double percent;
    };
    const Case cases[] = {{"80%", 80}, {"100%", 100}, {"125%", 125}, {"1,5%", 1.5}, {"2.25", 2.25}, {"-50%", -50},
                          {"", 0},     {"50 %", 0},   {"+5%", 0},    {"1.2.3", 0},  {"5-", 0},      {"%1%0%", 10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CSelectorScale::parsePercentTitle(CString(c.title)), c.percent) << c.title;
}

TEST_F(CSelectorTest, ThePaletteRowShowsAndStoresPaletteNames)
{
    auto* row = find<CSelectorPalette>("ui.main-window.palette-row");
    auto* shared = find<CSharedAttribute>("ui.local-data.ui-color-scheme");
    ASSERT_NE(row, nullptr);
    ASSERT_GT(row->buttonCount(), 1);
    EXPECT_EQ(attr(row, "button-count"), std::to_string(row->buttonCount()));
    for (int32_t i = 0; i < row->buttonCount(); ++i)
        EXPECT_EQ(attr(row->button(i), "color"), "PalIcon" + narrowText(*row->paletteNames()[i]));
    const std::string second = narrowText(*row->paletteNames()[1]);
    CAttrValue name = CAttrValue::fromString(CString(second.c_str()));
    ASSERT_EQ(takeMessage(row->attrPaletteName(name)), "");
    EXPECT_EQ(row->activeIndex(), 1);
    ASSERT_EQ(takeMessage(buttonEvent(row, 0, "release")), "");
    CMessageQueue::pump();
    EXPECT_EQ(attr(shared, "palette-name"), narrowText(*row->paletteNames()[0]));
    // A rebuilt row keeps its colours.
    ASSERT_EQ(takeMessage(row->runEvent(CString("rebuild-buttons"))), "");
    EXPECT_EQ(attr(row->button(1), "color"), "PalIcon" + second);
}

TEST_F(CSelectorTest, TheCompactSelectorSendsOnePopupResultPerPick)
{
    auto* compact = find<CSelectorGroupMinimal>("ui.main-window.compact");
    auto* values = find<CControlArray>("ui.main-window.compact.value-selector");
    auto* picks = find<CTestPickRecorder>("ui.picks");
    ASSERT_NE(compact, nullptr);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(compact->shownGroup(), 0);
    EXPECT_EQ(narrowText(values->object(0)->getAttrString("object-value-title")), "1");
    EXPECT_EQ(attr(compact, "hint"), "Channel group selector. Channels in the current group: L[SUP]A[/SUP]");
    EXPECT_EQ(attr(compact, "is-hidden"), "0");

    // The user picks the third entry in the popup of the value selector.
    picks->picks.clear();
    CAttrMap pick;
    pick.findOrInsertCStr("source")->value = CAttrValue::fromVerbatimString(values->object(0)->getFullName());
    pick.setInt(CString("index"), 2);
    ASSERT_EQ(takeMessage(values->runEvent(CString("popup-result"), pick)), "");
    EXPECT_EQ(groupsel->currentGroup(), 2);
    EXPECT_EQ(compact->shownGroup(), 2);
    // The user's pick, and the one the selector sent back: no more.
    EXPECT_EQ(picks->picks, (Texts{"2|2|3;3", "2|2|3;3"}));
    EXPECT_EQ(narrowText(values->object(0)->getAttrString("object-value-title")), "3");
    // Nothing new: nothing sent.
    picks->picks.clear();
    ASSERT_EQ(takeMessage(compact->runEvent(CString("update"))), "");
    EXPECT_TRUE(picks->picks.empty());
    // The "Edit group" row went along.
    EXPECT_EQ(edit->activeIndex(), 2);

    ASSERT_EQ(takeMessage(compact->setAttrInt(CString("is-min-infrastructure"), 0, true)), "");
    EXPECT_EQ(attr(compact, "is-hidden"), "1");
}

TEST_F(CSelectorTest, TheCompactSelectorReportsWhatItMisses)
{
    CObject* window = root->findObject(CString("ui.main-window"));
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    const Case cases[] = {
        {"no group selector",
         {{"group-selector", "ui.nothing"}, {"value-selector", "ui.main-window.compact.value-selector"}},
         "Unable to locate the group selector 'ui.nothing'."},
        {"no value selector",
         {{"group-selector", "ui.groupsel"}},
         "Object name attribute 'value-selector' cannot be empty."},
        {"no group list",
         {{"group-selector", "ui.groupsel"},
          {"value-selector", "ui.main-window.compact.value-selector"},
          {"audio-group-list", "ui.nothing"}},
         "Unable to locate the group list 'ui.nothing'."},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAttrMap attrs;
        for (const auto& a : c.attrs)
            attrs.setText(CString(a.first), CString(a.second));
        CSelectorGroupMinimal* made = nullptr;
        const std::string message =
            takeMessage(window->createChild(made, CString("ui:selector-group-minimal"),
                                            CString(("broken" + std::to_string(n++)).c_str()), false, &attrs, nullptr));
        EXPECT_EQ(message, c.message);
    }
}

} // namespace
} // namespace zyn::test
