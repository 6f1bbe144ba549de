#include "Core/CMemoryReader.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"
#include "Tests/Audio/CInterfaceEditorFixture.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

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

// What takes the live state away from under an open step.
enum class StateChange { kProgramSwitch, kABExchange, kBankChunk, kProgramChunk, kFactoryPreset, kMasterReset };

struct AcrossRow
{
    const char* name;
    StateChange change;
    // The live history once the edit closed.
    Lines live;
    // The history of the state the edit began in, selected again; empty when
    // that is the live one or it is gone with the state.
    Lines left;
    // The position of that history (or the live one) whose values are the
    // edit's start; -1 when no state before the change can be reached.
    int32_t startAt;
    // Whether the edit goes on after the change; without, only the part
    // made before it is a step, and it still shows the edit's title.
    bool goesOn = true;
};

void PrintTo(const AcrossRow& row, std::ostream* out)
{
    *out << row.name;
}

// A host that switches programs or sets a chunk, or a registry that writes a
// state with a step of its own, while an editor holds its step open (a knob
// still pressed): what the edit recorded before belongs to the state it was
// made in and goes into that state's history, under the title the edit gets
// at its close; the rest records from the values it finds after. No undo
// writes one state's values into another, and the host hears one begin and
// one end of the element.
class CAudioInterfaceUndoAcrossTest : public CAudioInterfaceUndoTest, public ::testing::WithParamInterface<AcrossRow>
{
protected:
    // Whatever the change needs to have been made before the edits.
    void prepare(StateChange change)
    {
        if (change == StateChange::kABExchange)
            master->updateShadowPreset();
        if (change != StateChange::kBankChunk && change != StateChange::kProgramChunk)
            return;
        CMemoryWriteBuffer out;
        const bool bank = change == StateChange::kBankChunk;
        ASSERT_EQ(takeMessage(bank ? master->acquireBank(false, out) : master->acquirePreset(false, -1, -1, out)), "");
        m_stored = bytesOf(out);
    }
    void make(StateChange change)
    {
        CMemoryReader in(m_stored.data(), int32_t(m_stored.size()));
        switch (change) {
        case StateChange::kProgramSwitch:
            master->setCurrentProgram(1, nullptr);
            break;
        case StateChange::kABExchange:
            master->exchangeShadowPreset();
            break;
        case StateChange::kBankChunk:
            EXPECT_EQ(takeMessage(master->activateBank(in, true)), "");
            break;
        case StateChange::kProgramChunk:
            EXPECT_EQ(takeMessage(master->activatePreset(in, true, -1)), "");
            break;
        case StateChange::kFactoryPreset:
            EXPECT_EQ(takeMessage(master->activateFactoryPreset(2)), "");
            break;
        case StateChange::kMasterReset:
            master->activateDefaultPreset();
            break;
        }
    }
    // Back to the state the edit began in, where it has a history apart.
    void back(StateChange change)
    {
        if (change == StateChange::kProgramSwitch)
            master->setCurrentProgram(0, nullptr);
        else if (change == StateChange::kABExchange)
            master->exchangeShadowPreset();
    }

private:
    Bytes m_stored;
};

TEST_P(CAudioInterfaceUndoAcrossTest, EachPartUndoesInTheStateItWasMadeIn)
{
    const AcrossRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(row.change));
    // An edit of its own, which the state change takes away (element 3).
    const uint32_t prepared = client->createUndoData("Prepared", false, -1);
    client->changeParam(gainsId, change(gains->info(), 0, 3, {4.0}), prepared);
    client->submitUndoData(prepared, CString());
    const std::vector<double> start = values(gains, 0);
    provider.edits.clear();

    // A drag: its step opens untitled and is titled as it closes.
    const uint32_t drag = client->createUndoData(CString(), false, -1);
    client->changeParam(gainsId, change(gains->info(), 0, 0, {5.0}), drag);
    make(row.change);
    const std::vector<double> after = values(gains, 0);
    ASSERT_NE(after, start);
    if (row.goesOn)
        client->changeParam(gainsId, change(gains->info(), 0, 0, {6.0}), drag);
    client->submitUndoData(drag, "Band change");
    EXPECT_EQ(base->openStepCount(), 0);
    const std::string edited = "plugin.modMain.modBrisalBSQ.gains 0 0";
    EXPECT_EQ(provider.edits, (Lines{"begin " + edited, "end " + edited}));

    ASSERT_EQ(history(client), row.live);
    // Undone where it ended, the edit leaves what the change set.
    if (row.goesOn) {
        client->setUndoHistoryPos(client->undoHistoryPos() - 1);
        EXPECT_EQ(values(gains, 0), after);
    }
    if (!row.left.empty()) {
        back(row.change);
        // The registry's notice of the new history comes as a host's would,
        // at the editor's next messages.
        CMessageQueue::pump();
        EXPECT_EQ(history(client), row.left);
    }
    if (row.startAt >= 0) {
        client->setUndoHistoryPos(row.startAt);
        EXPECT_EQ(values(gains, 0), start);
    } else {
        // Nothing before the change comes back.
        client->setUndoHistoryPos(0);
        EXPECT_EQ(values(gains, 0), after);
    }
}

const AcrossRow kAcrossRows[] = {
    {"ProgramSwitch", StateChange::kProgramSwitch, {"Undo history start", "Band change", "@1"},
     {"Undo history start", "Prepared", "Band change", "@2"}, 1},
    {"ABExchange", StateChange::kABExchange, {"Undo history start", "Band change", "@1"},
     {"Undo history start", "Prepared", "Band change", "@2"}, 1},
    {"BankChunk", StateChange::kBankChunk, {"Undo history start", "Band change", "@1"}, {}, -1},
    {"ProgramChunk", StateChange::kProgramChunk,
     {"Undo history start", "Prepared", "Band change", "Master preset activate", "Band change", "@4"}, {}, 1},
    {"FactoryPreset", StateChange::kFactoryPreset,
     {"Undo history start", "Prepared", "Band change", "ROM preset activate", "Band change", "@4"}, {}, 1},
    {"MasterReset", StateChange::kMasterReset,
     {"Undo history start", "Prepared", "Band change", "Master reset", "Band change", "@4"}, {}, 1},
    {"FactoryPresetAtTheEnd", StateChange::kFactoryPreset,
     {"Undo history start", "Prepared", "Band change", "ROM preset activate", "@3"}, {}, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Row, CAudioInterfaceUndoAcrossTest, ::testing::ValuesIn(kAcrossRows),
                         [](const ::testing::TestParamInfo<AcrossRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
