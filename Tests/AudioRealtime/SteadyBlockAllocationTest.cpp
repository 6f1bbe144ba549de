// Once a graph runs in a steady format, a host block must neither allocate
// nor free: the audio thread cannot wait on a heap lock. This program
// replaces the global operator new and delete to count what happens while a
// block runs; the other test programs keep the sanitizer's own heap checks.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Support/Instance/CAudioInterfaceInstance.h"
#include "Tests/Support/Audio/CAudioPassChain.h"
#include "Tests/Support/Audio/CAudioVizInstance.h"

#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/Core/CSignalTick.h"

#include <gtest/gtest.h>

#include <thread>

namespace zyn {
namespace {

using test::countedDeletes;
using test::countedNews;
using test::startCounting;
using test::stopCounting;

TEST(SteadyBlockAllocationTest, ContainerChainRunsBlocksWithoutTouchingTheHeap)
{
    // The counting itself must see the heap, or a zero below proves nothing.
    startCounting();
    int* volatile probe = new int(1);
    delete probe;
    stopCounting();
    ASSERT_EQ(countedNews(), 1);
    ASSERT_EQ(countedDeletes(), 1);

    test::CAudioPassChain chain;
    ASSERT_TRUE(chain.build(8));
    const int64_t before = chain.framesReceived();
    startCounting();
    for (int32_t i = 0; i < 100; ++i)
        chain.block();
    stopCounting();
    EXPECT_EQ(countedNews(), 0);
    EXPECT_EQ(countedDeletes(), 0);
    EXPECT_EQ(chain.framesReceived() - before, 100 * test::CAudioPassChain::kFrames);
}

// The visualisation collector runs at the start of every host call. With
// nobody listening (the shipped state), with listeners whose counts do not
// change, and with a claimed export slot and nothing pending, a call touches
// no heap.
TEST(SteadyBlockAllocationTest, VisualisationBlocksWithNothingPendingLeaveTheHeapAlone)
{
    CObject* shared = nullptr;
    ASSERT_EQ(test::loadVizShared(shared), nullptr);
    CObject* roots[2] = {};
    CAudioVizCollector* shipped = nullptr;
    CAudioVizCollector* exporting = nullptr;
    ASSERT_EQ(test::makeVizInstance("plugin", roots[0], shipped), nullptr);
    ASSERT_EQ(test::makeVizInstance("plugin-export", roots[1], exporting), nullptr);
    ASSERT_NE(shipped, nullptr);
    ASSERT_NE(exporting, nullptr);

    const auto countBlocks = [](CAudioVizCollector* viz) {
        startCounting();
        for (int32_t i = 0; i < 100; ++i)
            viz->processBlock();
        stopCounting();
        EXPECT_EQ(countedNews(), 0);
        EXPECT_EQ(countedDeletes(), 0);
    };
    countBlocks(shipped);
    shipped->addSourceRef(shipped->acquireSource("spectrum"));
    shipped->processBlock();
    countBlocks(shipped);
    ASSERT_EQ(shipped->findSource("spectrum")->listenerCount, 1);

    // Group 0 published in slot 47, with a listener counted.
    CAudioParamCollector* params = dynamic_cast<CAudioParamCollector*>(roots[1]->findObject("plugin.param-collector"));
    ASSERT_NE(params, nullptr);
    auto* slotsDef = dynamic_cast<CAudioParamDef*>(shared->findObject("audio.vizfix.export-slots"));
    ASSERT_NE(slotsDef, nullptr);
    CAudioParam* slots = params->getParam("plugin.modMain.io-params.export-slots");
    slots->setInfo(slotsDef->info(), nullptr, CAudioParamChangeContext());
    const double value = 48.0;
    CAudioParamChange change;
    change.elementCount = 1;
    change.layout = slots->info().layout();
    change.values = &value;
    slots->setValues(change, nullptr, CAudioParamChangeContext());
    ASSERT_TRUE(exporting->addSlotListener(47, "meter"));
    exporting->processBlock();
    ASSERT_NE(exporting->groupSlotRecord(0), nullptr);
    ASSERT_EQ(exporting->findSource("meter")->listenerCount, 1);
    countBlocks(exporting);

    for (CObject* root : roots)
        CObject::destroyTree(root);
    test::destroyVizShared(shared);
}

// An editor control following the band gains: counts what reaches it.
class CCountingParamListener : public CParamInterfaceParamListener
{
public:
    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override { return info.load(in); }
    void paramValues(const CAudioParamChange&) override { ++changes; }
    CAudioParamInfo info;
    int changes = 0;
};

// The host automates a parameter an open editor listens to, on its audio
// thread: inside the central setter the parameter's listeners are told, and
// the interface's listener writes "update-param" into a pooled block and
// queues it at the editor's connector. That notification takes no heap. (The
// setter's own parameter event is the parameters' business.) The editor's
// thread runs the updates at its event bridge's next tick.
TEST(SteadyBlockAllocationTest, AListenedHostAutomationReachesTheEditorsQueueWithoutTouchingTheHeap)
{
    test::CAudioInterfaceInstance instance;
    ASSERT_EQ(instance.open(), nullptr);
    ASSERT_EQ(instance.openEditor(), nullptr);
    ASSERT_NE(instance.band, nullptr);
    CCountingParamListener listener;
    instance.client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
    ASSERT_TRUE(listener.info.isValid());
    listener.changes = 0;
    CAudioParam* gains = instance.band->param();
    CAudioParamCollector* collector = instance.collector;

    constexpr int32_t kRounds = 100;
    long news = -1;
    long deletes = -1;
    std::thread audio([&] {
        // What the setter tells the listeners of a host write of element 0.
        double value = 0.5;
        CAudioParamChange change;
        change.elementCount = 1;
        change.source = instance.band;
        change.layout = gains->info().layout();
        change.values = &value;
        CAudioParamChangeNotification n;
        n.originator = instance.band;
        n.channelKey = collector->channelKey(gains);
        n.parameter = gains;
        n.change = &change;
        const auto notifyOnce = [&](int32_t i) {
            value = (i & 1) ? 0.25 : 0.75;
            CAudioParamLockScope scope(nullptr, gains->lock());
            n.scope = &scope;
            collector->notify(&n);
        };
        // Warm: the message pools.
        for (int32_t i = 0; i < 4; ++i)
            notifyOnce(i);
        startCounting();
        for (int32_t i = 0; i < kRounds; ++i)
            notifyOnce(i);
        stopCounting();
        news = countedNews();
        deletes = countedDeletes();
    });
    audio.join();
    EXPECT_EQ(news, 0);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(instance.connector->queuedCount(), kRounds + 4);
    test::pumpSignalTick();
    EXPECT_EQ(listener.changes, kRounds + 4);
    instance.close();
}

} // namespace
} // namespace zyn
