#include "UI/PixelRows_sse2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

// mix(d, s, w, 23) = (d x 2^23 + (s - d) x w) >> 23, the reference every
// layer weight reduces to: weight x alpha for blended pixels, weight x 256
// for opaque ones, and alpha x 2^15 at full weight.
uint8_t mix23(int64_t d, int64_t s, int64_t w)
{
    return uint8_t((d * (int64_t(1) << 23) + (s - d) * w) >> 23);
}

// Weights in units of 1/32768, as drawImageLayer derives them from the
// opacity; 32768 is full weight, drawn by the unscaled helper.
struct RunWeight
{
    const char* label;
    int32_t weight;
};

const RunWeight kRunWeights[] = {
    {"opacity 0", 0}, {"tiny opacity", 1}, {"opacity 0.5", 16384}, {"just below opaque", 32639}, {"opacity 1", 32768},
};

// A row of pixels with guard pixels around the run, a random packed ramp and
// random run data, from a fixed seed; alphas 0 and 255 come up on purpose.
class RampRunFixture
{
public:
    static constexpr int32_t kGuard = 4;
    static constexpr int32_t kMaxCount = 17;

    explicit RampRunFixture(uint32_t seed) : m_random(seed)
    {
        for (uint32_t& entry : m_ramp)
            entry = m_random() & 0xFFFFFFu;
        m_row.resize(size_t(kGuard + kMaxCount + kGuard) * 4);
        for (uint8_t& b : m_row)
            b = byte();
        m_data.resize(size_t(kMaxCount) * 2 + 2);
        for (size_t i = 0; i < m_data.size(); ++i)
            m_data[i] = (i % 7 == 3) ? 0 : (i % 7 == 5) ? 255 : byte();
    }

    const uint32_t* ramp() const { return m_ramp; }
    const std::vector<uint8_t>& row() const { return m_row; }
    const uint8_t* data(int32_t offset) const { return m_data.data() + offset; }

private:
    uint8_t byte() { return uint8_t(m_random() >> 13); }

    std::mt19937 m_random;
    uint32_t m_ramp[256] = {};
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_data;
};

// Expected row: pixels first .. first + count - 1 move their colour bytes
// towards the ramp colour by the pixel's weight; the fourth bytes and the
// guard pixels stay.
template <typename WeightOf, typename ColorOf>
std::vector<uint8_t> expectedRow(const std::vector<uint8_t>& row, int32_t first, int32_t count, WeightOf weightOf,
                                 ColorOf colorOf)
{
    std::vector<uint8_t> out = row;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* p = &out[size_t(first + i) * 4];
        const uint32_t s = colorOf(i);
        const int64_t w = weightOf(i);
        p[0] = mix23(p[0], s & 0xFF, w);
        p[1] = mix23(p[1], s >> 8 & 0xFF, w);
        p[2] = mix23(p[2], s >> 16 & 0xFF, w);
    }
    return out;
}

// Every width from 1 to 17 (groups of four and the pixels after them), at
// several starting columns and odd and even data addresses.
TEST(PixelRowsSse2Test, BlendedRampRunsMatchTheReferenceAtEveryWeight)
{
    const RampRunFixture fixture(20261215);
    for (const RunWeight& c : kRunWeights) {
        for (int32_t count = 1; count <= RampRunFixture::kMaxCount; ++count) {
            for (int32_t first : {RampRunFixture::kGuard, RampRunFixture::kGuard - 1}) {
                for (int32_t dataOffset : {0, 1}) {
                    SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(count) + " pixels from " +
                                 std::to_string(first) + ", data offset " + std::to_string(dataOffset));
                    const uint8_t* data = fixture.data(dataOffset);
                    std::vector<uint8_t> row = fixture.row();
                    if (c.weight == 32768)
                        blendRampRun_sse2(&row[size_t(first) * 4], data, count, fixture.ramp());
                    else
                        blendRampRunScaled_sse2(&row[size_t(first) * 4], data, count, fixture.ramp(), c.weight);
                    const auto weightOf = [&](int32_t i) { return int64_t(c.weight) * data[i * 2 + 1]; };
                    const auto colorOf = [&](int32_t i) { return fixture.ramp()[data[i * 2]]; };
                    ASSERT_EQ(row, expectedRow(fixture.row(), first, count, weightOf, colorOf));
                }
            }
        }
    }
}

// Opaque runs at a reduced weight: one ramp position per pixel, weight in
// units of 1/2^15 for every pixel.
TEST(PixelRowsSse2Test, ScaledOpaqueRampRunsMatchTheReference)
{
    const RampRunFixture fixture(7);
    for (const RunWeight& c : kRunWeights) {
        if (c.weight == 32768)
            continue; // full weight writes the colour without blending
        for (int32_t count = 1; count <= RampRunFixture::kMaxCount; ++count) {
            for (int32_t first : {RampRunFixture::kGuard, RampRunFixture::kGuard - 3}) {
                for (int32_t dataOffset : {0, 1}) {
                    SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(count) + " pixels from " +
                                 std::to_string(first) + ", data offset " + std::to_string(dataOffset));
                    const uint8_t* data = fixture.data(dataOffset);
                    std::vector<uint8_t> row = fixture.row();
                    opaqueRampRunScaled_sse2(&row[size_t(first) * 4], data, count, fixture.ramp(), c.weight);
                    const auto weightOf = [&](int32_t) { return int64_t(c.weight) * 256; };
                    const auto colorOf = [&](int32_t i) { return fixture.ramp()[data[i]]; };
                    ASSERT_EQ(row, expectedRow(fixture.row(), first, count, weightOf, colorOf));
                }
            }
        }
    }
}

// The extremes of the arithmetic: the largest step in each direction at the
// largest scaled weight, where a lost carry or a wrong floor of a negative
// step shows first.
TEST(PixelRowsSse2Test, ScaledRunsRoundNegativeAndPositiveStepsDown)
{
    const uint32_t ramp[2] = {0x000000u, 0xFFFFFFu};
    struct Case
    {
        const char* label;
        uint8_t background;
        uint8_t position;
        uint8_t alpha;
        uint8_t blended;
        uint8_t opaque;
    };
    // At alpha 255 a step of 255 scales to 253.004 (blended, weight
    // 32639 x 255 / 2^23) or 253.99 (opaque, 32639 / 2^15): up to 253, and
    // down by floor(-253.x) = -254 to 1. At alpha 1 the blended step is 0.99:
    // a rise stays, a fall drops by one.
    const Case cases[] = {
        {"white over black", 0, 1, 255, 253, 253},
        {"black over white", 255, 0, 255, 1, 1},
        {"faint white over black", 0, 1, 1, 0, 253},
        {"faint black over white", 255, 0, 1, 254, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> blended(5 * 4, c.background);
        std::vector<uint8_t> opaque(5 * 4, c.background);
        const uint8_t runData[10] = {c.position, c.alpha,    c.position, c.alpha,    c.position,
                                     c.alpha,    c.position, c.alpha,    c.position, c.alpha};
        const uint8_t opaqueData[5] = {c.position, c.position, c.position, c.position, c.position};
        blendRampRunScaled_sse2(blended.data(), runData, 5, ramp, 32639);
        opaqueRampRunScaled_sse2(opaque.data(), opaqueData, 5, ramp, 32639);
        for (int32_t i = 0; i < 5; ++i) {
            for (int32_t b = 0; b < 3; ++b) {
                EXPECT_EQ(blended[size_t(i * 4 + b)], c.blended) << "pixel " << i;
                EXPECT_EQ(opaque[size_t(i * 4 + b)], c.opaque) << "pixel " << i;
            }
            EXPECT_EQ(blended[size_t(i * 4 + 3)], c.background);
            EXPECT_EQ(opaque[size_t(i * 4 + 3)], c.background);
        }
    }
}

} // namespace
} // namespace zyn
