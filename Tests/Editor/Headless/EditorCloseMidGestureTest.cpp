// A host may close the editor while the user still holds a mouse button in
// the middle of a gesture. Every row drags a band and lets go (one step),
// then starts a gesture on the band sliders, moves, and closes the editor
// with the button held, before the surface's update timer wrote the last
// move; the editor is opened again on the same instance. The interrupted
// gesture is to be one undo step of its own, titled as its release would
// title it, holding its last move: one undo takes back exactly what it
// changed, and a redo brings it again. The host hears one begin and one end
// of each element the gesture changed.
//
// The other owners of a held gesture (a read-out's drag, the Scale tool)
// edit through a ui-param's edit bracket, which the ui-param closes when it
// goes; their steps were never lost.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Support/Instance/CEditorHostLog.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kCloseMidGestureHostClass = u"ZynEditorCloseMidGestureHostWindow";

class EditorCloseMidGestureTest;

struct HeldGesture
{
    const char* name;
    // Presses and moves, time passing between the moves; never lets go.
    std::function<void(EditorCloseMidGestureTest&)> hold;
    // The bands of the first group the gesture changes, and the gain in dB
    // it left them at.
    std::vector<int32_t> bands;
    double db;
};

void PrintTo(const HeldGesture& row, std::ostream* out)
{
    *out << row.name;
}

class EditorCloseMidGestureTest : public CMainWindowUserTest, public ::testing::WithParamInterface<HeldGesture>
{
public:
    using CHeadlessEditorTest::main;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openWithTheAudioSide(kCloseMidGestureHostClass)); }
    void TearDown() override
    {
        hostLog.detach();
        closeHostWindow();
    }

    // A band knob pressed and moved by dy pixels in steps, 40 ms apart.
    void holdOnBand(int32_t band, double dy)
    {
        double x = 0.0;
        double y = 0.0;
        knob(band, x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y)));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(x), int32_t(y)));
        movePressed(x, y, 0.0, dy, 4);
    }
    std::vector<double> bandsDb(const std::vector<int32_t>& bands) const
    {
        std::vector<double> db;
        for (const int32_t band : bands)
            db.push_back(bandDb(band));
        return db;
    }
};

TEST_P(EditorCloseMidGestureTest, TheInterruptedGestureIsOneUndoStep)
{
    const HeldGesture& row = GetParam();
    // Step 1, released: band 1 raised.
    dragBand(1, -3.0 * pixelsPerDb());
    const double firstDb = bandDb(1);
    ASSERT_GT(firstDb, 2.0);
    const std::vector<std::string> before = undoTitles();
    ASSERT_FALSE(before.empty());
    const std::string releasedTitle = before.back();
    const std::vector<double> untouched = bandsDb(row.bands);

    hostLog.calls.clear();
    row.hold(*this);
    ASSERT_NO_FATAL_FAILURE(reopenTheEditor());
    const std::vector<double> held = bandsDb(row.bands);
    for (const double db : held)
        EXPECT_NEAR(db, row.db, 0.3) << "the last move went out";

    // One entry for the interrupted gesture, titled as a release titles it.
    std::vector<std::string> expected = before;
    expected.push_back(releasedTitle);
    EXPECT_EQ(undoTitles(), expected);
    EXPECT_EQ(client->undoHistoryPos(), int32_t(expected.size()) - 1);
    for (const int32_t band : row.bands) {
        const std::string name = "1EQ" + std::to_string(band);
        SCOPED_TRACE(name);
        EXPECT_EQ(hostLog.countOf(name, "begin"), 1u);
        EXPECT_EQ(hostLog.countOf(name, "end"), 1u);
        EXPECT_GT(hostLog.countOf(name, "automate"), 0u);
    }
    EXPECT_EQ(hostLog.bracketFault(), "");

    click(main, button("history.button-undo"));
    EXPECT_EQ(bandsDb(row.bands), untouched) << "one undo takes back the interrupted gesture";
    EXPECT_EQ(bandDb(1), firstDb) << "and only that";
    click(main, button("history.button-redo"));
    EXPECT_EQ(bandsDb(row.bands), held);
    EXPECT_EQ(client->undoHistoryPos(), int32_t(expected.size()) - 1);
}

// A left drag and a right-button stroke end through different paths.
const HeldGesture kHeldGestures[] = {
    {"DragABandSlider", [](EditorCloseMidGestureTest& t) { t.holdOnBand(2, -4.0 * t.pixelsPerDb()); }, {2}, 4.0},
    {"DrawAcrossBandsWithTheRightButton",
     [](EditorCloseMidGestureTest& t) { t.strokeAcross(2, 4, 3.0, false); },
     {2, 3, 4},
     3.0},
};

INSTANTIATE_TEST_SUITE_P(Row, EditorCloseMidGestureTest, ::testing::ValuesIn(kHeldGestures),
                         [](const ::testing::TestParamInfo<HeldGesture>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zyn
