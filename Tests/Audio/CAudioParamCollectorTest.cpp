#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamListenerNode.h"

#include "Tests/Audio/CAudioParamTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

// What a bound process holds: its queue, its copy of the values, its flag.
struct CProcessCopy
{
    CAudioParamEventQueue queue;
    CAudioParamStorage storage;
    uint8_t pending = 0;

    struct Seen
    {
        double time;
        int32_t group;
        std::vector<double> values;
        bool operator==(const Seen&) const = default;
    };

    std::vector<Seen> events() const
    {
        std::vector<Seen> out;
        queue.forEach([&](const CAudioParamEvent& e) { out.push_back({e.time(), e.change().group, valuesOf(e.change())}); });
        return out;
    }
};

void PrintTo(const CProcessCopy::Seen& s, std::ostream* os)
{
    *os << "{t " << s.time << " g " << s.group << " [";
    for (double v : s.values)
        *os << v << " ";
    *os << "]}";
}

class CAudioParamCollectorTest : public CAudioParamFixture
{
protected:
    CAudioParamListenerNode* bind(CAudioParam* p, CProcessCopy& copy, int32_t group = -1, int32_t element = -1)
    {
        return collector->attachProcessParam(p, &copy.queue, &copy.storage, &copy.pending, group, element);
    }

    void write(CAudioParam* p, int32_t group, std::vector<double> values, const CAudioParamChangeContext& context = {})
    {
        CTestChange c(p->info().layout(), group, 0, std::move(values));
        p->setValues(c.record, nullptr, context);
    }

    // A parameter of a processing instance, its description dispatched, with
    // dispatch prepared for `room` events.
    CAudioParam* preparedParam(const char* name, int32_t room)
    {
        env->active = 1;
        CAudioParam* p = described(name, realInfo("p", "0"));
        collector->dispatchEvents(0.0);
        collector->prepareDispatch(room, 0);
        return p;
    }
};

TEST_F(CAudioParamCollectorTest, InitNeedsAnEnvironment)
{
    CObject* other = nullptr;
    ASSERT_EQ(plugin->addChild(other, "core:object", "other", false), nullptr);
    const struct
    {
        const char* env;
        const char* message;
    } cases[] = {
        {nullptr, "Object name attribute 'env' cannot be empty."},
        {"^nothing", "Name attribute 'env' refers to a non-existent object '^nothing' ('plugin.nothing')"},
        {"^other", "Name attribute 'env' refers to object '^other' ('plugin.other') of incompatible type."},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        CAttrMap attrs;
        if (c.env)
            attrs.setText("env", c.env);
        CAudioParamCollector* made = nullptr;
        const std::string name = "c" + std::to_string(n++);
        EXPECT_EQ(takeMessage(plugin->createChild(made, "audio:param-collector", name.c_str(), false, nullptr, &attrs)),
                  c.message);
    }
}

TEST_F(CAudioParamCollectorTest, HandsOutOneParameterPerName)
{
    CAudioParam* a = collector->getParam("plugin.a");
    EXPECT_EQ(collector->getParam("plugin.a"), a);
    EXPECT_NE(collector->getParam("plugin.b"), a);
    EXPECT_EQ(a->name(), "plugin.a");
    EXPECT_EQ(a->collector(), collector);
    EXPECT_FALSE(a->info().isValid());
}

TEST_F(CAudioParamCollectorTest, RemappedLookupsFollowTheChain)
{
    EXPECT_EQ(collector->addRemapping("a", "b"), nullptr);
    EXPECT_EQ(collector->addRemapping("b", "c"), nullptr);
    EXPECT_EQ(collector->addRemapping("s", "s"), nullptr);
    EXPECT_EQ(collector->getParamRemapped("a"), collector->getParam("c"));
    EXPECT_TRUE(collector->isRemapped("a"));
    EXPECT_FALSE(collector->isRemapped("c"));
    // A name mapped to itself is not remapped, and the walk stops there.
    EXPECT_FALSE(collector->isRemapped("s"));
    EXPECT_EQ(collector->getParamRemapped("s"), collector->getParam("s"));

    // Closing a cycle is refused and leaves the chain as it was.
    EXPECT_EQ(takeMessage(collector->addRemapping("c", "a")),
              "Remapping parameter 'c' to 'a' would make a cycle.");
    EXPECT_FALSE(collector->isRemapped("c"));
    EXPECT_EQ(takeMessage(collector->addRemapping("b", "a")), "Remapping parameter 'b' to 'a' would make a cycle.");
    EXPECT_EQ(collector->getParamRemapped("a"), collector->getParam("c"));

    // The latest target wins; the entry goes with its last user.
    EXPECT_EQ(collector->addRemapping("a", "d"), nullptr);
    EXPECT_EQ(collector->getParamRemapped("a"), collector->getParam("d"));
    collector->removeRemapping("a");
    EXPECT_TRUE(collector->isRemapped("a"));
    collector->removeRemapping("a");
    EXPECT_FALSE(collector->isRemapped("a"));
}

TEST_F(CAudioParamCollectorTest, RegistriesTakeParametersByPrefix)
{
    CAudioParamRegistry* master = addRegistry("param-registry", "plugin.modMain", false);
    CAudioParamRegistry* io = addRegistry("param-registry-io", "plugin.modMain.io-params", false);
    CAudioParamRegistry* ui = addRegistry("param-registry-ui", "plugin.modMain.uistyle-params", true);
    CAudioParamRegistry* deep = addRegistry("param-registry-deep", "plugin.modMain.uistyle-params.deep", true);
    // Offered when the registries are assigned, and afterwards at creation.
    for (const char* name : {"plugin.modMain.io-params.routing", "plugin.modMain.uistyle-params.mode",
                             "plugin.modMain.uistyle-params.deep.x", "plugin.modMainX.y", "plugin.modMain"})
        collector->getParam(name);
    EXPECT_EQ(master->findMember("io-params.routing"), nullptr);
    collector->assignParamsToRegistries();
    CAudioParam* gain = collector->getParam("plugin.modMain.gain");

    const struct
    {
        CAudioParamRegistry* registry;
        const char* key;
        const char* full;
    } members[] = {
        {master, "io-params.routing", "plugin.modMain.io-params.routing"},
        {io, "routing", "plugin.modMain.io-params.routing"},
        {ui, "mode", "plugin.modMain.uistyle-params.mode"},
        {deep, "x", "plugin.modMain.uistyle-params.deep.x"},
        {master, "gain", "plugin.modMain.gain"},
        {master, "uistyle-params.mode", nullptr},
        {ui, "deep.x", nullptr},
        {master, "", nullptr},
    };
    for (const auto& m : members) {
        CAudioParam* expected = m.full ? collector->getParam(m.full) : nullptr;
        EXPECT_EQ(m.registry->findMember(m.key), expected) << m.key;
    }
    EXPECT_EQ(master->findMember("gain"), gain);
    EXPECT_EQ(collector->findRegistry("plugin.param-registry-io"), io);

    CObject::destroyTree(io);
    EXPECT_EQ(collector->findRegistry("plugin.param-registry-io"), nullptr);
    EXPECT_EQ(collector->findRegistry("plugin.param-registry"), master);
}

TEST_F(CAudioParamCollectorTest, ListenerNodesMatchTheirGroupAndElement)
{
    struct Case
    {
        const char* name;
        int32_t nodeGroup;
        int32_t nodeElement;
        int32_t group;
        int32_t first;
        int32_t count;
        bool truncate;
        bool singleGroup;
        bool singleElement;
        bool hit;
    };
    const Case cases[] = {
        {"same group", 1, -1, 1, 0, 1, false, false, false, true},
        {"all groups node", -1, -1, 1, 0, 1, false, false, false, true},
        {"other group", 2, -1, 1, 0, 1, false, false, false, false},
        {"single group, group 0", 2, -1, 0, 0, 1, false, true, false, true},
        {"single group, group 1", 2, -1, 1, 0, 1, false, true, false, false},
        {"all groups event", 5, 3, CAudioParamChange::kAllGroups, 9, 1, false, false, false, true},
        {"element 9 after a truncating 4..7", 0, 9, 0, 4, 4, true, false, false, true},
        {"element 9 after 4..7", 0, 9, 0, 4, 4, false, false, false, false},
        {"element below the range", 0, 3, 0, 4, 4, true, false, false, false},
        {"single element from 0", 0, 9, 0, 0, 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        CAudioParamListenerNode node;
        node.group = c.nodeGroup;
        node.element = c.nodeElement;
        CAudioParamChange change;
        change.group = c.group;
        change.firstElement = c.first;
        change.elementCount = c.count;
        change.truncate = c.truncate;
        change.layout.elementSize = 1;
        change.layout.singleGroup = c.singleGroup;
        change.layout.singleElement = c.singleElement;
        EXPECT_EQ(node.matches(change), c.hit) << c.name;
    }
}

// Two changes of one group at one time wait as one event, whether
// processing runs or not; the stream time is added.
TEST_F(CAudioParamCollectorTest, DispatchCarriesPendingChangesToBoundProcesses)
{
    for (bool active : {true, false}) {
        const std::string name = active ? "plugin.on" : "plugin.off";
        CAudioParam* p = described(name.c_str(), realInfo("p", "1,2,3"));
        env->active = active;
        collector->dispatchEvents(0.0);
        CProcessCopy copy;
        CProcessCopy other;
        CAudioParamListenerNode* nodes[] = {bind(p, copy), bind(p, other, 2)};
        copy.queue.clear();
        copy.pending = 0;
        other.queue.clear();

        CTestChange a(p->info().layout(), 0, 0, {5});
        CTestChange b(p->info().layout(), 0, 1, {6});
        p->setValues(a.record, nullptr, CAudioParamChangeContext());
        p->setValues(b.record, nullptr, CAudioParamChangeContext());
        EXPECT_TRUE(copy.events().empty());
        collector->dispatchEvents(2.5);

        using Seen = CProcessCopy::Seen;
        EXPECT_EQ(copy.events(), (std::vector<Seen>{{2.5, 0, {5, 6}}})) << name;
        EXPECT_EQ(copy.pending, 1) << name;
        EXPECT_TRUE(other.events().empty()) << name;
        for (CAudioParamListenerNode* node : nodes)
            collector->detachProcessParam(node);
    }
}

// While another thread holds the environment's lock (a setter listing its
// change), the process call's dispatch does not wait: it hands over nothing
// and the changes go, as what they end as and at the later dispatch's time,
// at the next block.
TEST_F(CAudioParamCollectorTest, DispatchThatFindsTheQueueTakenLeavesItForTheNextBlock)
{
    CAudioParam* p = described("plugin.try", realInfo("p", "1,2,3"));
    env->active = 1;
    collector->dispatchEvents(0.0);
    CProcessCopy copy;
    CAudioParamListenerNode* node = bind(p, copy);
    copy.queue.clear();
    write(p, 0, {7});
    write(p, 0, {8});
    bool dispatched = true;
    std::thread holder([&] {
        CCriticalSectionLock listing(env->lock);
        std::thread audio([&] { dispatched = collector->tryDispatchEvents(1.0); });
        audio.join();
    });
    holder.join();
    EXPECT_FALSE(dispatched);
    EXPECT_TRUE(copy.events().empty());
    EXPECT_TRUE(collector->tryDispatchEvents(2.0));
    using Seen = CProcessCopy::Seen;
    EXPECT_EQ(copy.events(), (std::vector<Seen>{{2.0, 0, {8}}}));
    collector->detachProcessParam(node);
}

// Events of a collector's parameters go back to its pool when their last
// holder lets go, and the next change takes one from there: block after
// block, two events take turns (one still listed as dispatched, one on its
// way), and the pool neither grows nor runs dry.
TEST_F(CAudioParamCollectorTest, EventsGoBackToThePoolAndAreTakenFromIt)
{
    CAudioParam* p = described("plugin.pooled", realInfo("p", "1,2,3"));
    env->active = 1;
    CProcessCopy copy;
    CAudioParamListenerNode* node = bind(p, copy);
    // The description's event goes first.
    collector->dispatchEvents(0.0);
    collector->prepareDispatch(8, 4);
    copy.queue.clear();
    const CAudioParamEventPool& pool = collector->eventPool();
    const int32_t ready = pool.count();
    ASSERT_GE(ready, 4);
    std::set<const CAudioParamEvent*> used;
    for (int32_t round = 0; round < 20; ++round) {
        write(p, 0, {double(round)});
        collector->dispatchEvents(double(round));
        copy.queue.forEach([&](const CAudioParamEvent& event) { used.insert(&event); });
        copy.queue.clear();
        EXPECT_EQ(pool.count(), ready - 1) << round;
    }
    EXPECT_EQ(used.size(), 2u);
    collector->detachProcessParam(node);
}

std::vector<double> valuesSeen(const CProcessCopy& copy)
{
    std::vector<double> out;
    for (const CProcessCopy::Seen& seen : copy.events())
        out.insert(out.end(), seen.values.begin(), seen.values.end());
    return out;
}

// However many changes of one parameter come between two blocks, and
// whether processing runs or not, the next block hands over what they end
// as: the last value, not every step on the way.
TEST_F(CAudioParamCollectorTest, ChangesBetweenTwoBlocksReachTheProcessesAsWhatTheyEndAs)
{
    CAudioParam* p = preparedParam("plugin.dense", 4);
    CProcessCopy copy;
    CAudioParamListenerNode* node = bind(p, copy);
    copy.queue.clear();
    using Seen = CProcessCopy::Seen;
    for (int32_t block = 1; block <= 3; ++block) {
        for (int32_t i = 0; i < 1000; ++i)
            write(p, 0, {double(block * 1000 + i)});
        collector->dispatchEvents(double(block));
        EXPECT_EQ(copy.events(), (std::vector<Seen>{{double(block), 0, {block * 1000 + 999.0}}}));
        EXPECT_FALSE(collector->eventsWaiting());
        copy.queue.clear();
    }
    EXPECT_EQ(copy.queue.nodeCapacity(), 7);
    collector->detachProcessParam(node);
}

// Changes that stay apart (here of ten groups) can still outnumber the
// nodes a queue was given. Then no queue grows: each dispatch hands over, in
// order and at its own time, what the nodes hold, and a change made after
// them follows them. Parameters and bindings made after the preparation get
// the room as well.
TEST_F(CAudioParamCollectorTest, ABurstBeyondTheRoomGoesOverSeveralDispatchesInOrder)
{
    env->active = 1;
    collector->prepareDispatch(4, 0);
    CAudioParam* p = described("plugin.burst", realInfo("p", "0"));
    collector->dispatchEvents(0.0);
    CProcessCopy copy;
    CAudioParamListenerNode* node = bind(p, copy);
    copy.queue.clear();
    // Room for 4 is a queue of 7 nodes.
    ASSERT_EQ(copy.queue.nodeCapacity(), 7);

    for (int32_t g = 0; g < 10; ++g)
        write(p, g, {double(g)});
    collector->dispatchEvents(1.0);
    using Seen = CProcessCopy::Seen;
    EXPECT_EQ(copy.events().front(), (Seen{1.0, 0, {0}}));
    EXPECT_EQ(valuesSeen(copy), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(collector->eventsWaiting());
    // The process takes them in at its block.
    copy.queue.clear();

    write(p, 0, {100});
    collector->dispatchEvents(2.0);
    EXPECT_EQ(copy.events(), (std::vector<Seen>{{2.0, 7, {7}}, {2.0, 8, {8}}, {2.0, 9, {9}}}));
    copy.queue.clear();
    collector->dispatchEvents(3.0);
    EXPECT_EQ(copy.events(), (std::vector<Seen>{{3.0, 0, {100}}}));
    EXPECT_FALSE(collector->eventsWaiting());
    EXPECT_EQ(copy.queue.nodeCapacity(), 7);
    collector->detachProcessParam(node);
}

// A process that binds the parameter twice into its one queue takes each
// event once, which serves both copies; an event that finds no node for
// every binding waits for the next block.
TEST_F(CAudioParamCollectorTest, AQueueBoundTwiceTakesEachEventOnceOrItWaits)
{
    CAudioParam* p = preparedParam("plugin.twice", 2);
    CProcessCopy copy;
    CAudioParamListenerNode* nodes[] = {bind(p, copy), bind(p, copy, 0)};
    copy.queue.clear();
    ASSERT_EQ(copy.queue.nodeCapacity(), 3);

    // Four groups are four events, each of which both bindings take.
    for (int32_t g = 0; g < 4; ++g)
        write(p, g, {double(g + 1)});
    collector->dispatchEvents(1.0);
    EXPECT_EQ(valuesSeen(copy), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(collector->eventsWaiting());
    copy.queue.clear();
    collector->dispatchEvents(2.0);
    EXPECT_EQ(valuesSeen(copy), (std::vector<double>{4}));
    EXPECT_EQ(copy.queue.nodeCapacity(), 3);
    for (CAudioParamListenerNode* node : nodes)
        collector->detachProcessParam(node);
}

// A process that runs nothing between dispatches, as in a run of calls
// without frames, whose stream time stands still: its queue keeps what the
// changes of one time end as, never every one of them, and no queue grows.
// The process then takes in the last values.
TEST_F(CAudioParamCollectorTest, AQueueNotDrainedBetweenDispatchesOfOneTimeKeepsWhatTheyEndAs)
{
    CAudioParam* p = preparedParam("plugin.stalled", 4);
    CAudioParam* q = described("plugin.stalled2", realInfo("q", "0,0,0,0"));
    collector->dispatchEvents(0.5);
    CProcessCopy copy;
    CAudioParamListenerNode* nodes[] = {bind(p, copy), bind(q, copy)};
    copy.queue.clear();
    const int32_t capacity = copy.queue.nodeCapacity();
    for (int32_t call = 0; call < 1000; ++call) {
        write(p, call % 3, {double(call)});
        CTestChange one(q->info().layout(), 0, call % 4, {double(call)});
        q->setValues(one.record, nullptr, CAudioParamChangeContext());
        collector->dispatchEvents(1.0);
        EXPECT_FALSE(collector->eventsWaiting()) << call;
    }
    EXPECT_EQ(copy.queue.nodeCapacity(), capacity);
    CAudioParamStorage pTaken;
    CAudioParamStorage qTaken;
    pTaken.reset(p->info().layout());
    qTaken.reset(q->info().layout());
    copy.queue.forEach([&](const CAudioParamEvent& event) {
        (event.parameter() == p ? pTaken : qTaken).applyChange(event.change());
    });
    EXPECT_EQ(groupOf(pTaken, 0), (std::vector<double>{999}));
    EXPECT_EQ(groupOf(pTaken, 1), (std::vector<double>{997}));
    EXPECT_EQ(groupOf(pTaken, 2), (std::vector<double>{998}));
    EXPECT_EQ(groupOf(qTaken, 0), (std::vector<double>{996, 997, 998, 999}));
    for (CAudioParamListenerNode* node : nodes)
        collector->detachProcessParam(node);
}

// A queue that is never taken in, while the stream time goes on, fills up:
// the changes behind it then wait rather than grow a queue on the audio
// thread. Once it is taken in, the change that found no room follows, then
// what the changes made since end as.
TEST_F(CAudioParamCollectorTest, AQueueThatNeverDrainsHoldsTheChangesBackWithoutGrowing)
{
    CAudioParam* p = preparedParam("plugin.stuck", 4);
    CProcessCopy copy;
    CAudioParamListenerNode* node = bind(p, copy);
    copy.queue.clear();
    for (int32_t block = 0; block < 20; ++block) {
        write(p, 0, {double(block)});
        collector->dispatchEvents(double(block));
    }
    EXPECT_TRUE(collector->eventsWaiting());
    EXPECT_EQ(copy.queue.nodeCapacity(), 7);
    std::vector<double> seen = valuesSeen(copy);
    for (int32_t block = 20; block < 30 && collector->eventsWaiting(); ++block) {
        copy.queue.clear();
        collector->dispatchEvents(double(block));
        const std::vector<double> more = valuesSeen(copy);
        seen.insert(seen.end(), more.begin(), more.end());
    }
    EXPECT_FALSE(collector->eventsWaiting());
    // Each block's change is its own while they find room: they fall due at
    // different times.
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 19}));
    collector->detachProcessParam(node);
}

// The audio thread's own change of the host's state lists without making a
// node: while another thread's changes fill every node of the pending
// queue, it finds no room and waits; after the next dispatch it finds some.
TEST_F(CAudioParamCollectorTest, TheAudioThreadsOwnChangeFindsRoomOnlyWhereANodeIsSpare)
{
    CAudioParam* first = preparedParam("plugin.room0", 4);
    std::vector<CAudioParam*> params{first};
    for (int32_t i = 1; i < 7; ++i)
        params.push_back(described(("plugin.room" + std::to_string(i)).c_str(), realInfo("p", "0")));
    collector->dispatchEvents(0.5);
    // Room for 4 is a queue of 7 nodes; seven parameters make seven events.
    for (size_t i = 0; i + 1 < params.size(); ++i)
        write(params[i], 0, {1.0});
    ASSERT_TRUE(collector->tryHoldPendingRoom()) << "one node spare";
    collector->releasePendingRoom();
    write(params.back(), 0, {1.0});
    EXPECT_FALSE(collector->tryHoldPendingRoom()) << "every node taken";
    collector->dispatchEvents(1.0);
    ASSERT_TRUE(collector->tryHoldPendingRoom()) << "the other queue's nodes";
    collector->releasePendingRoom();
}

// A process bound between two dispatches gets the audio values as due
// events, then what was dispatched in that block; empty dispatches change
// nothing.
TEST_F(CAudioParamCollectorTest, LateBindingReplaysAudioValuesAndDispatchedEvents)
{
    env->active = 1;
    CAudioParam* p = described("plugin.p", realInfo("p", "1,2;3"));
    collector->dispatchEvents(0.0);
    write(p, 0, {5});
    collector->dispatchEvents(1.0);

    CProcessCopy copy;
    ASSERT_NE(bind(p, copy), nullptr);
    using Seen = CProcessCopy::Seen;
    EXPECT_EQ(copy.events(), (std::vector<Seen>{{-1.0, 0, {1, 2}}, {-1.0, 1, {3}}, {1.0, 0, {5}}}));
    EXPECT_EQ(copy.pending, 1);
    EXPECT_EQ(copy.storage.templateCount(), 2);

    CProcessCopy one;
    bind(p, one, 1);
    EXPECT_EQ(one.events(), (std::vector<Seen>{{-1.0, 1, {3}}}));

    collector->dispatchEvents(2.0);
    collector->dispatchEvents(3.0);
    EXPECT_EQ(groupOf(CAudioParamCollector::audioValues(*p), 0), (std::vector<double>{1, 2}));
    write(p, 1, {4});
    collector->dispatchEvents(4.0);
    EXPECT_EQ(groupOf(CAudioParamCollector::audioValues(*p), 0), (std::vector<double>{5, 2}));
}

TEST_F(CAudioParamCollectorTest, ImmediateChangesSkipThePendingQueue)
{
    CAudioParam* p = collector->getParam("plugin.p");
    CAudioParamChangeContext immediate;
    immediate.immediate = true;
    immediate.time = 3.0;
    // Installed while the graph is built, before any dispatch: the events
    // stay with the parameter and reach processes bound later.
    p->setInfo(realInfo("p", "1"), nullptr, immediate);
    CProcessCopy early;
    bind(p, early);
    using Seen = CProcessCopy::Seen;
    EXPECT_EQ(early.events(), (std::vector<Seen>{{3.0, CAudioParamChange::kAllGroups, {1}}}));

    write(p, 0, {7}, immediate);
    EXPECT_EQ(early.events().size(), 2u);
    CProcessCopy late;
    bind(p, late);
    EXPECT_EQ(late.events().size(), 2u);
}

TEST_F(CAudioParamCollectorTest, BoundCopiesAreLimitedPerParameter)
{
    CAudioParam* p = described("plugin.p", realInfo("p", "1"));
    std::vector<CProcessCopy> copies(CAudioParamCollector::kMaxListenerNodes + 1);
    std::vector<CAudioParamListenerNode*> nodes;
    for (int32_t i = 0; i < CAudioParamCollector::kMaxListenerNodes; ++i)
        nodes.push_back(bind(p, copies[size_t(i)]));
    EXPECT_EQ(std::count(nodes.begin(), nodes.end(), nullptr), 0);
    CProcessCopy& extra = copies.back();
    EXPECT_EQ(bind(p, extra), nullptr);
    EXPECT_EQ(bind(p, extra, -2), nullptr);
    collector->detachProcessParam(nodes[100]);
    EXPECT_EQ(bind(p, extra), nodes[100]);
}

TEST_F(CAudioParamCollectorTest, BatchesJoinThePendingQueue)
{
    env->active = 0;
    CAudioParam* p = described("plugin.p", realInfo("p", "1,2"));
    collector->dispatchEvents(0.0);
    CProcessCopy copy;
    bind(p, copy);
    copy.queue.clear();

    // The first batch fills the pending queue and is left empty.
    CAudioParamEventQueue first;
    CAudioParamChangeContext context;
    context.eventQueue = &first;
    write(p, 0, {4}, context);
    collector->queueEvents(first);
    EXPECT_TRUE(first.isEmpty());

    // A later one merges into it, and is left empty too.
    CAudioParamEventQueue second;
    context.eventQueue = &second;
    CTestChange c(p->info().layout(), 0, 1, {5});
    p->setValues(c.record, nullptr, context);
    collector->queueEvents(second);
    EXPECT_TRUE(second.isEmpty());

    collector->dispatchEvents(1.0);
    using Seen = CProcessCopy::Seen;
    EXPECT_EQ(copy.events(), (std::vector<Seen>{{1.0, 0, {4, 5}}}));
}

// A load lists its writes in a batch that it hands over at its end. A
// change of a parameter it wrote that comes meanwhile, from a setter on
// another thread or from another load, is written after the load's, and
// must reach the processes after it too, though the load's batch goes last.
TEST_F(CAudioParamCollectorTest, ALaterChangeOfAParameterInABatchFollowsTheBatch)
{
    const struct
    {
        const char* name;
        bool fromAnotherBatch;
    } cases[] = {{"direct change", false}, {"another batch handed over first", true}};
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env->active = 1;
        const std::string name = "plugin.p" + std::to_string(n++);
        CAudioParam* p = described(name.c_str(), realInfo("p", "1,2"));
        collector->dispatchEvents(0.0);
        CProcessCopy copy;
        bind(p, copy);
        copy.queue.clear();

        CAudioParamEventQueue load;
        CAudioParamEventQueue other;
        CAudioParamChangeContext inLoad;
        inLoad.eventQueue = &load;
        CAudioParamChangeContext later;
        if (c.fromAnotherBatch)
            later.eventQueue = &other;
        write(p, 0, {4, 4}, inLoad);
        // The second element alone, as a host sets one band.
        CTestChange one(p->info().layout(), 0, 1, {9});
        p->setValues(one.record, nullptr, later);
        collector->queueEvents(other);
        collector->queueEvents(load);
        EXPECT_TRUE(load.isEmpty());
        EXPECT_TRUE(other.isEmpty());

        collector->dispatchEvents(1.0);
        using Seen = CProcessCopy::Seen;
        EXPECT_EQ(groupOf(p->values(), 0), (std::vector<double>{4, 9}));
        EXPECT_EQ(copy.events(), (std::vector<Seen>{{1.0, 0, {4, 9}}}));
    }
}

} // namespace
} // namespace zyn
