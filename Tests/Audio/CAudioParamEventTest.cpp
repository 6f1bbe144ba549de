#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zyn {

namespace {

// Parameters of no collector: their events come from the heap.
CAudioParam g_eventParams[2];
CAudioParam* const kParam = &g_eventParams[0];
CAudioParam* const kOther = &g_eventParams[1];

// A real change of elements [first, first + values.size()).
struct Change
{
    std::vector<double> values;
    CAudioParamChange record;

    Change(int32_t group, int32_t first, std::vector<double> v, bool truncate = false, uint32_t version = 1)
        : values(std::move(v))
    {
        record.group = group;
        record.firstElement = first;
        record.elementCount = int32_t(values.size());
        record.truncate = truncate;
        record.layout.elementSize = 1;
        record.layout.version = version;
        record.values = values.empty() ? nullptr : values.data();
    }
};

std::vector<double> range(int32_t from, int32_t to)
{
    std::vector<double> v;
    for (int32_t i = from; i < to; ++i)
        v.push_back(double(i));
    return v;
}

std::vector<double> valuesOf(const CAudioParamEvent& e)
{
    const CAudioParamChange& c = e.change();
    return std::vector<double>(c.values, c.values + c.elementCount * c.layout.elementSize);
}

int32_t queuedEvents(const CAudioParamEventQueue& q)
{
    int32_t n = 0;
    q.forEach([&](const CAudioParamEvent&) { ++n; });
    return n;
}

} // namespace

// Each case: a queued change, then a second of the same parameter, group and
// time; whether it merges and the range and values that result.
TEST(CAudioParamEventQueueTest, MergesTouchingAndOverlappingRanges)
{
    struct Case
    {
        const char* name;
        int32_t firstA;
        std::vector<double> valuesA;
        int32_t firstB;
        std::vector<double> valuesB;
        bool truncateB;
        bool merged;
        int32_t first;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"adjacent after", 0, {0, 1, 2, 3}, 4, {4, 5, 6, 7}, false, true, 0, range(0, 8)},
        {"inside", 0, range(0, 8), 2, {20, 30}, false, true, 0, {0, 1, 20, 30, 4, 5, 6, 7}},
        {"gap after", 0, range(0, 4), 6, range(6, 10), false, false, 0, range(0, 4)},
        {"truncating inside", 0, range(0, 8), 2, {20, 30}, true, true, 0, {0, 1, 20, 30}},
        {"truncating from before", 2, range(2, 6), 0, {9}, true, true, 0, {9}},
        {"adjacent before", 4, {4, 5}, 2, {20, 30}, false, true, 2, {20, 30, 4, 5}},
        {"overlap before", 4, {4, 5, 6}, 3, {30, 40}, false, true, 3, {30, 40, 5, 6}},
        {"covering", 4, {4, 5}, 2, range(10, 16), false, true, 2, range(10, 16)},
        {"gap before", 4, {4, 5}, 1, {1, 2}, false, false, 4, {4, 5}},
        {"growing past the end", 0, range(0, 4), 2, {20, 30, 40, 50}, false, true, 0, {0, 1, 20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioParamEventQueue q;
        Change a(1, c.firstA, c.valuesA);
        Change b(1, c.firstB, c.valuesB, c.truncateB);
        CAudioParamEvent* e = q.append(kParam, a.record, 0.0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(q.findAndMerge(kParam, b.record, 0.0), c.merged);
        EXPECT_EQ(e->change().firstElement, c.first);
        EXPECT_EQ(valuesOf(*e), c.values);
        if (c.merged) {
            EXPECT_EQ(e->change().truncate, c.truncateB);
        }
    }
}

TEST(CAudioParamEventQueueTest, MergeNeedsSameParameterGroupTimeAndLayout)
{
    CAudioParamEventQueue q;
    Change a(1, 0, range(0, 4));
    q.append(kParam, a.record, 0.5);
    EXPECT_FALSE(q.findAndMerge(kOther, Change(1, 4, {4}).record, 0.5));
    EXPECT_FALSE(q.findAndMerge(kParam, Change(2, 4, {4}).record, 0.5));
    EXPECT_FALSE(q.findAndMerge(kParam, Change(1, 4, {4}).record, 0.5 + 1e-9));
    EXPECT_FALSE(q.findAndMerge(kParam, Change(1, 4, {4}, false, 2).record, 0.5));
    EXPECT_TRUE(q.findAndMerge(kParam, Change(1, 4, {4}).record, 0.5));
    EXPECT_EQ(queuedEvents(q), 1);
}

// A reset of all groups is never merged into: it makes the events of its
// parameter and time void, which go, and the caller lists it. Queued after
// an event, it stops later changes from merging into that event, also when
// it is due earlier: a process may take both in one block, in queue order.
TEST(CAudioParamEventQueueTest, AllGroupsEventVoidsAndBlocksEarlierOnes)
{
    {
        CAudioParamEventQueue q;
        q.append(kParam, Change(1, 0, {1}).record, 0.7);
        q.append(kParam, Change(1, 0, {1}).record, 0.5);
        q.append(kParam, Change(2, 0, {1}).record, 0.5);
        q.append(kOther, Change(1, 0, {1}).record, 0.5);
        EXPECT_FALSE(q.findAndMerge(kParam, Change(CAudioParamChange::kAllGroups, 0, {4}).record, 0.5));
        EXPECT_EQ(queuedEvents(q), 2);
    }
    for (const double resetTime : {0.0, 0.5}) {
        CAudioParamEventQueue q;
        q.append(kParam, Change(1, 0, {1}).record, 1.0);
        q.append(kParam, Change(CAudioParamChange::kAllGroups, 0, {2}).record, resetTime);
        EXPECT_FALSE(q.findAndMerge(kParam, Change(1, 1, {3}).record, 1.0));
        EXPECT_EQ(queuedEvents(q), 2);
    }
}

namespace {

// A storage's whole content: its template, then each group.
std::vector<std::vector<double>> contentOf(const CAudioParamStorage& s)
{
    std::vector<std::vector<double>> out;
    out.emplace_back(s.templateValues(), s.templateValues() + s.templateCount());
    for (int32_t g = 0; g < s.groupCount(); ++g)
        out.emplace_back(s.values(g), s.values(g) + s.elementCount(g));
    return out;
}

// What a process that takes the queue in ends with: in queue order, as when
// every event is due at once, or each time in turn, as when its blocks are
// cut at the events' times.
std::vector<std::vector<double>> applied(const CAudioParamEventQueue& q, bool byTime)
{
    CAudioParamLayout layout;
    layout.elementSize = 1;
    layout.version = 1;
    CAudioParamStorage s;
    s.reset(layout);
    const double start[] = {-1, -2, -3, -4, -5, -6, -7, -8};
    s.setTemplate(start, 8, CAudioParamData());
    s.setGroupCount(2);
    std::vector<const CAudioParamEvent*> events;
    q.forEach([&](const CAudioParamEvent& e) { events.push_back(&e); });
    if (byTime)
        std::stable_sort(events.begin(), events.end(),
                         [](const CAudioParamEvent* a, const CAudioParamEvent* b) { return a->time() < b->time(); });
    for (const CAudioParamEvent* e : events)
        s.applyChange(e->change());
    return contentOf(s);
}

// Changes of one parameter as a host, an editor and loads make them: single
// elements, runs, truncating runs, empty truncations, resets of all groups,
// over two groups of eight elements, mostly at one time.
class CChangeSource
{
public:
    // With `oneTime`, every change falls due at the same time, as those a
    // queue gathers between two dispatches do.
    CChangeSource(uint32_t seed, bool oneTime) : m_state(seed * 2654435761u + 1u), m_oneTime(oneTime) {}

    Change next(double& time)
    {
        const uint32_t kind = draw(20);
        const int32_t group = kind == 0 ? CAudioParamChange::kAllGroups : int32_t(draw(2));
        const int32_t first = int32_t(draw(8));
        const int32_t count = kind < 3 ? int32_t(draw(9 - uint32_t(first))) : int32_t(draw(2)) + (kind < 12 ? 1 : 0);
        std::vector<double> values;
        for (int32_t i = 0; i < count; ++i)
            values.push_back(double(++m_value));
        time = !m_oneTime && draw(6) == 0 ? 0.5 : 0.0;
        return Change(group, first, values, draw(4) == 0);
    }

private:
    uint32_t draw(uint32_t n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state % n;
    }
    uint32_t m_state;
    bool m_oneTime;
    int32_t m_value = 0;
};

} // namespace

// The queue that merges and drops ends, applied either way, exactly as a
// queue that lists every change does, over thousands of mixed sequences;
// and however long a sequence, it stays short.
TEST(CAudioParamEventQueueTest, MergingEndsAsListingEveryChange)
{
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        const bool longRun = seed >= 2900;
        CChangeSource source(seed, longRun);
        CAudioParamEventQueue every;
        CAudioParamEventQueue merged;
        const int32_t length = longRun ? 4000 : 2 + int32_t(seed % 12);
        int32_t longest = 0;
        for (int32_t i = 0; i < length; ++i) {
            double time = 0.0;
            const Change c = source.next(time);
            ASSERT_NE(every.append(kParam, c.record, time), nullptr);
            if (!merged.findAndMerge(kParam, c.record, time)) {
                ASSERT_NE(merged.append(kParam, c.record, time), nullptr);
            }
            longest = std::max(longest, queuedEvents(merged));
        }
        ASSERT_EQ(applied(merged, false), applied(every, false));
        ASSERT_EQ(applied(merged, true), applied(every, true));
        if (longRun) {
            EXPECT_LE(longest, 40);
        }
    }
}

// A process queue not drained between dispatches drops the events its next
// ones make void, and ends as one that keeps them all; an event listed for a
// second binding of the same queue takes one node.
TEST(CAudioParamEventQueueTest, DroppingVoidedEventsEndsAsKeepingThemAll)
{
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        const bool longRun = seed >= 2900;
        CChangeSource source(seed, longRun);
        CAudioParamEventQueue made;
        CAudioParamEventQueue every;
        CAudioParamEventQueue process;
        const int32_t length = longRun ? 4000 : 2 + int32_t(seed % 12);
        int32_t longest = 0;
        for (int32_t i = 0; i < length; ++i) {
            double time = 0.0;
            const Change c = source.next(time);
            CAudioParamEvent* e = made.append(kParam, c.record, time);
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(every.appendRef(e));
            const bool voids = process.voidsAnEvent(kParam, e->change(), e->time());
            const int32_t before = queuedEvents(process);
            ASSERT_TRUE(process.appendRefVoiding(e));
            ASSERT_EQ(voids, queuedEvents(process) <= before);
            if (i % 7 == 3) {
                const int32_t once = queuedEvents(process);
                ASSERT_TRUE(process.appendRefVoiding(e));
                ASSERT_EQ(queuedEvents(process), once);
            }
            longest = std::max(longest, queuedEvents(process));
            // The maker keeps few: the queues hold their own references.
            made.clear();
        }
        ASSERT_EQ(applied(process, false), applied(every, false));
        ASSERT_EQ(applied(process, true), applied(every, true));
        if (longRun) {
            // Fewer than the room a process queue gets for a block's events.
            EXPECT_LE(longest, 64);
        }
    }
}

TEST(CAudioParamEventQueueTest, TypedValuesCarryTheirOwnItems)
{
    CAudioParamData source;
    const int32_t hello = source.addString("hello");
    const int32_t world = source.addString("world");
    const int32_t again = source.addString("again");
    std::vector<double> ids = {double(hello), double(world)};
    CAudioParamChange c;
    c.group = 0;
    c.elementCount = 2;
    c.layout.elementSize = 1;
    c.layout.dataType = CAudioParamLayout::kString;
    c.values = ids.data();
    c.items = &source;

    CAudioParamEventQueue q;
    CAudioParamEvent* e = q.append(kParam, c, 0.0);
    ASSERT_NE(e, nullptr);
    const CAudioParamData& own = e->items();
    EXPECT_EQ(own.getString(CAudioParamData::idOf(e->change().values[0])), CString("hello"));
    EXPECT_EQ(own.getString(CAudioParamData::idOf(e->change().values[1])), CString("world"));

    std::vector<double> one = {double(again)};
    c.firstElement = 1;
    c.elementCount = 1;
    c.values = one.data();
    ASSERT_TRUE(q.findAndMerge(kParam, c, 0.0));
    EXPECT_EQ(own.getString(CAudioParamData::idOf(e->change().values[1])), CString("again"));
    // The overwritten item is gone, not leaked into the table.
    EXPECT_EQ(own.itemCount(), 2);
}

TEST(CAudioParamEventQueueTest, ValuesBeyondSixteenMoveToTheHeap)
{
    CAudioParamEventQueue q;
    CAudioParamEvent* small = q.append(kParam, Change(0, 0, range(0, 16)).record, 0.0);
    CAudioParamEvent* large = q.append(kParam, Change(0, 0, range(0, 17)).record, 0.0);
    ASSERT_TRUE(small && large);
    EXPECT_TRUE(small->valuesInline());
    EXPECT_FALSE(large->valuesInline());
    EXPECT_EQ(valuesOf(*large), range(0, 17));
}

TEST(CAudioParamEventQueueTest, MalformedChangesAreNotQueued)
{
    CAudioParamEventQueue q;
    Change negative(0, -1, {1});
    Change huge(0, CAudioParamChange::kMaxGroupValues, {1});
    Change noValues(0, 0, {1});
    noValues.record.values = nullptr;
    EXPECT_EQ(q.append(kParam, negative.record, 0.0), nullptr);
    EXPECT_EQ(q.append(kParam, huge.record, 0.0), nullptr);
    EXPECT_EQ(q.append(kParam, noValues.record, 0.0), nullptr);
    EXPECT_TRUE(q.isEmpty());
    q.append(kParam, Change(0, 0, {1}).record, 0.0);
    EXPECT_FALSE(q.findAndMerge(kParam, huge.record, 0.0));
}

TEST(CAudioParamEventQueueTest, ChunksGrowByDoublingAndNodesAreRecycled)
{
    CAudioParamEventQueue q;
    const int32_t heldAtOnce[] = {1, 3, 7};
    const int32_t chunks[] = {1, 2, 3};
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < heldAtOnce[round]; ++i)
            q.append(kParam, Change(0, 0, {1}).record, 0.0);
        EXPECT_EQ(q.chunkCount(), chunks[round]);
        EXPECT_EQ(q.nodeCapacity(), (1 << chunks[round]) - 1);
        q.clear();
    }
    for (int32_t i = 0; i < 7; ++i)
        q.append(kParam, Change(0, 0, {1}).record, 0.0);
    EXPECT_EQ(q.chunkCount(), 3);
}

TEST(CAudioParamEventQueueTest, SharedEventsLiveUntilTheLastHolderReleases)
{
    auto pending = std::make_unique<CAudioParamEventQueue>();
    CAudioParamEventQueue process;
    CAudioParamEventQueue dispatched;
    CAudioParamEvent* e = pending->append(kParam, Change(0, 0, {1}).record, 0.0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->refCount(), 1);
    ASSERT_TRUE(process.appendRef(e));
    ASSERT_TRUE(dispatched.appendRef(e));
    EXPECT_EQ(e->refCount(), 3);
    pending.reset();
    EXPECT_EQ(e->refCount(), 2);
    int32_t applied = 0;
    process.takeDue(1.0, [&](CAudioParamEvent& due) { applied += &due == e; });
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(process.isEmpty());
    EXPECT_EQ(e->refCount(), 1);
    // The sanitizer build reports the event if the last release leaks it.
}

TEST(CAudioParamEventQueueTest, TakesDueEventsInOrderAndKeepsTheRest)
{
    CAudioParamEventQueue q;
    const double times[] = {0.3, -1.0, 0.1, 0.2, 0.5};
    for (double t : times)
        q.append(kParam, Change(0, 0, {t}).record, t);
    std::vector<double> taken;
    q.takeDue(0.2, [&](CAudioParamEvent& e) { taken.push_back(e.time()); });
    EXPECT_EQ(taken, (std::vector<double>{-1.0, 0.1}));
    std::vector<double> left;
    q.forEach([&](const CAudioParamEvent& e) { left.push_back(e.time()); });
    EXPECT_EQ(left, (std::vector<double>{0.3, 0.2, 0.5}));
    q.append(kParam, Change(0, 0, {9}).record, 0.9);
    EXPECT_EQ(queuedEvents(q), 4);
}

// Block lengths at 1000 Hz from process time 0: the block ends on the next
// event, an event under two frames away gives a one-frame block.
TEST(CAudioParamEventQueueTest, BlocksAreCutAtEventFrames)
{
    struct Case
    {
        double eventTime;
        double timeShift;
        int32_t runnable;
        int32_t frames;
    };
    const Case cases[] = {
        {0.1, 0.0, 512, 100}, {0.1, 0.0, 64, 64},    {1.0, 0.0, 512, 512}, {0.0014, 0.0, 512, 1},
        {0.0016, 0.0, 512, 2}, {0.0, 0.0, 512, 1},   {-1.0, 0.0, 512, 1},  {0.0104, 0.0, 512, 10},
        {0.0106, 0.0, 512, 11}, {0.01, 0.005, 512, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventTime);
        CAudioParamEventQueue q;
        EXPECT_EQ(q.cutBlock(c.runnable, 0.0, 1000.0, c.timeShift), c.runnable);
        q.append(kParam, Change(0, 0, {1}).record, c.eventTime + 1.0);
        q.append(kParam, Change(0, 0, {1}).record, c.eventTime);
        EXPECT_EQ(q.cutBlock(c.runnable, 0.0, 1000.0, c.timeShift), c.frames);
    }
}

} // namespace zyn
