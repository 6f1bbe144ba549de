#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"
#include "Tests/Audio/CInterfaceEditorFixture.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CAudioInterfaceUndoTest : public CInterfaceEditorFixture
{
protected:
    void SetUp() override
    {
        CInterfaceEditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        gains = param("modBrisalBSQ.gains");
        gainsId = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
        client->received.clear();
    }

    // One step around one change of gains (group, element 0).
    void edit(const char* title, const char* submitTitle, double value, int32_t group = 0, bool merge = false)
    {
        const uint32_t step = client->createUndoData(title, merge, merge ? 3 : -1);
        client->changeParam(gainsId, change(gains->info(), group, 0, {value}), step);
        client->submitUndoData(step, submitTitle);
    }
    size_t historyUpdates() const
    {
        size_t n = 0;
        for (const std::string& r : client->received)
            n += r == "update-undo-history";
        return n;
    }

    CAudioParam* gains = nullptr;
    CRecordingParamListener listener;
    uint32_t gainsId = 0;
};

TEST_F(CAudioInterfaceUndoTest, SubmittedStepsFormTheHistoryUnderTheirTitles)
{
    edit("Band change", "", 4.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Band change", "@1"}));
    edit("Band change", "Band 1 change", 5.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Band change", "Band 1 change", "@2"}));
    EXPECT_EQ(historyUpdates(), 2u);

    // Nothing changed under it: no entry and no message.
    const uint32_t idle = client->createUndoData("Nothing", false, -1);
    client->submitUndoData(idle, CString());
    EXPECT_EQ(historyUpdates(), 2u);
    EXPECT_EQ(history(client).size(), 4u);
}

// A step that writes back the values it found, or goes away and back, would
// only cost the redoable steps: it goes as a step without records does,
// after the host heard the edit of each element it wrote end.
TEST_F(CAudioInterfaceUndoTest, AStepThatChangesNothingLeavesTheRedoableStepsAlone)
{
    edit("One", "", 4.0);
    edit("Two", "", 5.0);
    client->setUndoHistoryPos(1);
    const Lines redoable{"Undo history start", "One", "Two", "@1"};
    ASSERT_EQ(history(client), redoable);
    const std::string edited = "plugin.modMain.modBrisalBSQ.gains 0 0";
    struct Case
    {
        const char* what;
        std::vector<double> writes;
        Lines history;
    };
    const Case cases[] = {
        {"the value it found", {4.0}, redoable},
        {"away and back", {7.0, 4.0}, redoable},
        {"a change", {6.0}, {"Undo history start", "One", "Same", "@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        provider.edits.clear();
        client->received.clear();
        const uint32_t step = client->createUndoData("Same", false, -1);
        for (const double v : c.writes)
            client->changeParam(gainsId, change(gains->info(), 0, 0, {v}), step);
        client->submitUndoData(step, CString());
        EXPECT_EQ(history(client), c.history);
        EXPECT_EQ(historyUpdates(), c.history == redoable ? 0u : 1u);
        EXPECT_EQ(provider.edits, (Lines{"begin " + edited, "end " + edited}));
        EXPECT_EQ(base->openStepCount(), 0);
    }
}

// Wheel steps join one entry; one that changes nothing (a turn at a limit)
// between them neither adds an entry nor parts them.
TEST_F(CAudioInterfaceUndoTest, AWheelStepThatChangesNothingJoinsNothing)
{
    const double before = values(gains, 0)[0];
    for (const double v : {2.0, 2.0, 3.0})
        edit("Wheel", "", v, 0, true);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Wheel", "@1"}));
    client->setUndoHistoryPos(0);
    EXPECT_EQ(values(gains, 0)[0], before);
    client->setUndoHistoryPos(1);
    EXPECT_EQ(values(gains, 0)[0], 3.0);
}

TEST_F(CAudioInterfaceUndoTest, MergeableStepsWithOneKeyBecomeOneEntry)
{
    const double before = values(gains, 0)[0];
    edit("Drag", "", 2.0, 0, true);
    edit("Drag", "", 3.0, 0, true);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Drag", "@1"}));
    EXPECT_EQ(historyUpdates(), 1u);
    // Undoing the merged entry goes back to before the first drag.
    client->setUndoHistoryPos(0);
    EXPECT_EQ(values(gains, 0)[0], before);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Drag", "@0"}));
}

TEST_F(CAudioInterfaceUndoTest, MovingThroughTheHistoryRestoresValuesAndTellsTheClient)
{
    const double original = values(gains, 0)[0];
    edit("One", "", 4.0);
    edit("Two", "", 5.0);
    listener.changes.clear();
    client->received.clear();
    client->setUndoHistoryPos(1);
    EXPECT_EQ(values(gains, 0)[0], 4.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "One", "Two", "@1"}));
    EXPECT_EQ(client->received, (Lines{"update-param", "update-undo-history"}));
    client->setUndoHistoryPos(0);
    EXPECT_EQ(values(gains, 0)[0], original);
    client->setUndoHistoryPos(2);
    EXPECT_EQ(values(gains, 0)[0], 5.0);

    // The current position, -1 and beyond the steps: nothing at all.
    client->received.clear();
    for (int32_t position : {2, -1, 3, 1000})
        client->setUndoHistoryPos(position);
    EXPECT_TRUE(client->received.empty());
    EXPECT_EQ(values(gains, 0)[0], 5.0);
}

TEST_F(CAudioInterfaceUndoTest, RemovingAStepEndsItsHostEditsAndKeepsTheValues)
{
    const uint32_t step = client->createUndoData("Dropped", false, -1);
    client->changeParam(gainsId, change(gains->info(), 1, 2, {6.0}), step);
    EXPECT_EQ(provider.edits, Lines{"begin plugin.modMain.modBrisalBSQ.gains 1 2"});
    client->removeUndoData(step);
    EXPECT_EQ(provider.edits, (Lines{"begin plugin.modMain.modBrisalBSQ.gains 1 2",
                                     "end plugin.modMain.modBrisalBSQ.gains 1 2"}));
    EXPECT_EQ(values(gains, 1)[2], 6.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "@0"}));
    // Gone: submitting or removing it again does nothing.
    client->submitUndoData(step, "Late");
    client->removeUndoData(step);
    EXPECT_EQ(provider.edits.size(), 2u);
    EXPECT_EQ(base->openStepCount(), 0);
}

TEST_F(CAudioInterfaceUndoTest, ReopeningAnOpenIdEndsTheOlderStepsHostEditsFirst)
{
    const uint32_t step = client->createUndoData("First", false, -1);
    client->changeParam(gainsId, change(gains->info(), 0, 1, {2.0}), step);
    // Another sender reuses the id while the step is open.
    CInterfaceMessageWriter again("create-undo-data");
    again.putInt(step);
    again.putString("Second");
    again.putInt(0u);
    again.putInt(CParamInterfaceIds::kNone);
    EXPECT_EQ(editors[0].connector->sendToBase(again.block()), 1);
    EXPECT_EQ(provider.edits, (Lines{"begin plugin.modMain.modBrisalBSQ.gains 0 1",
                                     "end plugin.modMain.modBrisalBSQ.gains 0 1"}));
    // The new step is open under the id and records from scratch.
    client->changeParam(gainsId, change(gains->info(), 0, 1, {3.0}), step);
    client->submitUndoData(step, CString());
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Second", "@1"}));
    EXPECT_EQ(provider.edits.size(), 4u);
}

TEST_F(CAudioInterfaceUndoTest, AHistoryRequestIsAnsweredToTheClientItNames)
{
    CSpyInterfaceClient* other = openEditor().client;
    edit("One", "", 4.0);
    // The other editor has the new history at its next pump.
    CMessageQueue::pump();
    client->received.clear();
    other->received.clear();
    CInterfaceMessageWriter request("request-undo-history");
    request.putInt(uint32_t(other->clientId()));
    EXPECT_EQ(editors[0].connector->sendToBase(request.block()), 1);
    EXPECT_TRUE(client->received.empty());
    EXPECT_EQ(other->received, Lines{"update-undo-history"});
    EXPECT_EQ(history(other), (Lines{"Undo history start", "One", "@1"}));
}

TEST_F(CAudioInterfaceUndoTest, ABrokenHistoryMessageLeavesTheShownHistoryAsItWas)
{
    edit("One", "", 4.0);
    struct Case
    {
        const char* what;
        std::vector<uint32_t> head;
        int strings;
    };
    const Case cases[] = {
        {"a title short", {2, 2}, 1},
        {"a count beyond the message", {0, 0x7FFFFFFF}, 0},
        {"no count", {1}, 0},
    };
    for (const Case& c : cases) {
        CInterfaceMessageWriter out("update-undo-history");
        for (uint32_t v : c.head)
            out.putInt(v);
        for (int i = 0; i < c.strings; ++i)
            out.putString("X");
        CTraceCapture trace;
        base->baseConnector()->sendToClient(client->clientId(), out.block());
        EXPECT_EQ(history(client), (Lines{"Undo history start", "One", "@1"})) << c.what;
        EXPECT_FALSE(trace.lines.empty()) << c.what;
    }
}

} // namespace
} // namespace zyn
