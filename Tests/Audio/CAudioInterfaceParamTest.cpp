/*
 * Exercises the parameter traffic between an editor's client and the interface base: listening,
 * changing, resetting and undo steps that bracket host edits. A client listens first and gets an
 * id, and uses this id in its later requests. The base checks each change against the parameter's
 * layout and the storage bounds, applies it and sends updates to the listeners. The sender's
 * editor sees its update before the request returns, while other editors and changes from other
 * threads wait for a pump. Several tests clear the recorders after listening, because the first
 * answer already fills them.
 */
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Core/CMemoryReader.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"
#include "Tests/Audio/CInterfaceEditorFixture.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CSignalTick.h"

#include <gtest/gtest.h>

#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CAudioInterfaceParamTest : public CInterfaceEditorFixture
{
protected:
    // Sends a hand-made message past the client's own checks. The result is 1 when the base
    // accepts it and 0 when it refuses it.
    int sendRaw(CInterfaceMessageWriter& out) { return editors[0].connector->sendToBase(out.block()); }
};

TEST_F(CAudioInterfaceParamTest, ListeningGivesTheDescriptionThenEveryGroup)
{
    CAudioParam* gains = param("modBrisalBSQ.gains");
    // A third group with no elements still has its update.
    double none = 0.0;
    CAudioParamChange empty = change(gains->info(), 2, 0, {});
    empty.values = &none;
    // With no elements and truncate set, the change creates group 2 and leaves it empty.
    empty.truncate = true;
    gains->setValues(empty, nullptr, CAudioParamChangeContext());

    CRecordingParamListener listener;
    const uint32_t id = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
    EXPECT_EQ(listener.events, (Lines{"info", "values 9999", "values 0", "values 1", "values 2"}));
    ASSERT_EQ(listener.changes.size(), 4u);
    EXPECT_TRUE(listener.info.isValid());
    // Entry 0 belongs to "values 9999", so groups 0 to 2 are found at indices 1 to 3. Each must
    // start at element 0 and truncate, so that the listener replaces whatever it held.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(listener.changes[i].first, 0);
        EXPECT_TRUE(listener.changes[i].truncate);
    }
    EXPECT_EQ(listener.changes[1].count, 4);
    EXPECT_EQ(listener.changes[3].count, 0);

    // The same id again: no answer.
    listener.events.clear();
    CInterfaceMessageWriter again("listen-param");
    again.putString("plugin.modMain.modBrisalBSQ.gains");
    again.putInt(id);
    // The repeated request is accepted, yet a second description and set of values would make the
    // listener start over for nothing.
    EXPECT_EQ(sendRaw(again), 1);
    EXPECT_TRUE(listener.events.empty());

    // A name nobody defined: an empty parameter, an invalid description and
    // no values.
    CRecordingParamListener unknown;
    client->listenParam("plugin.modMain.nothing", &unknown);
    EXPECT_EQ(unknown.events, Lines{"info invalid"});
}

TEST_F(CAudioInterfaceParamTest, AChangeIsAppliedAndEchoedToEveryListenerUnlessItsLayoutDiffers)
{
    CAudioParam* gains = param("modBrisalBSQ.gains");
    CRecordingParamListener first;
    CRecordingParamListener second;
    const uint32_t id = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &first);
    openEditor().client->listenParam("plugin.modMain.modBrisalBSQ.gains", &second);
    first.changes.clear();
    second.changes.clear();

    struct Case
    {
        const char* what;
        int32_t group;
        int32_t elementSize;
        uint32_t version;
        bool applied;
    };
    // The base compares this version with the parameter's current one, so a change made for an
    // older description cannot be applied to a newer layout.
    const uint32_t v = gains->info().layout().version;
    const Case cases[] = {
        {"a matching change", 1, 1, v, true},
        {"another element size", 1, 2, v, false},
        {"another description version", 1, 1, v + 1, false},
    };
    for (const Case& c : cases) {
        first.changes.clear();
        second.changes.clear();
        const std::vector<double> before = values(gains, 1);
        // The change only points at its values, so they are kept here until it has been sent.
        // There are elementSize of them, which gives the second case the two doubles it announces.
        std::vector<double> newValues(size_t(c.elementSize), 5.0);
        CAudioParamChange edit = change(gains->info(), c.group, 3, {5.0});
        edit.layout.elementSize = c.elementSize;
        edit.layout.version = c.version;
        edit.values = newValues.data();
        client->changeParam(id, edit, CParamInterfaceIds::kNone);
        // The sender's editor runs its update before the request returns;
        // the other editor's waits for its next pump.
        const size_t firstNow = first.changes.size();
        // Both sizes are taken before the pump, to tell an update delivered during the request
        // from one that was waiting in a queue.
        const size_t secondNow = second.changes.size();
        CMessageQueue::pump();
        if (c.applied) {
            std::vector<double> expected = before;
            expected[3] = 5.0;
            EXPECT_EQ(values(gains, 1), expected) << c.what;
            ASSERT_EQ(firstNow, 1u) << c.what;
            EXPECT_EQ(first.changes[0].values, std::vector<double>{5.0}) << c.what;
            EXPECT_EQ(secondNow, 0u) << c.what;
            EXPECT_EQ(second.changes.size(), 1u) << c.what;
        } else {
            EXPECT_EQ(values(gains, 1), before) << c.what;
            EXPECT_TRUE(first.changes.empty()) << c.what;
            EXPECT_TRUE(second.changes.empty()) << c.what;
        }
    }

    // A single-group parameter takes no other group: the storage does not
    // grow for it.
    CAudioParam* names = param("io-params.group-names");
    CRecordingParamListener namesListener;
    const uint32_t namesId = client->listenParam("plugin.modMain.io-params.group-names", &namesListener);
    namesListener.changes.clear();
    const std::vector<double> zero = {0.0};
    // The layout matches, so the group number alone is the reason for the refusal. If it were
    // accepted, storage for 3001 groups would be created.
    CAudioParamChange far = change(names->info(), 3000, 0, zero);
    client->changeParam(namesId, far, CParamInterfaceIds::kNone);
    EXPECT_TRUE(namesListener.changes.empty());
    // Other threads may write the parameter, so its storage is read under its lock.
    CCriticalSectionLock hold(names->lock());
    EXPECT_EQ(names->values().groupCount(), 1);
}

TEST_F(CAudioInterfaceParamTest, OversizedChangesAndIdsNoClientCouldFormAreRefused)
{
    CAudioParam* gains = param("modBrisalBSQ.gains");
    CRecordingParamListener listener;
    const uint32_t id = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
    listener.changes.clear();
    const std::vector<double> before = values(gains, 0);
    struct Case
    {
        const char* what;
        uint32_t group;
        uint32_t first;
        uint32_t count;
        uint32_t elementSize;
    };
    // The header's counts are checked, in 64 bits, against the storage's
    // bounds and the bytes that follow, before anything is sized by them.
    const Case cases[] = {
        {"a count whose values overflow 32 bits", 0, 0, 0x40000000u, 4},
        {"a count beyond the message", 0, 0, 1000, 1},
        {"a first element beyond any storage", 0, 0x7FFFFFFFu, 1, 1},
        {"a group beyond any storage", 100000, 0, 1, 1},
    };
    // One double follows the header whatever it claims. In the first case 0x40000000 elements of 4
    // values make 2^32, which is 0 in 32 bits and would pass as fitting. In the second, 1000
    // values would need 8000 bytes. The last two announce exactly the one value sent, so only
    // their position is out of bounds.
    for (const Case& c : cases) {
        CInterfaceMessageWriter out("change-param");
        out.putInt(id);
        out.putInt(CParamInterfaceIds::kNone);
        for (uint32_t f : {c.group, c.first, c.count, 1u, c.elementSize, 0u, 0u, 0u, gains->info().layout().version})
            out.putInt(f);
        out.putDouble(1.0);
        EXPECT_EQ(sendRaw(out), 0) << c.what;
        EXPECT_EQ(values(gains, 0), before) << c.what;
    }
    EXPECT_TRUE(listener.changes.empty());

    // An id whose count part is 0 would be another client's: never listened.
    CInterfaceMessageWriter listen("listen-param");
    listen.putString("plugin.modMain.modBrisalBSQ.gains");
    // The upper half is 2 and the lower half 0. Counts start at 1, so no client can have formed
    // this id.
    listen.putInt(0x20000u);
    EXPECT_EQ(sendRaw(listen), 0);
    // The gains and the client's group names; the refused request added nothing.
    EXPECT_EQ(base->paramListenerCount(), 2);
}

TEST_F(CAudioInterfaceParamTest, AnOpenStepBeginsEachHostEditOnceAndEndsThemInKeyOrder)
{
    CAudioParam* gains = param("modBrisalBSQ.gains");
    CRecordingParamListener listener;
    const uint32_t id = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
    const uint32_t step = client->createUndoData("Gain change", false, -1);
    client->changeParam(id, change(gains->info(), 1, 3, {1.0}), step);
    client->changeParam(id, change(gains->info(), 1, 3, {2.0}), step);
    // This covers elements 3, 4 and 5. Element 3 was begun by the first change, so only 4 and 5
    // are new to the host.
    client->changeParam(id, change(gains->info(), 1, 3, {3.0, 3.0, 3.0}), step);
    client->changeParam(id, change(gains->info(), 0, 5, {1.0}), step);
    client->changeParam(id, change(gains->info(), 0, 2, {1.0}), step);
    // Group 300 and group 44 (300 in eight bits) are kept apart.
    client->changeParam(id, change(gains->info(), 300, 1, {1.0}), step);
    client->changeParam(id, change(gains->info(), 44, 1, {1.0}), step);
    const std::string g = "begin plugin.modMain.modBrisalBSQ.gains ";
    EXPECT_EQ(provider.edits, (Lines{g + "1 3", g + "1 4", g + "1 5", g + "0 5", g + "0 2", g + "300 1", g + "44 1"}));
    provider.edits.clear();
    client->submitUndoData(step, CString());
    const std::string e = "end plugin.modMain.modBrisalBSQ.gains ";
    // The order is by element first and then by group, not the order in which the edits began:
    // element 1 has groups 44 and 300, element 2 group 0, elements 3 and 4 group 1, and element 5
    // groups 0 and 1.
    EXPECT_EQ(provider.edits, (Lines{e + "44 1", e + "300 1", e + "0 2", e + "1 3", e + "1 4", e + "0 5", e + "1 5"}));

    // Without a step (or with one that is not open) nothing is bracketed.
    provider.edits.clear();
    client->changeParam(id, change(gains->info(), 0, 0, {4.0}), CParamInterfaceIds::kNone);
    // The step was closed by submitUndoData(). The value is still applied; only the begin and end
    // calls are left out.
    client->changeParam(id, change(gains->info(), 0, 0, {5.0}), step);
    EXPECT_TRUE(provider.edits.empty());
    EXPECT_EQ(values(gains, 0)[0], 5.0);
}

TEST_F(CAudioInterfaceParamTest, ResetsTakeTheDefaultsOfAGroupAnElementOrElementZero)
{
    CAudioParam* gains = param("modBrisalBSQ.gains");
    CAudioParam* sidechain = param("io-params.sidechain");
    CRecordingParamListener gainsListener;
    CRecordingParamListener sidechainListener;
    const uint32_t gainsId = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &gainsListener);
    const uint32_t sidechainId = client->listenParam("plugin.modMain.io-params.sidechain", &sidechainListener);
    // Moves the values away from their defaults before each reset, so that an element a reset
    // missed still shows 7 or 5.
    auto setAll = [&] {
        client->changeParam(gainsId, change(gains->info(), 0, 0, {7, 7, 7, 7}), CParamInterfaceIds::kNone);
        client->changeParam(gainsId, change(gains->info(), 1, 0, {7, 7, 7, 7}), CParamInterfaceIds::kNone);
        client->changeParam(sidechainId, change(sidechain->info(), 0, 0, {5, 5}), CParamInterfaceIds::kNone);
    };
    const std::vector<double> seven(4, 7.0);
    // The defaults the registry's first program left.
    std::vector<double> zero;
    {
        CCriticalSectionLock hold(gains->lock());
        const CAudioParamStorage& d = gains->defaults();
        zero.assign(d.values(0), d.values(0) + d.elementCount(0));
    }
    ASSERT_EQ(zero.size(), 4u);

    setAll();
    // -1 for both the group and the element resets the whole parameter.
    client->resetParam(gainsId, -1, -1, CParamInterfaceIds::kNone, false);
    EXPECT_EQ(values(gains, 0), zero);
    EXPECT_EQ(values(gains, 1), zero);

    setAll();
    // A group with element -1 resets that group alone, so group 0 keeps its sevens.
    client->resetParam(gainsId, 1, -1, CParamInterfaceIds::kNone, false);
    EXPECT_EQ(values(gains, 0), seven);
    EXPECT_EQ(values(gains, 1), zero);

    setAll();
    sidechainListener.changes.clear();
    // With the last argument false, element 1 takes its own default, 1. With true, as below, it
    // takes the default of element 0, which is 0. Element 0 itself keeps its 5 both times.
    client->resetParam(sidechainId, 0, 1, CParamInterfaceIds::kNone, false);
    EXPECT_EQ(values(sidechain, 0), (std::vector<double>{5, 1}));
    client->resetParam(sidechainId, 0, 1, CParamInterfaceIds::kNone, true);
    EXPECT_EQ(values(sidechain, 0), (std::vector<double>{5, 0}));
    // The listener saw both resets; a reset begins no host edit.
    EXPECT_EQ(sidechainListener.changes.size(), 2u);
    EXPECT_TRUE(provider.edits.empty());
}

TEST_F(CAudioInterfaceParamTest, UpdatesForAnIdNoLongerListenedAreDropped)
{
    CAudioParam* gain = param("modOutGain.gain");
    CRecordingParamListener listener;
    const uint32_t id = client->listenParam("plugin.modMain.modOutGain.gain", &listener);
    listener.changes.clear();
    // The change comes from another thread, so its update is still waiting when the client stops
    // listening below. On this thread it would have been delivered at once.
    std::thread([&] { gain->setValues(change(gain->info(), 0, 0, {3.0}), nullptr, CAudioParamChangeContext()); })
        .join();
    client->unlistenParam(id);
    EXPECT_EQ(base->paramListenerCount(), 1); // the group names remain
    CTraceCapture trace;
    // The late update finds no listener for its id. That is a normal race, so it must be dropped
    // without a trace line.
    test::pumpSignalTick();
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(trace.lines.empty()) << ::testing::PrintToString(trace.lines);
    // An id the client does not hold sends nothing.
    client->unlistenParam(id);
    client->unlistenParam(12345);
    EXPECT_EQ(base->paramListenerCount(), 1);
}

// Follows the gains and, as an editor control might, answers every update
// with a request of its own on another parameter.
class CEchoingListener : public CRecordingParamListener
{
public:
    // Sends a request from inside the delivery of an update, which would deadlock if a lock needed
    // by the request were still held at that point. The echo goes to another parameter whose
    // listener only records, so it cannot loop.
    void paramValues(const CAudioParamChange& c) override
    {
        CRecordingParamListener::paramValues(c);
        // client stays null until the test has filled in the id and layout, so the values
        // delivered by listenParam() itself are not echoed.
        if (client && c.group == 0 && c.elementCount > 0) {
            const double v = c.values[0];
            CAudioParamChange echo = c;
            echo.firstElement = 0;
            echo.elementCount = 1;
            echo.values = &v;
            // The copied change still carries the layout of the gains, and the base would refuse
            // it for the out gain.
            echo.layout = outGainLayout;
            client->changeParam(outGainId, echo, CParamInterfaceIds::kNone);
        }
    }
    CParamInterfaceClient* client = nullptr;
    uint32_t outGainId = 0;
    CAudioParamLayout outGainLayout;
};

// Runs two threads against the same base: this one sends editor requests that trigger nested ones,
// while the other writes a parameter as a host would. A lock taken in opposite orders would hang
// the test, and a lost update would show in the counts or final values.
TEST_F(CAudioInterfaceParamTest, EditorRequestsAndHostAutomationAtOnceNeitherDeadlockNorLoseUpdates)
{
    auto* list = dynamic_cast<CAudioExtParamList*>(plugin->findChild("ext-param-list"));
    ASSERT_NE(list, nullptr);
    CAudioExtParam* bypass = list->entry(0);
    ASSERT_NE(bypass, nullptr);
    CAudioParam* gains = param("modBrisalBSQ.gains");
    CAudioParam* outGain = param("modOutGain.gain");
    CEchoingListener gainsListener;
    CRecordingParamListener bypassListener;
    CRecordingParamListener outGainListener;
    const uint32_t gainsId = client->listenParam("plugin.modMain.modBrisalBSQ.gains", &gainsListener);
    client->listenParam("plugin.modMain.bypass-enable", &bypassListener);
    gainsListener.outGainId = client->listenParam("plugin.modMain.modOutGain.gain", &outGainListener);
    gainsListener.outGainLayout = outGain->info().layout();
    // Set last, since this is what turns the echo on.
    gainsListener.client = client;
    gainsListener.changes.clear();
    bypassListener.changes.clear();
    outGainListener.changes.clear();

    constexpr int kRounds = 400;
    std::atomic<bool> go{false};
    std::thread host([&] {
        // Waiting for the flag keeps the host thread from finishing its rounds before the editor's
        // loop has begun.
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i)
            bypass->setNormalized((i & 1) ? 0.0 : 1.0);
    });
    go = true;
    for (int i = 0; i < kRounds; ++i) {
        const uint32_t step = client->createUndoData("Gain change", true, 7);
        // Neighbouring rounds always send different values: 0 to 12 and then 0 again.
        client->changeParam(gainsId, change(gains->info(), 0, 0, {double(i % 13)}), step);
        client->submitUndoData(step, CString());
        // Makes room in the editor's queue for the updates the host thread keeps adding.
        CMessageQueue::pump();
    }
    // After this no further change can arrive, so the ticks below can empty the queue for good.
    host.join();
    test::pumpSignalTick();
    test::pumpSignalTick();
    // The editor's own changes are delivered one by one, and so are the echoes they cause, so
    // neither count may fall short.
    EXPECT_EQ(int(gainsListener.changes.size()), kRounds);
    EXPECT_EQ(int(outGainListener.changes.size()), kRounds);
    // The host's changes come from another thread: those that found the
    // editor's queue full came back as the whole value, the last one last.
    ASSERT_FALSE(bypassListener.changes.empty());
    // There may be fewer updates than writes here, but the last one must agree with what the
    // parameter holds now.
    EXPECT_LE(int(bypassListener.changes.size()), kRounds);
    EXPECT_EQ(bypassListener.changes.back().values, values(param("bypass-enable"), 0));
    // The last round is 399, and 399 % 13 = 9, so the echo must have left 9 in the out gain.
    EXPECT_EQ(values(outGain, 0), std::vector<double>{double((kRounds - 1) % 13)});
    EXPECT_EQ(editors[0].connector->queuedCount(), 0);
}

} // namespace
} // namespace zyn
