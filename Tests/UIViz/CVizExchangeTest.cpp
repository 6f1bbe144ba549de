/*
 * Tests the exchange alone, with a scripted connector in place of the audio side and a timer that
 * ticks on demand. A test queues replies, and a tick makes the exchange request data; the
 * connector answers within that request, so the subscribers' calls are in the log when the tick
 * returns. Messages sent without a request go through push(). The request list and the log of
 * subscriber calls are the shared state the checks compare, and tests clear them between phases.
 * An exchange has to be made before the first tick, because that is where the timer comes from.
 */
#include "UI/CVizExchange.h"
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/COtherElementClassTable.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Audio/CAudioClassTablesTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Core/CTestBridgeWindow.h"
#include "Tests/UIViz/CVizExchangeTestSupport.h"
#include "UI/CUIElementClassTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

namespace zyn {
namespace {

using test::CRecordingSubscriber;
using test::CVizReply;
using test::VizLines;
using test::vizMeter;

// The audio side, scripted: every request is logged, "request-viz-data" is
// answered with the next queued reply (an empty one at the idle time when
// none is queued), "request-export-slot-names" with the queued names. The
// answer is run on the client before the request returns, as the real
// connector pair does on the editor's thread.
class CScriptedAudioSide : public CParamInterfaceClientConnector
{
public:
    ZYN_MUST_CHECK CError* init() override
    {
        // The base class is initialised first, and its error ends the start before an id is set.
        if (CError* e = CParamInterfaceClientConnector::init())
            return e;
        // The id comes back in two places: the data request carries it, and listener ids hold it
        // above bit 16, as in (3 << 16) | 1.
        setClientId(3);
        entryPool().grow(kQueueBlocks);
        return nullptr;
    }

    int sendToBase(CMemoryBlock& message) override
    {
        // Fields are read in the order they were written: the name first, then what belongs to
        // that request.
        CMemoryReader in(message.data(), message.size());
        CString name;
        if (CError* e = in.readString(name)) {
            // The error belongs to the caller of readString, so it is deleted here; 0 reports the
            // message as not taken, while every other path returns 1.
            delete e;
            return 0;
        }
        const std::string n = narrowText(name);
        uint32_t first = 0;
        if (n == "listen-viz") {
            CString source;
            uint32_t id = 0;
            EXPECT_EQ(takeMessage(in.readInt(first)), "");
            EXPECT_EQ(takeMessage(in.readString(source)), "");
            EXPECT_EQ(takeMessage(in.readInt(id)), "");
            // The slot travels as an unsigned number, so -1 arrives as 0xFFFFFFFF and is turned
            // back before it is logged. The id stays unsigned.
            requests.push_back(n + " " + std::to_string(int32_t(first)) + " " + narrowText(source) + " " +
                               std::to_string(id));
            return 1;
        }
        if (n == "unlisten-viz") {
            EXPECT_EQ(takeMessage(in.readInt(first)), "");
            requests.push_back(n + " " + std::to_string(first));
            return 1;
        }
        if (n == "request-viz-data") {
            EXPECT_EQ(takeMessage(in.readInt(first)), "");
            EXPECT_EQ(first, 3u);
            // Logged before the answer runs, so a request made by a subscriber during the answer
            // would come after this one in the list.
            requests.push_back(n);
            if (replies.empty()) {
                // Even a reply without records carries a stream time. Raising idleTime is
                // therefore enough to make queued records due.
                CVizReply idle(idleTime);
                answer(idle.finish().block());
            } else {
                answer(replies.front());
                // Removed after the answer, because answer() reads the block through a reference
                // to the front element.
                replies.pop_front();
            }
            return 1;
        }
        if (n == "request-export-slot-names") {
            requests.push_back(n);
            CInterfaceMessageWriter out(CString("export-slot-names"));
            // The count goes first, then slot and name for each entry in list order. A slot listed
            // twice is sent twice, and the receiver has to settle it.
            out.putInt(uint32_t(names.size()));
            for (const auto& [slot, slotName] : names) {
                out.putInt(uint32_t(slot));
                out.putString(CString(slotName.c_str()));
            }
            answer(out.block());
            return 1;
        }
        // The client's own start-up requests stay unanswered.
        return 1;
    }

    // A message the audio side sends on its own (to every client).
    void push(CInterfaceMessageWriter& out) { postBaseData(out.block()); }
    // Copies the bytes of the message, so the writer stays with the test and one reply can be
    // queued several times. Each tick uses up one queued reply, the oldest first.
    void queueReply(CInterfaceMessageWriter& out)
    {
        const CMemoryBlock& b = out.block();
        replies.emplace_back();
        replies.back().resize(b.size());
        std::memcpy(replies.back().data(), b.data(), size_t(b.size()));
    }

    VizLines requests;
    std::deque<CMemoryBlock> replies;
    double idleTime = 0.0;
    // A list of pairs and not a map, so that a test can name the same slot twice.
    std::vector<std::pair<int32_t, std::string>> names;

private:
    // Posts a copy between beginRequest() and endRequest(), which marks the message as the answer
    // to the request in progress. push() posts without these two, since its message answers
    // nothing.
    void answer(CMemoryBlock& message)
    {
        CMemoryBlock copy;
        copy.resize(message.size());
        std::memcpy(copy.data(), message.data(), size_t(message.size()));
        beginRequest();
        postBaseData(copy);
        endRequest();
    }
};

// A timer that ticks only when the test says so; it keeps the rate given.
class CManualVizTimer : public CObject
{
public:
    ZYN_MUST_CHECK CError* attrFps(CAttrValue& value)
    {
        fps = value.toDouble();
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        // The base handlers go in first, so the class keeps the attributes and events of a plain
        // object and adds its own.
        CObject::registerHandlers(info);
        info.setAttrHandler("fps", ZYN_ATTR_THUNK(CManualVizTimer, attrFps));
    }

    // No rate the exchange gives is negative, so -1 left here shows that the attribute was not
    // set.
    double fps = -1.0;
};

// Counts the events it is made to listen to.
class CVizEventCounter : public CObject
{
public:
    ZYN_MUST_CHECK CError* onCount()
    {
        ++count;
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("count", ZYN_EVENT_THUNK(CVizEventCounter, onCount));
    }

    int count = 0;
};

class CVizExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration lasts for the whole process, while the object trees below are built anew
        // for each test. The flag is set at the very end, so a failed step leaves it false and the
        // next test tries again.
        static bool registered = false;
        if (!registered) {
            registerAudioClassTables();
            // An ASSERT that fails inside the helper ends the helper and not this function.
            if (HasFatalFailure())
                return;
            CObject::Factory factory;
            CClassInfo* info;
            // Another suite in the same program may have registered the UI classes already; one
            // known class stands for the whole table.
            if (!CObject::findCreator("ui:view", factory, info)) {
                ASSERT_EQ(takeMessage(CUIElementClassTable::registerAll()), "");
            }
            // The test classes must be known before the definitions are loaded, because the
            // definitions create the connector from this tag.
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:scripted-connector",
                                                           &CObject::createInstance<CScriptedAudioSide>,
                                                           &CParamInterfaceClientConnector::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:viz-timer", &CObject::createInstance<CManualVizTimer>,
                                                           &CManualVizTimer::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:viz-event-counter",
                                                           &CObject::createInstance<CVizEventCounter>,
                                                           &CVizEventCounter::registerHandlers)),
                      "");
            ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
            registerTestBridgeWindowClass();
            registered = true;
        }
        // A shared object keeps the built objects writable.
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        ASSERT_EQ(takeMessage(root->loadDefinition("VizScriptedEditorDefs.xml", true)), "");
        ui = root->findObject("ui");
        // The casts double as a check that the definitions built the scripted connector and a real
        // client; a null here ends the set-up.
        side = dynamic_cast<CScriptedAudioSide*>(root->findObject("ui.interface-client-connector"));
        client = dynamic_cast<CAudioInterfaceClient*>(root->findObject("ui.interface-client"));
        ASSERT_NE(side, nullptr);
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override
    {
        // The tree goes first, while the shared object still exists. The pump then runs what the
        // destruction posted, and the shared pointer is reset before its object is deleted.
        CObject::destroyTree(root);
        CMessageQueue::pump();
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // An exchange below "ui" with the given "viz-fps" (none when null).
    CVizExchange* makeExchange(const char* fps)
    {
        CAttrMap attrs;
        attrs.setText("interface-client", "^interface-client");
        // The tag chooses the class of the timer child, which puts the manual timer where the
        // editor has a running one.
        attrs.setText("timer-tag", "test:viz-timer");
        // A null leaves the attribute out altogether, which is a different case from a text that
        // is no number.
        if (fps)
            attrs.setText("viz-fps", fps);
        CVizExchange* exchange = nullptr;
        EXPECT_EQ(takeMessage(ui->createChild(exchange, "ui:viz-exchange", "viz-exchange", false, &attrs, nullptr)),
                  "");
        // tick() works on this member, so it drives the exchange made last. The check is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        timer = exchange ? dynamic_cast<CManualVizTimer*>(exchange->findChild("timer")) : nullptr;
        EXPECT_NE(timer, nullptr);
        return exchange;
    }
    void tick(int n = 1)
    {
        // Each round is one data request. A failing tick ends the loop but not the calling test.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(takeMessage(timer->sendEvent("tick")), "");
    }
    void reply(CInterfaceMessageWriter& out) { side->queueReply(out); }
    // A message of the audio side without payload ("start-viz", ...).
    void pushBare(const char* name)
    {
        // Braces are needed: with parentheses the line would declare a function that takes a
        // CString called name.
        CInterfaceMessageWriter out{CString(name)};
        side->push(out);
    }

    CObject* shared = nullptr;
    CObject* root = nullptr;
    CObject* ui = nullptr;
    CScriptedAudioSide* side = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CManualVizTimer* timer = nullptr;
    VizLines log;
};

TEST_F(CVizExchangeTest, TheRateComesFromVizFpsAndSetsTimerAndStaleTicks)
{
    struct Case
    {
        const char* fps;
        double rate;
        int32_t staleTicks;
    };
    // The limits fit a quarter of the rate, rounded half up: 30 gives 7.5 and so 8, 10 gives 2.5
    // and so 3, 2 gives 0.5 and so 1, and 1 gives 0.25 and so 0. Rates below 1, negative ones,
    // text that is no number and a missing attribute all end at 1.
    const Case cases[] = {
        {"30.0", 30.0, 8},
        {"2", 2.0, 1},
        {"1", 1.0, 0},
        {"0.5", 1.0, 0},
        {"-3", 1.0, 0},
        {"abc", 1.0, 0},
        {nullptr, 1.0, 0},
        {"10", 10.0, 3},
        // Beyond any timer: the stale limit saturates.
        {"1000000000000.0", 1e12, INT32_MAX},
    };
    for (const Case& c : cases) {
        const std::string label = c.fps ? c.fps : "(missing)";
        CVizExchange* exchange = makeExchange(c.fps);
        ASSERT_NE(exchange, nullptr) << label;
        EXPECT_EQ(exchange->getVizRate(), c.rate) << label;
        EXPECT_EQ(exchange->staleTicks(), c.staleTicks) << label;
        // The timer gets the corrected rate and not the text of the attribute: for "0.5" it is
        // 1.0.
        EXPECT_EQ(timer->fps, c.rate) << label;
        // The next round makes a child of the same name under the same parent, so this one is
        // destroyed first.
        CObject::destroyTree(exchange);
    }
}

TEST_F(CVizExchangeTest, InitRegistersAndAsksForTheSlotNamesWhichArriveBeforeItReturns)
{
    // Set before the exchange is made, because the request is sent and answered while
    // createChild() is still running.
    side->names = {{4, "first"}, {2, "Bus"}, {4, "second"}};
    CVizExchange* exchange = makeExchange("30.0");
    EXPECT_EQ(client->vizProcessor(), exchange);
    EXPECT_EQ(side->requests, VizLines{"request-export-slot-names"});
    // Slot 4 named twice keeps the second name.
    const CIntMap<CString>& names = exchange->exportSlotNameSet();
    // The reference stays bound to the exchange's own set, so the checks after the pushes below
    // see the new contents.
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(narrowText(names.find(2)->value), "Bus");
    EXPECT_EQ(narrowText(names.find(4)->value), "second");

    // A list pushed later replaces the set and raises the event; a damaged one
    // (a count the message cannot hold) changes nothing and raises nothing.
    CVizEventCounter* counter = nullptr;
    ASSERT_EQ(takeMessage(ui->createChild(counter, "test:viz-event-counter", "counter", false, nullptr, nullptr)), "");
    // The counter starts to listen after init, so the list received then is not counted and the
    // next one makes the count 1.
    counter->listenObject(exchange->getFullName(), "export-slot-names-changed", "count");
    CInterfaceMessageWriter pushed(CString("export-slot-names"));
    pushed.putInt(1);
    pushed.putInt(7);
    pushed.putString(CString("Drums"));
    side->push(pushed);
    EXPECT_EQ(counter->count, 1);
    // One entry left means that slots 2 and 4 went away; a merge would have given three.
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(narrowText(names.find(7)->value), "Drums");
    // Has to exist before the push, since the damage is reported in the trace while the message is
    // read.
    CTraceCapture trace;
    CInterfaceMessageWriter damaged(CString("export-slot-names"));
    // Claims 268435456 entries, whose slot numbers alone would fill 1 GiB, while a single number
    // follows. The reader must refuse the count before it touches the set in use.
    damaged.putInt(0x10000000u);
    damaged.putInt(1);
    side->push(damaged);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(names.count(), 1);
    EXPECT_FALSE(trace.lines.empty());
}

TEST_F(CVizExchangeTest, DueRecordsGoAtOnceAndLaterOnesWaitInTimeOrder)
{
    CVizExchange* exchange = makeExchange("30.0");
    CRecordingSubscriber sub("s", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "meter", -1, -1, -1)), "");

    auto a = vizMeter(1, 1.0), b = vizMeter(2, 1.2), c = vizMeter(3, 1.1), d = vizMeter(4, 1.2), e = vizMeter(5, 0.5);
    auto other = vizMeter(9, 1.0);
    CVizReply first(1.0);
    // The record for "nobody" is due as well but has no subscriber, so it appears neither in the
    // log nor in the queue count. Record 5 has the earliest time of all and still comes after 1,
    // because due records are not sorted.
    first.item("meter", {a.get(), b.get(), c.get()}).item("nobody", {other.get()}).item("meter", {d.get(), e.get()});
    reply(first.finish());
    tick();
    // Due now (the stream time reached them): at once, in payload order.
    EXPECT_EQ(log, (VizLines{"s meter 1", "s meter 5"}));
    // Records 2, 3 and 4 wait under two times, 1.1 and 1.2; the two of 1.2 count as one time.
    EXPECT_EQ(exchange->queuedRecordCount(), 3);
    EXPECT_EQ(exchange->queuedTimeCount(), 2);

    // A reply at 1.15: the queued record of 1.1 first, then the new one.
    log.clear();
    auto f = vizMeter(6, 1.15);
    // Time 1.15 lies between the two queued times, so it frees record 3 and leaves the entry of
    // 1.2 whole.
    CVizReply second(1.15);
    second.item("meter", {f.get()});
    reply(second.finish());
    tick();
    EXPECT_EQ(log, (VizLines{"s meter 3", "s meter 6"}));

    // Nothing new: the two records of 1.2 share one entry, in arrival order.
    log.clear();
    // No reply is queued now, so the scripted side answers with an empty one at this time. A
    // record is due when the times are equal.
    side->idleTime = 1.2;
    tick();
    EXPECT_EQ(log, (VizLines{"s meter 2", "s meter 4"}));
    EXPECT_EQ(exchange->queuedRecordCount(), 0);
    EXPECT_EQ(exchange->queuedTimeCount(), 0);
}

TEST_F(CVizExchangeTest, SubscriberKeysSelectRecords)
{
    CVizExchange* exchange = makeExchange("30.0");
    CRecordingSubscriber own("own", log);   // the instance's group 2, every channel
    CRecordingSubscriber slot("slot", log); // export slot 5, channel 1
    CRecordingSubscriber all("all", log);   // the instance's every group and channel
    // The arguments after the source are slot, group and channel. For the slot, -1 means the
    // instance itself; for group and channel it means no restriction.
    ASSERT_EQ(takeMessage(exchange->subscribe(&own, "meter", -1, 2, -1)), "");
    ASSERT_EQ(takeMessage(exchange->subscribe(&slot, "meter", 5, 2, 1)), "");
    ASSERT_EQ(takeMessage(exchange->subscribe(&all, "meter", -1, -1, -1)), "");

    struct Case
    {
        int32_t slot;
        int32_t group;
        int32_t channel;
        VizLines takers;
    };
    // For an export slot the group is not compared: the slot subscriber asked for group 2 and
    // still takes the record of group 7. A record with channel -1 reaches a subscriber of channel
    // 1, while one of channel 0 does not. The "all" subscriber gets nothing from slots 4 and 5,
    // since its -1 names the instance.
    const Case cases[] = {
        {-1, 2, 0, {"own", "all"}},
        {-1, 2, -1, {"own", "all"}},
        {-1, 3, 0, {"all"}},
        {5, 7, 1, {"slot"}},
        {5, 2, -1, {"slot"}},
        {5, 2, 0, {}},
        {4, 2, 1, {}},
        {-1, 0, 1, {"all"}},
    };
    for (const Case& c : cases) {
        log.clear();
        auto record = vizMeter(0, 0.0, c.slot, c.group, c.channel);
        // Record and reply are both at time 0, so each record is due in its own tick and none is
        // left for the next case.
        CVizReply r(0.0);
        r.item("meter", {record.get()});
        reply(r.finish());
        tick();
        // The order among subscribers is not part of this test, so both lists are sorted before
        // they are compared.
        std::sort(log.begin(), log.end());
        VizLines expected;
        for (const std::string& taker : c.takers)
            expected.push_back(taker + " meter 0");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(log, expected) << c.slot << " " << c.group << " " << c.channel;
    }
}

TEST_F(CVizExchangeTest, AStaleSubscriberIsToldOnceAndOnlyWhileActive)
{
    // Rate 30 gives a limit of 8 ticks, which the counts below are built on.
    CVizExchange* exchange = makeExchange("30.0");
    CRecordingSubscriber sub("s", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "meter", -1, -1, -1)), "");
    auto record = vizMeter(1, 0.0);
    CVizReply r(0.0);
    r.item("meter", {record.get()});
    reply(r.finish());
    tick();
    EXPECT_EQ(log, VizLines{"s meter 1"});

    // Eight ticks count up, the ninth reports, later ones stay quiet.
    log.clear();
    // The record set the counter to 0, and these ticks raise it to 8. The check comes before the
    // increment, so the next tick is the first to find the limit reached.
    tick(8);
    EXPECT_TRUE(log.empty());
    tick();
    EXPECT_EQ(log, VizLines{"s cleared"});
    tick(20);
    EXPECT_EQ(log, VizLines{"s cleared"});

    // A record makes it fresh; "stop-viz" halts the count however long,
    // "start-viz" resumes it where it stood.
    log.clear();
    // The same reply is queued again. Its record also ends the quiet state, without which no
    // second report could follow.
    reply(r.finish());
    // The first of the five delivers the record, and the other four bring the counter to 4.
    tick(5);
    EXPECT_EQ(log, VizLines{"s meter 1"});
    pushBare("stop-viz");
    EXPECT_FALSE(exchange->isActive());
    tick(50);
    EXPECT_EQ(log, VizLines{"s meter 1"});
    pushBare("start-viz");
    EXPECT_TRUE(exchange->isActive());
    // Counting goes on from 4 and reaches 8 here. Had the pause counted, or had the start reset
    // the counter, the report would not fall on the tick after these.
    tick(4);
    EXPECT_EQ(log, VizLines{"s meter 1"});
    tick();
    EXPECT_EQ(log, (VizLines{"s meter 1", "s cleared"}));
    // Requests went on all along: one per tick.
    EXPECT_EQ(std::count(side->requests.begin(), side->requests.end(), "request-viz-data"), 1 + 9 + 20 + 5 + 50 + 5);
}

TEST_F(CVizExchangeTest, AtTheLowestRateEveryActiveTickWithoutARecordReportsStale)
{
    // No "viz-fps" means rate 1 and a limit of 0, so a counter at 0 is already at its limit.
    CVizExchange* exchange = makeExchange(nullptr);
    CRecordingSubscriber sub("s", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "meter", -1, -1, -1)), "");
    auto record = vizMeter(1, 0.0);
    CVizReply r(0.0);
    r.item("meter", {record.get()});
    reply(r.finish());
    // The tick finds the counter at its limit before the reply delivers.
    tick();
    // The record of the first tick made the subscriber fresh, yet this tick has none and reports
    // again at once.
    tick();
    EXPECT_EQ(log, (VizLines{"s cleared", "s meter 1", "s cleared"}));
}

TEST_F(CVizExchangeTest, ClearClientDropsTheQueueAndClearsEverySubscriber)
{
    CVizExchange* exchange = makeExchange("30.0");
    CRecordingSubscriber a("a", log);
    CRecordingSubscriber b("b", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&a, "meter", -1, -1, -1)), "");
    ASSERT_EQ(takeMessage(exchange->subscribe(&b, "spectrum", -1, -1, -1)), "");
    auto now = vizMeter(7, 0.0), later = vizMeter(1, 5.0);
    CVizReply r(0.0);
    r.item("meter", {now.get(), later.get()});
    reply(r.finish());
    // The first tick delivers record 7 to a, whose counter then reaches 8 in the other eight
    // without a report. Subscriber b counts from its subscription and is one tick ahead.
    tick(9); // b, which got nothing, goes stale on the ninth tick
    EXPECT_EQ(log, (VizLines{"a meter 7", "b cleared"}));
    // The record of 5.0 still waits, as the idle replies stay at time 0.
    EXPECT_EQ(exchange->queuedRecordCount(), 1);

    log.clear();
    pushBare("clear-client");
    EXPECT_EQ(exchange->queuedRecordCount(), 0);
    // Every subscriber, the one already stale too.
    EXPECT_EQ(log, (VizLines{"a cleared", "b cleared"}));
    // The dropped record never arrives.
    log.clear();
    // Time 10 is past the 5.0 of the dropped record, so it would come now if it were still held.
    // The empty log also shows that a, whose counter stood at 8, is not reported a second time
    // after the clear.
    side->idleTime = 10.0;
    tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(CVizExchangeTest, SubscriptionsListenAtTheAudioSideAndSlotsOutsideTheTableAreRefused)
{
    CVizExchange* exchange = makeExchange("30.0");
    // Drops the request for slot names that init sent, so that the list holds nothing but
    // listening requests.
    side->requests.clear();
    CRecordingSubscriber a("a", log);
    CRecordingSubscriber b("b", log);
    // Accepted slots run from -1, the instance, to 47. The list takes the nearest value outside on
    // each side and the extremes of the type.
    for (int32_t slot : {-2, 48, 1000, INT32_MIN, INT32_MAX})
        EXPECT_NE(takeMessage(exchange->subscribe(&a, "meter", slot, -1, -1)), "") << slot;
    EXPECT_NE(takeMessage(exchange->subscribe(nullptr, "meter", -1, -1, -1)), "");
    EXPECT_NE(takeMessage(exchange->subscribe(&a, "", -1, -1, -1)), "");
    // A refused subscription must fail before anything is sent, or the audio side would keep a
    // listener that has no subscriber.
    EXPECT_TRUE(side->requests.empty());

    ASSERT_EQ(takeMessage(exchange->subscribe(&a, "meter", -1, -1, -1)), "");
    ASSERT_EQ(takeMessage(exchange->subscribe(&b, "meter", 47, -1, -1)), "");
    const uint32_t idA = exchange->listenerId(&a, "meter");
    const uint32_t idB = exchange->listenerId(&b, "meter");
    // The client's id 3 sits in the upper half and the running number 1 in the lower, which gives
    // 196609.
    EXPECT_EQ(idA, (3u << 16) | 1u);
    EXPECT_EQ(side->requests,
              (VizLines{"listen-viz -1 meter " + std::to_string(idA), "listen-viz 47 meter " + std::to_string(idB)}));
    // A new subscription of the same pair replaces the old listening.
    side->requests.clear();
    // The new listening is requested before the old one ends, so the audio side has a listener for
    // this subscriber throughout the change. The pair of subscriber and source is the key; the
    // slot is not part of it.
    ASSERT_EQ(takeMessage(exchange->subscribe(&a, "meter", 0, -1, -1)), "");
    const uint32_t idA2 = exchange->listenerId(&a, "meter");
    EXPECT_EQ(side->requests,
              (VizLines{"listen-viz 0 meter " + std::to_string(idA2), "unlisten-viz " + std::to_string(idA)}));
    side->requests.clear();
    ASSERT_EQ(takeMessage(exchange->unsubscribe(&a, "meter")), "");
    // Removing a subscription that is no longer there succeeds and sends nothing.
    ASSERT_EQ(takeMessage(exchange->unsubscribe(&a, "meter")), "");
    EXPECT_EQ(side->requests, VizLines{"unlisten-viz " + std::to_string(idA2)});
    // What remains is the subscription of b on slot 47.
    EXPECT_EQ(client->vizListenerCount(), 1);

    // Going away, the exchange leaves the client and ends what is left.
    side->requests.clear();
    // Subscriptions still open are ended by the exchange itself, so b needs no call of its own.
    // The subscribers belong to the test and outlive it.
    CObject::destroyTree(exchange);
    EXPECT_EQ(client->vizProcessor(), nullptr);
    EXPECT_EQ(side->requests, VizLines{"unlisten-viz " + std::to_string(idB)});
    EXPECT_EQ(client->vizListenerCount(), 0);
    // Messages now find no processor.
    pushBare("clear-client");
    EXPECT_TRUE(log.empty());
}

// Unsubscribes itself from inside its own call.
class CSelfRemovingSubscriber : public CVizSubscriber
{
public:
    void onVizCleared() override {}
    void onVizRecord(const CString&, const CAudioVizData&) override
    {
        // The answer is stored and not checked here, because the call runs deep inside a tick; the
        // test looks at it afterwards.
        message = takeMessage(exchange->unsubscribe(this, "meter"));
    }
    // Set by the test before it subscribes, as the record call uses it without a check.
    CVizExchange* exchange = nullptr;
    std::string message;
};

TEST_F(CVizExchangeTest, SubscriptionsCannotChangeDuringASubscriberCall)
{
    CVizExchange* exchange = makeExchange("30.0");
    CSelfRemovingSubscriber sub;
    sub.exchange = exchange;
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "meter", -1, -1, -1)), "");
    auto record = vizMeter(1, 0.0);
    CVizReply r(0.0);
    r.item("meter", {record.get()});
    reply(r.finish());
    tick();
    // The refusal comes back as an error and the tick itself still succeeds. The listener id shows
    // that the subscription was left as it was, and the same call works once the delivery is over.
    EXPECT_NE(sub.message, "");
    EXPECT_NE(exchange->listenerId(&sub, "meter"), 0u);
    ASSERT_EQ(takeMessage(exchange->unsubscribe(&sub, "meter")), "");
}

TEST_F(CVizExchangeTest, ADamagedReplyKeepsWhatWasReadBeforeIt)
{
    CVizExchange* exchange = makeExchange("30.0");
    CRecordingSubscriber sub("s", log);
    ASSERT_EQ(takeMessage(exchange->subscribe(&sub, "meter", -1, -1, -1)), "");
    // Replies carry time 1.0, so the first and the third record are due in the reply itself, while
    // the second is queued.
    auto now = vizMeter(1, 1.0), later = vizMeter(2, 2.0), read = vizMeter(3, 1.0);
    struct Case
    {
        const char* what;
        // Appends the damage to a reply that already holds a good item.
        void (*damage)(CVizReply& reply, const CAudioVizData& record);
        VizLines delivered;
    };
    // The functions capture nothing, which lets them convert to plain function pointers; the
    // record one of them needs is passed in as an argument.
    const Case cases[] = {
        // A record count no message could hold.
        {"count",
         [](CVizReply& r, const CAudioVizData&) { r.raw(0x7FFFFFFFu).rawString("meter").raw(0); },
         {"s meter 1"}},
        // A frame claiming 4 GiB.
        {"frame",
         [](CVizReply& r, const CAudioVizData&) { r.raw(1).rawString("meter").raw(0).raw(0xFFFFFFFFu); },
         {"s meter 1"}},
        // Cut inside an item, after its first record.
        {"cut",
         [](CVizReply& r, const CAudioVizData& record) {
             // Announces two records and writes one. That one is complete and due, so it is
             // delivered before the reader runs out of data at the second.
             r.raw(2).rawString("meter");
             r.cut().note(record.writeFramed(r.cut()));
         },
         {"s meter 1", "s meter 3"}},
    };
    for (const Case& c : cases) {
        log.clear();
        CVizReply r(1.0);
        r.item("meter", {now.get(), later.get()});
        c.damage(r, *read);
        // cut() gives the message as it stands, without what finish() would do, so the damage is
        // the last thing in it.
        reply(r.cut());
        CTraceCapture trace;
        tick();
        EXPECT_EQ(log, c.delivered) << c.what;
        EXPECT_FALSE(trace.lines.empty()) << c.what;
        // The queued record stays and comes when due.
        log.clear();
        // The next tick gets an idle reply at 2.0, which makes the record queued from the good
        // item due.
        side->idleTime = 2.0;
        tick();
        EXPECT_EQ(log, VizLines{"s meter 2"}) << c.what;
        side->idleTime = 0.0;
    }
    // Nothing of the damaged items has stayed behind after the three rounds.
    EXPECT_EQ(exchange->queuedRecordCount(), 0);
}

} // namespace
} // namespace zyn
