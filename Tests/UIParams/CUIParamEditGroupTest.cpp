// The edit group: one undo step over one action on several ui-params,
// titled after what really changed.

#include "UI/CUIParamEditGroup.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

namespace zyn::test {
namespace {

// Gives each test a group already open on the client, with the record emptied of the requests that
// opening made. A test therefore sees in the record what its own calls sent, starting at index 0.
class CUIParamEditGroupTest : public CUIParamsFixture
{
protected:
    void SetUp() override
    {
        CUIParamsFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the group would be opened on a fixture that is not fully built.
        if (HasFatalFailure())
            return;
        group.open(client);
        clearRecord();
    }
    void TearDown() override
    {
        // The group goes first, in the reverse order of SetUp, while the fixture it was opened on
        // is still up.
        group.close();
        CUIParamsFixture::TearDown();
    }

    // Fills the first component and leaves the others at their defaults.
    static CParamValue plain(double value)
    {
        CParamValue v;
        v.v[0] = value;
        return v;
    }

    CUIParamEditGroup group;
};

// An open group holds an undo step before anything has changed. Committing it unused must withdraw
// that step, or the history would gain an empty entry, and must leave a new step ready for the
// next action.
TEST_F(CUIParamEditGroupTest, ACommitWithoutChangesRemovesTheStepAndOpensTheNext)
{
    const int32_t first = group.undoId();
    ASSERT_NE(first, -1);
    group.commit(CString("Control point add"));
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"remove-undo-data", "create-undo-data"}));
    // The first field of "remove-undo-data" is the id of the step, here the one that was open
    // before the commit.
    EXPECT_EQ(record.requests[0].u32(0), uint32_t(first));
    EXPECT_NE(group.undoId(), first);
    EXPECT_TRUE(history().empty());
}

// The caller's text is used when both parameters changed in one group. If the output gain alone
// changed, its own name replaces the text, and an empty text gives way to the name of the first
// changed parameter. Groups are shown counted from one, so group index 1 appears as "(2)".
TEST_F(CUIParamEditGroupTest, TheTitleNamesWhatChangedAndItsGroups)
{
    struct Case
    {
        const char* text;
        bool changeGains;
        bool changeOutgain;
        int32_t outgainGroup;
        const char* title;
    };
    const Case cases[] = {
        {"Control point position change", true, true, 0, "Control point position change (1)"},
        {"Control point position change", false, true, 0, "Output gain change (1)"},
        {"", true, true, 0, "Band gains change (1)"},
        // One name per group: the first group's name leads, whatever the text.
        {"Control point position change", true, true, 1, "Band gains change (1) (2)"},
        {"", false, true, 1, "Output gain change (2)"},
    };
    std::vector<std::string> titles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CUIParam* gains = param("ui.gains.band0");
        CUIParam* outgain = param("ui.outgain.gain");
        CAttrMap index;
        index.setInt("index", c.outgainGroup);
        // Moves the output gain to the row's group, so that a row can spread its changes over two
        // groups.
        ASSERT_EQ(takeMessage(outgain->runEvent("group-change", index)), "");
        group.addParam(gains);
        group.addParam(outgain);
        // Adding the same ui-param a second time must not list it twice: the count stays at 2.
        group.addParam(gains);
        ASSERT_EQ(group.params().count(), 2);
        // The number of finished rows goes into the value, so a row never repeats what an earlier
        // one wrote: the gains get 2.0 in the first row and 4.0 in the third.
        if (c.changeGains)
            gains->setPlainValue(0, plain(2.0 + double(titles.size())));
        if (c.changeOutgain)
            outgain->setPlainValue(0, plain(0.5 + double(titles.size())), c.outgainGroup);
        group.commit(CString(c.text));
        titles.push_back(c.title);
        // The history is compared as a whole, which shows that a commit adds exactly one entry and
        // leaves the older titles alone.
        EXPECT_EQ(history(), titles);
    }
}

// The writes go through three ui-params and two bridges, and one of them is a reset, yet all must
// carry the id the group held before they were added.
TEST_F(CUIParamEditGroupTest, EveryChangeOfAnActionIsRecordedUnderTheGroupsStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    CUIParam* band4 = param("ui.gains.band4");
    CUIParam* outgain = param("ui.outgain.gain");
    const int32_t step = group.undoId();
    // A second ui-param of the same bridge keeps the group's step.
    group.addParam(band0);
    group.addParam(band4);
    group.addParam(outgain);
    EXPECT_EQ(bridge("ui.gains-bridge")->undoId(), step);
    band0->setPlainValue(1, plain(2.0));
    band4->setPlainValue(0, plain(3.0));
    outgain->setPlainValue(0, plain(0.5));
    band4->resetToDefault(1, true, false);
    group.commit(CString("Control points group position change"));
    for (const CRequest& change : requestsNamed("change-param"))
        EXPECT_EQ(change.u32(4), uint32_t(step));
    // A reset carries the step id at byte 12, a change at byte 4.
    EXPECT_EQ(requestsNamed("reset-param").at(0).u32(12), uint32_t(step));
    EXPECT_EQ(requestsNamed("submit-undo-data").size(), 1u);
    EXPECT_EQ(history(), std::vector<std::string>{"Control points group position change (1)"});
    // The commit also takes the step off the bridge, so later writes there do not land in a
    // finished step.
    EXPECT_EQ(bridge("ui.gains-bridge")->undoId(), -1);

    // Undone as one step.
    client->setUndoHistoryPos(0);
    // Lets the queued messages of the undo run before the audio side is read.
    CMessageQueue::pump();
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 0)[1], 1.0);
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 0)[4], 1.0);
    EXPECT_EQ(audioValues("modOutGain.gain", 0)[0], 1.0);
}

// Wheel steps: each closes what is open and writes under a mergeable step,
// so that consecutive ones make one history entry.
TEST_F(CUIParamEditGroupTest, UntitledCommitsJoinOneHistoryEntry)
{
    CUIParam* outgain = param("ui.outgain.gain");
    for (int i = 0; i < 3; ++i) {
        group.commitUntitled();
        group.addParam(outgain);
        // The three rounds write 1.25, 1.5 and 1.75; the one entry that remains stands for the
        // last value.
        outgain->setPlainValue(0, plain(1.0 + 0.25 * (i + 1)));
        group.commit(CString());
    }
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
    EXPECT_EQ(audioValues("modOutGain.gain", 0)[0], 1.75);
}

// Both ways of dropping a step send "remove-undo-data" for it. Reopening then creates a new step,
// while closing leaves the id at -1.
TEST_F(CUIParamEditGroupTest, ReopenAndCloseDropTheStepWithWhatItRecorded)
{
    CUIParam* outgain = param("ui.outgain.gain");
    group.addParam(outgain);
    outgain->setPlainValue(0, plain(1.5));
    const int32_t dropped = group.undoId();
    group.reopen();
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"change-param", "remove-undo-data", "create-undo-data"}));
    EXPECT_EQ(record.requests[1].u32(0), uint32_t(dropped));
    EXPECT_TRUE(history().empty());
    // The bridge must let go of the dropped id as well, or its next write would refer to a step
    // that no longer exists.
    EXPECT_EQ(bridge("ui.outgain-bridge")->undoId(), -1);

    clearRecord();
    const int32_t open = group.undoId();
    group.close();
    EXPECT_EQ(requestNames(), std::vector<std::string>{"remove-undo-data"});
    EXPECT_EQ(record.requests[0].u32(0), uint32_t(open));
    EXPECT_EQ(group.undoId(), -1);
    // A commit on a closed group does nothing: the one request counted is still the removal sent
    // by close().
    group.commit(CString("after close"));
    EXPECT_EQ(requestNames().size(), 1u);
}

} // namespace
} // namespace zyn::test
