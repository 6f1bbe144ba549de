#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/VectorUtils_sse41.h"
#include "Tests/Kernels/KernelClassSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

// What sets the SSE4.1 class's copies apart: the leaf-2 descriptor size they
// ask afresh, the page-offset direction of aligned copies, the joined loads of
// sources 4, 8 or 12 bytes past a 16-byte boundary (which must not read past
// the source), and the streaming copy with its read-ahead.

namespace zyn {
namespace {

// A processor of a chosen vendor whose leaf 2 answers with chosen words.
class CLeaf2Probe final : public CCpuidProbe
{
public:
    CLeaf2Probe(const char* vendor, CpuidRegs leaf2) : m_leaf2(leaf2)
    {
        std::memcpy(&m_vendor.ebx, vendor, 4);
        std::memcpy(&m_vendor.edx, vendor + 4, 4);
        std::memcpy(&m_vendor.ecx, vendor + 8, 4);
        m_vendor.eax = 2;
    }

    int calls = 0;

    CpuidRegs cpuid(uint32_t leaf, uint32_t) override
    {
        ++calls;
        if (leaf == 0)
            return m_vendor;
        if (leaf == 2)
            return m_leaf2;
        return {};
    }
    uint64_t xgetbv0() override { return 0; }

private:
    CpuidRegs m_vendor;
    CpuidRegs m_leaf2;
};

// Installs a probe for the memory kernels for a scope.
class CInstalledLeaf2Probe
{
public:
    explicit CInstalledLeaf2Probe(CCpuidProbe* probe) { setMemoryKernelCpuidProbeForTesting(probe); }
    ~CInstalledLeaf2Probe() { setMemoryKernelCpuidProbeForTesting(nullptr); }
    CInstalledLeaf2Probe(const CInstalledLeaf2Probe&) = delete;
    CInstalledLeaf2Probe& operator=(const CInstalledLeaf2Probe&) = delete;
};

constexpr int32_t kDescKiB = 1024;
constexpr int32_t kDescMiB = 1024 * 1024;

// The descriptors that name a cache of 512 KiB or more, by size, largest first.
struct DescriptorGroup
{
    int32_t size;
    std::vector<uint8_t> descriptors;
};

const DescriptorGroup kDescriptorGroups[] = {
    {24 * kDescMiB, {0xEC}},
    {18 * kDescMiB, {0xEB}},
    {16 * kDescMiB, {0x4D}},
    {12 * kDescMiB, {0xEA, 0x4C}},
    {8 * kDescMiB, {0xE4, 0xDE, 0x4B, 0x47}},
    {6 * kDescMiB, {0x4E, 0x4A}},
    {4 * kDescMiB, {0xE3, 0xDD, 0xD8, 0x49, 0x29, 0x46}},
    {3 * kDescMiB, {0x48}},
    {2 * kDescMiB, {0xE2, 0xDC, 0xD7, 0xD2, 0x25, 0x7D, 0x85, 0x45}},
    {1 * kDescMiB, {0xD6, 0xD1, 0x23, 0x87, 0x7C, 0x78, 0x84, 0x44}},
    {512 * kDescKiB, {0xD0, 0x22, 0x7B, 0x80, 0x86, 0x3E, 0x7F, 0x83, 0x43}},
};

int32_t descriptorSizeOf(const char* vendor, CpuidRegs leaf2)
{
    CLeaf2Probe probe(vendor, leaf2);
    return memoryKernelCacheSize(probe);
}

TEST(MemoryKernelsSse41, DescriptorCacheSizeNamesTheLargestListedCache)
{
    // Every listed descriptor, in each register (the top byte would set bit
    // 31 for half of them, which voids the word: a case below).
    size_t listed = 0;
    for (const DescriptorGroup& group : kDescriptorGroups) {
        for (uint8_t d : group.descriptors) {
            ++listed;
            const uint32_t byte = d;
            EXPECT_EQ(descriptorSizeOf("GenuineIntel", {1u | byte << 16, 0, 0, 0}), group.size) << int(d);
            EXPECT_EQ(descriptorSizeOf("GenuineIntel", {1, byte << 8, 0, 0}), group.size) << int(d);
            EXPECT_EQ(descriptorSizeOf("GenuineIntel", {1, 0, byte << 16, 0}), group.size) << int(d);
            EXPECT_EQ(descriptorSizeOf("GenuineIntel", {1, 0, 0, byte}), group.size) << int(d);
        }
    }
    EXPECT_EQ(listed, 43u);

    struct Case
    {
        const char* what;
        const char* vendor;
        CpuidRegs leaf2;
        int32_t size;
    };
    const Case cases[] = {
        // The largest wins wherever it stands among the bytes.
        {"largest last", "GenuineIntel", {0x43'44'45'01u, 0, 0, 0x000000ECu}, 24 * kDescMiB},
        {"largest first", "GenuineIntel", {0x000EC01u, 0x43, 0x46, 0}, 24 * kDescMiB},
        {"mixed", "GenuineIntel", {0x00'7A'43'01u, 0x00'00'48'3Du, 0, 0x21}, 3 * kDescMiB},
        // Caches below 512 KiB are not listed.
        {"small caches only", "GenuineIntel", {0x3D'21'79'01u, 0x7A3C3F42u, 0x003A3941u, 0}, 0},
        // A word with bit 31 set carries no descriptors.
        {"bit 31", "GenuineIntel", {0x00'00'43'01u, 0x800000ECu, 0, 0}, 512 * kDescKiB},
        {"bit 31 in eax", "GenuineIntel", {0x80'EC'EC'01u, 0x44, 0, 0}, 1 * kDescMiB},
        // Leaf 2 must answer in one call.
        {"two calls", "GenuineIntel", {0x0000EC02u, 0, 0, 0}, 0},
        {"nothing", "GenuineIntel", {1, 0, 0, 0}, 0},
        // Other vendors never name a size.
        {"other vendor", "AuthenticAMD", {0x0000EC01u, 0x45, 0x46, 0x4D}, 0},
        {"almost Intel", "GenuineIntec", {0x0000EC01u, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(descriptorSizeOf(c.vendor, c.leaf2), c.size) << c.what;
}

// Memory laid out to 4096 bytes, so that a test chooses page offsets.
class CPageBuffer
{
public:
    explicit CPageBuffer(size_t size) : m_raw(size + 8192)
    {
        const uintptr_t base = (reinterpret_cast<uintptr_t>(m_raw.data()) + 4095) & ~uintptr_t(4095);
        m_data = m_raw.data() + (base - reinterpret_cast<uintptr_t>(m_raw.data()));
    }
    uint8_t* data() { return m_data; }

private:
    std::vector<uint8_t> m_raw;
    uint8_t* m_data;
};

inline uint8_t sourceByte(size_t i)
{
    return uint8_t(i * 131 + (i >> 8) * 7 + (i >> 16) * 3 + 1);
}

// Copies count bytes from page offset srcOffset to page offset dstOffset
// (the destination one page on) and checks the destination's whole span.
void expectPageCopy(int32_t count, size_t srcOffset, size_t dstOffset)
{
    const size_t span = size_t(count) + 8192;
    CPageBuffer src(span), dst(span);
    for (size_t i = 0; i < span; ++i) {
        src.data()[i] = sourceByte(i);
        dst.data()[i] = uint8_t(0x3C ^ i);
    }
    ASSERT_EQ(checkedBlockCopy_sse41(src.data() + srcOffset, dst.data() + dstOffset, count), kernelOk);
    for (size_t i = 0; i < span; ++i) {
        const bool inside = i >= dstOffset && i < dstOffset + size_t(count);
        ASSERT_EQ(dst.data()[i], inside ? sourceByte(i - dstOffset + srcOffset) : uint8_t(0x3C ^ i))
            << "count " << count << " page offsets " << srcOffset << "/" << dstOffset << " byte " << i;
    }
}

// Aligned source and destination whose page offsets differ by 0 (backward),
// 160 (forward), 176 (backward), -3936 (backward) and -3952 (forward), at
// entry and after the destination's 16-byte head: every count, odd pieces
// included, gives the bytes of a plain copy.
TEST(MemoryKernelsSse41, PageOffsetDirectionsGiveThePlainCopy)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    struct Offsets
    {
        size_t src, dst;
    };
    const Offsets offsets[] = {
        {0, 0}, {160, 0}, {176, 0}, {16, 3952}, {0, 3952}, {1024 + 160, 1024}, {3, 3}, {3 + 160, 3}, {5, 5 + 3936},
    };
    for (const Offsets& o : offsets) {
        for (int32_t count = 64; count <= 300; ++count)
            expectPageCopy(count, o.src, o.dst);
        for (int32_t count : {4095, 4096, 4097, 65536 + 63})
            expectPageCopy(count, o.src, o.dst);
    }
}

// A source that ends exactly at the end of its allocation, offset bytes past
// a 16-byte boundary; an aligned destination. The joined loads (offsets 4, 8
// and 12) and the unaligned ones (1, 2) give the same bytes for every count
// from 64 to 176 (the joining loop first runs at 96 bytes and twice from
// 160), and under the address checker no load may reach past the source.
TEST(MemoryKernelsSse41, JoinedLoadsMatchUnalignedOnesAndStayInsideTheSource)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int32_t count = 64; count <= 176; ++count) {
        std::vector<uint8_t> results[5];
        const size_t sourceOffsets[] = {4, 8, 12, 1, 2};
        for (size_t k = 0; k < 5; ++k) {
            const size_t offset = sourceOffsets[k];
            const size_t size = offset + size_t(count);
            auto* raw = static_cast<uint8_t*>(::operator new (size, std::align_val_t{16}));
            for (size_t i = 0; i < size_t(count); ++i)
                raw[offset + i] = sourceByte(i);
            std::vector<uint8_t> out(size_t(count) + 48, 0xEE);
            uint8_t* dst = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16;
            EXPECT_EQ(blockCopy_sse41(raw + offset, dst, count), dst);
            ::operator delete (raw, std::align_val_t{16});
            results[k].assign(dst, dst + count);
            ASSERT_EQ(dst[count], 0xEE) << count << " " << offset;
        }
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(results[0][size_t(i)], sourceByte(size_t(i))) << count << " " << i;
        for (size_t k = 1; k < 5; ++k)
            ASSERT_EQ(results[k], results[0]) << "count " << count << " source offset " << sourceOffsets[k];
    }
}

// The XOR of the bytes the streaming copy reads ahead: one per 64-byte line
// of each whole 256 KiB block, then, in the rest r, those at r - 64,
// r - 128, ... down to 0.
uint32_t expectedReadAheadXor(size_t start, size_t count)
{
    constexpr size_t block = 256 * 1024;
    uint32_t x = 0;
    size_t i = 0;
    for (; i + block <= count; i += block)
        for (size_t line = 0; line < block; line += 64)
            x ^= sourceByte(start + i + line);
    const size_t rest = count - i;
    for (size_t back = 64; back <= rest; back += 64)
        x ^= sourceByte(start + i + rest - back);
    return x;
}

struct StreamCase
{
    const char* what;
    const char* vendor;
    uint8_t descriptor;
    int32_t count;
    size_t srcOffset, dstOffset;
    bool asks;    // whether the processor is asked for its cache
    bool streams; // whether the copy streams with its read-ahead
};

// Through installed processors: a "GenuineIntel" one with a 2 MiB (or 4 MiB)
// descriptor streams from 1 MiB on (half the cache); one whose destination
// needs the head that leaves the source aligned (both at 8) never asks; other
// vendors never stream. The read-ahead's reads show in the seam's value,
// exactly at the lines the copy reads ahead.
TEST(MemoryKernelsSse41, StreamingCopyReadsAheadAndKeepsTheBytes)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    constexpr int32_t M = 1024 * 1024;
    const StreamCase cases[] = {
        {"aligned, at the floor", "GenuineIntel", 0x45, M, 0, 0, true, true},
        {"aligned, below the floor", "GenuineIntel", 0x45, M - 16, 0, 0, false, false},
        {"rest of 203 bytes", "GenuineIntel", 0x45, M + 203, 0, 0, true, true},
        {"rest below 16", "GenuineIntel", 0x45, M + 256 * 1024 + 9, 0, 0, true, true},
        {"misaligned source", "GenuineIntel", 0x45, M + 77, 5, 0, true, true},
        {"head, source misaligned after it", "GenuineIntel", 0x45, M + 16 + 100, 3, 7, true, true},
        {"below half the cache", "GenuineIntel", 0x46, 2 * M - 16, 0, 0, true, false},
        {"half the cache", "GenuineIntel", 0x46, 2 * M, 0, 0, true, true},
        {"head leaves the source aligned", "GenuineIntel", 0x45, 3 * M + 5, 8, 8, false, false},
        {"no descriptor", "GenuineIntel", 0x00, 2 * M, 0, 0, true, false},
        {"other vendor", "AuthenticAMD", 0x45, 2 * M + 3, 0, 0, true, false},
    };
    for (const StreamCase& c : cases) {
        CLeaf2Probe probe(c.vendor, {1u | uint32_t(c.descriptor) << 8, 0, 0, 0});
        CInstalledLeaf2Probe installed(&probe);
        const size_t span = size_t(c.count) + 64;
        std::vector<uint8_t> src(span + 16), dst(span + 16);
        uint8_t* s = src.data() + (16 - reinterpret_cast<uintptr_t>(src.data()) % 16) % 16;
        uint8_t* d = dst.data() + (16 - reinterpret_cast<uintptr_t>(dst.data()) % 16) % 16;
        for (size_t i = 0; i < span; ++i) {
            s[i] = sourceByte(i);
            d[i] = uint8_t(0x96 ^ i);
        }
        const uint32_t before = blockCopyReadAheadXorForTesting_sse41();
        ASSERT_EQ(checkedBlockCopy_sse41(s + c.srcOffset, d + c.dstOffset, c.count), kernelOk) << c.what;
        const uint32_t readAhead = blockCopyReadAheadXorForTesting_sse41() ^ before;
        EXPECT_EQ(probe.calls > 0, c.asks) << c.what;
        // The bytes before the streamed part (the head) are not read ahead.
        const size_t head = (16 - c.dstOffset % 16) % 16;
        const uint32_t expected = c.streams ? expectedReadAheadXor(c.srcOffset + head, size_t(c.count) - head) : 0u;
        EXPECT_EQ(readAhead, expected) << c.what;
        for (size_t i = 0; i < span; ++i) {
            const bool inside = i >= c.dstOffset && i < c.dstOffset + size_t(c.count);
            ASSERT_EQ(d[i], inside ? sourceByte(i - c.dstOffset + c.srcOffset) : uint8_t(0x96 ^ i))
                << c.what << " byte " << i;
        }
    }
}

// 2^28 doubles and more have no 32-bit byte count: refused before the (here
// far shorter) array is touched, also through scale 0.
TEST(MemoryKernelsSse41, ZeroFillRefusesCountsBeyondTheByteRange)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    double data[2] = {1, 2};
    EXPECT_EQ(zeroFillDoubles_sse41(data, int32_t(1) << 28), kernelErrLength);
    EXPECT_EQ(scaleVector_sse41(-0.0, data, INT32_MAX), kernelErrLength);
    EXPECT_EQ(zeroFillDoubles_sse41(nullptr, int32_t(1) << 28), kernelErrNullPointer);
    EXPECT_EQ(zeroFillDoubles_sse41(data, 1), kernelOk);
    EXPECT_EQ(data[0], 0.0);
    EXPECT_EQ(data[1], 2.0);
}

#if !defined(NDEBUG) && GTEST_HAS_DEATH_TEST
// Debug builds stop on copies whose ranges overlap.
TEST(MemoryKernelsSse41DeathTest, OverlappingCopiesAssert)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    alignas(16) uint8_t buffer[256] = {};
    EXPECT_DEATH(blockCopy_sse41(buffer, buffer + 8, 64), "");
    EXPECT_DEATH(checkedBlockCopy_sse41(buffer + 100, buffer, 101), "");
    EXPECT_DEATH(blockCopy_sse41(buffer, buffer, 1), "");
    EXPECT_EQ(checkedBlockCopy_sse41(buffer + 100, buffer, 100), kernelOk);
}
#endif

} // namespace
} // namespace zyn
