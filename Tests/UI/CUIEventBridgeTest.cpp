/*
 * Checks how the bridge moves events to the thread that owns its window. A send from another
 * thread, or a listener's post to itself, waits in the bridge until the owner thread pumps its
 * messages, while a send on the owner thread runs at once. Further tests follow the ends of that
 * path: listeners or bridges destroyed while events wait, handlers that fail, and windows that are
 * gone or were never made.
 */
#include "Core/CUIEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"

#include "Tests/UI/CUIEventBridgeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;
using CUIEventBridgeTest = CUIEventBridgeFixture;

TEST_F(CUIEventBridgeTest, WindowClassesCarryThePrefix)
{
    // The prefix is used as given, trailing space included, and each class appends its own word to
    // it.
    EXPECT_EQ(CWindowClass::instance().getWindowClassName(), CString("Zynthar Brisal BSQ vst UIWindow"));
    EXPECT_EQ(CWindowClass::instance().getBridgeClassName(), CString("Zynthar Brisal BSQ vst Bridge"));
    // Registered again (an earlier load in the same process): counts as done.
    EXPECT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
}

TEST_F(CUIEventBridgeTest, EventsFromAnotherThreadRunOnTheOwnerThreadWhenPumped)
{
    listener->listenObject("sender", "changed", "data");
    // The thread is joined before the log is read, so an empty log below proves that the event was
    // held back and is not merely late.
    std::thread([this] {
        CAttrMap attrs = valueMap("from-away");
        EXPECT_EQ(sender->sendEvent("changed", attrs), nullptr);
        // The other thread's pump does not deliver it.
        CMessageQueue::pump();
    }).join();
    EXPECT_TRUE(eventLog().empty());
    EXPECT_EQ(bridge->queuedCount(), 1);
    CMessageQueue::pump();
    EXPECT_EQ(eventLog(), Lines{"data ui.listener sender=sender event=changed value=from-away"});
    EXPECT_EQ(bridge->queuedCount(), 0);

    // The same send on the owner thread runs at once.
    eventLog().clear();
    CAttrMap attrs = valueMap("here");
    ASSERT_EQ(sender->sendEvent("changed", attrs), nullptr);
    EXPECT_EQ(eventLog(), Lines{"data ui.listener sender=sender event=changed value=here"});
}

TEST_F(CUIEventBridgeTest, PostsToSelfWaitForThePumpAndKeepTheirOwnCopy)
{
    CAttrMap attrs = valueMap("first");
    listener->postEventToSelf("me", "data", attrs);
    // The caller's map changes after the post: the queued copy does not.
    attrs.setText("value", "changed-later");
    EXPECT_TRUE(eventLog().empty());
    CMessageQueue::pump();
    // The sender is the name passed to the post, and the event shows as a dash because a post to
    // self carries no event name.
    EXPECT_EQ(eventLog(), Lines{"data ui.listener sender=me event=- value=first"});
}

TEST_F(CUIEventBridgeTest, TwoThreadsPostTwoEventsEachDeliveredOnce)
{
    listener->listenObject("sender", "changed", "data");
    std::thread first([this] {
        CAttrMap attrs = valueMap("one");
        EXPECT_EQ(sender->sendEvent("changed", attrs), nullptr);
    });
    std::thread second([this] {
        CAttrMap attrs = valueMap("two");
        EXPECT_EQ(sender->sendEvent("changed", attrs), nullptr);
    });
    first.join();
    second.join();
    CMessageQueue::pump();
    ASSERT_EQ(eventLog().size(), 2u);
    // The two threads race, so either event may be queued first; sorting makes the comparison
    // independent of that order.
    std::sort(eventLog().begin(), eventLog().end());
    EXPECT_EQ(eventLog(), (Lines{"data ui.listener sender=sender event=changed value=one",
                                 "data ui.listener sender=sender event=changed value=two"}));
    // Numbers already delivered, or never used, do nothing.
    eventLog().clear();
    for (int32_t number : {0, 1, 2, -1})
        EXPECT_EQ(bridge->dispatchQueued(number), nullptr);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CUIEventBridgeTest, AnEmptyEventIsCarriedLikeAnyOther)
{
    CAttrMap empty;
    // The delivery address travels in the map itself: the listener's full name, its id and the
    // name of the handler to call.
    empty.setText("listener", listener->getFullName());
    empty.setInt("listener-id", listener->getListenerId());
    empty.setText("listener-proc", "plain");
    ASSERT_EQ(bridge->post(empty), nullptr);
    CMessageQueue::pump();
    EXPECT_EQ(eventLog(), Lines{"plain ui.listener"});
    // A map without a listener reaches nobody, and is no error.
    ASSERT_EQ(bridge->post(CAttrMap()), nullptr);
    CMessageQueue::pump();
    // The log was not cleared, so this is still the one line from the first post.
    EXPECT_EQ(eventLog().size(), 1u);
}

TEST_F(CUIEventBridgeTest, DeliveriesToDestroyedOrReplacedListenersAreDropped)
{
    listener->listenObject("sender", "changed", "plain");
    // The event is queued while the first listener is alive, and pumped only after another object
    // has taken its place.
    std::thread([this] { EXPECT_EQ(sender->sendEvent("changed"), nullptr); }).join();
    CObject::destroyTree(listener);
    // The replacement has the same full name as the destroyed listener, so a delivery matched by
    // name alone would wrongly reach it.
    CObject* replacement = add(ui, "listener", "test:probe");
    ASSERT_EQ(replacement->getFullName(), CString("ui.listener"));
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CUIEventBridgeTest, HandlerErrorsAreTracedAndLaterEventsStillArrive)
{
    // The capture has to exist before the pump, because the handlers run, and fail, inside that
    // call.
    CTraceCapture trace;
    CAttrMap attrs;
    listener->postEventToSelf("", "fail", attrs);
    listener->postEventToSelf("", "plain", attrs);
    CMessageQueue::pump();
    // The failing handler writes its log line before it fails, and the second event runs in spite
    // of it.
    EXPECT_EQ(eventLog(), (Lines{"fail ui.listener", "plain ui.listener"}));
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0], "Handler failed.");
    bool bridgeLine = false;
    // The search text ends at the opening bracket, so the test does not depend on what the
    // location says after it.
    for (const std::string& line : trace.lines)
        bridgeLine = bridgeLine || line.find("Sources/Core/CUIEventBridge(") != std::string::npos;
    EXPECT_TRUE(bridgeLine);
}

TEST_F(CUIEventBridgeTest, DestroyingTheBridgeDropsQueuedEventsWithoutDelivering)
{
    CAttrMap attrs;
    listener->postEventToSelf("", "plain", attrs);
    listener->postEventToSelf("", "plain", attrs);
    // The two posts are identical and still count as two: equal events are not merged.
    EXPECT_EQ(bridge->queuedCount(), 2);
    CObject::destroyTree(tree);
    tree = nullptr;
    CMessageQueue::pump();
    EXPECT_TRUE(eventLog().empty());
    // TearDown destroys the tree again, so it gets a bare new one. The other fixture pointers
    // still refer to objects of the destroyed tree and must not be used from here on.
    tree = new CObject();
    tree->initBase();
}

TEST_F(CUIEventBridgeTest, APostToAMissingWindowFailsAndKeepsNothing)
{
    // The window is gone behind the bridge's back.
    CSysWindow::destroy(bridge->getWindow());
    CAttrMap attrs;
    const Lines lines = takeLines(bridge->post(attrs));
    // The cause comes first in the error and the bridge's own location last.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Post message error 1400.");
    EXPECT_NE(lines.back().find("Sources/Core/CUIEventBridge("), std::string::npos);
    EXPECT_EQ(bridge->queuedCount(), 0);

    // A bridge that never got its window fails every post as well, rather
    // than posting to the calling thread where nothing would deliver it.
    const CString className = CUIEventBridge::windowClassName();
    // The class name is shared by all bridges. It is swapped out for this one constructor call and
    // put back at once, so that bridges made later get their windows again.
    CUIEventBridge::setWindowClassName(CString());
    CUIEventBridge windowless(ui);
    CUIEventBridge::setWindowClassName(className);
    EXPECT_EQ(windowless.getWindow(), nullptr);
    const Lines missing = takeLines(windowless.post(attrs));
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing[0], "Event bridge window does not exist.");
    EXPECT_EQ(windowless.queuedCount(), 0);

    // Events sent through it report the failure to the sender.
    listener->listenObject("sender", "changed", "plain");
    // A send on the owner thread would run at once without a post, so another thread is needed to
    // reach the failing window.
    std::thread([this] {
        const Lines sent = takeLines(sender->sendEvent("changed"));
        EXPECT_FALSE(sent.empty());
    }).join();
}

} // namespace
} // namespace zyn
