// Text views drawn into their window's tiles: glyph colours, highlights,
// disabled views and paragraphs, pictures by colour slot, the caret's
// inversion and text centred across a tile boundary. The window is written
// as a PNG to look at.
#include "UI/CUIClock.h"
#include "UI/CViewArea.h"

#include "Tests/Platform/CSurfacePng.h"
#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/UI/CTextTestSupport.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zyn {
namespace {

class CTextViewDrawingTest : public CTextTreeFixture
{
protected:
    void SetUp() override
    {
        CTextTreeFixture::SetUp();
        CUIClock::set(10.0);
        ASSERT_EQ(load("TextTree.xml"), "");
        win = view("win");
        harness = std::make_unique<CRenderHarness>(win);
    }
    std::string pass() { return harness->pass(10.0); }
    CTextView* text(const char* name) const { return view<CTextView>((std::string("win.") + name).c_str()); }
    // How many pixels of the rectangle (window pixels) have the colour.
    int32_t countColor(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& rgb) const
    {
        int32_t count = 0;
        for (int32_t j = y; j < y + height; ++j)
            for (int32_t i = x; i < x + width; ++i)
                count += harness->rgb(i, j) == rgb ? 1 : 0;
        return count;
    }
    // The brightest red byte in the rectangle.
    int32_t brightest(int32_t x, int32_t y, int32_t width, int32_t height) const
    {
        int32_t best = 0;
        for (int32_t j = y; j < y + height; ++j)
            for (int32_t i = x; i < x + width; ++i)
                best = std::max<int32_t>(best, harness->pixel(i, j)[2]);
        return best;
    }
    // Pixels other than the background in the rectangle.
    int32_t inked(int32_t x, int32_t y, int32_t width, int32_t height) const
    {
        return width * height - countColor(x, y, width, height, "20 24 32");
    }
    // Whether another text view of the window may draw at the pixel.
    bool drawnByAnother(const CTextView* view, int32_t x, int32_t y) const
    {
        for (const char* name :
             {"label", "list", "content", "edit", "edit2", "wrapped", "scroll", "dynview", "centred"}) {
            const CTextView* other = text(name);
            const CViewRect& r = other->lastClipRect();
            if (other != view && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
                return true;
        }
        return false;
    }
    // The window as a PNG in the temporary folder; its path.
    std::string writePng(const char* name) const
    {
        const int32_t width = 320, height = 256;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const auto p = harness->pixel(x, y);
                std::copy(p.begin(), p.end(), pixels.begin() + (size_t(y) * size_t(width) + size_t(x)) * 4);
            }
        const std::string path = test::screenshotPath(name);
        std::ofstream(path, std::ios::binary) << CSurfacePng::encode(pixels.data(), width, height);
        std::printf("text views: %s\n", path.c_str());
        return path;
    }

    CView* win = nullptr;
    std::unique_ptr<CRenderHarness> harness;
};

TEST_F(CTextViewDrawingTest, ListsShowTheirSelectionHoverAndColours)
{
    ASSERT_EQ(setListValues(view<CValueList>("win.values"),
                            {"Alpha", "[C1]Beta[/C1] [C2]two[/C2]", "Gamma", "[N/A]Delta"}),
              "");
    CTextView* list = text("list");
    EXPECT_TRUE(list->wrapper()->setSelectedParagraph(1));
    list->wrapper()->hoverAt(20.0, 18.0 * 2 + 9.0, false);
    CTestDynList* dyn = view<CTestDynList>("win.dyn");
    dyn->lists[0].items = {"[IMG=is.button#DynListCircle:ListItemMarker] marked", "[N/A]Dimmed", "Bright"};
    ASSERT_EQ(dyn->update(), "");
    CTextView* edit = text("edit");
    CAttrMap focus;
    ASSERT_EQ(takeMessage(edit->runEvent("focus", focus)), "");
    edit->wrapper()->setCaretIndex(0, 5);
    ASSERT_EQ(pass(), "");
    writePng("zyn-text-views.png");

    // The list: rows of 18 pixels from y 40 at x 10, 120 wide.
    const int32_t left = 10, top = 40, row = 18;
    EXPECT_GT(countColor(left, top, 120, row, "220 220 220"), 10) << "text in the text colour";
    EXPECT_EQ(harness->rgb(left + 110, top + row + 9), "40 90 160") << "the selected row's highlight";
    EXPECT_GT(countColor(left, top + row, 120, row, "255 255 255"), 10) << "the selected row's text";
    EXPECT_EQ(countColor(left, top + row, 120, row, "240 160 40"), 0) << "selected text takes one colour";
    EXPECT_EQ(harness->rgb(left + 110, top + 2 * row + 9), "60 70 90") << "the hovered row";

    // The dynamic list's picture takes its slot's colour.
    EXPECT_GT(countColor(10, 190, 20, 18, "120 200 120"), 3);
    // A disabled item is drawn faint.
    const int32_t dimmed = brightest(10, 190 + 17, 120, 17);
    EXPECT_GT(dimmed, 20);
    EXPECT_LT(dimmed, brightest(10, 190 + 2 * 17, 120, 17) / 2);

    // The caret of the focused field inverts what it covers.
    const double caretX = edit->wrapper()->caret().x;
    EXPECT_EQ(harness->rgb(150 + int32_t(caretX), 60 + 8), "235 231 96");

    // Six lines centred in a view of 60 rise above it: the third line's box
    // (113 to 130) crosses the tile boundary at y 128, though its map key
    // lies below the first tile; its capitals are drawn above the boundary.
    EXPECT_GT(inked(250, 116, 60, 12), 10);
}

// What a line reports as drawn (its runs' images and a sub-list item's
// arrow) holds every pixel the view draws, and each of those rectangles
// holds some of them: the measure layout checks take instead of pixels.
TEST_F(CTextViewDrawingTest, TheRectanglesALineReportsHoldWhatItDraws)
{
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Alpha", "[C1]Beta[/C1] two", "[SUP]3[/SUP]g"}), "");
    CTestDynList* dyn = view<CTestDynList>("win.dyn");
    dyn->lists[0].items = {"Opens more", "[IMG=is.button#DynListCircle:ListItemMarker] marked"};
    dyn->lists[0].subLists[0] = 1;
    ASSERT_EQ(dyn->update(), "");
    ASSERT_EQ(pass(), "");
    for (const char* name : {"label", "list", "content", "wrapped", "dynview"}) {
        SCOPED_TRACE(name);
        CTextView* shown = text(name);
        std::vector<CViewRect> drawn;
        for (int32_t i = 0; i < shown->wrapper()->lineCount(); ++i)
            for (const CViewRect& rect : {shown->lineInkRect(*shown->wrapper()->lineAt(i)),
                                          shown->subListArrowRect(*shown->wrapper()->lineAt(i))})
                if (rect.width > 0.0)
                    drawn.push_back(rect);
        ASSERT_FALSE(drawn.empty());
        for (const CViewRect& rect : drawn)
            EXPECT_GT(inked(int32_t(rect.x), int32_t(rect.y), int32_t(rect.width), int32_t(rect.height)), 0)
                << rectText(rect);
        const CViewRect& box = shown->lastClipRect();
        int32_t outside = 0;
        for (int32_t y = int32_t(box.y); y < int32_t(box.y + box.height); ++y)
            for (int32_t x = int32_t(box.x); x < int32_t(box.x + box.width); ++x)
                if (harness->rgb(x, y) != "20 24 32" &&
                    std::none_of(drawn.begin(), drawn.end(),
                                 [&](const CViewRect& r) {
                                     return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                                 }) &&
                    !drawnByAnother(shown, x, y))
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
    EXPECT_GT(text("dynview")->subListArrowRect(*text("dynview")->wrapper()->lineAt(0)).width, 0.0);
    EXPECT_EQ(text("dynview")->subListArrowRect(*text("dynview")->wrapper()->lineAt(1)).width, 0.0);
}

TEST_F(CTextViewDrawingTest, ADisabledViewDrawsItsTextDisabledAndNoSelection)
{
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Alpha", "Beta"}), "");
    CTextView* list = text("list");
    EXPECT_TRUE(list->wrapper()->setSelectedParagraph(1));
    ASSERT_EQ(set(list, "is-disabled", "true"), "");
    ASSERT_EQ(pass(), "");
    EXPECT_EQ(countColor(10, 58, 120, 18, "40 90 160"), 0);
    EXPECT_EQ(countColor(10, 40, 120, 36, "220 220 220"), 0);
    EXPECT_GT(countColor(10, 40, 120, 36, "100 100 100"), 10);
}

TEST_F(CTextViewDrawingTest, WithoutAHoverColourNoHoverIsDrawn)
{
    ASSERT_EQ(setListValues(view<CValueList>("win.values"), {"Alpha", "Beta"}), "");
    CTextView* scroll = text("scroll");
    scroll->wrapper()->setParagraphHoverable(true);
    scroll->wrapper()->hoverAt(20.0, 5.0, false);
    EXPECT_EQ(scroll->wrapper()->hoverParagraph(), 0);
    ASSERT_EQ(pass(), "");
    EXPECT_EQ(countColor(150, 120, 120, 17, "60 70 90"), 0);
    EXPECT_EQ(harness->rgb(260, 125), "20 24 32");
}

} // namespace
} // namespace zyn
