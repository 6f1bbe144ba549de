// A DSP context hands out its free slots last in, first out, so a slot that
// last held a single double may next be asked for a block of samples. Its
// reserve, made where waiting is allowed, keeps the audio thread from ever
// growing a slot: these tests count the C heap (the context's blocks come
// from there) while buffers of every size up to the floor come and go.

#include "Audio/COrvikContext.h"
#include "Core/CError.h"
#include "Tests/AudioRealtime/CHeapCounting.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::countedCHeapAllocations;
using test::countedCHeapFrees;
using test::startCountingCHeap;
using test::stopCountingCHeap;

constexpr int64_t kFloor = 4096;

class ContextReserveTest : public ::testing::Test
{
protected:
    // The first line of the context's pending failure, "" for none.
    std::string failureText()
    {
        CError* error = ctx->takeFailure();
        if (!error)
            return "";
        CString line = error->line(0);
        line.narrow();
        delete error;
        return line.chars();
    }

    std::unique_ptr<COrvikContext> ctx = std::make_unique<COrvikContext>();
};

// Before the reserve the state of a working graph: blocks of many sizes held,
// small ones among them, and small ones given back. After it, random takes
// and releases of buffers of 1 double to the floor, never more than the
// reserve beyond what was held, and the held small buffers given back on the
// way: not one block is taken or freed.
TEST_F(ContextReserveTest, ReservedBuffersOfAnySizeUpToTheFloorTouchNoHeap)
{
    std::vector<OrvikBufferRef> held;
    for (int64_t bytes : {8, 24, 2048, 8, 8192, 16, 1024})
        held.push_back(ctx->allocBuffer(bytes));
    for (int64_t bytes : {8, 24, 512})
        ctx->release(ctx->allocBuffer(bytes));
    constexpr int32_t kReserve = 12;
    ASSERT_TRUE(ctx->reserve(kReserve, kFloor));
    EXPECT_EQ(ctx->readyBuffers(), kReserve);
    const int64_t bytes = ctx->blockBytes();

    std::mt19937 random(7);
    std::vector<OrvikBufferRef> taken;
    taken.reserve(kReserve);
    startCountingCHeap();
    for (int32_t step = 0; step < 2000; ++step) {
        const bool take = taken.empty() || (int32_t(taken.size()) < kReserve && random() % 2u == 0);
        if (take) {
            const int64_t size = 8 * (1 + int64_t(random() % uint32_t(kFloor / 8)));
            taken.push_back(ctx->allocBuffer(random() % 4u == 0 ? 8 : size));
            ASSERT_NE(taken.back(), kOrvikNoBuffer);
        } else {
            const size_t i = random() % taken.size();
            ctx->release(taken[i]);
            taken.erase(taken.begin() + std::ptrdiff_t(i));
        }
        // The small blocks held before the reserve come back meanwhile.
        if (step % 300 == 299 && !held.empty()) {
            ctx->release(held.back());
            held.pop_back();
        }
    }
    stopCountingCHeap();
    if (test::isCHeapCounted()) {
        EXPECT_EQ(countedCHeapAllocations(), 0);
        EXPECT_EQ(countedCHeapFrees(), 0);
    }
    EXPECT_EQ(ctx->blockBytes(), bytes);
    EXPECT_EQ(failureText(), "");
}

// A slot given back with a block short of the floor waits behind the
// reserved ones, taken first only by a request it fits as it is; taken
// beyond the reserve, it grows to no less than the floor, and a buffer larger
// than the floor still gets exactly its size.
TEST_F(ContextReserveTest, ShortSlotsWaitBehindTheReserveAndGrowToTheFloor)
{
    const OrvikBufferRef small = ctx->allocBuffer(64);
    ASSERT_TRUE(ctx->reserve(2, kFloor));
    ctx->release(small);
    const OrvikBufferRef a = ctx->allocBuffer(128);
    EXPECT_NE(a, small);
    EXPECT_EQ(ctx->capacity(a), kFloor);
    const OrvikBufferRef fits = ctx->allocBuffer(64);
    EXPECT_EQ(fits, small);
    EXPECT_EQ(ctx->capacity(fits), 64);
    ctx->release(fits);
    const OrvikBufferRef b = ctx->allocBuffer(128);
    EXPECT_NE(b, small);
    EXPECT_EQ(ctx->capacity(b), kFloor);
    // The reserve is used up: the short slot is next, grown to the floor.
    const OrvikBufferRef c = ctx->allocBuffer(128);
    EXPECT_EQ(c, small);
    EXPECT_EQ(ctx->capacity(c), kFloor);
    const OrvikBufferRef large = ctx->allocBuffer(kFloor + 8);
    EXPECT_EQ(ctx->capacity(large), kFloor + 8);
    // Given back, the grown slots count as ready; last in, first out again.
    ctx->release(c);
    EXPECT_EQ(ctx->allocBuffer(8), c);
    for (OrvikBufferRef ref : {a, b, c, large})
        ctx->release(ref);
    EXPECT_EQ(ctx->readyBuffers(), 4);
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

// A second reserve adds only what is missing, and ready slots given back
// stay ready; a reserve of more slots than are free is refused and says so.
TEST_F(ContextReserveTest, ReserveTopsUpAndReportsWhatItCannotHave)
{
    ASSERT_TRUE(ctx->reserve(3, kFloor));
    const int64_t bytes = ctx->blockBytes();
    EXPECT_EQ(bytes, 3 * kFloor);
    ASSERT_TRUE(ctx->reserve(3, kFloor));
    EXPECT_EQ(ctx->blockBytes(), bytes);
    ASSERT_TRUE(ctx->reserve(5, kFloor));
    EXPECT_EQ(ctx->blockBytes(), 5 * kFloor);

    std::vector<OrvikBufferRef> all;
    for (int32_t i = 0; i < COrvikContext::kSlotCount - 2; ++i)
        all.push_back(ctx->allocBuffer(0));
    EXPECT_FALSE(ctx->reserve(3, kFloor));
    EXPECT_EQ(failureText(), "No free DSP buffer: all 4000 are in use.");
    EXPECT_EQ(ctx->readyBuffers(), 2);
    for (const auto& [buffers, bytesWanted] :
         {std::pair<int32_t, int64_t>{-1, kFloor}, {1, -8}, {1, int64_t(1) << 40}}) {
        EXPECT_FALSE(ctx->reserve(buffers, bytesWanted));
        EXPECT_EQ(failureText(),
                  "Invalid DSP buffer size " + std::to_string(buffers < 0 ? buffers : bytesWanted) + ".");
    }
    for (OrvikBufferRef ref : all)
        ctx->release(ref);
}

// What a stretch of work took and gave back again, counted from a mark:
// buffers held at the mark and released later do not count, nor do those
// taken after it and still held.
TEST_F(ContextReserveTest, ReleasedSinceMarkCountsOnlyBuffersTakenAfterIt)
{
    const OrvikBufferRef old = ctx->allocBuffer(8);
    const OrvikBufferRef kept = ctx->allocBuffer(8);
    ctx->markHeld();
    const OrvikBufferRef fresh = ctx->allocBuffer(8);
    const OrvikBufferRef shared = ctx->allocBuffer(8);
    ctx->addRef(shared);
    ctx->release(old);
    ctx->release(shared);
    EXPECT_EQ(ctx->releasedSinceMark(), 0);
    ctx->release(shared);
    ctx->release(ctx->allocBuffer(8)); // the slot `old` held, now taken after the mark
    EXPECT_EQ(ctx->releasedSinceMark(), 2);
    ctx->markHeld();
    EXPECT_EQ(ctx->releasedSinceMark(), 0);
    ctx->release(fresh);
    ctx->release(kept);
    EXPECT_EQ(ctx->releasedSinceMark(), 0);
}

} // namespace
} // namespace zyn
