#include "Kernels/KernelDispatch.h"
#include "Tests/Kernels/KernelClassSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// Up to order 10 the transforms read no sine computed by the maths library,
// so each class gives the same bits in every build of the same compiler and
// flags: the Linux and the Windows build must both reproduce these
// fingerprints. A difference points at a compiler or flag difference; a
// deliberate change of a class's operation order changes them too, and the
// failure message then prints the new ones.

namespace zyn {
namespace {

// Samples in [-1, 1) from the raw generator output, the same on every
// standard library (the distributions are not).
std::vector<double> samples(size_t count, uint32_t seed)
{
    std::mt19937_64 gen(seed);
    std::vector<double> v(count);
    for (double& x : v)
        x = double(gen() >> 11) * 0x1.0p-52 - 1.0;
    return v;
}

uint64_t fingerprint(uint64_t hash, const std::vector<double>& values)
{
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// Forward and inverse of every order up to 10, unscaled and scaled by
// 1/sqrt(N), through the pinned class.
uint64_t classFingerprint(int32_t order)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    const int64_t n = int64_t(1) << order;
    for (int32_t flag : {realFftScaleNone, realFftScaleBoth}) {
        int32_t sizes[3] = {};
        realFftGetBufferSizes(order, flag, 1, &sizes[0], &sizes[1], &sizes[2]);
        std::vector<uint8_t> spec(static_cast<size_t>(sizes[0])), work(static_cast<size_t>(sizes[2]) + 1);
        void* record = nullptr;
        EXPECT_EQ(realFftInitSpec(&record, order, flag, 1, spec.data(), nullptr), kernelOk);
        std::vector<double> data = samples(size_t(n), uint32_t(order));
        realFftForwardInPlace(data.data(), record, work.data());
        hash = fingerprint(hash, data);
        realFftInverseInPlace(data.data(), record, work.data());
        hash = fingerprint(hash, data);
    }
    return hash;
}

struct Fingerprints
{
    int32_t index;
    uint64_t orders[11];
};

const Fingerprints kFingerprints[] = {
    {0,
     {0x05AEA0CF1A5B6F95ull, 0x141161B57A3790E2ull, 0x4386C40C8E6D673Cull, 0x2EC3EA5C0F9D122Aull,
      0x629DD977E4FE31E4ull, 0x006270C0494999DDull, 0xE1FE81746C698BC5ull, 0x94108AF73BA21198ull,
      0x286FCECD79414361ull, 0x2DE17EFB6BFD7FCDull, 0xA8801C10A21A556Cull}},
    {2,
     {0x05AEA0CF1A5B6F95ull, 0x141161B57A3790E2ull, 0x4386C40C8E6D673Cull, 0xE20F710D8811A4B2ull,
      0xDFC56A2FFF418084ull, 0x473A6252544CE91Full, 0xE1FE81746C698BC5ull, 0x5B34A0E12CCB76CDull,
      0xCCCC7D34E41DBB6Dull, 0xF432F66F85A008E7ull, 0xA8801C10A21A556Cull}},
    {3,
     {0x05AEA0CF1A5B6F95ull, 0x141161B57A3790E2ull, 0x4386C40C8E6D673Cull, 0xE20F710D8811A4B2ull,
      0xDFC56A2FFF418084ull, 0x473A6252544CE91Full, 0xABEA4838FBD880E9ull, 0x94108AF73BA21198ull,
      0x298F63F6D13C0921ull, 0xD696F96BD0A3EFADull, 0x00D6532D910419A0ull}},
    // The SSE4.1 class runs the SSSE3 class's kernels up to order 10.
    {4,
     {0x05AEA0CF1A5B6F95ull, 0x141161B57A3790E2ull, 0x4386C40C8E6D673Cull, 0xE20F710D8811A4B2ull,
      0xDFC56A2FFF418084ull, 0x821EB6874F24B1B0ull, 0x5B24B332B5511385ull, 0x5B34A0E12CCB76CDull,
      0xCCCC7D34E41DBB6Dull, 0xF432F66F85A008E7ull, 0xA8801C10A21A556Cull}},
    {5,
     {0x05AEA0CF1A5B6F95ull, 0x141161B57A3790E2ull, 0x4386C40C8E6D673Cull, 0xE20F710D8811A4B2ull,
      0xDFC56A2FFF418084ull, 0x885353A14AB73903ull, 0x849C8F1D104402E1ull, 0x44E99AA839C50883ull,
      0x286FCECD79414361ull, 0x2DE17EFB6BFD7FCDull, 0xA8801C10A21A556Cull}},
};

class KernelBitsAcrossBuilds : public ::testing::TestWithParam<Fingerprints>
{
};

TEST_P(KernelBitsAcrossBuilds, SmallOrdersGiveTheSameBits)
{
    const Fingerprints& want = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(want.index);
    std::string got;
    bool same = true;
    for (int32_t order = 0; order <= 10; ++order) {
        const uint64_t hash = classFingerprint(order);
        same = same && hash == want.orders[order];
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llXull, ", static_cast<unsigned long long>(hash));
        got += text;
    }
    EXPECT_TRUE(same) << "class " << want.index << " fingerprints: {" << got << "}";
}

INSTANTIATE_TEST_SUITE_P(Classes, KernelBitsAcrossBuilds, ::testing::ValuesIn(kFingerprints),
                         [](const auto& info) { return "Index" + std::to_string(info.param.index); });

} // namespace
} // namespace zyn
