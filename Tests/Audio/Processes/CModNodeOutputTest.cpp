#include "Audio/Processes/CModNode.h"
#include "Audio/Processes/CModOutput.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

namespace zyn {
namespace {

using test::CTestSink;
using test::ModuleFixture;

// A node hands the same buffers to every outgoing link, channel indexes and
// groups unchanged, with no sample work.
TEST_F(ModuleFixture, NodeFansOutItsInput)
{
    makeSource({2, 5});
    auto* node = add<CModNode>("node");
    close();
    CTestSink second(ctx.get(), "second");
    EXPECT_EQ(takeMessage(node->addLink(&second, 0, 0)), "");
    run(128, [](int32_t c, int64_t f) { return c * 100.0 + double(f); });
    second.process();
    EXPECT_EQ(node->channelCount(), 2);
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(out(c), second.received[size_t(c)]);
        EXPECT_EQ(out(c)[7], c * 100.0 + 7);
    }
    EXPECT_EQ(sink->ids, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(second.ids, sink->ids);
    node->disconnect();
}

// The output module reports its input latency to the instance at every
// input format change; its own process step takes nothing.
TEST_F(ModuleFixture, OutputReportsTheInputLatency)
{
    makeSource({0, 0});
    source->clearOutputs();
    source->addOutputChannel(0, 0, 37);
    source->addOutputChannel(1, 0, 12);
    auto* output = add<CModOutput>("output");
    auto drain = [&] {
        output->process();
        while (output->prepareRun())
            if (output->finishRun())
                break;
    };
    runConstant(64, 1.0);
    EXPECT_EQ(env->latency, 0);
    drain();
    EXPECT_EQ(env->latency, 37);

    source->clearOutputs();
    source->addOutputChannel(0, 0, 400);
    source->openOutputQueues();
    runConstant(64, 1.0);
    drain();
    EXPECT_EQ(env->latency, 400);
    EXPECT_EQ(output->refusedBuffers(), 0);
}

} // namespace
} // namespace zyn
