/*
 * Checks where the error window is placed, how its client area is divided and what is recorded
 * when it is shown. Placement and layout are compared with fixed numbers; the last test shows the
 * window twice and reads each record back, checking its rectangle against placement for the work
 * area in the same record.
 */
#include "Platform/CErrorWindow.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// The window is 600 by 600 and is centred without being clamped, so a smaller area gives a corner
// outside it. For 1920 by 1040 the corner is (1920 - 600) / 2 = 660 and (1040 - 600) / 2 = 220.
// Halves go toward zero: (501 - 600) / 2 = -49, where a rounding down would give -50.
TEST(CErrorWindowTest, PlacementCentresTheWindowInTheWorkArea)
{
    struct Case
    {
        const char* name;
        CScreenRect workArea;
        int32_t left;
        int32_t top;
    };
    const Case cases[] = {
        {"at the origin", {0, 0, 1920, 1040}, 660, 220},
        {"odd room truncates", {0, 0, 1921, 1041}, 660, 220},
        {"smaller than the window", {0, 0, 501, 401}, -49, -99},
        {"taskbar left and top", {100, 40, 2020, 1080}, 760, 260},
        {"taskbar on the left", {60, 0, 1920, 1080}, 690, 240},
        {"taskbar at the top", {0, 40, 1920, 1080}, 660, 260},
        {"second monitor on the left", {-1920, 0, 0, 1040}, -1260, 220},
        {"second monitor above", {0, -1080, 1920, -40}, 660, -860},
        {"smaller and negative", {-1000, -500, -499, -99}, -1049, -599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScreenRect r = CErrorWindow::placement(c.workArea);
        EXPECT_EQ(r, (CScreenRect{c.left, c.top, c.left + 600, c.top + 600}));
    }
}

TEST(CErrorWindowTest, LayoutGivesTheNoticeATopThirdAndTheDetailsTheRest)
{
    CScreenRect notice;
    CScreenRect details;
    CErrorWindow::layout(584, 562, notice, details); // 562 / 3 truncates to 187
    // Each part is inset by 10 on all sides: the notice ends at 187 - 10 = 177 and the details
    // start at 187 + 10 = 197, which leaves a gap of 20 between them.
    EXPECT_EQ(notice, (CScreenRect{10, 10, 574, 177}));
    EXPECT_EQ(details, (CScreenRect{10, 197, 574, 552}));
}

// Without a display the Windows backend gets as far as the work area and the
// Posix backend writes to stderr; both record what they would show, and a
// second call works as the first did.
TEST(CErrorWindowTest, ShowRecordsTheTextsAndWhereTheWindowGoes)
{
    // Keeps show from waiting for someone to close the window. The setting outlasts the call, so
    // it is switched back at the end.
    CErrorWindow::setCloseAtOnce(true);
    const char16_t* details[] = {u"first line\r\nsecond line\r\nthird line\r\n", u"<no details>"};
    for (const char16_t* text : details) {
        ::testing::internal::CaptureStderr();
        CErrorWindow::show(u"Title \u00e9", u"Notice", text);
        std::string err = ::testing::internal::GetCapturedStderr();
        CErrorWindow::Record record;
        ASSERT_TRUE(CErrorWindow::lastShown(record));
        EXPECT_EQ(record.title, u"Title \u00e9");
        EXPECT_EQ(record.notice, u"Notice");
        EXPECT_EQ(record.details, text);
        EXPECT_EQ(record.window, CErrorWindow::placement(record.workArea));
        EXPECT_GT(record.workArea.width(), 0);
        // Only a backend that writes to stderr leaves text here; the record checks above apply to
        // both. The title is searched for as UTF-8, in which U+00E9 is the bytes C3 A9.
        if (!err.empty()) {
            EXPECT_NE(err.find("Title \xc3\xa9"), std::string::npos);
            EXPECT_NE(err.find("Notice"), std::string::npos);
            // Looks for one line from the middle, so the form of the line breaks in the output is
            // left open.
            EXPECT_NE(err.find(text == details[0] ? "second line" : "<no details>"), std::string::npos);
        }
    }
    CErrorWindow::setCloseAtOnce(false);
}

} // namespace
} // namespace zyn
