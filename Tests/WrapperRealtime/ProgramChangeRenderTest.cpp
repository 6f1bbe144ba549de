// A program or a chunk that changes the routing (here the mid/side pair and
// the channel groups of the factory program "Side Bass Removal") switches the
// output at once, at the frame where the change falls: no fade holds the old
// coding or the old group. A 400 Hz sine goes through the instance as a host
// plays it, stereo at 48 kHz in 512-frame blocks; the program changes between
// two blocks. The output is compared with that of instances that play the
// old program and the new one throughout: up to the change it is the old
// program's, sample for sample; at the change's own frame it is no longer;
// once the filter's latency and its value fades have passed it is the new
// program's.
//
// A program that changes values only (band gains) crossfades them instead:
// the largest step between neighbouring output samples across the change
// stays near the sine's own.

#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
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

using Render = std::vector<std::vector<float>>;

// The instance's output for the sine, starting in program `from`; at the
// change's block it loads `to` (as a program or as a chunk), unless `load`
// is false (a chunk is taken all the same, as the same steps before the
// first block give the same filters to the last bit). Of the right channel
// against the left, `phase`: 0 the same signal, pi its opposite (all side,
// no mid).
Render render(int32_t from, int32_t to, bool viaChunk, double phase, bool load = true)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    if (!instance.open())
        return {};
    test::CRealtimeWrapper& wrapper = *instance.wrapper;
    std::vector<uint8_t> chunk;
    if (viaChunk) {
        wrapper.setProgram(to);
        void* data = nullptr;
        const int32_t size = wrapper.getChunk(&data, true);
        EXPECT_GT(size, 0);
        chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    wrapper.setProgram(from);

    Render out(CRealtimeInstance::kChannels);
    int64_t frame = 0;
    for (int32_t b = 0; b < kBlocks; ++b) {
        if (b == kChangeBlock && load) {
            if (viaChunk)
                wrapper.setChunk(chunk.data(), int32_t(chunk.size()), true);
            else
                wrapper.setProgram(to);
        }
        for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch)
            for (int32_t i = 0; i < CRealtimeInstance::kBlock; ++i)
                instance.input(ch)[size_t(i)] =
                    float(kAmplitude * std::sin(2.0 * kPi * kFrequency * double(frame + i) / 48000.0 + phase * ch));
        instance.process();
        frame += CRealtimeInstance::kBlock;
        for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch)
            out[size_t(ch)].insert(out[size_t(ch)].end(), instance.output(ch).begin(), instance.output(ch).end());
    }
    wrapper.suspend();
    return out;
}

// The first frame at which any channel of a differs from b.
size_t firstDifference(const Render& a, const Render& b)
{
    size_t first = a.empty() ? 0 : a[0].size();
    for (size_t ch = 0; ch < a.size(); ++ch)
        for (size_t i = 0; i < first && i < a[ch].size(); ++i)
            if (a[ch][i] != b[ch][i])
                first = i;
    return first;
}

struct ChangeCase
{
    const char* name;
    int32_t from;
    int32_t to;
    bool viaChunk;
    double phase;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramChangeRenderTest : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(ProgramChangeRenderTest, TheRoutingSwitchesAtTheChangesFrame)
{
    const ChangeCase& c = GetParam();
    const Render changed = render(c.from, c.to, c.viaChunk, c.phase);
    const Render before = render(c.from, c.to, c.viaChunk, c.phase, false);
    const Render after = render(c.to, -1, false, c.phase, false);
    ASSERT_EQ(changed.size(), size_t(CRealtimeInstance::kChannels));
    ASSERT_EQ(before.size(), changed.size());
    ASSERT_EQ(after.size(), changed.size());

    // The old program's output up to the frame before, and not from it on.
    EXPECT_EQ(firstDifference(changed, before), kChange);
    // The programs do differ where they have settled.
    EXPECT_LT(firstDifference(before, after), kChange);
    for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch) {
        const std::vector<float>& x = changed[size_t(ch)];
        const std::vector<float>& y = after[size_t(ch)];
        double largest = 0.0;
        for (size_t i = kChange + kSettle; i < x.size(); ++i)
            largest = std::max(largest, double(std::fabs(x[i] - y[i])));
        EXPECT_LT(largest, 1e-5) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ProgramChangeRenderTest,
                         ::testing::Values(ChangeCase{"IntoMidSideSame", 0, 3, false, 0.0},
                                           ChangeCase{"OutOfMidSideSame", 3, 0, false, 0.0},
                                           ChangeCase{"IntoMidSideOpposite", 0, 3, false, kPi},
                                           ChangeCase{"OutOfMidSideOpposite", 3, 0, false, kPi},
                                           ChangeCase{"IntoMidSideApart", 0, 3, false, 0.7},
                                           ChangeCase{"OutOfMidSideApart", 3, 0, false, 0.7},
                                           ChangeCase{"ChunkIntoMidSide", 0, 3, true, 0.7},
                                           ChangeCase{"ChunkOutOfMidSideOpposite", 3, 0, true, kPi}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

double largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = from + 1; i < to && i < x.size(); ++i)
        largest = std::max(largest, double(std::fabs(x[i] - x[i - 1])));
    return largest;
}

// The bound: 1.5 times the larger steady step of the two programs (the sine
// steps by at most 2 pi 400 / 48000 x 0.25 = 0.0131).
TEST(ProgramChangeRender, AChangeOfValuesOnlyFades)
{
    const Render changed = render(0, 1, false, 0.7);
    ASSERT_EQ(changed.size(), size_t(CRealtimeInstance::kChannels));
    for (int32_t ch = 0; ch < CRealtimeInstance::kChannels; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const std::vector<float>& x = changed[size_t(ch)];
        // The step into the first block of the change counts.
        const double before = largestStep(x, kChange - kSettle, kChange - 1);
        const double across = largestStep(x, kChange - 1, kChange + kSettle);
        const double after = largestStep(x, kChange + kSettle, x.size());
        EXPECT_NEAR(before, 2.0 * kPi * kFrequency / 48000.0 * kAmplitude, 0.002);
        EXPECT_LE(across, 1.5 * std::max(before, after));
    }
}

} // namespace
} // namespace zyn
