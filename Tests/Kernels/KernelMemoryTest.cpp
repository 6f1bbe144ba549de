#include "Kernels/KernelMemory.h"
#include "Kernels/VectorUtils_sse2.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zyn {
namespace {

TEST(KernelMemory, NonPositiveSizesGiveNull)
{
    EXPECT_EQ(kernelAlignedAlloc(0), nullptr);
    EXPECT_EQ(kernelAlignedAlloc(-1), nullptr);
    EXPECT_EQ(kernelAlignedAlloc(INT32_MIN), nullptr);
    EXPECT_EQ(fftWorkAlloc_sse2(0), nullptr);
    kernelAlignedFree(nullptr);
    fftWorkFree_sse2(nullptr);
}

TEST(KernelMemory, BlocksAreAlignedAndKeepTheirRawAddress)
{
    for (int32_t size : {1, 7, 31, 32, 33, 1000, 65536}) {
        uint8_t* block = static_cast<uint8_t*>(kernelAlignedAlloc(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        uintptr_t raw = 0;
        std::memcpy(&raw, block - 8, sizeof raw);
        const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - raw;
        EXPECT_GE(offset, 8u);
        EXPECT_LE(offset, 39u);
        std::memset(block, 0x5A, size_t(size)); // the whole request is usable
        kernelAlignedFree(block);
    }
}

TEST(KernelMemory, LargestSizeDoesNotWrapTheSlack)
{
    // size + 40 would wrap in 32-bit arithmetic; the request must either be
    // honoured in full or fail, never return a tiny block.
    void* block = kernelAlignedAlloc(INT32_MAX);
    if (block) {
        static_cast<uint8_t*>(block)[INT32_MAX - 1] = 1;
        kernelAlignedFree(block);
    }
    SUCCEED();
}

} // namespace
} // namespace zyn
