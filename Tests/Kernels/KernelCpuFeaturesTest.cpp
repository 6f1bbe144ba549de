/*
 * Tests how CPUID answers become a feature mask, a dispatch index and a largest cache size, and
 * how the dispatch index is set. FakeCpu stands in for the processor: a test fills its leaves,
 * passes it to the function under test, and reads its call counters to see whether the hardware
 * was asked. The cached queries get a fresh local state object per test or case, so no result
 * leaks between them. The KernelDispatch tests that change the index work on the one other tests
 * use, and put it back at the end.
 */
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace zyn {
namespace {

// CPUID spells the vendor in EBX, EDX, ECX order, while the fields here run EAX, EBX, ECX, EDX, so
// the last two parts look swapped. FakeCpu fills in EAX.
constexpr CpuidRegs kIntelVendor = {0, 0x756E6547u, 0x6C65746Eu, 0x49656E69u};   // GenuineIntel
constexpr CpuidRegs kAmdVendor = {0, 0x68747541u, 0x444D4163u, 0x69746E65u};     // AuthenticAMD

// A processor made of a table of CPUID answers; unknown leaves answer zeros.
class FakeCpu final : public CCpuidProbe
{
public:
    // Keyed by leaf and subleaf, so an answer stored for subleaf 0 is not returned for another
    // subleaf.
    std::map<std::pair<uint32_t, uint32_t>, CpuidRegs> leaves;
    uint64_t xcr0 = 0;
    int cpuidCalls = 0;
    int xgetbvCalls = 0;

    FakeCpu(CpuidRegs vendor, uint32_t highestLeaf)
    {
        // EAX of leaf 0 reports the highest basic leaf, which the cache tests vary to steer the
        // query towards leaf 2 or leaf 4.
        vendor.eax = highestLeaf;
        leaves[{0, 0}] = vendor;
    }

    // Replaces the whole leaf, so bits from an earlier call are gone. Arguments follow register
    // order, with ECX before EDX.
    void setLeaf1(uint32_t eax, uint32_t ecx, uint32_t edx) { leaves[{1, 0}] = {eax, 0, ecx, edx}; }

    CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) override
    {
        // Counts the question even when the leaf is unknown, so an unchanged count proves that
        // nothing was asked.
        ++cpuidCalls;
        const auto it = leaves.find({leaf, subleaf});
        return it == leaves.end() ? CpuidRegs{} : it->second;
    }

    uint64_t xgetbv0() override
    {
        ++xgetbvCalls;
        return xcr0;
    }
};

TEST(KernelCpuFeatures, EachLeaf1BitMapsToItsFeature)
{
    struct Case
    {
        bool inEcx;
        int bit;
        uint64_t feature;
    };
    const Case cases[] = {
        {false, 23, cpuFeatureMmx},  {false, 25, cpuFeatureSse},  {false, 26, cpuFeatureSse2},
        {true, 0, cpuFeatureSse3},   {true, 9, cpuFeatureSsse3},  {true, 22, cpuFeatureMovbe},
        {true, 19, cpuFeatureSse41}, {true, 20, cpuFeatureSse42}, {true, 28, cpuFeatureAvx},
        {true, 25, cpuFeatureAes},   {true, 1, cpuFeaturePclmulqdq},
    };
    for (const Case& c : cases) {
        FakeCpu cpu(kIntelVendor, 4);
        // Sets a single bit in one register and leaves the other zero. The mask is then compared
        // whole, so a bit that also switched on a second feature would fail.
        cpu.setLeaf1(0, c.inEcx ? 1u << c.bit : 0, c.inEcx ? 0 : 1u << c.bit);
        EXPECT_EQ(computeCpuFeatureMask(cpu), c.feature) << "bit " << c.bit;
        // Even the AVX case must not reach XGETBV, because OSXSAVE is clear in all these cases.
        EXPECT_EQ(cpu.xgetbvCalls, 0);
    }
}

TEST(KernelCpuFeatures, AvxStateNeedsOsxsaveAvxAndBothXcr0Bits)
{
    struct Case
    {
        uint32_t ecx;
        uint64_t xcr0;
        bool stateBit;
        int xgetbvCalls;
    };
    const uint32_t avx = 1u << 28, osxsave = 1u << 27;
    // XCR0 bit 1 stands for SSE state and bit 2 for AVX state, so the value must contain 0x6; bit
    // 0 in 0x7 makes no difference.
    const Case cases[] = {
        {avx | osxsave, 0x7, true, 1},
        {avx | osxsave, 0x6, true, 1},
        {avx | osxsave, 0x2, false, 1},  // OS saves SSE but not AVX state
        {avx | osxsave, 0x4, false, 1},
        {avx, 0x7, false, 0},            // no OSXSAVE: XGETBV is not executed
        {osxsave, 0x7, false, 0},
    };
    for (const Case& c : cases) {
        FakeCpu cpu(kIntelVendor, 4);
        cpu.setLeaf1(0, c.ecx, 0);
        cpu.xcr0 = c.xcr0;
        // Only the state bit is compared, because the AVX feature bit itself follows leaf 1 alone.
        EXPECT_EQ((computeCpuFeatureMask(cpu) & cpuFeatureAvxState) != 0, c.stateBit);
        EXPECT_EQ(cpu.xgetbvCalls, c.xgetbvCalls);
    }
}

TEST(KernelCpuFeatures, Family11ExtensionReadOnlyForFamily11)
{
    FakeCpu cpu(kIntelVendor, 4);
    // This answer stays in the table for both halves of the test, so only the family in leaf 1
    // decides whether it counts.
    cpu.leaves[{0x20000001, 0}] = {0, 0, 0, 0x2};
    cpu.setLeaf1(11u << 8, 0, 0);
    EXPECT_EQ(computeCpuFeatureMask(cpu), cpuFeatureFamily11Ext);
    // Base family 6 plus extended family 5 also adds up to 11, yet only the base field in bits 8
    // to 11 is compared.
    cpu.setLeaf1((6u << 8) | (5u << 20), 0, 0); // extended family does not count
    EXPECT_EQ(computeCpuFeatureMask(cpu), 0u);
}

TEST(KernelCpuFeatures, DispatchRuleFirstMatchDecides)
{
    const uint64_t sse3 = cpuFeatureSse3, ssse3 = cpuFeatureSsse3, movbe = cpuFeatureMovbe,
                   sse41 = cpuFeatureSse41, avx = cpuFeatureAvx, state = cpuFeatureAvxState;
    struct Case
    {
        uint64_t mask;
        bool intel;
        int32_t index;
        KernelStatus status;
    };
    // The vendor changes the status but not the index: AVX with OS state gives 5 on another vendor
    // too, with a warning. That warning also takes precedence over the unsupported one, as the row
    // with an empty mask shows.
    const Case cases[] = {
        {sse3 | ssse3 | sse41 | avx | state, true, 5, kernelOk},
        {sse3 | ssse3 | sse41 | avx, true, 4, kernelOk},          // AVX without OS state
        {sse3 | ssse3 | avx, true, 2, kernelOk},
        {avx, true, 0, kernelWarnCpuUnsupported},
        {sse3 | ssse3 | movbe | sse41, true, 4, kernelOk},        // SSE4.1 wins over MOVBE
        {sse3 | ssse3 | movbe, true, 3, kernelOk},
        {sse3 | ssse3, true, 2, kernelOk},
        {sse3 | movbe, true, 1, kernelOk},                        // MOVBE without SSSE3
        {movbe, true, 0, kernelWarnCpuUnsupported},
        {0, true, 0, kernelWarnCpuUnsupported},
        {0, false, 0, kernelWarnNotGenuineIntel},
        {avx | state, false, 5, kernelWarnNotGenuineIntel},
        {sse3, false, 1, kernelWarnNotGenuineIntel},
    };
    for (const Case& c : cases) {
        const KernelDispatchChoice choice = chooseKernelDispatch(c.mask, c.intel);
        EXPECT_EQ(choice.index, c.index) << std::hex << c.mask;
        EXPECT_EQ(choice.status, c.status) << std::hex << c.mask;
    }
}

TEST(KernelCpuFeatures, FeatureQueryCachesTheMask)
{
    FakeCpu cpu(kIntelVendor, 4);
    cpu.setLeaf1(0, 1, 1u << 26);
    KernelFeatureMaskState state;
    // The null pointer is rejected before any CPUID call.
    EXPECT_EQ(queryCpuFeatures(cpu, state, nullptr), kernelErrNullPointer);
    EXPECT_EQ(cpu.cpuidCalls, 0);
    uint64_t mask = 0;
    EXPECT_EQ(queryCpuFeatures(cpu, state, &mask), kernelOk);
    EXPECT_EQ(mask, cpuFeatureSse2 | cpuFeatureSse3);
    const int calls = cpu.cpuidCalls;
    // Clearing leaf 1 would give an empty mask if the query ran again, so the unchanged mask and
    // call count show that the state answered.
    cpu.setLeaf1(0, 0, 0);
    EXPECT_EQ(queryCpuFeatures(cpu, state, &mask), kernelOk);
    EXPECT_EQ(mask, cpuFeatureSse2 | cpuFeatureSse3);
    EXPECT_EQ(cpu.cpuidCalls, calls);
}

TEST(KernelCpuFeatures, RealProcessorHasSse2)
{
    EXPECT_EQ(getCpuFeatures(nullptr), kernelErrNullPointer);
    uint64_t mask = 0;
    ASSERT_EQ(getCpuFeatures(&mask), kernelOk);
    // SSE2 belongs to the x86-64 baseline, so this holds on any such processor.
    EXPECT_TRUE(mask & cpuFeatureSse2);
}

// Leaf 2 with the repeat count 1 in AL and the given descriptor bytes.
CpuidRegs leaf2(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0)
{
    // The registers pass through unchanged, so the caller puts the repeat count into the low byte
    // of eax itself.
    return {eax, ebx, ecx, edx};
}

TEST(KernelCpuFeatures, LargestCacheFromLeaf2Descriptors)
{
    struct Case
    {
        CpuidRegs regs;
        KernelStatus status;
        int32_t size;
    };
    // Byte 0x49 counts as 4 MiB in the first row, but the same byte in EBX is ignored in the
    // fourth, where bit 31 marks the whole register as empty.
    const Case cases[] = {
        {leaf2(0x00004301, 0x00000049), kernelOk, 4 * 1024 * 1024}, // 512 KiB and 4 MiB: the larger
        {leaf2(0x2C2C2C01, 0, 0, 0x00000023), kernelOk, 1024 * 1024},
        {leaf2(0x00004902), kernelWarnNoCacheSize, 0},              // repeat count not 1
        {leaf2(0x00000001, 0x80000049), kernelWarnNoCacheSize, 0},  // bit 31: register empty
        {leaf2(0x00004901), kernelOk, 4 * 1024 * 1024},
        {leaf2(0x00000001, 0x00010203), kernelWarnNoCacheSize, 0},  // nothing listed
    };
    for (const Case& c : cases) {
        // With 3 as the highest leaf there is no leaf 4, so the size has to come from the leaf 2
        // descriptors.
        FakeCpu cpu(kIntelVendor, 3);
        cpu.leaves[{2, 0}] = c.regs;
        KernelCacheSizeState state;
        // Starting at -1 shows that the warning rows really write 0 and do not leave the output
        // alone.
        int32_t size = -1;
        EXPECT_EQ(queryLargestCacheSize(cpu, state, &size), c.status) << std::hex << c.regs.eax;
        EXPECT_EQ(size, c.size);
    }
}

CpuidRegs leaf4(uint32_t type, uint32_t ways, uint32_t partitions, uint32_t line, uint32_t sets)
{
    // The hardware stores each count minus one, so every count must be at least 1. For 8 ways, 1
    // partition, 64-byte lines and 64 sets the fields are 7, 0, 63 and 63, and the size is 8 * 1 *
    // 64 * 64 = 32 KiB.
    return {type, ((ways - 1) << 22) | ((partitions - 1) << 12) | (line - 1), sets - 1, 0};
}

TEST(KernelCpuFeatures, LargestCacheFromLeaf4SkipsInstructionCaches)
{
    FakeCpu cpu(kIntelVendor, 0xB);
    cpu.leaves[{4, 0}] = leaf4(1, 8, 1, 64, 64);      // 32 KiB data
    cpu.leaves[{4, 1}] = leaf4(2, 64, 1, 64, 8192);   // 32 MiB instruction: ignored
    cpu.leaves[{4, 2}] = leaf4(3, 16, 1, 64, 1024);   // 1 MiB unified
    // Subleaf 3 is absent and answers type 0, which ends the list. Reading on would find 16 * 64 *
    // 65536 = 64 MiB here.
    cpu.leaves[{4, 4}] = leaf4(3, 16, 1, 64, 65536);  // behind the end: not read
    KernelCacheSizeState state;
    int32_t size = 0;
    EXPECT_EQ(queryLargestCacheSize(cpu, state, &size), kernelOk);
    EXPECT_EQ(size, 1024 * 1024);

    // Fields whose product passes 32 bits: the size is kept at the largest
    // 32-bit count, not wrapped into a small one.
    FakeCpu huge(kIntelVendor, 0xB);
    // The product is 2^38 bytes, whose low 32 bits are all zero, so a 32-bit multiplication would
    // report no cache at all.
    huge.leaves[{4, 0}] = leaf4(3, 1024, 1024, 4096, 64);
    KernelCacheSizeState hugeState;
    EXPECT_EQ(queryLargestCacheSize(huge, hugeState, &size), kernelOk);
    EXPECT_EQ(size, INT32_MAX);

    // Type 0 already at subleaf 0 means an empty list. The size still holds INT32_MAX from the
    // query before, so reading 0 shows it was written.
    FakeCpu empty(kIntelVendor, 0xB);
    KernelCacheSizeState emptyState;
    EXPECT_EQ(queryLargestCacheSize(empty, emptyState, &size), kernelWarnNoCacheSize);
    EXPECT_EQ(size, 0);
}

TEST(KernelCpuFeatures, LargestCacheUnsupportedProcessors)
{
    // The first processor stops at leaf 1, below both cache leaves. The second describes a 32 KiB
    // data cache in leaf 4 but is turned down for its vendor.
    FakeCpu old(kIntelVendor, 1);
    FakeCpu amd(kAmdVendor, 0x10);
    amd.leaves[{4, 0}] = leaf4(1, 8, 1, 64, 64);
    for (FakeCpu* cpu : {&old, &amd}) {
        KernelCacheSizeState state;
        int32_t size = -1;
        EXPECT_EQ(queryLargestCacheSize(*cpu, state, &size), kernelWarnCpuUnsupported);
        EXPECT_EQ(size, 0);
    }
}

TEST(KernelCpuFeatures, LargestCacheIsCachedWithItsWarning)
{
    FakeCpu cpu(kIntelVendor, 3);
    cpu.leaves[{2, 0}] = leaf2(0x00000001);
    KernelCacheSizeState state;
    EXPECT_EQ(queryLargestCacheSize(cpu, state, nullptr), kernelErrNullPointer);
    EXPECT_EQ(cpu.cpuidCalls, 0);
    // The rejected call leaves the status at 1 and stores no result, so the next call still runs
    // the query.
    EXPECT_EQ(state.status.load(), 1);
    int32_t size = -1;
    EXPECT_EQ(queryLargestCacheSize(cpu, state, &size), kernelWarnNoCacheSize);
    const int calls = cpu.cpuidCalls;
    // The new descriptor would give 4 MiB if it were read. A warning is cached like a success, so
    // the old answer stays.
    cpu.leaves[{2, 0}] = leaf2(0x00004901);
    size = -1;
    EXPECT_EQ(queryLargestCacheSize(cpu, state, &size), kernelWarnNoCacheSize);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(cpu.cpuidCalls, calls);
}

TEST(KernelDispatch, InitChoosesABuiltClassAndReportsHowItFoundIt)
{
    const int32_t before = getKernelDispatchIndex();
    const KernelStatus status = initKernelDispatch();
    EXPECT_TRUE(status == kernelOk || status == kernelWarnNotGenuineIntel || status == kernelWarnCpuUnsupported);
    const int32_t index = getKernelDispatchIndex();
    EXPECT_GE(index, 0);
    EXPECT_TRUE(isKernelClassBuilt(index));
    // A repeated initialisation must give the same status and index, so calling it again is
    // harmless to the choice.
    EXPECT_EQ(initKernelDispatch(), status);
    EXPECT_EQ(getKernelDispatchIndex(), index);
    setKernelDispatchIndexForTesting(before);
}

TEST(KernelDispatch, TestSeamAcceptsOnlyBuiltClasses)
{
    const int32_t before = getKernelDispatchIndex();
    // Includes -1 and 6, one step outside the valid range at either end. A refused index must not
    // become the current one.
    for (int32_t index : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        const bool built = isKernelClassBuilt(index);
        EXPECT_EQ(setKernelDispatchIndexForTesting(index), built) << index;
        if (built)
            EXPECT_EQ(getKernelDispatchIndex(), index);
        else
            EXPECT_NE(getKernelDispatchIndex(), index);
    }
    // The checks above do not abort the test when they fail, so this restore is still reached.
    setKernelDispatchIndexForTesting(before);
}

// The classes this build holds, and where each choice of the rule lands.
TEST(KernelDispatch, ChoiceWithoutMembersRunsTheHighestBuiltClassBelow)
{
    const bool built[6] = {true, true, true, true, true, true};
    // With all six classes built, each index maps to itself. If a class is left out of the build,
    // both arrays must change together.
    const int32_t runs[6] = {0, 1, 2, 3, 4, 5};
    for (int32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(isKernelClassBuilt(index), built[index]) << index;
        EXPECT_EQ(builtKernelClassFor(index), runs[index]) << index;
    }
}

} // namespace
} // namespace zyn
