/*
 * Exercises the lock-free stack from one thread for its order and from two threads that recycle
 * the same nodes, then the critical section's rules for re-entry. The stack hands back the very
 * addresses that were pushed, so the tests own the nodes and compare pointers.
 */
#include "Platform/CCriticalSection.h"
#include "Platform/CLockFreeStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace zyn {
namespace {

struct alignas(16) Node
{
    void* link;
    int id;
};

TEST(CLockFreeStackTest, PopsInReverseOrderAndEndsEmpty)
{
    CLockFreeStack stack;
    Node nodes[3] = {{nullptr, 0}, {nullptr, 1}, {nullptr, 2}};
    EXPECT_EQ(stack.pop(), nullptr);
    for (Node& n : nodes)
        stack.push(&n);
    EXPECT_EQ(stack.pop(), &nodes[2]);
    EXPECT_EQ(stack.pop(), &nodes[1]);
    EXPECT_EQ(stack.pop(), &nodes[0]);
    EXPECT_EQ(stack.pop(), nullptr);
}

// Two threads that pop and push the same nodes as fast as they can: with an
// ABA fault a node is lost or handed out twice.
TEST(CLockFreeStackTest, ConcurrentPopPushKeepsEveryNodeExactlyOnce)
{
    constexpr int kNodes = 64;
    std::vector<Node> nodes(kNodes);
    CLockFreeStack stack;
    for (int i = 0; i < kNodes; ++i) {
        nodes[i].id = i;
        stack.push(&nodes[i]);
    }
    // Counts the current holders of each node. fetch_add returns the count before it, so anything
    // but 0 means the node was handed out while another thread still held it.
    std::atomic<int> owned[kNodes] = {};
    std::atomic<bool> doubleOwner{false};
    auto worker = [&] {
        for (int round = 0; round < 200000; ++round) {
            auto* n = static_cast<Node*>(stack.pop());
            if (!n)
                continue;
            if (owned[n->id].fetch_add(1) != 0)
                doubleOwner = true;
            // This must come before the push: once the node is back, the other thread may pop it
            // and would find a count of 1.
            owned[n->id].fetch_sub(1);
            stack.push(n);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_FALSE(doubleOwner);
    std::set<void*> seen;
    while (void* p = stack.pop())
        EXPECT_TRUE(seen.insert(p).second);
    EXPECT_EQ(seen.size(), size_t(kNodes));
}

TEST(CCriticalSectionTest, IsRecursiveAndTryEnterFailsOnOtherThread)
{
    CCriticalSection cs;
    cs.enter();
    EXPECT_TRUE(cs.tryEnter());
    bool otherGot = true;
    std::thread([&] { otherGot = cs.tryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    // One leave for enter and one for tryEnter; the other thread can take the lock only after
    // both.
    cs.leave();
    cs.leave();
    std::thread([&] {
        otherGot = cs.tryEnter();
        if (otherGot)
            cs.leave();
    }).join();
    EXPECT_TRUE(otherGot);
}

} // namespace
} // namespace zyn
