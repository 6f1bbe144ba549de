#include "Audio/CAudioInputDelay.h"
#include "Audio/Processes/CModUtilDelay.h"
#include "Audio/OrvikPrimitives.h"
#include "Tests/Audio/OrvikTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace zyn {
namespace {

using DelayTest = test::OrvikFixture;

TEST_F(DelayTest, DestroyingWithoutRingBuffersReleasesOnlyItsOwn)
{
    const OrvikBufferRef other = ctx->allocDoubles(4);
    {
        CModUtilDelay delay(ctx.get(), 1024);
        EXPECT_EQ(ctx->useCount(delay.working(0).ref()), 1);
        EXPECT_EQ(delay.working(1).ref(), kOrvikNoBuffer);
        ASSERT_TRUE(delay.setRingSize(3));
        EXPECT_EQ(delay.ringAt(2), kOrvikNoBuffer);
        EXPECT_EQ(ctx->buffersInUse(), 2);
    }
    EXPECT_EQ(ctx->buffersInUse(), 1);
    EXPECT_EQ(ctx->useCount(other), 1);
    ctx->release(other);
}

TEST_F(DelayTest, RingBuffersAreTakenOnFirstUseAndGivenBack)
{
    {
        CModUtilDelay delay(ctx.get(), 16);
        ASSERT_TRUE(delay.setRingSize(4));
        const OrvikBufferRef first = delay.ringBuffer(1);
        ASSERT_NE(first, kOrvikNoBuffer);
        EXPECT_EQ(delay.ringBuffer(1), first); // taken once
        EXPECT_GE(ctx->capacity(first), 16 * 8);
        delay.ringBuffer(3);
        delay.working(2).allocDoubles(3);
        EXPECT_EQ(ctx->buffersInUse(), 4);
        // Positions that disappear give their buffers back; new ones have none.
        ASSERT_TRUE(delay.setRingSize(2));
        EXPECT_EQ(ctx->buffersInUse(), 3);
        ASSERT_TRUE(delay.setRingSize(5));
        EXPECT_EQ(delay.ringAt(3), kOrvikNoBuffer);
        EXPECT_EQ(delay.ringAt(1), first);
        // A ring longer than the context has buffers, or negative, is refused.
        EXPECT_FALSE(delay.setRingSize(COrvikContext::kSlotCount + 1));
        EXPECT_FALSE(delay.setRingSize(-1));
        EXPECT_EQ(delay.ringSize(), 5);
        EXPECT_EQ(delay.ringBuffer(5), kOrvikNoBuffer);
        EXPECT_EQ(delay.ringBuffer(-1), kOrvikNoBuffer);
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(DelayTest, MixingSubmissions)
{
    CModUtilDelay delay(ctx.get(), 8);
    const OrvikBufferRef a = ramp(5, 1.0);
    const OrvikBufferRef b = ramp(5, 10.0);
    // dst is b: b = a x gain + b in place.
    delay.submitMulAdd(2.0, b, a, b, 5);
    EXPECT_EQ(ctx->data(b)[0], 12.0);
    EXPECT_EQ(ctx->data(b)[4], 24.0);
    delay.submitAdd(a, b, 4);
    EXPECT_EQ(ctx->data(a)[3], 4.0 + 21.0);
    EXPECT_EQ(ctx->data(a)[4], 5.0); // beyond the count
    EXPECT_EQ(ctx->useCount(a), 1);
    EXPECT_EQ(ctx->useCount(b), 1);
    ctx->release(a);
    ctx->release(b);
}

// A straightforward delay line with its whole history kept. From frame
// `forgetFrom` on, frames older than `horizon` count as forgotten: they, like
// frames before the start, read as the hold sample.
struct ReferenceLine
{
    std::vector<double> input;
    int64_t forgetFrom = std::numeric_limits<int64_t>::max();
    int64_t horizon = 0;

    double at(int64_t t, int32_t delay) const
    {
        const int64_t age = t - delay;
        const bool forgotten = t >= forgetFrom && age < horizon;
        return age >= 0 && !forgotten ? input[size_t(age)] : input[0];
    }
};

// The raised-cosine weight of the new delay's signal at frame k of a fade.
double fadeIn(int64_t k)
{
    return 0.5 - 0.5 * std::cos(double(k) * std::numbers::pi / CModUtilDelay::kCrossfadeLength);
}

// A delay from `from` to `to` whose crossfade began at frame `start`.
struct Fade
{
    int64_t start;
    int32_t from;
    int32_t to;
};

// Drives a line as the graph does: the owner captures the hold sample before
// the first run of a fresh line, then the line delays each block, in place or
// into a second buffer.
class Driver
{
public:
    Driver(COrvikContext* ctx, CModUtilDelay& line, std::function<double(int64_t)> signal, bool inPlace = true)
        : m_ctx(ctx), m_line(line), m_signal(std::move(signal)), m_inPlace(inPlace)
    {
        m_in = ctx->allocDoubles(kMaxBlock);
        m_out = inPlace ? m_in : ctx->allocDoubles(kMaxBlock);
    }
    ~Driver()
    {
        if (!m_inPlace)
            m_ctx->release(m_out);
        m_ctx->release(m_in);
    }

    static constexpr int32_t kMaxBlock = 4096;

    bool process(int32_t frames)
    {
        double* in = m_ctx->data(m_in);
        for (int32_t i = 0; i < frames; ++i) {
            in[i] = m_signal(m_time + i);
            reference.input.push_back(in[i]);
        }
        if (m_line.isFresh())
            m_line.captureHoldSample(m_in);
        const bool ok = m_line.run(m_in, m_out, frames);
        const double* out = m_ctx->data(m_out);
        output.insert(output.end(), out, out + frames);
        m_time += frames;
        return ok;
    }

    // Blocks of the given lengths in turn until `frames` have run.
    void processFor(int64_t frames, std::vector<int32_t> blocks)
    {
        const int64_t end = m_time + frames;
        for (size_t i = 0; m_time < end; ++i)
            process(int32_t(std::min<int64_t>(blocks[i % blocks.size()], end - m_time)));
    }

    int64_t time() const { return m_time; }

    // Every output frame from `first` on against the reference: the steady
    // delay before the first fade, each fade's mix, the last delay after it.
    void expectOutput(int64_t first, int32_t steadyDelay, const std::vector<Fade>& fades, double tolerance = 0)
    {
        for (int64_t t = first; t < m_time; ++t) {
            double expected = reference.at(t, steadyDelay);
            double scale = std::max(1.0, std::fabs(expected));
            for (const Fade& fade : fades) {
                if (t < fade.start)
                    break;
                const int64_t k = t - fade.start;
                if (k < CModUtilDelay::kCrossfadeLength) {
                    const double w = fadeIn(k);
                    const double to = reference.at(t, fade.to);
                    const double from = reference.at(t, fade.from);
                    expected = w * to + (1.0 - w) * from;
                    // The fade's weights come from a recursion, exact to a
                    // few ulps of the inputs mixed.
                    scale = std::max({1.0, std::fabs(to), std::fabs(from)});
                } else {
                    expected = reference.at(t, fade.to);
                    scale = std::max(1.0, std::fabs(expected));
                }
            }
            ASSERT_NEAR(output[size_t(t)], expected, tolerance * scale) << "frame " << t;
        }
    }

    ReferenceLine reference;
    std::vector<double> output;

private:
    COrvikContext* m_ctx;
    CModUtilDelay& m_line;
    std::function<double(int64_t)> m_signal;
    bool m_inPlace;
    OrvikBufferRef m_in;
    OrvikBufferRef m_out;
    int64_t m_time = 0;
};

// Every frame its own value, so that a frame read from the wrong place shows.
double uniqueFrame(int64_t t)
{
    return 1.0 + double(t % 100003);
}

TEST_F(DelayTest, DelaysByExactFrameCountsAcrossBlockBoundaries)
{
    const int32_t delays[] = {1, 100, 255, 256, 257, 768, 769, 1000, 1023, 1024, 1025, 2500};
    const int32_t blocks[] = {1, 7, 256, 300, 512, 1000, 1024, 1500};
    const std::function<double(int64_t)> signals[] = {
        [](int64_t t) { return t == 3 ? 1.0 : 0.0; }, // an impulse after a silent hold sample
        uniqueFrame,
    };
    for (const int32_t delay : delays) {
        for (const int32_t block : blocks) {
            for (const bool inPlace : {true, false}) {
                for (const auto& signal : signals) {
                    SCOPED_TRACE(testing::Message() << "delay " << delay << ", block " << block << ", in place "
                                                    << inPlace);
                    CModUtilDelay line(ctx.get(), CAudioInputDelay::kBlockLength);
                    line.setDelay(delay);
                    Driver driver(ctx.get(), line, signal, inPlace);
                    // Long enough for the write position to go round the ring
                    // several times.
                    driver.processFor(3 * (delay + 1300), {block});
                    driver.expectOutput(0, delay, {});
                    if (signal(3) == 1.0) {
                        EXPECT_EQ(driver.output[size_t(3 + delay)], 1.0);
                    }
                }
            }
        }
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(DelayTest, BlockCountCoversTheDelayAndOneStep)
{
    const struct
    {
        int32_t delay;
        int32_t blocks;
    } cases[] = {{0, 1}, {300, 1}, {768, 1}, {769, 2}, {1792, 2}, {1793, 3}};
    for (const auto& c : cases) {
        CModUtilDelay line(ctx.get(), 1024);
        line.setDelay(c.delay);
        EXPECT_EQ(line.delay(), c.delay);
        EXPECT_EQ(line.blockCount(), c.blocks) << c.delay;
    }
}

TEST_F(DelayTest, DelaysFromOutsideAreBounded)
{
    const struct
    {
        double frames;
        int32_t expected;
    } conversions[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-3.0, 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {2.5, 3},
        {2.49, 2},
        {1e300, CModUtilDelay::kMaxDelay},
        {std::numeric_limits<double>::infinity(), CModUtilDelay::kMaxDelay},
    };
    for (const auto& c : conversions)
        EXPECT_EQ(CModUtilDelay::delayFrames(c.frames), c.expected) << c.frames;

    const struct
    {
        int32_t blockLength;
        int32_t request;
        int32_t delay;
    } requests[] = {
        {1024, -5, 0},
        {1024, INT32_MAX, CModUtilDelay::kMaxDelay},
        // A short block could not hold the longest delay in the context's
        // buffers: the delay stops where the ring would run out of them.
        {16, INT32_MAX, COrvikContext::kSlotCount * 16 - CModUtilDelay::kMaxStep},
    };
    for (const auto& r : requests) {
        CModUtilDelay line(ctx.get(), r.blockLength);
        line.setDelay(r.request);
        EXPECT_EQ(line.delay(), r.delay);
        EXPECT_LE(line.blockCount(), COrvikContext::kSlotCount);
    }
}

TEST_F(DelayTest, FreshLineReadsTheHoldSampleBeforeAnyHistory)
{
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(700);
    EXPECT_FALSE(line.isCrossfading()); // no fade before audio
    Driver driver(ctx.get(), line, [](int64_t t) { return 7.0 + double(t); });
    driver.processFor(2000, {128});
    for (int64_t t = 0; t < 700; ++t)
        ASSERT_EQ(driver.output[size_t(t)], 7.0) << t;
    driver.expectOutput(0, 700, {});

    // A steady signal passes without a step.
    CModUtilDelay steady(ctx.get(), 1024);
    steady.setDelay(3000);
    Driver flat(ctx.get(), steady, [](int64_t) { return -0.25; });
    flat.processFor(5000, {500});
    for (const double v : flat.output)
        ASSERT_EQ(v, -0.25);
}

TEST_F(DelayTest, DelayChangeCrossfadesOverFiveHundredTwelveFrames)
{
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(300);
    Driver driver(ctx.get(), line, uniqueFrame);
    driver.processFor(2000, {128});
    line.setDelay(500);
    EXPECT_TRUE(line.isCrossfading());
    EXPECT_EQ(line.previousDelay(), 300);
    EXPECT_EQ(line.blockCount(), 1);
    // Runs of 300 frames end neither on a step nor on the fade's end.
    driver.processFor(1500, {300});
    EXPECT_FALSE(line.isCrossfading());
    EXPECT_EQ(line.blockCount(), 1);
    driver.expectOutput(0, 300, {{2000, 300, 500}}, 1e-11);
    EXPECT_EQ(driver.output[2000], driver.reference.at(2000, 300)); // starts on the old delay
}

// Changes that grow or shrink the ring while both delays are read, at write
// offsets that put the old and new reads on either side of the write block's
// tail.
TEST_F(DelayTest, RingResizesKeepTheHistoryBothDelaysRead)
{
    const struct
    {
        int32_t from;
        int32_t to;
    } changes[] = {{300, 900}, {900, 300}, {100, 1000}, {1700, 2000}, {2000, 100}, {3000, 200}, {1500, 700}};
    const int32_t offsets[] = {0, 100, 290, 600, 1000};
    for (const auto& change : changes) {
        for (const int32_t offset : offsets) {
            SCOPED_TRACE(testing::Message() << change.from << " to " << change.to << " at offset " << offset);
            CModUtilDelay line(ctx.get(), 1024);
            line.setDelay(change.from);
            Driver driver(ctx.get(), line, uniqueFrame);
            driver.processFor(4 * 1024 + offset, {200});
            const int64_t start = driver.time();
            line.setDelay(change.to);
            driver.processFor(3000, {64, 300});
            driver.expectOutput(0, change.from, {{start, change.from, change.to}}, 1e-11);
        }
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(DelayTest, GrowingBeyondTheKeptHistoryReadsTheHoldSample)
{
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(300);
    Driver driver(ctx.get(), line, uniqueFrame);
    driver.processFor(5000, {256});
    const int64_t start = driver.time();
    line.setDelay(3000);
    EXPECT_EQ(line.blockCount(), 4);
    driver.processFor(4000, {256});
    // The one-block ring kept 1024 frames; anything older was never kept.
    driver.reference.forgetFrom = start;
    driver.reference.horizon = start - 1024;
    driver.expectOutput(0, 300, {{start, 300, 3000}}, 1e-11);
}

TEST_F(DelayTest, RequestsDuringACrossfadeWaitForItsEnd)
{
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(300);
    Driver driver(ctx.get(), line, uniqueFrame);
    driver.processFor(1500, {100});
    const int64_t start = driver.time();
    line.setDelay(400);
    driver.processFor(100, {100});
    line.setDelay(500);
    line.setDelay(600); // only the last request counts
    EXPECT_EQ(line.pendingDelay(), 600);
    driver.processFor(2000, {300});
    EXPECT_EQ(line.delay(), 600);
    driver.expectOutput(0, 300, {{start, 300, 400}, {start + 512, 400, 600}}, 1e-11);

    // Asking for the delay the fade heads for drops what was pending.
    line.setDelay(200);
    line.setDelay(900);
    line.setDelay(200);
    EXPECT_EQ(line.pendingDelay(), -1);
    const int64_t again = driver.time();
    driver.processFor(1500, {300});
    EXPECT_EQ(line.delay(), 200);
    EXPECT_FALSE(line.isCrossfading());
    driver.expectOutput(again, 600, {{again, 600, 200}}, 1e-11);
}

TEST_F(DelayTest, ResetStartsAFreshLineWithThePendingDelay)
{
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(300);
    Driver driver(ctx.get(), line, uniqueFrame);
    driver.processFor(2000, {256});
    line.setDelay(400);
    driver.processFor(100, {100});
    line.setDelay(800);
    line.reset();
    EXPECT_FALSE(line.isCrossfading());
    EXPECT_TRUE(line.isFresh());
    EXPECT_EQ(line.delay(), 800);
    EXPECT_EQ(line.blockCount(), 2);
    EXPECT_EQ(ctx->buffersInUse(), 3); // the driver's buffer, the hold and the fade state
    // A later change on the fresh line applies at once.
    line.setDelay(500);
    EXPECT_FALSE(line.isCrossfading());
    const int64_t restart = driver.time();
    driver.processFor(1500, {256});
    // The old rate's history never reaches the output: the new hold sample
    // stands in for it.
    for (int64_t t = restart; t < restart + 500; ++t)
        ASSERT_EQ(driver.output[size_t(t)], uniqueFrame(restart)) << t;
    for (int64_t t = restart + 500; t < driver.time(); ++t)
        ASSERT_EQ(driver.output[size_t(t)], uniqueFrame(t - 500)) << t;
}

// A line taken from a pool for another channel: restarted after it ran (some
// mid-fade, some with a ring longer than the new delay needs), it keeps its
// blocks but sounds exactly like a new line, the other channel's history
// never reaching its output.
TEST_F(DelayTest, RestartedLineSoundsLikeANewOne)
{
    struct Case
    {
        int32_t before;
        int32_t fadingTo; // -1: no fade running at the restart
        int32_t after;
    };
    const Case cases[] = {{300, -1, 500}, {2500, 100, 700}, {700, -1, 0}, {400, 900, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.fadingTo << " " << c.after);
        CModUtilDelay used(ctx.get(), 1024);
        used.setDelay(c.before);
        {
            Driver other(ctx.get(), used, [](int64_t t) { return -50.0 - double(t); });
            other.processFor(4000, {256});
            if (c.fadingTo >= 0) {
                used.setDelay(c.fadingTo);
                other.processFor(100, {100});
                ASSERT_TRUE(used.isCrossfading());
            }
        }
        used.restart();
        EXPECT_TRUE(used.isFresh());
        EXPECT_FALSE(used.isCrossfading());
        EXPECT_EQ(used.delay(), 0);
        EXPECT_EQ(used.pendingDelay(), -1);
        CModUtilDelay fresh(ctx.get(), 1024);
        used.setDelay(c.after);
        fresh.setDelay(c.after);
        EXPECT_FALSE(used.isCrossfading());
        Driver a(ctx.get(), used, uniqueFrame);
        Driver b(ctx.get(), fresh, uniqueFrame);
        a.processFor(5000, {256, 100});
        b.processFor(5000, {256, 100});
        ASSERT_EQ(a.output, b.output);
        b.expectOutput(0, c.after, {});
    }
}

TEST_F(DelayTest, EveryBufferGoesBackToTheContext)
{
    {
        auto entry = std::make_unique<CAudioInputDelay>(ctx.get(), nullptr);
        CModUtilDelay& line = entry->line();
        line.setDelay(100);
        Driver driver(ctx.get(), line, uniqueFrame);
        driver.processFor(3000, {512});
        line.setDelay(2500); // grows the ring while a fade runs
        driver.processFor(200, {100});
        EXPECT_GT(ctx->buffersInUse(), 3);
        entry.reset();
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(DelayTest, RunningOutOfContextBuffersGivesSilenceNotACrash)
{
    expectClean = false;
    CModUtilDelay line(ctx.get(), 1024);
    line.setDelay(300);
    Driver driver(ctx.get(), line, uniqueFrame);
    driver.processFor(2000, {256});
    std::vector<OrvikBufferRef> hog;
    for (OrvikBufferRef ref; (ref = ctx->allocDoubles(1)) != kOrvikNoBuffer;)
        hog.push_back(ref);
    EXPECT_NE(failureText(), "");
    // No fade state to be had: the line takes the new delay at once.
    line.setDelay(5000);
    EXPECT_FALSE(line.isCrossfading());
    EXPECT_FALSE(driver.process(256));
    for (size_t i = driver.output.size() - 256; i < driver.output.size(); ++i)
        ASSERT_EQ(driver.output[i], 0.0);
    EXPECT_NE(failureText(), "");
    for (const OrvikBufferRef ref : hog)
        ctx->release(ref);
    // With buffers back the line runs again.
    EXPECT_TRUE(driver.process(256));
    EXPECT_EQ(failureText(), "");
}

} // namespace
} // namespace zyn
