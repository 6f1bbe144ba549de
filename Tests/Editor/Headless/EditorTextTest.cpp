// Text views in the editor's real main window, with the shipped fonts,
// image sets and palette: a label and a list drawn on the equaliser panel.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CParamBridge.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"

namespace zyn {
namespace {

// Two tests draw text views in the editor's real window and check the outcome in pixels and in the
// undo history. Each test gets a fresh host window from the fixture and opens the editor in it.
// The first adds its own views to the equaliser panel, fills them before a render pass and then
// reads the headless surface. The second works as a user would: it opens the copy popup with the
// mouse, picks rows and compares step counts around each pick. Both rely on layout having run,
// since pixel boxes and click points come from the last drawn rectangles.
const char16_t* const kTextHostClass = u"ZynEditorTextHostWindow";

class EditorTextTest : public CHeadlessEditorTest
{
protected:
    // The wrapper makes a fatal failure inside openHostWindow fatal here too, and googletest then
    // skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kTextHostClass)); }
    void TearDown() override { closeHostWindow(); }
    // A text view below the panel, with the attributes given as texts.
    CTextView* addText(CObject* parent, const char* name, const std::vector<std::pair<const char*, const char*>>& attrs)
    {
        // A failed creation is only an EXPECT here and made may stay null, so callers check the
        // result before using it.
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        CTextView* made = nullptr;
        EXPECT_EQ(takeMessage(parent->createChild(made, "ui:textview", name, false, &map, nullptr)), "");
        return made;
    }
};

TEST_F(EditorTextTest, LabelsAndListsDrawWithTheShippedFontsAndPalette)
{
    ASSERT_EQ(open(host), "");
    auto* renderer = dynamic_cast<CWindowRenderer*>(root->findObject("ui.main-window.window-renderer"));
    ASSERT_NE(renderer, nullptr);
    CObject* main = root->findObject("ui.main-window");
    // One pass runs before the window exists; the window then takes its size from the main view's
    // own width and height attributes.
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    ASSERT_EQ(takeMessage(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height"))), "");
    CObject* panel = root->findObject("ui.main-window.background.eq-panel");
    ASSERT_NE(panel, nullptr);
    const std::vector<std::pair<const char*, const char*>> common =
        {{"placement", "overlay"},   {"alignment-h", "left"},
         {"alignment-v", "top"},     {"font-name", "shared::font.base"},
         {"is-read-only", "true"},   {"text-color", "Text"},
         {"text-color1", "Text"},    {"text-color2", "Text"},
         {"text-alignment", "left"}, {"text-alignment-v", "top"}};
    // Works on a copy and puts the common attributes first, so a view's own values are set after
    // them: "wrapped" sets text-alignment to "left" and then to "justify".
    auto with = [&](std::vector<std::pair<const char*, const char*>> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    CTextView* label = addText(panel, "label",
                               with({{"outer-border", "L20 T20"},
                                     {"width", "compact"},
                                     {"height", "compact"},
                                     {"title", "Brisal [B]BSQ[/B] text[SUP]2[/SUP] "
                                               "[IMG=is.button#ArrowRight:Action] arrow"}}));
    CTextView* list = addText(panel, "list",
                              with({{"outer-border", "L20 T60"},
                                    {"width", "200"},
                                    {"height", "120"},
                                    {"paragraph-spacing", "0"},
                                    {"line-height-modifier", "1"},
                                    {"disabled-paragraph-opacity", "0.33"},
                                    {"is-paragraph-hoverable", "true"},
                                    {"is-paragraph-selectable", "true"},
                                    {"paragraph-hover-color", "/HoveredParagraph"},
                                    {"paragraph-select-color", "/Selection"},
                                    {"paragraph-select-text-color", "/SelectionText"}}));
    CTextView* wrapped = addText(panel, "wrapped",
                                 with({{"outer-border", "L260 T60"},
                                       {"width", "240"},
                                       {"height", "compact"},
                                       {"is-text-wrapped", "true"},
                                       {"text-alignment", "justify"},
                                       {"title", "A long text in the base font wraps at the "
                                                 "width of its view and justifies each wrapped "
                                                 "line but the last."}}));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(wrapped, nullptr);
    // The rows go straight into the wrapper, not through a title attribute. Whatever it held is
    // cleared first, so that the indices below count from the first item.
    CTextWrapper& items = *list->wrapper();
    items.removeAllParagraphs();
    for (const char* item : {"[IMG=is.button#DynListCircle:ListItemMarker] Warm room", "Bright hall",
                             CTextWrapper::kRuleText, "[N/A]Not available", "Plate"})
        items.addParagraph(item);
    // Index 1 is "Bright hall"; the rule is row 2 and the [N/A] item row 3.
    EXPECT_TRUE(items.setSelectedParagraph(1));
    // The paragraphs changed behind the view's back, so its content size is brought up to date
    // before the pass that draws them.
    ASSERT_EQ(takeMessage(list->updateContentSize()), "");
    ASSERT_EQ(takeMessage(renderer->renderPass()), "");
    CMessageQueue::pump();

    const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
    ASSERT_NE(surface, nullptr);
    writePicture(renderer, "zyn-editor-text.png", "editor text");

    // The label's glyphs stand out from the panel behind them.
    const CViewRect& box = label->lastTotalRect();
    ASSERT_GT(box.width, 100.0);
    // Brightness as the sum of a pixel's first three bytes, 0 to 765; the fourth is left out. Rows
    // are packed at four bytes a pixel: on a surface 800 wide, x 20, y 3 starts at byte (3 * 800 +
    // 20) * 4 = 9680. Nothing is clamped, so the point must lie on the surface.
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = surface->pixels() + (size_t(y) * size_t(surface->width()) + size_t(x)) * 4;
        return int32_t(p[0]) + p[1] + p[2];
    };
    // Each starts at the other's extreme, so the first pixel sets both. A box without pixels
    // leaves the difference at -765 and fails the check too.
    int32_t darkest = 765, brightest = 0;
    for (int32_t y = int32_t(box.y); y < int32_t(box.y + box.height); ++y)
        for (int32_t x = int32_t(box.x); x < int32_t(box.x + box.width); ++x) {
            darkest = std::min(darkest, at(x, y));
            brightest = std::max(brightest, at(x, y));
        }
    EXPECT_GT(brightest - darkest, 200);
    EXPECT_GT(wrapped->wrapper()->lineCount(), 2);
}

// The Copy to list names every group with an active channel; the group
// being edited stands in it greyed out, and a click on it copies nothing.
TEST_F(EditorTextTest, TheCopyToListOffersEveryGroupButTheEditedOne)
{
    ASSERT_NE(openMainWindow(), nullptr);
    auto* client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    // A band off 0 dB gives the copy something to change: a copy onto a
    // group that holds the same gains leaves no step.
    auto* gains = find<CParamBridge>("ui.gains-bridge");
    ASSERT_NE(gains, nullptr);
    CParamValue raised;
    raised.v[0] = 2.0;
    gains->setPlainValue(0, 3, raised);
    CMessageQueue::pump();
    // Counted after the pump, so any step the raised gain left belongs to the baseline and not to
    // the copy.
    const int32_t steps = client->undoHistoryTitles().count();
    CView* copy = find("ui.main-window.background.eq-panel.eq.bands.tools.copy-group.button");
    ASSERT_NE(copy, nullptr);
    clickMiddle(main, copy);
    CWindowRenderer* popup = popupWindow();
    CTextView* list = popupList(popup);
    ASSERT_NE(list, nullptr);
    // Rows 0 and 1 are both picked below.
    ASSERT_GE(list->wrapper()->paragraphCount(), 2);
    for (int32_t i = 0; i < list->wrapper()->paragraphCount(); ++i)
        EXPECT_EQ(list->wrapper()->getParagraph(i).isDisabled, i == 0) << "the first group is the edited one: " << i;
    pickPopupRow(popup, list, 0);
    EXPECT_EQ(client->undoHistoryTitles().count(), steps) << "the edited group copies nothing";
    // Fatal, because the next pick uses the same popup and list pointers again.
    ASSERT_EQ(popupWindow(), popup) << "the list stays open";
    pickPopupRow(popup, list, 1);
    // Fatal, because the old count is the index of the new title: with 5 steps before, it is entry
    // 5 of 6.
    ASSERT_EQ(client->undoHistoryTitles().count(), steps + 1);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the title open.
    EXPECT_EQ(narrowText(*client->undoHistoryTitles()[steps]).rfind("Group ", 0), 0u);
}

} // namespace
} // namespace zyn
