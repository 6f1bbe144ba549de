// The temporary point of a sweep on the point-list surface: a Ctrl press on
// empty space adds it to the bands of every listed channel group, the unit
// labels show the sweep's units, and the release (or the editor's close)
// takes it all back.

#include "UI/CValueList.h"

#include "Tests/UISurface/CSurfaceFixture.h"

namespace zyn::test {
namespace {

class CControlSurfaceSweepTest : public CSurfaceFixture
{
protected:
    void SetUp() override
    {
        CSurfaceFixture::SetUp();
        xy = surface("xy");
        ASSERT_NE(xy, nullptr);
        groupList({"A;1", "B;2", "C;x", "D"});
    }
    void groupList(std::initializer_list<const char*> texts)
    {
        CPtrArray<CString> values;
        for (const char* text : texts)
            values.add(new CString(text));
        ASSERT_EQ(takeMessage(find<CValueList>("ui.sweep-groups")->setValues(values)), "");
    }
    std::string title(const char* label) const
    {
        return narrowText(root->findObject(CString(label))->getAttrString("title"));
    }
    double count(int32_t group) const { return audioValues("test-params.sweep-count", group).at(0); }
    // Ctrl held on empty space in the middle of the plot.
    void press()
    {
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
        mouseAt(xy, CWindowMessageId::kMouseMove, 300.0, 80.0);
        mouseAt(xy, CWindowMessageId::kLButtonDown, 300.0, 80.0);
    }
    void release()
    {
        mouseAt(xy, CWindowMessageId::kLButtonUp, 300.0, 80.0);
        CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    }

    CControlSurface* xy = nullptr;
};

TEST_F(CControlSurfaceSweepTest, APressAddsAPointInEveryGroupAndTheReleaseTakesThemAway)
{
    const size_t historyBefore = history().size();
    press();
    const CControlSurfaceSweep& sweep = xy->tempPoint();
    ASSERT_TRUE(sweep.isRunning());
    // Two listed groups, one text without a number, one without ";"; the
    // current group was listed already.
    EXPECT_EQ(std::vector<int32_t>(sweep.audioGroups.begin(), sweep.audioGroups.end()),
              (std::vector<int32_t>{0, 1, -1}));
    // One point in each real group, none for the text that names none.
    EXPECT_EQ(count(0), 1.0);
    EXPECT_EQ(count(1), 1.0);
    EXPECT_EQ(count(2), 0.0);
    EXPECT_EQ(sweep.groupElements.count(), 2);
    // The current group's point is the one held and selected, with the
    // sweep's filter type.
    EXPECT_EQ(xy->currentLayer(), 1);
    ASSERT_EQ(xy->selection().count(), 1);
    EXPECT_EQ(xy->selection()[0], sweep.pointRef);
    EXPECT_EQ(audioValues("test-params.sweep-mode", 0).at(0), 2.0);
    EXPECT_EQ(title("ui.units-x"), "Hz");
    EXPECT_EQ(title("ui.units-y"), "dB");

    release();
    EXPECT_FALSE(sweep.isRunning());
    EXPECT_EQ(count(0), 0.0);
    EXPECT_EQ(count(1), 0.0);
    EXPECT_EQ(xy->currentLayer(), 0);
    EXPECT_EQ(title("ui.units-x"), "kHz");
    EXPECT_EQ(title("ui.units-y"), "%");
    EXPECT_TRUE(xy->selection().isEmpty());
    EXPECT_EQ(history().size(), historyBefore);
}

TEST_F(CControlSurfaceSweepTest, TheNextSweepStartsWithTheBandwidthTheLastOneEndedWith)
{
    press();
    // A wheel notch during the sweep widens the held point by 0.2.
    mouseAt(xy, CWindowMessageId::kMouseWheel, 300.0, 80.0, CWindowMessageId::kWheelDelta);
    release();
    EXPECT_NEAR(xy->tempPoint().bandwidth, 0.7, 1e-9);
    press();
    EXPECT_NEAR(audioValues("test-params.sweep-bw", 1).at(0), 0.7, 1e-9);
    release();
}

TEST_F(CControlSurfaceSweepTest, ASweepThatAddsNothingLeavesTheLabelsAndTheLayer)
{
    // Every group's bands are full.
    CUIParam* bands = param("ui.main-window.xy.bands.ui-param-count");
    for (int32_t group = 0; group < 3; ++group) {
        CParamValue full;
        full.v[0] = 8.0;
        bands->setPlainValue(0, full, group);
    }
    press();
    EXPECT_FALSE(xy->tempPoint().isRunning());
    EXPECT_EQ(xy->currentLayer(), 0);
    EXPECT_EQ(title("ui.units-x"), "kHz");
    EXPECT_EQ(title("ui.units-y"), "%");
    release();
    EXPECT_EQ(count(0), 8.0);
    EXPECT_EQ(xy->currentLayer(), 0);
}

// An editor closed while the button holds a sweep takes its points away as
// the release does: none stays in the parameters that the host saves.
TEST_F(CControlSurfaceSweepTest, AnEditorClosedMidSweepTakesThePointsAway)
{
    press();
    ASSERT_EQ(count(0), 1.0);
    ASSERT_EQ(count(1), 1.0);
    closeEditorTree();
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    CHeadlessDesktop::setKeyState(CVirtualKey::kLButton, false);
    EXPECT_EQ(count(0), 0.0);
    EXPECT_EQ(count(1), 0.0);
    EXPECT_TRUE(requestsNamed("submit-undo-data").empty()) << "the sweep is no step";
}

} // namespace
} // namespace zyn::test
