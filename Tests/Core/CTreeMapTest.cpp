/*
 * Checks a map kept as a red-black tree: ordered walks, balance after inserts and erases, copying,
 * and ownership of the values. checkedKeys is the common probe. It verifies colours and links from
 * the root down through checkSubtree, then walks the map with begin and next and returns the keys
 * for comparison with the expected ones. The tests use CIntMap with several value types, and the
 * last one also keys a CTreeMap by address.
 */
#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/COwnedPtr.h"
#include "Core/CTreeMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Walks a tree and checks everything the red-black rules and the links
// promise. Returns the black height; fails the test on the first breach.
template <typename Map>
int checkSubtree(const Map& map, const CRbLink* link, const CRbLink* parent, int depth, int& minLeafDepth,
                 int& maxLeafDepth)
{
    // The map itself decides what a leaf is, so links are not compared with null here. A leaf
    // counts as one black level, and its depth feeds the shortest and longest path that the caller
    // compares.
    if (map.isLeaf(link)) {
        minLeafDepth = std::min(minLeafDepth, depth);
        maxLeafDepth = std::max(maxLeafDepth, depth);
        return 1;
    }
    EXPECT_EQ(link->parent, parent);
    EXPECT_TRUE(link->colour == CRbLink::kBlack || link->colour == CRbLink::kRed);
    // A red node must not have a red child. Leaves are accepted without looking at their colour.
    if (link->colour == CRbLink::kRed) {
        EXPECT_TRUE(map.isLeaf(link->left) || link->left->colour == CRbLink::kBlack);
        EXPECT_TRUE(map.isLeaf(link->right) || link->right->colour == CRbLink::kBlack);
    }
    int leftHeight = checkSubtree(map, link->left, link, depth + 1, minLeafDepth, maxLeafDepth);
    int rightHeight = checkSubtree(map, link->right, link, depth + 1, minLeafDepth, maxLeafDepth);
    // Both sides must contain the same number of black levels, or the tree has lost its balance.
    // Only a black node adds one: a black node over two leaves returns 2, a red one returns 1.
    EXPECT_EQ(leftHeight, rightHeight);
    return leftHeight + (link->colour == CRbLink::kBlack ? 1 : 0);
}

// The keys in walk order, after checking the tree's shape.
template <typename Map>
auto checkedKeys(const Map& map)
{
    using Key = std::remove_const_t<decltype(map.begin()->key)>;
    std::vector<Key> keys;
    if (!map.isEmpty()) {
        const CRbLink* root = map.rootLink();
        EXPECT_EQ(root->parent, nullptr);
        EXPECT_EQ(root->colour, CRbLink::kBlack);
        int minDepth = INT_MAX, maxDepth = 0;
        checkSubtree(map, root, nullptr, 0, minDepth, maxDepth);
        // With equal black heights and no two reds in a row, the longest path can be at most twice
        // the shortest. A black root with one red child just meets the limit, with leaf depths of
        // 1 and 2.
        EXPECT_LE(maxDepth, 2 * minDepth);
    } else {
        EXPECT_TRUE(map.isLeaf(map.rootLink()));
    }
    for (auto* node = map.begin(); node; node = map.next(node))
        keys.push_back(node->key);
    EXPECT_EQ(static_cast<int>(keys.size()), map.count());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // is_sorted accepts equal neighbours, so duplicates need this separate check.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    return keys;
}

TEST(CTreeMapTest, AscendingInsertsStayBalancedAndWalkInOrder)
{
    // Ascending keys are the worst input for a tree that does not rebalance: they would form a
    // chain 1000 nodes deep.
    CIntMap<int> map;
    EXPECT_EQ(map.begin(), nullptr);
    for (int k = 1; k <= 1000; ++k)
        map.findOrInsert(k)->value = -k;
    std::vector<int32_t> expected(1000);
    for (int k = 1; k <= 1000; ++k)
        expected[static_cast<size_t>(k - 1)] = k;
    EXPECT_EQ(checkedKeys(map), expected);
    auto* last = map.find(1000);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->value, -1000);
    EXPECT_EQ(map.next(last), nullptr);
}

TEST(CTreeMapTest, InsertFindEraseTableOfKeys)
{
    // Both ends of the int32_t range are included, because an order worked out by subtracting keys
    // would overflow between them.
    const int32_t keys[] = {50, -7, INT32_MAX, 0, INT32_MIN, 13, 99, -1000, 51, 49, 7, 8, 6, 1, -1};
    CIntMap<std::string> map;
    for (int32_t k : keys) {
        bool inserted = false;
        map.findOrInsert(k, &inserted)->value = std::to_string(k);
        EXPECT_TRUE(inserted);
        // The returned keys are not needed here; the call checks the shape after each single
        // insert, so a failure points to the key that caused it.
        checkedKeys(map);
    }
    std::vector<int32_t> sorted(std::begin(keys), std::end(keys));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(checkedKeys(map), sorted); // signed order: INT32_MIN first

    for (int32_t k : keys) {
        auto* node = map.find(k);
        ASSERT_NE(node, nullptr) << k;
        EXPECT_EQ(node->value, std::to_string(k));
    }
    for (int32_t absent : {2, -2, 48, 100, INT32_MAX - 1, INT32_MIN + 1})
        EXPECT_EQ(map.find(absent), nullptr) << absent;

    // Existing keys are found, not inserted again.
    bool inserted = true;
    auto* existing = map.findOrInsert(13, &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(existing, map.find(13));
    EXPECT_EQ(map.count(), 15);

    // Erase the root, inner nodes and leaves in turn; nodes not erased keep
    // their address (the successor is relinked, not copied).
    std::vector<int32_t> remaining = sorted;
    auto* survivor = map.find(INT32_MIN);
    // Which key ends up at the root depends on the rotations, so it is read from the tree and
    // erased first. The loop below leaves it out of the list, since a key can be erased
    // successfully only once.
    std::vector<int32_t> toErase = {static_cast<const CIntMap<std::string>::Node*>(map.rootLink())->key};
    for (int32_t k : {50, 7, INT32_MAX, -7, 0, 99, 1})
        if (k != toErase[0])
            toErase.push_back(k);
    for (int32_t k : toErase) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(map.erase(k));
        EXPECT_FALSE(map.erase(k));
        remaining.erase(std::find(remaining.begin(), remaining.end(), k));
        EXPECT_EQ(checkedKeys(map), remaining);
    }
    EXPECT_EQ(map.find(INT32_MIN), survivor);
    EXPECT_EQ(survivor->value, std::to_string(INT32_MIN));
}

// Random inserts and erases against std::map, with the tree checked as it goes.
TEST(CTreeMapTest, MatchesAModelUnderRandomEdits)
{
    std::mt19937 random(12345);
    // There are only 601 possible keys for 6000 steps, so inserts often meet an existing key and
    // erases often find something to remove.
    std::uniform_int_distribution<int32_t> keyOf(-300, 300);
    CIntMap<int> map;
    std::map<int32_t, int> model;
    for (int step = 0; step < 6000; ++step) {
        int32_t key = keyOf(random);
        if (random() % 3 == 0) {
            // The model's erase returns how many entries it removed, 0 or 1, which must agree with
            // the map's true or false.
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
        } else {
            map.findOrInsert(key)->value = step;
            model[key] = step;
        }
        // A full check visits the whole tree, so it runs on every 97th step, 62 times in all.
        if (step % 97 == 0) {
            std::vector<int32_t> modelKeys;
            for (auto& [k, v] : model)
                modelKeys.push_back(k);
            ASSERT_EQ(checkedKeys(map), modelKeys);
        }
    }
    for (auto& [k, v] : model)
        EXPECT_EQ(map.find(k)->value, v);
    // This uses the erase that takes a node. Removing the smallest key each time empties the tree
    // from one side, which forces repeated rebalancing.
    while (!map.isEmpty())
        map.erase(map.begin());
    EXPECT_EQ(checkedKeys(map).size(), 0u);
}

TEST(CTreeMapTest, ErasingTheRootOfTwoNodesLeavesABlackRoot)
{
    // Key 5 becomes the left child of 10 and key 20 the right one, so both sides are covered. The
    // child is red while it hangs below the root and has to turn black when it takes the root's
    // place.
    for (int32_t second : {5, 20}) {
        CIntMap<int> map;
        map.findOrInsert(10);
        map.findOrInsert(second);
        map.erase(10);
        const CRbLink* root = map.rootLink();
        ASSERT_FALSE(map.isLeaf(root));
        EXPECT_EQ(static_cast<const CIntMap<int>::Node*>(root)->key, second);
        EXPECT_EQ(root->colour, CRbLink::kBlack);
        EXPECT_EQ(root->parent, nullptr);
        EXPECT_TRUE(map.isLeaf(root->left) && map.isLeaf(root->right));
        map.erase(second);
        EXPECT_TRUE(map.isLeaf(map.rootLink()));
        EXPECT_EQ(map.begin(), nullptr);
    }
}

// Same keys, same colours, same shape, and nothing shared.
template <typename Map>
void expectSameShape(const Map& a, const CRbLink* x, const Map& b, const CRbLink* y)
{
    // A mismatch has to stop the comparison here, because the lines below read both links as
    // nodes. The assertion returns only from this call, and it needs a function that returns void.
    ASSERT_EQ(a.isLeaf(x), b.isLeaf(y));
    if (a.isLeaf(x))
        return;
    EXPECT_NE(x, y);
    EXPECT_EQ(x->colour, y->colour);
    EXPECT_EQ(static_cast<const typename Map::Node*>(x)->key, static_cast<const typename Map::Node*>(y)->key);
    expectSameShape(a, x->left, b, y->left);
    expectSameShape(a, x->right, b, y->right);
}

TEST(CTreeMapTest, CopiesKeepTheShapeAndOwnTheirValues)
{
    CIntMap<CArray<int32_t>> source;
    for (int32_t k = 0; k < 40; ++k) {
        // 17 and 40 have no common factor, so the keys 0 to 39 each come up once in a scrambled
        // order: 0, 17, 34, 11 and so on.
        CArray<int32_t>& values = source.findOrInsert((k * 17) % 40)->value;
        for (int i = 0; i <= k % 12; ++i) // some inline, some on the heap
            values.add(k);
    }
    source.erase(17);
    CIntMap<CArray<int32_t>> copy(source);
    expectSameShape(source, source.rootLink(), copy, copy.rootLink());
    EXPECT_EQ(checkedKeys(copy), checkedKeys(source));
    // Changing and then clearing the source must not reach the copy, which has to own its arrays.
    source.find(3)->value[0] = -1;
    source.clear();
    // Multiplying by 33 undoes multiplying by 17 modulo 40, as 17 * 33 = 561 = 14 * 40 + 1. So 3 *
    // 33 = 99 leaves 19, and 19 * 17 = 323 leaves 3.
    EXPECT_EQ(copy.find(3)->value[0], (3 * 33) % 40); // key 3 came from k = 19
    EXPECT_EQ(copy.count(), 39);

    const auto& same = copy;
    // Assigning a map to itself must keep its content. Clearing the target before copying would
    // lose all 39 entries.
    copy = same;
    EXPECT_EQ(copy.count(), 39);
    copy = source;
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_TRUE(copy.isLeaf(copy.rootLink()));
}

// An item that counts its copies and deletes, with the clone operation the
// owning values use.
struct CItem
{
    explicit CItem(int v, int& alive) : value(v), alive(alive) { ++alive; }
    virtual ~CItem() { --alive; }
    // Cloning goes through the counting constructor. The implicit copy constructor would not count
    // up, while the destructor would still count down.
    virtual CItem* clone() const { return new CItem(value, alive); }
    int value;
    // Refers to the test's own counter, which must outlive the items; the test therefore declares
    // it outside the block that holds the maps.
    int& alive;
};

TEST(CTreeMapTest, OwnedObjectsAreDeletedAndClonedWithTheirNodes)
{
    int alive = 0;
    {
        CIntMap<COwnedPtr<CItem>> target;
        for (int k : {4, 5, 6, 7})
            target.findOrInsert(k)->value.reset(new CItem(k, alive));
        {
            CIntMap<COwnedPtr<CItem>> source;
            for (int k : {1, 2, 3})
                source.findOrInsert(k)->value.reset(new CItem(k * 10, alive));
            target = source;
            EXPECT_EQ(alive, 6); // the four old items went, three clones came
            EXPECT_NE(target.find(2)->value.get(), source.find(2)->value.get());
        }
        EXPECT_EQ(alive, 3); // destroying the source left the clones
        EXPECT_EQ(target.find(3)->value->value, 30);
        target.erase(3);
        EXPECT_EQ(alive, 2);

        CIntMap<COwnedPtr<CItem>> empty;
        // Assigning an empty map must delete the two items still held, not merely forget them.
        target = empty;
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(target.count(), 0);
    }
    EXPECT_EQ(alive, 0);
}

TEST(CTreeMapTest, NestedMapsAndPointerKeys)
{
    CIntMap<CIntMap<int>> outer;
    // Each outer key is looked up ten times. From the second time on, findOrInsert gives back the
    // inner map already there, so its entries accumulate.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            outer.findOrInsert(i)->value.findOrInsert(j)->value = i * j;
    EXPECT_EQ(outer.find(7)->value.find(6)->value, 42);
    outer.erase(7); // inner nodes go with it; the sanitizer reports a leak otherwise

    int slots[5] = {};
    CTreeMap<const void*, int> byAddress;
    // Addresses within one array rise with the index, so the walk has to yield 0 to 4 whatever the
    // order of insertion.
    for (int i : {3, 0, 4, 1, 2})
        byAddress.findOrInsert(&slots[i])->value = i;
    int expected = 0;
    for (auto* node = byAddress.begin(); node; node = byAddress.next(node))
        EXPECT_EQ(node->value, expected++);
}

} // namespace
} // namespace zyn
