#pragma once

#include "Audio/COrvikContext.h"
#include "Core/CError.h"
#include "Kernels/KernelDispatch.h"
#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zyn::test {

// A fresh DSP context per test; the kernels' dispatch is set up once, as
// library start-up does.
class OrvikFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initKernelDispatch(); }

    // Every buffer a test took must be back, and nothing may have been refused
    // unless the test took the failure itself.
    void TearDown() override
    {
        if (expectClean) {
            EXPECT_EQ(failureText(), "");
        }
    }

    // The first line of the context's pending failure, "" for none.
    std::string failureText()
    {
        CError* error = ctx->takeFailure();
        if (!error)
            return "";
        const std::string text = narrowText(error->line(0));
        delete error;
        return text;
    }

    // A buffer of count doubles filled with base, base + 1, ...
    OrvikBufferRef ramp(int32_t count, double base)
    {
        const OrvikBufferRef ref = ctx->allocDoubles(count);
        for (int32_t i = 0; i < count; ++i)
            ctx->data(ref)[i] = base + i;
        return ref;
    }

    std::unique_ptr<COrvikContext> ctx = std::make_unique<COrvikContext>();
    bool expectClean = true;
};

} // namespace zyn::test
