#include "Audio/COrvikContext.h"
#include "Audio/Filters/COrvikRealDFTWorkspace.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"
#include "Audio/OrvikPrimitives.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The DSP context's real transforms through every built CPU class this
// processor runs. Each class gets a context of its own whose setups are
// prepared after the class is pinned (a spec fits only the class that built
// it); with the setup's prepared work buffer no transform allocates.

namespace zyn {
namespace {

TEST(OrvikRealDFTClasses, EveryClassTransformsInItsPreparedBuffersWithoutAllocating)
{
    initKernelDispatch();
    for (int32_t index : test::runnableKernelClasses()) {
        SCOPED_TRACE("class " + std::to_string(index));
        test::CForcedKernelClass pinned(index);
        ASSERT_TRUE(pinned.pinned());
        auto ctx = std::make_unique<COrvikContext>();
        COrvikRealDFTWorkspace* workspace = COrvikRealDFTWorkspace::get(ctx.get());
        ASSERT_NE(workspace, nullptr);
        for (int32_t order : {3, 6, 11, 15, 19}) {
            SCOPED_TRACE("order " + std::to_string(order));
            OrvikRealDFTSetup* setup = workspace->acquireSetup(order);
            ASSERT_NE(setup, nullptr);
            const int64_t n = setup->length();
            const auto x = test::randomDoubles(size_t(n), uint32_t(40 + order));
            const OrvikBufferRef data = ctx->allocDoubles(n);
            std::memcpy(ctx->data(data), x.data(), size_t(n) * 8);
            const int64_t allocations = kernelAllocationCountForTesting();
            ASSERT_TRUE(ctx->submit(Orvik_rdftf, int32_t(n), 0.0, data, setup->descriptionRef(), setup->workRef()));
            EXPECT_EQ(kernelAllocationCountForTesting(), allocations);
            if (order <= 11) {
                const auto expected = test::naivePackedSpectrum(x.data(), n);
                EXPECT_LT(test::relativeError(ctx->data(data), expected, size_t(n)), 4e-16 * (order + 1));
            }
            ASSERT_TRUE(ctx->submit(Orvik_rdfti, int32_t(n), 0.0, data, setup->descriptionRef(), setup->workRef()));
            EXPECT_EQ(kernelAllocationCountForTesting(), allocations);
            double worst = 0;
            for (int64_t i = 0; i < n; ++i)
                worst = std::max(worst, std::fabs(ctx->data(data)[i] / double(n) - x[size_t(i)]));
            EXPECT_LT(worst, 1e-14);
            ctx->release(data);
            workspace->releaseSetup(setup);
        }
    }
}

} // namespace
} // namespace zyn
