/*
 * Checks how a stack process multiplies its inner process: one chain of copies per channel group,
 * or per channel, with as many layers in series as a parameter asks for. Each copy doubles its
 * input, so a block of ones comes out as 2 to the power of the layer count, and the output value
 * shows how many copies the audio went through. The fixture wires source, stack and sink together,
 * and run() pushes one block through them; calling process() on the stack also runs its copies.
 * Tests then change the parameter, channels or links between blocks and check which copies
 * survive, using serial numbers and the count of live copies.
 */
#include "Audio/CAudioProcessStack.h"

#include "Tests/Audio/CAudioContainerTestSupport.h"

#include <limits>

namespace zyn {
namespace {

using test::CTestInner;
using test::CTestSink;
using test::CTestSource;

struct LayerCase
{
    double value;
    int32_t layers;
};

class LayerCountTest : public ::testing::TestWithParam<LayerCase>
{
};

TEST_P(LayerCountTest, ValueIsRoundedAndBounded)
{
    EXPECT_EQ(CAudioProcessStack::layerCount(GetParam().value), GetParam().layers);
}

// Halves round up, negative values give 0 and values that are too large stop at kMaxLayers. NaN
// gives one layer, not zero.
INSTANTIATE_TEST_SUITE_P(Table, LayerCountTest,
                         ::testing::Values(LayerCase{2.5, 3}, LayerCase{2.49, 2}, LayerCase{0, 0},
                                           LayerCase{0.49, 0}, LayerCase{-3, 0}, LayerCase{-1e300, 0},
                                           LayerCase{std::numeric_limits<double>::quiet_NaN(), 1},
                                           LayerCase{1e300, CAudioProcessStack::kMaxLayers},
                                           LayerCase{std::numeric_limits<double>::infinity(),
                                                     CAudioProcessStack::kMaxLayers}));

// "plugin.c.layers" (default 2) described before the container binds it; a
// source at 48000 Hz with channels 0 and 1 in group 0 and channel 2 in
// group 1 feeds it; the copies double what they read.
class StackTest : public test::CContainerFixture
{
protected:
    // The parameter has to be described and dispatched before build() makes the container, which
    // looks it up when it binds.
    void SetUp() override
    {
        CContainerFixture::SetUp();
        layers = described("plugin.c.layers", realInfo("layers", "2"));
        collector->dispatchEvents(0.0);
        source = make<CTestSource>("src");
        sink = make<CTestSink>("sink");
        source->setOutputRate(48000.0);
        setChannels({{0, 0}, {1, 0}, {2, 1}});
    }

    void setChannels(std::vector<std::pair<int32_t, int32_t>> channels)
    {
        // Replaces the whole channel set. The group is passed as the channel's id, and the queues
        // are reopened so the next emit() can publish on the new channels.
        source->clearOutputs();
        for (auto [channel, group] : channels)
            source->addOutputChannel(channel, group, 0);
        source->openOutputQueues();
    }

    CAudioProcessStack* build(const char* defName)
    {
        CAudioProcessStack* stack = nullptr;
        // makeContainer() reports failure as text, so an empty string means success. Both links
        // use port 0.
        EXPECT_EQ(makeContainer(stack, defName), "");
        link(source, stack);
        link(stack, sink);
        return stack;
    }

    // Runs a block of ones; the last value of every channel the sink has.
    std::vector<double> run(CAudioProcessStack* stack, int32_t frames = 64)
    {
        // The sink's received vectors grow from run to run and are not cut back when channels
        // leave, so the result can have more entries than the stack has channels now. -1.0 stands
        // for a channel that received nothing.
        source->emitConstant(frames, 1.0);
        stack->process();
        sink->process();
        std::vector<double> last;
        for (const std::vector<double>& channel : sink->received)
            last.push_back(channel.empty() ? -1.0 : channel.back());
        return last;
    }

    // Turns a frame position of the 48000 Hz source into the 44100 Hz frames that parameter times
    // are given in: frame 64 becomes 58.8.
    double frameTime(double frame) const { return frame * 44100.0 / 48000.0; }

    static const CTestInner* copy(const CAudioProcessStack::GroupEntry* entry, int32_t layer, int32_t local)
    {
        // Layers come first, then the copy's position within the layer. The result is null if the
        // process there is not a CTestInner.
        return dynamic_cast<const CTestInner*>((*entry->layers[layer])[local]->process.get());
    }

    // "stack index/element index" of every copy in run order.
    static std::vector<std::string> runOrder(const CAudioProcessStack* stack)
    {
        std::vector<std::string> order;
        for (const CAudioProcessBase* p : stack->runList()) {
            const auto* inner = dynamic_cast<const CTestInner*>(p);
            order.push_back(std::to_string(inner->group()) + "/" + std::to_string(inner->element()));
        }
        return order;
    }

    CAudioParam* layers = nullptr;
    CTestSource* source = nullptr;
    CTestSink* sink = nullptr;
};

TEST_F(StackTest, WithoutStackParameterEveryGroupGetsOneCopy)
{
    CAudioProcessStack* stack = build("stackPlain");
    EXPECT_EQ(run(stack), (std::vector<double>{2, 2, 2}));
    ASSERT_EQ(stack->entryCount(), 2);
    EXPECT_EQ(stack->entry(0)->group, 0);
    EXPECT_EQ(stack->entry(1)->group, 1);
    EXPECT_EQ(stack->groupPosition(1), 1);
    EXPECT_EQ(stack->groupPosition(2), -1);
    EXPECT_EQ(runOrder(stack), (std::vector<std::string>{"0/0", "1/0"}));
    EXPECT_TRUE(copy(stack->entry(0), 0, 0)->insideStack());
    EXPECT_EQ(copy(stack->entry(0), 0, 0)->name(), CString("plugin.c"));
    // There is one feed per input channel, 3, but one output source per group's copy, 2, because
    // the copy of group 0 handles both of its channels.
    EXPECT_EQ(stack->feedCount(), 3);
    EXPECT_EQ(stack->outputLinks().sourceCount(), 2);
}

TEST_F(StackTest, ChannelStackMakesACopyPerChannelInEveryLayer)
{
    CAudioProcessStack* stack = build("channelStack");
    EXPECT_EQ(run(stack), (std::vector<double>{4, 4, 4}));
    ASSERT_EQ(stack->entryCount(), 2);
    // Group 0 has two channels and group 1 has one. With the default two layers that makes 2 * 2 +
    // 1 * 2 = 6 copies, and 1 becomes 4 on each channel. A layer runs completely before the next
    // one, which reads its output, and the three copies of the last layers feed the output.
    EXPECT_EQ(stack->entry(0)->localCount, 2);
    EXPECT_EQ(stack->entry(1)->localCount, 1);
    EXPECT_EQ(runOrder(stack), (std::vector<std::string>{"0/0", "0/0", "0/1", "0/1", "1/0", "1/1"}));
    EXPECT_EQ(stack->outputLinks().sourceCount(), 3);
}

TEST_F(StackTest, LayersFollowTheParameterKeepingTheCopiesStillWanted)
{
    CAudioProcessStack* stack = build("stack");
    setValues(layers, {3});
    // Group 1 is not the container's group: it keeps the default, 2.
    EXPECT_EQ(run(stack), (std::vector<double>{8, 8, 4}));
    // Serial numbers identify the copies themselves, so a later comparison can tell a copy that
    // was kept from one that was made again.
    const int32_t first = copy(stack->entry(0), 0, 0)->serial;
    const int32_t second = copy(stack->entry(0), 1, 0)->serial;
    EXPECT_EQ(runOrder(stack), (std::vector<std::string>{"0/2", "0/3", "0/4", "1/2", "1/3"}));

    // The change is timed to the start of the second block, since the first run used 64 frames.
    // Lowering 3 layers to 1 drops copies from the end, so the first one survives: 1 copy in group
    // 0 and 2 in group 1 leave 3 alive.
    setValues(layers, {1}, frameTime(64));
    EXPECT_EQ(run(stack), (std::vector<double>{2, 2, 4}));
    EXPECT_EQ(stack->entry(0)->layers.count(), 1);
    EXPECT_EQ(copy(stack->entry(0), 0, 0)->serial, first);
    EXPECT_EQ(CTestInner::live, 3);

    // 2.5 rounds to 3 layers. The first copy is still the old one, while the second is new and has
    // a higher serial, because dropped copies are not brought back.
    setValues(layers, {2.5}, frameTime(128));
    EXPECT_EQ(run(stack), (std::vector<double>{8, 8, 4}));
    EXPECT_EQ(copy(stack->entry(0), 0, 0)->serial, first);
    EXPECT_GT(copy(stack->entry(0), 1, 0)->serial, second);
    EXPECT_EQ(runOrder(stack), (std::vector<std::string>{"0/2", "0/3", "0/4", "1/2", "1/3"}));
}

TEST_F(StackTest, NoLayersLeaveTheGroupUnfedAndNoCopiesPassTheInputThrough)
{
    CAudioProcessStack* stack = build("stack");
    setValues(layers, {0});
    // Group 0 has no copies: its channels reach nobody.
    EXPECT_EQ(run(stack), (std::vector<double>{4}));
    // Only channel 2 in group 1 is still fed. It passes two default layers and reads 4.
    EXPECT_EQ(stack->feedCount(), 1);

    CAudioProcessStack* whole = nullptr;
    ASSERT_EQ(makeContainer(whole, "stackGroup0", 0, "plugin.c"), "");
    auto* sink2 = make<CTestSink>("sink2");
    link(source, whole);
    link(whole, sink2);
    // The source now feeds both stacks, so one emitted block reaches each of them.
    source->emitConstant(64, 1.0);
    stack->process();
    whole->process();
    sink2->process();
    // Every group reads group 0's value: no copy anywhere.
    EXPECT_EQ(whole->runList().count(), 0);
    EXPECT_EQ(whole->outputLinks().sourceCount(), 0);
    ASSERT_EQ(sink2->received.size(), 3u);
    for (const std::vector<double>& channel : sink2->received)
        EXPECT_EQ(channel.back(), 1.0);
}

TEST_F(StackTest, ChannelsAndGroupsLeavingTakeTheirCopiesWithThem)
{
    CAudioProcessStack* stack = build("channelStack");
    run(stack);
    // This is the copy of channel 1, at position 1 of the first layer.
    const int32_t kept = copy(stack->entry(0), 0, 1)->serial;
    EXPECT_EQ(CTestInner::live, 6);

    // Channel 0 leaves and its copies go with it. The copy of channel 1 moves from position 1 to 0
    // without being made again, both lookup tables follow, and two channels * two layers leave 4
    // copies alive.
    setChannels({{1, 0}, {2, 1}});
    EXPECT_EQ(run(stack).size(), 3u);
    const CAudioProcessStack::GroupEntry* entry = stack->entry(0);
    EXPECT_EQ(entry->localCount, 1);
    EXPECT_EQ(entry->channelToCopy[1], 0);
    EXPECT_EQ(entry->copyToChannel[0], 1);
    EXPECT_EQ(copy(entry, 0, 0)->serial, kept);
    EXPECT_EQ(CTestInner::live, 4);

    setChannels({{1, 0}});
    run(stack);
    EXPECT_EQ(stack->entryCount(), 1);
    EXPECT_EQ(stack->groupPosition(1), -1);
    EXPECT_EQ(CTestInner::live, 2);
    EXPECT_EQ(stack->outputLinks().sourceCount(), 1);

    // A new group is appended after the old one and runs after it.
    setChannels({{1, 0}, {3, 2}});
    run(stack);
    EXPECT_EQ(runOrder(stack), (std::vector<std::string>{"0/0", "0/1", "2/0", "2/1"}));
    EXPECT_EQ(sink->received.back().back(), 4.0);
}

TEST_F(StackTest, PortGoingAwayTakesTheCopiesOfItsChannels)
{
    CAudioProcessStack* stack = build("channelStack");
    auto* side = make<CTestSource>("side");
    side->setOutputRate(48000.0);
    side->addOutputChannel(5, 0, 0);
    // Port 1 brings a third channel into group 0, giving (3 + 1) * 2 = 8 copies. It needs a block
    // of its own before run(), or the stack would wait for that port.
    link(side, stack, 1);
    side->emitConstant(64, 1.0);
    run(stack);
    ASSERT_EQ(stack->entryCount(), 2);
    EXPECT_EQ(stack->entry(0)->records.count(), 2);
    EXPECT_EQ(stack->entry(0)->localCount, 3);
    EXPECT_EQ(CTestInner::live, 8);

    // Taking away the port's last link removes the port, its record in the group and the two
    // copies made for channel 5. The copies for port 0 stay and 6 remain alive.
    side->removeLink(stack, 1, 0);
    EXPECT_EQ(run(stack), (std::vector<double>{4, 4, 4}));
    EXPECT_EQ(stack->findPort(1), nullptr);
    EXPECT_EQ(stack->entry(0)->records.count(), 1);
    EXPECT_EQ(stack->entry(0)->localCount, 2);
    EXPECT_EQ(stack->entry(0)->totalReferences, 2);
    EXPECT_EQ(CTestInner::live, 6);
}

} // namespace
} // namespace zyn
