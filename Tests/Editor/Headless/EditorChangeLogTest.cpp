// The change log of the shipped document holding more steps than it shows,
// at every interface scale: it opens on the current step, its scroller and
// the wheel bring the first entry into view, and a pick of an older entry
// goes back to it. Each state is written as a picture.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Core/LibraryStartup.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CScrollerBar.h"

#include <cstring>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kChangeLogHostClass = u"ZynEditorChangeLogHostWindow";

class EditorChangeLogTest : public CMainWindowUserTest, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openAtScaleWithTheAudioSide(kChangeLogHostClass, GetParam())); }
    void TearDown() override { closeAtScale(); }

    std::string picture(const char* what) const
    {
        return std::string("change-log-") + what + "@" + std::to_string(int(GetParam() * 100.0 + 0.5)) + ".png";
    }

    // The change log opened with its button, laid out and drawn.
    CTextView* openChangeLog(CWindowRenderer*& popup)
    {
        click(main, button("history.button-select"));
        popup = popupWindow();
        CTextView* list = popupList(popup);
        settle();
        return list;
    }

    // A paragraph's rows, in the window's pixels.
    static double rowTop(const CTextView* list, int32_t index)
    {
        return list->lastTotalRect().y + const_cast<CTextView*>(list)->wrapper()->getParagraph(index).y;
    }
    static double rowBottom(const CTextView* list, int32_t index)
    {
        const CTextParagraph& row = const_cast<CTextView*>(list)->wrapper()->getParagraph(index);
        return list->lastTotalRect().y + row.y + row.height;
    }
    // The paragraph's rows lie wholly in what the list shows.
    static bool isShown(const CTextView* list, int32_t index)
    {
        const CViewRect& shown = list->lastClipRect();
        return rowTop(list, index) >= shown.y - 0.5 && rowBottom(list, index) <= shown.y + shown.height + 0.5;
    }
    // The pixel of the popup's picture in the row's top line, halfway
    // across the list: above the row's letters, on its highlight when it
    // has one.
    static uint32_t rowPixel(const CWindowRenderer* popup, const CTextView* list, int32_t index)
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(popup->windowHandle());
        const CViewRect& shown = list->lastClipRect();
        const int32_t x = int32_t(shown.x + shown.width / 2);
        const int32_t y = int32_t(rowTop(list, index) + 1.5);
        uint32_t pixel = 0;
        if (surface && x >= 0 && y >= 0 && x < surface->width() && y < surface->height())
            std::memcpy(&pixel, surface->pixels() + (size_t(y) * size_t(surface->width()) + size_t(x)) * 4, 4);
        return pixel;
    }

    // Wheel turns over the list, 120 a notch (positive scrolls towards the
    // start), until its offset reaches the target; false when 60 turns did
    // not.
    bool wheelUntil(CWindowRenderer* popup, CTextView* list, int32_t delta, double target)
    {
        const CViewRect& shown = list->lastClipRect();
        const int32_t x = int32_t(popup->actualX() + shown.x + shown.width / 4);
        const int32_t y = int32_t(popup->actualY() + shown.y + shown.height / 2);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
        for (int32_t turn = 0; turn < 60; ++turn) {
            if (std::fabs(list->getAttrDouble("offset-y") - target) < 1e-3)
                return true;
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseWheel, x, y, delta));
            settle();
        }
        return std::fabs(list->getAttrDouble("offset-y") - target) < 1e-3;
    }
};

TEST_P(EditorChangeLogTest, OpensOnTheCurrentStepScrollsToTheFirstAndGoesBackToAnOlderOne)
{
    // Fourteen steps: a drag of each of thirteen bands, then Invert.
    std::vector<double> dragged;
    for (int32_t band = 0; band < 13; ++band) {
        dragBand(band, (band % 2 ? 2.0 : -3.0) * pixelsPerDb(), 2);
        dragged.push_back(bandDb(band));
        ASSERT_GT(std::fabs(dragged.back()), 1.0) << "band " << band << " moved";
    }
    click(main, eq("bands.tools.invert.button"));
    ASSERT_EQ(undoTitles().size(), 15u);
    EXPECT_NEAR(bandDb(0), -dragged[0], 0.05) << "inverted";

    // It opens on the current step, shown and marked, with its scroller.
    CWindowRenderer* popup = nullptr;
    CTextView* list = openChangeLog(popup);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->wrapper()->paragraphCount(), 15);
    EXPECT_EQ(list->wrapper()->selectedParagraph(), 14);
    EXPECT_LT(list->getAttrDouble("ratio-y"), 1.0) << "the log shows part of its steps";
    EXPECT_TRUE(isShown(list, 14)) << "the current step is in view";
    EXPECT_NE(rowPixel(popup, list, 14), rowPixel(popup, list, 13)) << "the current step is marked";
    CView* scroller = inWindow(popup, ".frame.list.scroller-v");
    auto* bar = inWindow<CScrollerBar>(popup, ".frame.list.scroller-v.bar");
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(scroller->lastTotalRect().width, 0.0) << "the scroller shows";
    EXPECT_LE(list->lastClipRect().x + list->lastClipRect().width, scroller->lastTotalRect().x + 0.5)
        << "no step runs under the scroller";
    writePicture(popup, picture("opened"), "the change log on its current step");

    // The scroller's thumb dragged to the top of its bar shows the first
    // entry.
    const CViewRect& body = bar->partRect(CScrollerBar::kBody);
    const double grabX = popup->actualX() + bar->lastTotalRect().x + body.x + body.width / 2;
    const double grabY = popup->actualY() + bar->lastTotalRect().y + body.y + body.height / 2;
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(grabX), int32_t(grabY)));
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(grabX), int32_t(grabY)));
    settle();
    const double travel = bar->lastTotalRect().height;
    for (int32_t step = 1; step <= 4; ++step) {
        EXPECT_TRUE(
            CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(grabX), int32_t(grabY - travel * step / 4)));
        settle();
    }
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, int32_t(grabX), int32_t(grabY - travel)));
    settle();
    EXPECT_EQ(bar->activePart(), CScrollerBar::kNone) << "the release ends the drag";
    EXPECT_NEAR(list->getAttrDouble("offset-y"), 0.0, 1e-9);
    EXPECT_TRUE(isShown(list, 0)) << "the scroller reaches the first entry";
    EXPECT_FALSE(isShown(list, 14));
    writePicture(popup, picture("scrolled"), "the change log scrolled to its start");

    // The wheel goes to the end and back to the first entry.
    EXPECT_TRUE(wheelUntil(popup, list, -120, 1.0 - list->getAttrDouble("ratio-y")));
    EXPECT_TRUE(isShown(list, 14));
    EXPECT_FALSE(isShown(list, 0));
    EXPECT_TRUE(wheelUntil(popup, list, 120, 0.0));
    EXPECT_TRUE(isShown(list, 0)) << "the wheel reaches the first entry";

    // A pick of an older step goes back to it: the bands dragged after it
    // are flat again, the ones before keep their drags, Invert is undone.
    constexpr int32_t kOlder = 6;
    ASSERT_TRUE(isShown(list, kOlder));
    pickPopupRow(popup, list, kOlder);
    settle();
    EXPECT_EQ(popupWindow(), nullptr) << "the pick closes the log";
    EXPECT_EQ(client->undoHistoryPos(), kOlder);
    EXPECT_EQ(button("history.button-select")->getAttrInt("selected-item"), kOlder);
    for (int32_t band = 0; band < 13; ++band)
        EXPECT_NEAR(bandDb(band), band < kOlder ? dragged[size_t(band)] : 0.0, 0.05) << "band " << band;

    // Opened again, the log centres that step.
    list = openChangeLog(popup);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->wrapper()->selectedParagraph(), kOlder);
    EXPECT_TRUE(isShown(list, kOlder));
    const CViewRect& shown = list->lastClipRect();
    EXPECT_NEAR((rowTop(list, kOlder) + rowTop(list, kOlder + 1)) / 2.0, shown.y + shown.height / 2.0, 1.0)
        << "the selected step sits in the middle of the log";
    EXPECT_NE(rowPixel(popup, list, kOlder), rowPixel(popup, list, kOlder - 1)) << "and is marked";
    writePicture(popup, picture("reopened"), "the change log reopened on an older step");
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorChangeLogTest, ::testing::Values(0.8, 1.0, 1.25),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "At" + std::to_string(int(info.param * 100.0 + 0.5));
                         });

} // namespace
} // namespace zyn
