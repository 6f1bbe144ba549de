#pragma once

#include "Kernels/CCpuidProbe.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::test {

// Names of the features a CPU class's members use that this processor lacks;
// empty when it can run them.
inline std::string missingKernelClassFeatures(int32_t index)
{
    struct Named
    {
        uint64_t feature;
        const char* name;
    };
    const Named names[] = {
        {cpuFeatureSse, "SSE"},     {cpuFeatureSse2, "SSE2"},   {cpuFeatureSse3, "SSE3"},
        {cpuFeatureSsse3, "SSSE3"}, {cpuFeatureMovbe, "MOVBE"}, {cpuFeatureSse41, "SSE4.1"},
        {cpuFeatureAvx, "AVX"},     {cpuFeatureAvxState, "AVX state"},
    };
    uint64_t mask = 0;
    getCpuFeatures(&mask);
    const uint64_t missing = kernelClassFeatures(index) & ~mask;
    std::string text;
    for (const Named& n : names) {
        if (missing & n.feature)
            text += (text.empty() ? "" : ", ") + std::string(n.name);
    }
    return text;
}

// The built CPU classes this processor runs.
inline std::vector<int32_t> runnableKernelClasses()
{
    std::vector<int32_t> classes;
    for (int32_t index = 0; index < 6; ++index)
        if (isKernelClassBuilt(index) && missingKernelClassFeatures(index).empty())
            classes.push_back(index);
    return classes;
}

// Pins a CPU class for a scope and restores the one before.
class CForcedKernelClass
{
public:
    explicit CForcedKernelClass(int32_t index) : m_before(getKernelDispatchIndex())
    {
        m_pinned = setKernelDispatchIndexForTesting(index);
    }
    ~CForcedKernelClass() { setKernelDispatchIndexForTesting(m_before); }
    CForcedKernelClass(const CForcedKernelClass&) = delete;
    CForcedKernelClass& operator=(const CForcedKernelClass&) = delete;

    bool pinned() const { return m_pinned; }

private:
    int32_t m_before;
    bool m_pinned = false;
};

} // namespace zyn::test

// Pins a built CPU class for the rest of the test, or reports the test skipped
// with the features the processor lacks. Records built before this line belong
// to another class.
#define ZYN_PIN_KERNEL_CLASS_OR_SKIP(index)                                                                        \
    ::zyn::test::CForcedKernelClass pinnedKernelClass_(index);                                                     \
    do {                                                                                                           \
        ASSERT_TRUE(::zyn::isKernelClassBuilt(index)) << "class " << (index) << " is not built";                   \
        const std::string missing_ = ::zyn::test::missingKernelClassFeatures(index);                               \
        if (!missing_.empty())                                                                                     \
            GTEST_SKIP() << "class " << (index) << " needs " << missing_ << ", which this processor lacks";         \
        ASSERT_TRUE(pinnedKernelClass_.pinned());                                                                  \
    } while (0)

namespace zyn::test {

// A "GenuineIntel" processor whose leaf 2 names one cache (descriptor 0:
// none); the copy and fill kernels ask it while the object lives, and it
// counts the questions.
class CCacheProbe final : public CCpuidProbe
{
public:
    explicit CCacheProbe(uint8_t descriptor) : m_descriptor(descriptor) { setMemoryKernelCpuidProbeForTesting(this); }
    ~CCacheProbe() override { setMemoryKernelCpuidProbeForTesting(nullptr); }
    CCacheProbe(const CCacheProbe&) = delete;
    CCacheProbe& operator=(const CCacheProbe&) = delete;

    int calls = 0;

    CpuidRegs cpuid(uint32_t leaf, uint32_t) override
    {
        ++calls;
        if (leaf == 0)
            return {2, 0x756E6547u, 0x6C65746Eu, 0x49656E69u};
        if (leaf == 2)
            return {0x00000001u | (uint32_t(m_descriptor) << 8), 0, 0, 0};
        return {};
    }
    uint64_t xgetbv0() override { return 0; }

private:
    uint8_t m_descriptor;
};

// Fixture of the baseline's own tests: they call the dispatched operations,
// which must run the baseline members whatever an earlier test chose.
class BaselineKernelClassTest : public ::testing::Test
{
private:
    CForcedKernelClass m_pinned{0};
};

} // namespace zyn::test
