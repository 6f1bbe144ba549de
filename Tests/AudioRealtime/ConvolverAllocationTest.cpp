// A convolver runs in every block of the FIR filter: once built it must
// neither allocate nor take or give back DSP buffers, partition boundaries
// and restarts included.

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CPartitionedConvolver.h"
#include "Core/CError.h"
#include "Kernels/KernelDispatch.h"

#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zyn {
namespace {

TEST(ConvolverAllocationTest, RunningBlocksTouchesNeitherHeapNorSlots)
{
    initKernelDispatch();
    auto context = std::make_unique<COrvikContext>();
    const int32_t taps = 9000;
    const OrvikBufferRef filter = context->allocDoubles(taps);
    for (int32_t i = 0; i < taps; ++i)
        context->data(filter)[i] = std::sin(0.01 * i) / (1 + i);
    const ConvolverSegment segment{filter, taps, nullptr};
    CPartitionedConvolver* made = nullptr;
    CError* error = CPartitionedConvolver::plan(made, context.get(), 128, 1, {taps, &segment});
    ASSERT_EQ(error, nullptr);
    std::unique_ptr<CPartitionedConvolver> convolver(made);
    ASSERT_GT(convolver->stageCount(), 2);

    const int32_t block = 300; // boundaries fall anywhere in a block
    const OrvikBufferRef in = context->allocDoubles(block), out = context->allocDoubles(block);
    const int32_t inUse = context->buffersInUse();
    test::startCounting();
    for (int32_t b = 0; b < 200; ++b) {
        for (int32_t i = 0; i < block; ++i)
            context->data(in)[i] = std::sin(0.05 * (b * block + i));
        if (b == 100)
            convolver->restart();
        convolver->run(in, out, block);
    }
    test::stopCounting();
    EXPECT_EQ(test::countedNews(), 0);
    EXPECT_EQ(test::countedDeletes(), 0);
    EXPECT_EQ(context->buffersInUse(), inUse);
    CError* failure = context->takeFailure();
    EXPECT_EQ(failure, nullptr);
    delete failure;
    convolver.reset();
    for (OrvikBufferRef ref : {filter, in, out})
        context->release(ref);
}

} // namespace
} // namespace zyn
