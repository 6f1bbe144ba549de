// Standing events, the real-time threads' way to wake the editor's thread:
// what a signal posts, and when the bridge's timer delivers it.

#include "Platform/CThread.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"

#include "Tests/UI/CUIEventBridgeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;
using CUIEventBridgeSignalTest = CUIEventBridgeFixture;

// A standing event's attributes, addressed to the probe.
CAttrMap standingAttrs(CProbe* listener, const char* value)
{
    CAttrMap attrs;
    attrs.setText("value", value);
    attrs.setText("listener", listener->getFullName());
    attrs.setInt("listener-id", listener->getListenerId());
    attrs.setText("listener-proc", "data");
    return attrs;
}

// Signals from another thread post nothing: the bridge's own timer brings
// them to this thread, once per tick for however many came.
TEST_F(CUIEventBridgeSignalTest, StandingEventsSignalledFromAnotherThreadArriveAtTheNextTickWithoutAPost)
{
    CAttrMap attrs = standingAttrs(listener, "standing");
    const int32_t number = bridge->addStandingEvent(attrs);
    ASSERT_GE(number, CUIEventBridge::kStandingBase);
    // Changing the caller's map later changes nothing of the copy.
    attrs.setText("value", "changed");
    uint32_t signaller = 0;
    std::thread([&] {
        signaller = CThread::currentId();
        EXPECT_EQ(bridge->signalStandingEvent(number), nullptr);
        EXPECT_EQ(bridge->signalStandingEvent(number), nullptr);
    }).join();
    EXPECT_EQ(CHeadlessDesktop::postsBy(signaller), 0u);
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
    CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs - 1);
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
    CWindowTimer::advanceTestClock(1);
    CMessageQueue::pump();
    EXPECT_EQ(eventLog(), Lines{"data ui.listener sender=- event=- value=standing"});
    // Nothing signalled, nothing delivered.
    CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
    CMessageQueue::pump();
    EXPECT_EQ(eventLog().size(), 1u);
}

// On the owner thread a signal posts, so that it runs at the next message;
// the tick does not deliver it a second time.
TEST_F(CUIEventBridgeSignalTest, StandingEventsSignalledOnTheOwnerThreadRunAtTheNextMessageOnce)
{
    const int32_t number = bridge->addStandingEvent(standingAttrs(listener, "here"));
    const uint64_t posts = CHeadlessDesktop::postsBy(CThread::currentId());
    EXPECT_EQ(bridge->signalStandingEvent(number), nullptr);
    EXPECT_EQ(bridge->signalStandingEvent(number), nullptr);
    EXPECT_EQ(CHeadlessDesktop::postsBy(CThread::currentId()), posts + 1);
    EXPECT_TRUE(eventLog().empty());
    CMessageQueue::pump();
    EXPECT_EQ(eventLog(), Lines{"data ui.listener sender=- event=- value=here"});
    CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
    CMessageQueue::pump();
    EXPECT_EQ(eventLog().size(), 1u);
}

TEST_F(CUIEventBridgeSignalTest, RemovedStandingEventsAreNotDeliveredAndTheirSlotsServeAgain)
{
    const int32_t number = bridge->addStandingEvent(standingAttrs(listener, "old"));
    std::thread([&] { EXPECT_EQ(bridge->signalStandingEvent(number), nullptr); }).join();
    bridge->removeStandingEvent(number);
    CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
    // The number is not given again: a late signal for it fails rather
    // than waking its successor, as does a number that never was.
    const int32_t next = bridge->addStandingEvent(standingAttrs(listener, "new"));
    ASSERT_GE(next, CUIEventBridge::kStandingBase);
    EXPECT_NE(next, number);
    for (int32_t unknown : {number, 12}) {
        CError* error = bridge->signalStandingEvent(unknown);
        EXPECT_NE(error, nullptr) << unknown;
        delete error;
    }
    CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
    // Every slot taken: the next one is refused.
    std::vector<int32_t> numbers{next};
    for (int32_t i = 1; i < CUIEventBridge::kStandingSlots; ++i)
        numbers.push_back(bridge->addStandingEvent(standingAttrs(listener, "more")));
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), -1), 0);
    EXPECT_EQ(bridge->addStandingEvent(standingAttrs(listener, "full")), -1);
    for (int32_t n : numbers)
        bridge->removeStandingEvent(n);
}

} // namespace
} // namespace zyn
