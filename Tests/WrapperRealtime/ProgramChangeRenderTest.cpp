// A program or a chunk that changes the routing (here the mid/side pair and
// the channel groups of the factory program "Side Bass Removal") must not
// click. A 400 Hz sine of amplitude 0.25 goes through the instance as a host
// plays it, stereo at 48 kHz in 512-frame blocks; the program changes between
// two blocks, and the largest step between neighbouring output samples from
// the change on stays near the sine's own.
//
// The bound: 1.5 times the larger steady step of the two programs (the sine
// steps by at most 2 pi 400 / 48000 x 0.25 = 0.0131). The crossfades that
// carry the change are smooth, but while the encoder's and the decoder's
// fades overlap the channels mix for a moment and one may swell by up to a
// quarter; a switch without them steps by up to the sine's full swing (0.29
// to 0.48 here), a misaligned decoder by over 1.5 times.

#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrequency = 400.0;
constexpr double kAmplitude = 0.25;
constexpr int32_t kChangeBlock = 40;
constexpr int32_t kBlocks = 80;
constexpr size_t kChange = size_t(kChangeBlock) * CRealtimeInstance::kBlock;
// Long enough for every latency and fade of the change to play out.
constexpr size_t kSettle = 8000;

struct ChangeCase
{
    const char* name;
    int32_t from;
    int32_t to;
    bool viaChunk;
    // Of the right channel against the left: 0 the same signal, pi its
    // opposite (all side, no mid).
    double phase;
    // The new program cuts the side's lows: an opposite pair comes out lower.
    bool sideCut;
};

class ProgramChangeRenderTest : public ::testing::TestWithParam<ChangeCase>
{
};

double largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = from + 1; i < to && i < x.size(); ++i)
        largest = std::max(largest, double(std::fabs(x[i] - x[i - 1])));
    return largest;
}

TEST_P(ProgramChangeRenderTest, LargestStepAcrossTheChangeStaysNearTheSinesOwn)
{
    const ChangeCase& c = GetParam();
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    std::vector<uint8_t> chunk;
    if (c.viaChunk) {
        wrapper.setProgram(c.to);
        void* data = nullptr;
        const int32_t size = wrapper.getChunk(&data, true);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    wrapper.setProgram(c.from);

    std::vector<std::vector<float>> out(CRealtimeInstance::kChannels);
    int64_t frame = 0;
    for (int32_t b = 0; b < kBlocks; ++b) {
        if (b == kChangeBlock) {
            if (c.viaChunk)
                wrapper.setChunk(chunk.data(), int32_t(chunk.size()), true);
            else
                wrapper.setProgram(c.to);
        }
        for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch)
            for (int32_t i = 0; i < CRealtimeInstance::kBlock; ++i)
                instance.input(ch)[size_t(i)] =
                    float(kAmplitude * std::sin(2.0 * kPi * kFrequency * double(frame + i) / 48000.0 + c.phase * ch));
        instance.process();
        frame += CRealtimeInstance::kBlock;
        for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch)
            out[size_t(ch)].insert(out[size_t(ch)].end(), instance.output(ch).begin(), instance.output(ch).end());
    }
    wrapper.suspend();

    for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const std::vector<float>& x = out[size_t(ch)];
        // The step into the first block of the change counts.
        const double before = largestStep(x, kChange - kSettle, kChange - 1);
        const double across = largestStep(x, kChange - 1, kChange + kSettle);
        const double after = largestStep(x, kChange + kSettle, x.size());
        EXPECT_NEAR(before, 2.0 * kPi * kFrequency / 48000.0 * kAmplitude, 0.002);
        EXPECT_LE(across, 1.5 * std::max(before, after));
        // The change did arrive.
        if (c.sideCut && c.from == 0) {
            EXPECT_LT(after, 0.95 * before);
        }
        if (c.sideCut && c.to == 0) {
            EXPECT_GT(after, before / 0.95);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ProgramChangeRenderTest,
                         ::testing::Values(ChangeCase{"IntoMidSideSame", 0, 3, false, 0.0, false},
                                           ChangeCase{"OutOfMidSideSame", 3, 0, false, 0.0, false},
                                           ChangeCase{"IntoMidSideOpposite", 0, 3, false, kPi, true},
                                           ChangeCase{"OutOfMidSideOpposite", 3, 0, false, kPi, true},
                                           ChangeCase{"IntoMidSideApart", 0, 3, false, 0.7, false},
                                           ChangeCase{"OutOfMidSideApart", 3, 0, false, 0.7, false},
                                           ChangeCase{"ChunkIntoMidSide", 0, 3, true, 0.7, false},
                                           ChangeCase{"ChunkOutOfMidSideOpposite", 3, 0, true, kPi, true},
                                           // Gains alone, as before.
                                           ChangeCase{"GainsOnly", 0, 1, false, 0.7, false}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
