/*
 * Follows an event from the sender through the notify server to its listeners. The nearest thread
 * owner above a listener decides the route: the handler runs at once if the sending thread is the
 * owner's, the event is posted to the owner's bridge if it is not, and without an owner nothing
 * happens. The tests read the shared log and the posted maps to check order, replacement,
 * withdrawal during a send and error handling. The last test takes the receiving side, where a
 * bridge finds the listener again from a posted map.
 */
#include "Core/CStdEventBridge.h"

#include "Tests/Core/CEventTestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <thread>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the fixture; it gives these tests their own suite name.
class CNotifyServerTest : public CEventTreeFixture
{
};

TEST_F(CNotifyServerTest, DirectListenersRunBeforeTheSendReturnsWithSenderAndEventName)
{
    CProbe* a = probe(here, "a");
    // The arguments are the sender's name, the event and the name of the handler to run.
    a->listenObject("sender", "changed", "data");
    CAttrMap attrs;
    // The caller's own attributes travel along with those the server adds, so the handler sees
    // this value too.
    attrs.setText("value", "7");
    ASSERT_EQ(sender->sendEvent("changed", attrs), nullptr);
    EXPECT_EQ(eventLog(), Lines{"data here.a sender=sender event=changed value=7"});
    // The map comes back with what the server wrote.
    EXPECT_EQ(CProbe::text(attrs, "sender"), "sender");
    EXPECT_EQ(CProbe::text(attrs, "event-name"), "changed");

    // Events nobody listens to, and other senders' events, reach nobody.
    eventLog().clear();
    EXPECT_EQ(sender->sendEvent("unheard"), nullptr);
    EXPECT_EQ(here->sendEvent("changed"), nullptr);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CNotifyServerTest, ListenersWithoutThreadOwnerReceiveNothing)
{
    // Neither this object nor the root above it is bound to a thread, so the search for an owner
    // finds none and the event is dropped without an error.
    CObject* unbound = add(tree, "audio");
    CProbe* a = probe(unbound, "a");
    a->listenObject("sender", "changed", "plain");
    EXPECT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_TRUE(eventLog().empty());
    EXPECT_TRUE(hereBridge.posted.empty());
    EXPECT_TRUE(awayBridge.posted.empty());
}

TEST_F(CNotifyServerTest, BridgedListenersArePostedBeforeAnyDirectHandlerRuns)
{
    // Several of each, so that address order cannot put every post first.
    for (const char* name : {"d1", "d2", "d3"})
        probe(here, name)->listenObject("sender", "changed", "plain");
    for (const char* name : {"b1", "b2", "b3"})
        probe(away, name)->listenObject("sender", "changed", "data");
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    ASSERT_EQ(eventLog().size(), 6u);
    // Within each group the order is left open, so just the prefix is compared.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(eventLog()[i].rfind("post away.b", 0), 0u) << eventLog()[i];
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ(eventLog()[i].rfind("plain here.d", 0), 0u) << eventLog()[i];

    ASSERT_EQ(awayBridge.posted.size(), 3u);
    // Any of the three listeners may have been posted first, so the test takes the name from the
    // map and looks that object up.
    CAttrMap& posted = awayBridge.posted[0];
    const std::string listener = CProbe::text(posted, "listener");
    CObject* target = tree->findObject(CString(listener.c_str()));
    ASSERT_NE(target, nullptr);
    // The id goes along with the name so that the receiver can tell this object from a later one
    // of the same name.
    EXPECT_EQ(posted.find("listener-id")->value.toInt(), target->getListenerId());
    // The handler travels by name; the receiving bridge looks it up when it delivers.
    EXPECT_EQ(CProbe::text(posted, "listener-proc"), "data");
    EXPECT_EQ(CProbe::text(posted, "sender"), "sender");
    EXPECT_EQ(CProbe::text(posted, "event-name"), "changed");
}

TEST_F(CNotifyServerTest, SendByServerIdIsAlwaysBridged)
{
    CProbe* a = probe(here, "a");
    a->listenObject("sender", "changed", "plain");
    CAttrMap attrs;
    // The calling thread owns the listener, so sendEvent() would run the handler directly here. By
    // server id the event is posted all the same.
    ASSERT_EQ(CNotifyServer::sendEventById(tree->getNotifyServerId(), "sender", "changed", attrs), nullptr);
    EXPECT_EQ(eventLog(), Lines{"post here.a"});
    // A server that is gone, or never was, takes nothing.
    EXPECT_EQ(CNotifyServer::sendEventById(-5, "sender", "changed", attrs), nullptr);
    EXPECT_EQ(hereBridge.posted.size(), 1u);
}

TEST_F(CNotifyServerTest, ListeningAgainReplacesTheHandlerAndUnlistenStopsIt)
{
    CProbe* a = probe(here, "a");
    a->listenObject("sender", "changed", "plain");
    // Same listener, sender and event, so the second call takes the place of the first. If both
    // were kept, "plain" would be logged as well.
    a->listenObject("sender", "changed", "other");
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_EQ(eventLog(), Lines{"other here.a"});

    // A pair never subscribed changes nothing.
    a->unlistenObject("sender", "elsewhere");
    a->unlistenObject("nobody", "changed");
    eventLog().clear();
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_EQ(eventLog(), Lines{"other here.a"});

    a->unlistenObject("sender", "changed");
    eventLog().clear();
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CNotifyServerTest, AListenerRemovedDuringASendIsNotCalledLaterInIt)
{
    // Whichever runs first withdraws the other: exactly one runs.
    CProbe* a = probe(here, "a");
    CProbe* b = probe(here, "b");
    // Each probe withdraws the other. The order of calls is not fixed, so the test counts the
    // lines instead of naming the one that ran.
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
        self->peer = other;
        self->peerSender = "sender";
        self->peerEvent = "changed";
        self->listenObject("sender", "changed", "unlisten-other");
    }
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_EQ(eventLog().size(), 1u);

    // Listeners that each withdraw themselves all run once and never again:
    // a withdrawal must not skip the next listener of the same send.
    eventLog().clear();
    for (const char* name : {"c", "d", "e"}) {
        CProbe* self = probe(here, name);
        // As its own peer, the probe removes the subscription that is being served at that moment.
        self->peer = self;
        self->peerSender = "sender";
        self->peerEvent = "again";
        self->listenObject("sender", "again", "unlisten-other");
    }
    ASSERT_EQ(sender->sendEvent("again"), nullptr);
    // Adds no line, because all three withdrew during the first send.
    ASSERT_EQ(sender->sendEvent("again"), nullptr);
    Lines ran = eventLog();
    // Sorted because the listeners are not called in the order of their names.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (Lines{"unlisten here.c", "unlisten here.d", "unlisten here.e"}));
}

TEST_F(CNotifyServerTest, AFailingHandlerEndsTheSend)
{
    // Both listeners fail, so a single log line proves that the send stopped, whichever of them
    // came first.
    probe(here, "a")->listenObject("sender", "changed", "fail");
    probe(here, "b")->listenObject("sender", "changed", "fail");
    CError* error = sender->sendEvent("changed");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(eventLog().size(), 1u);
    const Lines lines = takeLines(error);
    // The error gains lines on its way out: the handler's message comes first, and the server's
    // and the sending object's locations come last. The test looks at both ends and leaves the
    // number of lines between them open. The last line also names the sender.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Handler failed.");
    EXPECT_NE(lines[lines.size() - 2].find("Sources/Core/CNotifyServer("), std::string::npos);
    EXPECT_NE(lines.back().find("Sources/Core/CObjectEvents("), std::string::npos);
    EXPECT_NE(lines.back().find(" // sender"), std::string::npos);

    // The event lock was left: another thread's send gets through (and,
    // being off the owner thread, posts both, in the listeners' address
    // order, which the heap decides).
    eventLog().clear();
    // If the failed send still held the lock, this thread would wait for it and join() would not
    // return. join() also makes the log complete before it is read. Nothing fails this time, since
    // the handlers are posted and not run.
    std::thread([this] { delete sender->sendEvent("changed"); }).join();
    Lines posted = eventLog();
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (Lines{"post here.a", "post here.b"}));
}

TEST_F(CNotifyServerTest, AFailedPostEndsTheSend)
{
    probe(away, "a")->listenObject("sender", "changed", "plain");
    // The bridge records the post and then returns an error, which has to come back to the sender
    // like a handler's error.
    awayBridge.failWith = true;
    const Lines lines = takeLines(sender->sendEvent("changed"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Post failed.");
}

TEST_F(CNotifyServerTest, UnknownHandlerNamesAreTracedAndNotRegistered)
{
    // Must exist before the calls below, as it collects the lines they trace.
    CTraceCapture trace;
    CProbe* a = probe(here, "a");
    a->listenObject("sender", "changed", "nope");
    // The root has no name to report, so its line ends without the " // here.a" part that the
    // probe's line has.
    tree->listenObject("sender", "changed", "nope");
    EXPECT_EQ(trace.lines, (Lines{"Event handler 'nope' not found in listenObject(). // here.a",
                                  "Event handler 'nope' not found in listenObject()."}));
    // The unknown handler left no subscription behind, so the send succeeds and reaches nobody.
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CNotifyServerTest, DestroyingAListenerWithdrawsItsSubscriptions)
{
    CProbe* a = probe(here, "a");
    a->listenObject("sender", "changed", "plain");
    // Just the probe goes; the tree and its server stay. A subscription left behind would make the
    // next send use a destroyed object.
    CObject::destroyTree(a);
    ASSERT_EQ(sender->sendEvent("changed"), nullptr);
    EXPECT_TRUE(eventLog().empty());
}

TEST_F(CNotifyServerTest, PostToSelfGoesThroughTheBridgeEvenOnTheOwnerThread)
{
    CProbe* a = probe(here, "a");
    CAttrMap attrs;
    // The arguments are a sender's name, the handler and the attributes. No event is named, so
    // "event-name" is missing from the posted map and reads as "-".
    a->postEventToSelf("someone", "plain", attrs);
    EXPECT_EQ(eventLog(), Lines{"post here.a"});
    ASSERT_EQ(hereBridge.posted.size(), 1u);
    CAttrMap& posted = hereBridge.posted[0];
    EXPECT_EQ(CProbe::text(posted, "sender"), "someone");
    EXPECT_EQ(CProbe::text(posted, "listener-proc"), "plain");
    EXPECT_EQ(CProbe::text(posted, "event-name"), "-");
    EXPECT_EQ(posted.find("listener-id")->value.toInt(), a->getListenerId());

    // Without a thread owner nothing is posted; a failed post is traced.
    CProbe* unbound = probe(add(tree, "audio"), "x");
    CTraceCapture trace;
    unbound->postEventToSelf("", "plain", attrs);
    hereBridge.failWith = true;
    // postEventToSelf() hands no error back to its caller, so a failed post can be seen just in
    // the trace.
    a->postEventToSelf("", "plain", attrs);
    // One line is from the first post and one from the failed post, which the bridge logs before
    // it fails. The unbound probe adds none.
    EXPECT_EQ(eventLog(), (Lines{"post here.a", "post here.a"}));
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0], "Post failed.");
}

// Delivery at the receiving end: the listener is found again by name and id.
TEST_F(CNotifyServerTest, StdEventBridgeDeliversOnlyToTheObjectThatListened)
{
    // This class is a tree object and an event bridge in one, as the cast below confirms.
    CObject* ui = add(tree, "ui", "ui:ui-event-bridge");
    auto* bridge = dynamic_cast<CStdEventBridge*>(ui);
    ASSERT_NE(bridge, nullptr);
    uint32_t ownerThread = 0;
    CObjectEventBridge* ownerBridge = nullptr;
    CProbe* a = probe(ui, "a");
    // The search upwards from the probe stops at its parent, which is bound to the current thread
    // although the test set no binding.
    EXPECT_EQ(a->findThreadOwner(ownerThread, ownerBridge), ui);
    EXPECT_EQ(ownerThread, CThread::currentId());
    EXPECT_NE(ownerBridge, nullptr);

    // Filled by hand with the keys that a posted map carries. Sender and event name are left out,
    // so the handler logs "-" for both.
    CAttrMap event;
    event.setText("listener", a->getFullName());
    event.setInt("listener-id", a->getListenerId());
    event.setText("listener-proc", "data");
    event.setText("value", "1");
    ASSERT_EQ(bridge->deliver(event), nullptr);
    EXPECT_EQ(eventLog(), Lines{"data ui.a sender=- event=- value=1"});

    // Replaced by another object of the same name, then gone: dropped.
    CObject::destroyTree(a);
    // The new probe has the old full name, but the event still carries the id of the destroyed
    // one. A lookup by name alone would call the wrong object; the id makes the bridge drop the
    // event without an error.
    CProbe* replacement = probe(ui, "a");
    ASSERT_EQ(replacement->getFullName(), CString("ui.a"));
    ASSERT_EQ(bridge->deliver(event), nullptr);
    CObject::destroyTree(replacement);
    ASSERT_EQ(bridge->deliver(event), nullptr);
    // Still the one line from the first delivery, so neither of the later two reached a handler.
    EXPECT_EQ(eventLog().size(), 1u);

    // A handler the class lacks is an error naming it.
    CProbe* b = probe(ui, "b");
    event.setText("listener", b->getFullName());
    event.setInt("listener-id", b->getListenerId());
    event.setText("listener-proc", "missing");
    // A listener that is gone is dropped quietly, but a living one without the named handler gives
    // an error. Its last line ends with the name of the bridge, "ui", not that of the listener.
    const Lines lines = takeLines(bridge->deliver(event));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unknown event 'missing'.");
    EXPECT_NE(lines.back().find(" // ui"), std::string::npos);
}

} // namespace
} // namespace zyn
