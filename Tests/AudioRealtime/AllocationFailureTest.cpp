// Memory can run out while the audio thread designs a filter: each step then
// gives no filter (the module passes audio through), never a crash, and
// leaves nothing half built behind. Every allocation of a step is made to
// fail in turn, from the first to the one after the last.

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CAudioFilterFIRSplineGen.h"
#include "Audio/Filters/CAudioFilterGenOutput.h"
#include "Audio/Filters/CPartitionedConvolver.h"
#include "Audio/Filters/FirDesign.h"
#include "Core/CError.h"
#include "Kernels/KernelDispatch.h"

#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace zyn {
namespace {

constexpr long kMaxSteps = 2000;

TEST(AllocationFailureTest, PlanBuildsThatRunOutOfMemoryGiveNoPlan)
{
    long step = 0;
    for (; step < kMaxSteps; ++step) {
        test::failAllocationsAfter(step);
        CFirDesignPlanRef plan = getFirDesignPlan(44100.0, 333.3, 32, 25.0, 18000.0);
        test::failAllocationsAfter(-1);
        if (plan) {
            std::vector<double> m(32, 1.0), out(size_t(plan->tapCount()));
            EXPECT_TRUE(plan->design(m.data(), out.data(), true, 0));
            break;
        }
    }
    EXPECT_GT(step, 0);
    EXPECT_LT(step, kMaxSteps);
}

TEST(AllocationFailureTest, GeneratorThatRunsOutOfMemoryGivesNoRecord)
{
    CStringMap<int32_t> names;
    const char* inputNames[] = {"length", "minphase", "minfreq", "maxfreq", "precision", "point-count",
                                "element-size", "element-count"};
    const double values[] = {0.0071, 1.0, 30.0, 16000.0, 48.0, 16.0, 1.0, 16.0};
    for (int32_t i = 0; i < 8; ++i)
        names.findOrInsert(CString(inputNames[i]))->value = i;
    std::vector<double> gains(16, 1.5);
    long step = 0;
    for (; step < kMaxSteps; ++step) {
        auto context = std::make_unique<COrvikContext>();
        CAudioFilterFIRSplineGen generator;
        CAudioFilterGenOutput output;
        test::failAllocationsAfter(step);
        generator.generate(output, 48000.0, values, 8, names, context.get(), gains.data(), 16);
        test::failAllocationsAfter(-1);
        if (output.records().count() == 1) {
            for (double v : output.records()[0]->coefs())
                ASSERT_TRUE(std::isfinite(v));
            break;
        }
        EXPECT_EQ(output.records().count(), 0);
        EXPECT_EQ(output.latency(), 0);
    }
    EXPECT_GT(step, 0);
    EXPECT_LT(step, kMaxSteps);
}

TEST(AllocationFailureTest, ConvolverThatRunsOutOfMemoryIsNotBuiltAndReturnsItsBuffers)
{
    initKernelDispatch();
    auto context = std::make_unique<COrvikContext>();
    const int32_t taps = 5000;
    const OrvikBufferRef filter = context->allocDoubles(taps);
    for (int32_t i = 0; i < taps; ++i)
        context->data(filter)[i] = 1.0 / (1 + i);
    const ConvolverSegment segment{filter, taps, nullptr};
    const int32_t inUse = context->buffersInUse();
    long step = 0;
    for (; step < kMaxSteps; ++step) {
        CPartitionedConvolver* made = nullptr;
        CError* error = nullptr;
        bool threw = false;
        test::failAllocationsAfter(step);
        try {
            error = CPartitionedConvolver::plan(made, context.get(), 128, 1, {taps, &segment});
        } catch (const std::bad_alloc&) {
            // The framework's texts throw when even the error's message
            // cannot be had; the convolver itself throws nothing.
            threw = true;
        }
        test::failAllocationsAfter(-1);
        std::unique_ptr<CPartitionedConvolver> convolver(made);
        if (!error && !threw) {
            ASSERT_NE(made, nullptr);
            break;
        }
        delete error;
        EXPECT_EQ(made, nullptr);
        // Only the transforms the workspace pools may stay.
        EXPECT_LE(context->buffersInUse(), inUse + 2 * 8);
    }
    EXPECT_GT(step, 0);
    EXPECT_LT(step, kMaxSteps);
    CError* failure = context->takeFailure();
    delete failure;
    context->release(filter);
}

} // namespace
} // namespace zyn
