// The scroller bar and the selector rows as their elements make them: the
// class of each tag with its handler table, the state a new object starts
// in, and the button events the palette and scale rows accept and ignore.

#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelectorGroup.h"
#include "UI/Controls/CSelectorPalette.h"
#include "UI/Controls/CSelectorScale.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zyn {
namespace {

using CSelectorConstructionTest = CViewTreeFixture;

// Looks up the tag's creator and runs its factory directly, so the object has no parent and is
// freed by the returned pointer. On success info points to the class information that holds the
// handler tables; an unknown tag gives null.
std::unique_ptr<CObject> makeElement(const char* tag, CClassInfo*& info)
{
    CObject::Factory factory = nullptr;
    info = nullptr;
    if (!CObject::findCreator(CString(tag), factory, info))
        return nullptr;
    return std::unique_ptr<CObject>(factory(*info));
}

// Each tag is checked through the C++ type of its object and through the handler tables of its
// class, which must hold the view's entries as well as its own.
TEST_F(CSelectorConstructionTest, EachTagMakesItsClassWithItsHandlerTable)
{
    const std::vector<const char*> rowEntries = {"active-button",     "button-released",    "button-enter",
                                                 "button-exit",       "button-cancelled-r", "button-pressed-r",
                                                 "button-released-r", "button-xbutton",     "rebuild-buttons"};
    struct Case
    {
        const char* tag;
        bool isRow;
        std::vector<const char*> own; // attributes or commands beyond the view's
    };
    const Case cases[] = {
        {"ui:scroller-bar",
         false,
         {"change-ratio-by", "scroll", "scroll-by", "scroll-start", "scroll-stop", "scroll-timer",
          "scrolled-view-changed", "switch-snapshot", "update-scroller"}},
        {"ui:selector-group", true, {"group-change"}},
        {"ui:selector-palette", true, {"palette-name"}},
        {"ui:selector-scale", true, {"scale"}},
        {"ui:selector-group-minimal", false, {"is-min-infrastructure", "update", "update-hint"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CClassInfo* info = nullptr;
        std::unique_ptr<CObject> made = makeElement(c.tag, info);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(dynamic_cast<CView*>(made.get()), nullptr);
        // Checked both ways: the minimal group must not be a CSelector, although its tag resembles
        // those of the rows.
        EXPECT_EQ(dynamic_cast<CSelector*>(made.get()) != nullptr, c.isRow);
        // The view's own table comes first.
        EXPECT_NE(info->attrHandlers.find("is-disabled"), nullptr);
        EXPECT_NE(info->eventHandlers.find("mouse-press"), nullptr);
        // A copy, because the row entries are added to it. The scale row, for example, is checked
        // for its own name and the nine shared ones.
        std::vector<const char*> names = c.own;
        if (c.isRow)
            names.insert(names.end(), rowEntries.begin(), rowEntries.end());
        // A name may be an attribute or a command, so finding it in either table is enough.
        for (const char* name : names)
            EXPECT_TRUE(info->attrHandlers.find(name) || info->eventHandlers.find(name)) << name;
    }
}

// Only the factory has run, with no attributes given, so these are the values an object has before
// its element is read. An active index of -2 means that no button is chosen, while the bar uses -1
// for no part; an offset of 0 with a ratio of 1 means that the whole content shows.
TEST_F(CSelectorConstructionTest, ANewRowHasNoButtonsAndNoneChosenAndANewBarShowsTheWholeContent)
{
    for (const char* tag : {"ui:selector-group", "ui:selector-palette", "ui:selector-scale"}) {
        SCOPED_TRACE(tag);
        CClassInfo* info = nullptr;
        std::unique_ptr<CObject> made = makeElement(tag, info);
        auto* row = dynamic_cast<CSelector*>(made.get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->buttonCount(), 0);
        EXPECT_EQ(row->activeIndex(), -2);
        EXPECT_TRUE(row->separator().isEmpty());
    }
    CClassInfo* info = nullptr;
    std::unique_ptr<CObject> made = makeElement("ui:scroller-bar", info);
    auto* bar = dynamic_cast<CScrollerBar*>(made.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->offset(), 0.0);
    EXPECT_EQ(bar->ratio(), 1.0);
    EXPECT_EQ(bar->hoveredPart(), -1);
    EXPECT_EQ(bar->activePart(), -1);
    EXPECT_EQ(bar->scrollTimer(), nullptr);
    EXPECT_FALSE(bar->hasParamNames());
}

TEST_F(CSelectorConstructionTest, PaletteAndScaleRowsAcceptTheGroupRowsButtonEventsAndIgnoreThem)
{
    for (const char* tag : {"ui:selector-palette", "ui:selector-scale"}) {
        SCOPED_TRACE(tag);
        CClassInfo* info = nullptr;
        std::unique_ptr<CObject> made = makeElement(tag, info);
        auto* row = dynamic_cast<CSelector*>(made.get());
        ASSERT_NE(row, nullptr);
        for (const char* event : {"button-enter", "button-exit", "button-cancelled-r", "button-pressed-r",
                                  "button-released-r", "button-xbutton"}) {
            CAttrMap attrs;
            // A new row has no buttons, so index 1 names none. The event must still return no
            // error and leave the active index at -2.
            attrs.setInt("index", 1);
            EXPECT_EQ(takeMessage(row->runEvent(CString(event), attrs)), "") << event;
        }
        EXPECT_EQ(row->activeIndex(), -2);
    }
}

} // namespace
} // namespace zyn
