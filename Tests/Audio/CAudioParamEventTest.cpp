#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(q.findAndMerge(kParam, Change(CAudioParamChange::kAllGroups, 0, {4}).record, 0.5));
    EXPECT_TRUE(q.findAndMerge(kParam, Change(1, 4, {4}).record, 0.5));
}

// A reset of all groups queued after an event stops later changes from
// merging into it, unless the reset is due earlier.
TEST(CAudioParamEventQueueTest, AllGroupsEventBlocksEarlierCandidates)
{
    {
        CAudioParamEventQueue q;
        q.append(kParam, Change(1, 0, {1}).record, 0.0);
        q.append(kParam, Change(CAudioParamChange::kAllGroups, 0, {2}).record, 0.0);
        EXPECT_FALSE(q.findAndMerge(kParam, Change(1, 1, {3}).record, 0.0));
    }
    {
        CAudioParamEventQueue q;
        q.append(kParam, Change(1, 0, {1}).record, 1.0);
        q.append(kParam, Change(CAudioParamChange::kAllGroups, 0, {2}).record, 0.5);
        EXPECT_TRUE(q.findAndMerge(kParam, Change(1, 1, {3}).record, 1.0));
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
