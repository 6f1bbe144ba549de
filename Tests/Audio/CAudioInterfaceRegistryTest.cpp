/*
 * Sends registry commands from an editor's client to the interface base and compares the outcome
 * with expected text, values and undo titles. A command carries the id that listenRegistry handed
 * out, so a test listens first and clears the recorded lines before it checks later answers. The
 * effects show in three places: the lines of the recording listener, the parameters of the
 * instance, and the client's undo history. Gain edits serve as the probe for live state, because
 * element 0 of group 0 is also where the factory presets differ from each other.
 */
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"
#include "Tests/Audio/CInterfaceEditorFixture.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CAudioInterfaceRegistryTest : public CInterfaceEditorFixture
{
protected:
    void SetUp() override
    {
        CInterfaceEditorFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with pointers that were never set.
        if (HasFatalFailure())
            return;
        gains = param("modBrisalBSQ.gains");
        gainsId = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &gainsListener);
    }

    // The id comes back through the reference argument of listenRegistry. Without a second
    // argument the fixture's own client listens; a test with two editors passes the other client.
    uint32_t listenMaster(CRecordingRegistryListener& listener, CParamInterfaceClient* to = nullptr)
    {
        uint32_t id = 0;
        (to ? to : client)->listenRegistry("plugin.param-registry", &listener, id);
        return id;
    }
    // Makes one complete undo step that sets element 0 of the group. The step keeps the title
    // "Edit" from createUndoData, as the empty string given on submitting does not replace it.
    void setGain(double value, int32_t group = 0)
    {
        const uint32_t step = client->createUndoData("Edit", false, -1);
        // The change only points at the vector built from {value}, and that temporary lives until
        // the end of this statement. Storing the change in a variable first would leave it with a
        // dangling pointer.
        client->changeParam(gainsId, change(gains->info(), group, 0, {value}), step);
        client->submitUndoData(step, CString());
    }
    // A preset of a registry holding gains and the output gain.
    static CAudioPreset preset(const char* name, double gain)
    {
        CAudioPreset p;
        p.setName(name);
        // Both groups get the same gain in their four elements, so a test can tell from the values
        // of a group whether the preset reached it.
        const std::vector<double> group(4, gain);
        p.items().findOrInsert("modBrisalBSQ.gains")->value = realState({group, group});
        p.items().findOrInsert("modOutGain.gain")->value = realState({{gain}});
        return p;
    }
    std::string presetName()
    {
        CAudioParam* p = param("preset-name");
        CCriticalSectionLock hold(p->lock());
        // The text is copied into the returned string before the lock is released, so the caller
        // needs no lock.
        return narrowText(p->getStringValue(0, 0));
    }

    CAudioParam* gains = nullptr;
    CRecordingParamListener gainsListener;
    uint32_t gainsId = 0;
};

// The recorded form is the kind of list, the registry id, the current program and then the names.
// A factory list has no current program and shows -1 there.
const char* const kSession = "session 168a 0 168a:Default 168a:Presence 168a:Lo-Fi";
const char* const kFactory = "factory 168a -1 168a:Default 168a:Presence 168a:Lo-Fi";

TEST_F(CAudioInterfaceRegistryTest, ListeningSendsTheSessionThenTheFactoryListOfAMasterRegistryOnly)
{
    CRecordingRegistryListener master;
    // The id is 1 although SetUp has already listened to a parameter.
    EXPECT_EQ(listenMaster(master), 1u);
    EXPECT_EQ(master.lines, (Lines{kSession, kFactory, "started"}));

    CRecordingRegistryListener io;
    uint32_t ioId = 0;
    client->listenRegistry("plugin.param-registry-io", &io, ioId);
    EXPECT_EQ(io.lines, (Lines{"session ZYIO -1", "started"}));

    // The same id again, even for another registry: nothing.
    master.lines.clear();
    // The message is written by hand because the client picks its own ids and would not send 1
    // twice. The base takes the message, hence the result 1, but the listener count stays at the
    // two registrations made above.
    CInterfaceMessageWriter again("listen-registry");
    again.putString("plugin.param-registry-io");
    again.putInt(1u);
    EXPECT_EQ(editors[0].connector->sendToBase(again.block()), 1);
    EXPECT_TRUE(master.lines.empty());
    EXPECT_EQ(base->registryListenerCount(), 2);
}

TEST_F(CAudioInterfaceRegistryTest, AnUnknownRegistryAnswersNothingAndRefusesEveryCommand)
{
    CSpyInterfaceClient* second = openEditor().client;
    CRecordingRegistryListener listener;
    uint32_t id = 0;
    second->listenRegistry("plugin.no-registry", &listener, id);
    // 65537 is 65536 + 1. The first id of the second editor thus differs from the 1 that the first
    // editor gets, and the base can tell the two apart.
    EXPECT_EQ(id, 65537u);
    // An unknown path still yields an id and the "started" call. Only the missing lists, and the
    // error from getRegistry, show that nothing stands behind the id.
    EXPECT_EQ(listener.lines, Lines{"started"});
    CAudioParamRegistry* registry = nullptr;
    EXPECT_EQ(takeMessage(base->getRegistry(id, registry)), "No param registry object '65537' found.");
    second->requestPreset(id, 5, false, uint32_t(-1), uint32_t(-1));
    second->setCurrentProgram(id, 1);
    CMessageQueue::pump();
    EXPECT_EQ(listener.lines, Lines{"started"});
    EXPECT_EQ(master->getCurrentProgram(), 0);
}

TEST_F(CAudioInterfaceRegistryTest, PresetsAndBanksAreAnsweredWithTheCallersTag)
{
    CRecordingRegistryListener listener;
    const uint32_t id = listenMaster(listener);
    listener.lines.clear();
    // Taken before the edit, this preset is the reference that the two later ones are compared
    // with.
    client->requestPreset(id, 6, false, uint32_t(-1), uint32_t(-1));
    setGain(3.5);
    // The live state of the current program, edits included, by -1 or by
    // its index.
    client->requestPreset(id, 0xFFFFFFFFu, false, uint32_t(-1), uint32_t(-1));
    client->requestPreset(id, 7, false, 0, uint32_t(-1));
    ASSERT_EQ(listener.lines,
              (Lines{"preset 6 168a:Default", "preset 4294967295 168a:Default", "preset 7 168a:Default"}));
    // The names are equal in the three answers, so only the stored bytes can show that the edit to
    // 3.5 is part of the second and third.
    EXPECT_NE(listener.presets[0], listener.presets[1]);
    EXPECT_EQ(listener.presets[1], listener.presets[2]);

    listener.lines.clear();
    client->requestPreset(id, 1, true, 2, uint32_t(-1));
    client->requestPreset(id, 2, true, 3, uint32_t(-1)); // one past the factory bank
    client->requestBank(id, 3, true);
    client->requestBank(id, 4, false);
    // The request with tag 2 leaves no line: the factory bank has indices 0 to 2 and 3 was asked
    // for. In the bank lines the first number is the tag and the second the count of presets.
    EXPECT_EQ(listener.lines, (Lines{"preset 1 168a:Lo-Fi", "bank 3 3", "bank 4 3"}));

    // A registry without banks has no bank to give.
    CRecordingRegistryListener io;
    uint32_t ioId = 0;
    client->listenRegistry("plugin.param-registry-io", &io, ioId);
    io.lines.clear();
    CInterfaceMessageWriter bank("request-bank");
    bank.putInt(ioId);
    bank.putInt(9u);
    bank.putInt(0u);
    // The result is 0 here, where an accepted message gives 1, and tag 9 never appears in the
    // recorded lines below.
    EXPECT_EQ(editors[0].connector->sendToBase(bank.block()), 0);
    client->requestPreset(ioId, 10, false, 0, 1);
    // The line ends in a space because the preset of this registry has an empty name.
    EXPECT_EQ(io.lines, (Lines{"preset 10 "}));
}

TEST_F(CAudioInterfaceRegistryTest, ProgramSwitchesKeepEditsAndHistoriesAndReachEveryListener)
{
    CRecordingRegistryListener first;
    CRecordingRegistryListener second;
    const uint32_t id = listenMaster(first);
    CSpyInterfaceClient* other = openEditor().client;
    listenMaster(second, other);
    first.lines.clear();
    second.lines.clear();

    setGain(3.5);
    // Three entries are the start title, "Edit" and the position that history() appends.
    EXPECT_EQ(history(client).size(), 3u);
    client->setCurrentProgram(id, 1);
    CMessageQueue::pump();
    EXPECT_EQ(first.lines, Lines{"session 168a 1 168a:Default 168a:Presence 168a:Lo-Fi"});
    EXPECT_EQ(second.lines, first.lines);
    // Program 1 is "Presence", whose first gain is 1.0 + 1 = 2.0 in the embedded bank. The edit to
    // 3.5 stays behind with program 0.
    EXPECT_EQ(values(gains, 0)[0], 2.0);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "@0"}));
    EXPECT_EQ(presetName(), "Presence");

    client->setCurrentProgram(id, 0);
    EXPECT_EQ(values(gains, 0)[0], 3.5);
    // The history belongs to the program: program 1 started with an empty one, and coming back to
    // program 0 brings its step and position back along with the value.
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Edit", "@1"}));

    // The current program, -1 and one past the last: nothing.
    first.lines.clear();
    for (int32_t index : {0, -1, 3})
        client->setCurrentProgram(id, index);
    CMessageQueue::pump();
    EXPECT_TRUE(first.lines.empty());
}

TEST_F(CAudioInterfaceRegistryTest, RenamingAnotherProgramIsNoStepButRenamingTheCurrentOneIs)
{
    CRecordingRegistryListener listener;
    const uint32_t id = listenMaster(listener);
    listener.lines.clear();
    client->renamePreset(id, 2, "Crunch");
    // The new name is given without a prefix, and the program keeps "168a:" in front of it.
    EXPECT_EQ(listener.lines, Lines{"session 168a 0 168a:Default 168a:Presence 168a:Crunch"});
    EXPECT_EQ(history(client), (Lines{"Undo history start", "@0"}));
    client->renamePreset(id, 0, "Mine");
    EXPECT_EQ(presetName(), "Mine");
    // The current program's name is also held by the preset-name parameter, so this renaming shows
    // up there and can be undone.
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Program name change", "@1"}));
    client->renamePreset(id, 3, "Nowhere");
    // Index 3 is one past the last program. The last one keeps its name, so the index is not
    // clamped.
    EXPECT_EQ(master->getProgramName(2), CString("168a:Crunch"));
}

TEST_F(CAudioInterfaceRegistryTest, PresetsTravelWithTheCommandAndAreCheckedForTheirRegistry)
{
    CRecordingRegistryListener listener;
    const uint32_t id = listenMaster(listener);
    const std::vector<double> before = values(gains, 0);
    // The part of the name before the colon has to match the registry's id. "ZYIO" is refused with
    // 0 and leaves the values alone, while "168a" below is accepted with 1.
    EXPECT_EQ(client->activatePreset(id, preset("ZYIO:Other", 3.0), -1), 0);
    EXPECT_EQ(values(gains, 0), before);

    EXPECT_EQ(client->activatePreset(id, preset("168a:Mine", 3.0), 1), 1);
    EXPECT_EQ(values(gains, 0), before);
    EXPECT_EQ(values(gains, 1), (std::vector<double>{3, 3, 3, 3}));
    EXPECT_EQ(history(client), (Lines{"Undo history start", "Master preset activate (Rear)", "@1"}));

    client->activateFactoryPreset(id, 2);
    // Factory preset 2 has 1.0 + 2 = 3.0 as its first gain.
    EXPECT_EQ(values(gains, 0)[0], 3.0);
    EXPECT_EQ(history(client).back(), "@2");
    EXPECT_EQ(client->undoHistoryTitles()[2]->chars(), std::string("ROM preset activate"));
}

TEST_F(CAudioInterfaceRegistryTest, ABComparisonAndTheDefaultPreset)
{
    CRecordingRegistryListener listener;
    const uint32_t id = listenMaster(listener);
    const double start = values(gains, 0)[0];
    client->exchangeShadowPreset(id);
    // The shadow starts out equal to the live state, so the first exchange changes nothing that
    // can be seen.
    EXPECT_EQ(values(gains, 0)[0], start);
    setGain(3.5);
    client->exchangeShadowPreset(id);
    EXPECT_EQ(values(gains, 0)[0], start);
    client->exchangeShadowPreset(id);
    EXPECT_EQ(values(gains, 0)[0], 3.5);
    // Copies the live 3.5 into the shadow. After the edit to 0.5 the next exchange therefore
    // brings back 3.5 and not the start value.
    client->updateShadowPreset(id);
    setGain(0.5);
    client->exchangeShadowPreset(id);
    EXPECT_EQ(values(gains, 0)[0], 3.5);

    const size_t steps = client->undoHistoryTitles().count();
    client->setDefaultPreset(id, preset("168a:Init", 2.5));
    // Setting the default preset only stores it; the live value moves when it is activated.
    EXPECT_EQ(values(gains, 0)[0], 3.5);
    client->activateDefaultPreset(id);
    EXPECT_EQ(values(gains, 0)[0], 2.5);
    ASSERT_EQ(size_t(client->undoHistoryTitles().count()), steps + 1);
    // The count taken before includes the start title, so it is also the index of the title added
    // by the reset.
    EXPECT_EQ(client->undoHistoryTitles()[int32_t(steps)]->chars(), std::string("Master reset"));
}

TEST_F(CAudioInterfaceRegistryTest, ARegistryWithoutProgramsTakesPresetsAndShadowsOnly)
{
    CRecordingRegistryListener io;
    uint32_t id = 0;
    client->listenRegistry("plugin.param-registry-io", &io, id);
    CAudioParam* msPairs = param("io-params.ms-pairs");
    const std::vector<double> before = values(msPairs, 0);
    client->setCurrentProgram(id, 1);
    client->renamePreset(id, 0, "X");
    client->activateFactoryPreset(id, 0);
    client->activateDefaultPreset(id);
    // The four commands above need programs, a factory bank or a default preset. Here they change
    // no value and leave no undo step.
    EXPECT_EQ(values(msPairs, 0), before);
    EXPECT_EQ(history(client), (Lines{"Undo history start", "@0"}));

    CAudioPreset routing;
    routing.setName("ZYIO:Pairs");
    // The item key is relative to the registry: "ms-pairs" here is the parameter reached as
    // "io-params.ms-pairs" above.
    routing.items().findOrInsert("ms-pairs")->value = realState({{3, 4}});
    EXPECT_EQ(client->activatePreset(id, routing, -1), 1);
    EXPECT_EQ(values(msPairs, 0), (std::vector<double>{3, 4}));
    client->exchangeShadowPreset(id);
    client->exchangeShadowPreset(id);
    EXPECT_EQ(values(msPairs, 0), (std::vector<double>{3, 4}));
}

TEST_F(CAudioInterfaceRegistryTest, AfterUnlisteningNoListAndNoCommand)
{
    CRecordingRegistryListener listener;
    const uint32_t id = listenMaster(listener);
    client->removeRegistryListener(id);
    EXPECT_EQ(base->registryListenerCount(), 0);
    listener.lines.clear();
    // The program is changed on the registry itself, because the id no longer carries commands.
    // The later request for program 2 is ignored, so 1 remains.
    master->setCurrentProgram(1, nullptr);
    CMessageQueue::pump();
    EXPECT_TRUE(listener.lines.empty());
    client->setCurrentProgram(id, 2);
    EXPECT_EQ(master->getCurrentProgram(), 1);
}

} // namespace
} // namespace zyn
