// Once a graph runs in a steady format, a host block must neither allocate
// nor free: the audio thread cannot wait on a heap lock. This program
// replaces the global operator new and delete to count what happens while a
// block runs; the other test programs keep the sanitizer's own heap checks.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Tests/Support/Audio/CAudioPassChain.h"
#include "Tests/Support/Audio/CAudioVizInstance.h"

#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zyn
