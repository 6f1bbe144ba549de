/*
 * Pins the growth rule, storage place and item order of CArray, and the deletes that CPtrArray
 * adds for the objects it points to. growthTrace fills an array and returns capacity and storage
 * place after each add, for comparison with written-out traces. The insert and remove tests run
 * case tables over arrays filled with 1..n. For CPtrArray, CTracked objects write their id and the
 * owner's count into a log held by the test, which shows both the order of the deletes and the
 * state of the array at that moment.
 */
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

// Compares the address of the first item with the byte range of the array object itself: a heap
// block lies outside [self, self + sizeof(A)), the built-in room inside it.
template <typename A>
bool storedInline(const A& array)
{
    auto* self = reinterpret_cast<const unsigned char*>(&array);
    auto* items = reinterpret_cast<const unsigned char*>(array.data());
    return items >= self && items < self + sizeof(A);
}

// Capacity and storage place after each of n adds; the items must survive
// every move.
template <typename T, int InlineBytes>
std::vector<std::pair<int, bool>> growthTrace(int n)
{
    CArray<T, InlineBytes> array;
    std::vector<std::pair<int, bool>> trace;
    for (int i = 0; i < n; ++i) {
        array.add(static_cast<T>(i + 1));
        trace.emplace_back(array.capacity(), storedInline(array));
    }
    // Read back only after the last add, so an early item has been through each move that came
    // after it.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(array[i], static_cast<T>(i + 1));
    return trace;
}

TEST(CArrayTest, GrowsTo2nPlus1AndLeavesTheInlineRoomWhenFull)
{
    using Trace = std::vector<std::pair<int, bool>>;
    // 32-byte room: 4 pointers or 8 32-bit values.
    EXPECT_EQ((growthTrace<intptr_t, 32>(8)),
              (Trace{{1, true}, {3, true}, {3, true}, {7, false}, {7, false}, {7, false}, {7, false}, {15, false}}));
    // The capacity decides the move, not the count: 7 values take 28 bytes and fit in 32, while
    // the eighth add asks for capacity 15, or 60 bytes. With 8-byte pointers capacity 7 already
    // needs 56.
    EXPECT_EQ((growthTrace<int32_t, 32>(8)),
              (Trace{{1, true}, {3, true}, {3, true}, {7, true}, {7, true}, {7, true}, {7, true}, {15, false}}));
    // 48-byte room: 6 pointers still move at capacity 7; 12 values at 15.
    EXPECT_EQ((growthTrace<intptr_t, 48>(4)), (Trace{{1, true}, {3, true}, {3, true}, {7, false}}));
    // The sixteenth add finds 15 places full, so the capacity becomes 2 * 15 + 1 = 31.
    EXPECT_EQ((growthTrace<int32_t, 48>(16).back()), (std::pair<int, bool>{31, false}));
    EXPECT_EQ((growthTrace<int32_t, 48>(15).back()), (std::pair<int, bool>{15, false}));
    EXPECT_EQ((growthTrace<int32_t, 48>(7).back()), (std::pair<int, bool>{7, true}));
}

TEST(CArrayTest, ReserveStepsThroughTheGrowthRule)
{
    // A request is rounded up to the first step of 0, 1, 3, 7, 15, 31, 63, 127 that holds it: 100
    // passes 63 and ends at 127.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 7}, {8, 15}, {16, 31}, {100, 127}};
    for (auto [request, expected] : cases) {
        CArray<int32_t> array;
        array.reserve(request);
        EXPECT_EQ(array.capacity(), expected) << request;
        EXPECT_EQ(array.count(), 0);
    }
    CArray<int32_t> array;
    array.reserve(3);
    array.reserve(2); // never shrinks
    EXPECT_EQ(array.capacity(), 3);
}

TEST(CArrayTest, AddingAnItemOfTheArrayItselfSurvivesTheMove)
{
    CArray<int64_t> array;
    for (int i = 0; i < 7; ++i)
        array.add(100 + i);
    ASSERT_EQ(array.count(), array.capacity()); // the next add moves the storage
    // The argument names an item in the storage this add replaces, so its value has to be taken
    // before the old place goes. Item 2 is 100 + 2 = 102 and must turn up at index 7.
    array.add(array[2]);
    EXPECT_EQ(array[7], 102);
}

TEST(CArrayTest, SetCountFillsWithNullsAndOnlyLowersTheCount)
{
    CArray<void*> array;
    array.setCount(5);
    EXPECT_EQ(array.capacity(), 7);
    ASSERT_EQ(array.count(), 5);
    for (void* item : array)
        EXPECT_EQ(item, nullptr);
    // A non-null value in a place that is given up next; without it the null check after
    // setCount(4) could not fail.
    array[3] = &array;
    array.setCount(2);
    EXPECT_EQ(array.capacity(), 7);
    EXPECT_EQ(array.count(), 2);
    array.setCount(4); // places given up and taken again are null once more
    EXPECT_EQ(array[3], nullptr);
    array.clear();
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 7);
}

TEST(CArrayTest, CopiesOwnTheirStorage)
{
    // 2 items stay in the inline room, 20 need the heap, so both ways of copying are run.
    for (int n : {2, 20}) {
        CArray<int32_t> source;
        for (int i = 0; i < n; ++i)
            source.add(i);
        CArray<int32_t> copy(source);
        // Written after the copy was made: if the two shared storage, copy[0] would read -1.
        source[0] = -1;
        ASSERT_EQ(copy.count(), n);
        EXPECT_EQ(copy[0], 0);
        EXPECT_EQ(copy[n - 1], n - 1);
        EXPECT_EQ(storedInline(copy), n <= 8);
        // Makes the next line a self-assignment, where dropping the target's items first would
        // destroy the source.
        const CArray<int32_t>& same = copy;
        copy = same;
        EXPECT_EQ(copy[n - 1], n - 1);
    }
}

TEST(CArrayTest, RemoveAtClosesTheGapInOrder)
{
    // Items 1..n, the index removed, what stays. 20 items live on the heap.
    struct Case
    {
        int n;
        int32_t index;
        std::vector<int32_t> left;
    };
    // What stays of 1..20 once index 10, which holds 11, is removed.
    std::vector<int32_t> twenty;
    for (int32_t i = 1; i <= 20; ++i)
        if (i != 11)
            twenty.push_back(i);
    const Case cases[] = {
        {5, 0, {2, 3, 4, 5}},
        {5, 2, {1, 2, 4, 5}},
        {5, 4, {1, 2, 3, 4}},
        {1, 0, {}},
        {20, 10, twenty},
        {5, -1, {1, 2, 3, 4, 5}},
        {5, 5, {1, 2, 3, 4, 5}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        CArray<int32_t> array;
        for (int32_t i = 1; i <= c.n; ++i)
            array.add(i);
        // Taken before the removal, because removeAt must leave the capacity alone even when the
        // last item goes. The indexes -1 and 5 on five items, and 0 on an empty array, must change
        // nothing.
        const int32_t capacity = array.capacity();
        array.removeAt(c.index);
        EXPECT_EQ(std::vector<int32_t>(array.begin(), array.end()), c.left) << c.n << " at " << c.index;
        EXPECT_EQ(array.capacity(), capacity) << c.n << " at " << c.index;
    }
}

TEST(CArrayTest, InsertAtMovesTheLaterItemsUpInOrder)
{
    // Items 1..n, where 0 goes in, the items after. An index outside the
    // array is clamped to its ends; the inline room (32 bytes) overflows at
    // the ninth item.
    struct Case
    {
        int n;
        int32_t index;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {3, 0, {0, 1, 2, 3}},
        {3, 1, {1, 0, 2, 3}},
        {3, 3, {1, 2, 3, 0}},
        {0, 0, {0}},
        {3, -4, {0, 1, 2, 3}},
        {3, 9, {1, 2, 3, 0}},
        {8, 4, {1, 2, 3, 4, 0, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        CArray<int32_t> array;
        for (int32_t i = 1; i <= c.n; ++i)
            array.add(i);
        // The result is 0 in each case, also where the item lands at index 3, so it is not the
        // position.
        EXPECT_EQ(array.insertAt(c.index, 0), 0);
        EXPECT_EQ(std::vector<int32_t>(array.begin(), array.end()), c.after) << c.n << " at " << c.index;
    }
}

// Records the order of deletes and what the array's count was at each.
struct CTracked
{
    CTracked(int id, std::vector<std::pair<int, int>>& log, const CPtrArray<CTracked>* owner)
        : id(id), log(log), owner(owner)
    {
    }
    CTracked(const CTracked& other) = default;
    // Logs -1 when there is no owner; otherwise the count shows whether the array had already let
    // go of this item.
    ~CTracked() { log.emplace_back(id, owner ? owner->count() : -1); }

    int id;
    // Held by reference, so the log must outlive the objects. The tests declare it before the
    // array, which is therefore destroyed first.
    std::vector<std::pair<int, int>>& log;
    const CPtrArray<CTracked>* owner;
};

TEST(CPtrArrayTest, ClearDeletesFromLastToFirstAfterLoweringTheCount)
{
    std::vector<std::pair<int, int>> log;
    {
        CPtrArray<CTracked> array;
        for (int i = 0; i < 5; ++i)
            array.add(new CTracked(i, log, &array));
        array.clear();
        // {4, 4} means that item 4 was deleted when the count had already dropped from 5 to 4. A
        // destructor that looks at the array thus doesn't find itself in it.
        EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}));
        EXPECT_EQ(array.capacity(), 7);

        log.clear();
        array.add(new CTracked(7, log, &array));
        array.add(nullptr);
        array.add(new CTracked(8, log, &array));
    } // the destructor clears the same way, skipping null items
    // Item 8 goes at count 2, the null at count 1 leaves no entry, and item 7 goes at count 0.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{8, 2}, {7, 0}}));
}

TEST(CPtrArrayTest, RemoveAtDeletesTheItemOnceItIsOut)
{
    std::vector<std::pair<int, int>> log;
    CPtrArray<CTracked> array;
    for (int i = 0; i < 4; ++i)
        array.add(new CTracked(i, log, &array));
    array.removeAt(1);
    array.removeAt(4); // beyond the end: nothing goes
    // One entry only: id 1, deleted when the count was already down from 4 to 3.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 3}}));
    ASSERT_EQ(array.count(), 3);
    EXPECT_EQ(array[0]->id, 0);
    EXPECT_EQ(array[1]->id, 2);
    EXPECT_EQ(array[2]->id, 3);
}

TEST(CPtrArrayTest, LoweringTheCountHandsItemsBack)
{
    std::vector<std::pair<int, int>> log;
    CPtrArray<CTracked> array;
    array.add(new CTracked(1, log, nullptr));
    CTracked* kept = array.add(new CTracked(2, log, nullptr));
    // Unlike removeAt and clear, setCount deletes nothing: the dropped item belongs to the caller
    // again, who has to delete it below.
    array.setCount(1);
    EXPECT_TRUE(log.empty());
    delete kept;
    EXPECT_EQ(log.size(), 1u);
}

TEST(CPtrArrayTest, AssignCopiesEveryItem)
{
    CPtrArray<std::string> source;
    source.add(new std::string("alpha"));
    source.add(nullptr);
    source.add(new std::string(40, 'b'));
    CPtrArray<std::string> target;
    // More items than the source has, so assign must also bring the count down from 9 to 3.
    for (int i = 0; i < 9; ++i)
        target.add(new std::string("old"));

    target.assign(source);
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(*target[0], "alpha");
    EXPECT_EQ(target[1], nullptr);
    EXPECT_EQ(*target[2], std::string(40, 'b'));
    // Equal text at different addresses: both arrays delete their items, so a shared pointer would
    // be deleted twice.
    EXPECT_NE(target[0], source[0]);

    target.assign(target); // keeps its items rather than copying deleted ones
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(*target[2], std::string(40, 'b'));
}

} // namespace
} // namespace zyn
