/*
 * Exercises the context that hands out DSP memory as counted slots, named by integer handles that
 * carry a slot and a byte offset. Buffers are allocated, shared, resolved to pointers and given to
 * operations, either through handles or as prepared records. Bad requests must be refused, leave a
 * failure to be picked up afterwards and change neither the use counts nor the free slots. The
 * last tests cover ownership: a holder for one buffer, workspaces that die with the context, and
 * the object that creates and destroys the context itself.
 */
#include "Audio/COrvikContext.h"
#include "Audio/COrvikContextObject.h"
#include "Audio/COrvikContextWorkspace.h"
#include "Audio/OrvikBufferHolder.h"
#include "Audio/OrvikOp.h"
#include "Audio/OrvikPrimitives.h"
#include "Tests/Audio/OrvikTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {
namespace {

using ContextTest = test::OrvikFixture;

TEST_F(ContextTest, ReferenceCountsAndLastInFirstOutReuse)
{
    const OrvikBufferRef a = ctx->allocBuffer(64);
    const OrvikBufferRef b = ctx->allocBuffer(64);
    // A new context hands out its slots in ascending order from 0, and an allocation starts with
    // one use.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ctx->useCount(a), 1);
    ctx->addRef(a);
    EXPECT_EQ(ctx->useCount(a), 2);
    ctx->release(a);
    EXPECT_EQ(ctx->useCount(a), 1);
    EXPECT_EQ(ctx->buffersInUse(), 2);
    ctx->release(a);
    EXPECT_EQ(ctx->useCount(a), 0);
    EXPECT_EQ(ctx->buffersInUse(), 1);
    // The slot released last is the next one handed out.
    ctx->release(b);
    // b was released after a, so b comes back first, then a; only when both are taken again does
    // the untouched slot 2 follow.
    EXPECT_EQ(ctx->allocBuffer(8), b);
    EXPECT_EQ(ctx->allocBuffer(8), a);
    EXPECT_EQ(ctx->allocBuffer(8), 2);
    ctx->release(0);
    ctx->release(1);
    ctx->release(2);
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(ContextTest, BlocksOnlyGrowAndKeepTheirContents)
{
    const auto onCacheLine = [](const double* data) { return reinterpret_cast<uintptr_t>(data) % 64 == 0; };
    const OrvikBufferRef a = ctx->allocBuffer(800);
    double* block = ctx->data(a);
    EXPECT_TRUE(onCacheLine(block));
    block[3] = 42.0;
    ctx->release(a);
    // The slot keeps its 800-byte block after the release. A request for 80 bytes fits in it, so
    // the address stays the same and capacity reports the block's size rather than the size asked
    // for.
    const OrvikBufferRef smaller = ctx->allocBuffer(80);
    EXPECT_EQ(smaller, a);
    EXPECT_EQ(ctx->data(smaller), block);
    EXPECT_EQ(ctx->capacity(smaller), 800);
    EXPECT_EQ(ctx->data(smaller)[3], 42.0); // not cleared
    ctx->release(smaller);
    // 1000 bytes do not fit in 800, so the block has to grow. They hold 125 doubles, which makes
    // index 124 the last one.
    const OrvikBufferRef larger = ctx->allocBuffer(1000);
    EXPECT_EQ(ctx->capacity(larger), 1000);
    EXPECT_TRUE(onCacheLine(ctx->data(larger)));
    ctx->data(larger)[124] = 1.0; // the whole new block is usable
    ctx->release(larger);
    // Blocks of every size start on a cache line and hold what was asked.
    std::vector<OrvikBufferRef> refs;
    // None of these sizes is a multiple of 64, so alignment cannot come from the sizes themselves.
    // Holding all the buffers until the end keeps each size in a slot of its own.
    for (int32_t bytes : {8, 24, 40, 200, 808, 2056, 4104}) {
        refs.push_back(ctx->allocBuffer(bytes));
        EXPECT_TRUE(onCacheLine(ctx->data(refs.back()))) << bytes;
        ctx->data(refs.back())[bytes / 8 - 1] = 1.0;
    }
    for (OrvikBufferRef ref : refs)
        ctx->release(ref);
}

TEST_F(ContextTest, OffsetRefsShareTheirSlot)
{
    const OrvikBufferRef a = ctx->allocDoubles(16);
    const OrvikBufferRef a5 = orvikAdvance(a, 5);
    // The low 12 bits of a handle name the slot and the byte offset sits above them, so one double
    // adds 8 x 4096 = 32768. Five doubles give the byte offset 40.
    EXPECT_EQ(a5, a + 5 * 32768);
    EXPECT_EQ(orvikSlotOf(a5), orvikSlotOf(a));
    EXPECT_EQ(orvikByteOffsetOf(a5), 40);
    EXPECT_EQ(ctx->data(a5), ctx->data(a) + 5);
    EXPECT_EQ(ctx->data(orvikAdvance(a, 16)), ctx->data(a) + 16); // one past the end names no element
    // Uses are counted per slot, whatever the offset: the two releases through a5 give back both
    // uses and free the slot that a names.
    ctx->addRef(a5);
    EXPECT_EQ(ctx->useCount(a), 2);
    ctx->release(a5);
    ctx->release(a5);
    EXPECT_EQ(ctx->useCount(a), 0);
    EXPECT_EQ(ctx->allocDoubles(1), a);
    ctx->release(a);

    // Offsets the handle cannot carry give no handle rather than another slot.
    EXPECT_EQ(orvikAdvance(a, 65535), a + 65535 * 32768);
    // 65535 steps of 32768 end at 2147450880, which a signed 32-bit integer holds; 65536 steps
    // make 2^31, one too many. Downwards, -65536 steps would be the last to fit. With 2^62 the
    // product loses all its bits even in 64-bit arithmetic, so the count has to be checked before
    // it is multiplied.
    EXPECT_EQ(orvikAdvance(a, 65536), kOrvikNoBuffer);
    EXPECT_EQ(orvikAdvance(a, -65537), kOrvikNoBuffer);
    EXPECT_EQ(orvikAdvance(a, int64_t(1) << 62), kOrvikNoBuffer);
    EXPECT_EQ(orvikAdvance(kOrvikNoBuffer, 1), kOrvikNoBuffer);
}

TEST_F(ContextTest, SlotExhaustionIsRefusedAndReported)
{
    std::vector<OrvikBufferRef> refs;
    for (int32_t i = 0; i < COrvikContext::kSlotCount; ++i)
        refs.push_back(ctx->allocBuffer(8));
    EXPECT_EQ(refs.back(), COrvikContext::kSlotCount - 1);
    EXPECT_EQ(failureText(), "");
    EXPECT_EQ(ctx->allocBuffer(8), kOrvikNoBuffer);
    EXPECT_EQ(ctx->allocBuffer(8), kOrvikNoBuffer);
    CError* error = ctx->takeFailure();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(narrowText(error->line(0)), "No free DSP buffer: all 4000 are in use.");
    EXPECT_EQ(narrowText(error->line(2)), "1 more DSP buffer operations were refused.");
    // takeFailure hands the error over to the caller, who has to delete it.
    delete error;
    EXPECT_EQ(ctx->takeFailure(), nullptr); // taken once

    // Slot 17 is the only free one, so it must come back. Its handle is still in refs, and the
    // loop below releases this new use.
    ctx->release(refs[17]);
    EXPECT_EQ(ctx->allocBuffer(8), 17);
    for (OrvikBufferRef ref : refs)
        ctx->release(ref);
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(ContextTest, InvalidSizesAreRefused)
{
    for (int64_t bytes : {int64_t(-1), int64_t(INT32_MAX) + 1, int64_t(1) << 40}) {
        EXPECT_EQ(ctx->allocBuffer(bytes), kOrvikNoBuffer) << bytes;
        EXPECT_NE(failureText(), "");
    }
    // INT32_MAX / 8 + 1 doubles take 2^31 bytes, one more than the largest size allowed. 2^61
    // doubles take 2^64 bytes, which would wrap to 0 and pass for a valid empty buffer if the
    // count were not checked first.
    for (int64_t count : {int64_t(-1), int64_t(INT32_MAX / 8) + 1, int64_t(1) << 61}) {
        EXPECT_EQ(ctx->allocDoubles(count), kOrvikNoBuffer) << count;
        EXPECT_NE(failureText(), "");
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
    // A zero-byte buffer is a slot without room: nothing can be read from it.
    const OrvikBufferRef empty = ctx->allocBuffer(0);
    EXPECT_NE(empty, kOrvikNoBuffer);
    EXPECT_FALSE(ctx->submit(Orvik_fill0, 1, 0.0, empty));
    EXPECT_NE(failureText(), "");
    ctx->release(empty);
}

TEST_F(ContextTest, HandlesNamingNoAllocatedBlockAreRefused)
{
    const OrvikBufferRef held = ctx->allocDoubles(4);
    const OrvikBufferRef freed = ctx->allocDoubles(4);
    ctx->release(freed);
    // held has 32 bytes. The last three rows put the offset at -8, at 40 and at 3 bytes, the last
    // not a multiple of a double's 8. Slots 4000 to 4095 fit in the handle's 12 bits but lie
    // beyond the context's 4000 slots.
    const struct
    {
        const char* what;
        OrvikBufferRef ref;
    } cases[] = {
        {"none", kOrvikNoBuffer},
        {"slot 4000", 4000},
        {"slot 4095", 4095},
        {"free slot", freed},
        {"negative offset", held - 8 * 4096},
        {"offset beyond the block", held + 5 * 32768},
        {"offset inside a double", held + 3 * 4096},
    };
    // Once with the last use held and once with another one: a use that is
    // not the last takes the short way.
    for (int32_t uses : {1, 2}) {
        if (uses == 2)
            ctx->addRef(held);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", uses " + std::to_string(uses));
            EXPECT_EQ(ctx->data(c.ref), nullptr);
            EXPECT_EQ(ctx->useCount(c.ref), 0);
            EXPECT_EQ(ctx->capacity(c.ref), 0);
            // Both outputs start with plausible values, so the checks show that a refused resolve
            // clears them instead of leaving an old pointer behind.
            double* data = ctx->data(held);
            int64_t bytes = 1;
            EXPECT_FALSE(ctx->resolve(c.ref, data, bytes));
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(bytes, 0);
            EXPECT_EQ(failureText().rfind("Invalid DSP buffer reference", 0), 0u);
            ctx->addRef(c.ref);
            ctx->release(c.ref);
            // The destination is valid and only the source is bad, so the count checked below also
            // shows that a refusal leaves the good buffer's uses as they were.
            EXPECT_FALSE(ctx->submit(Orvik_copy, 1, 0.0, held, c.ref));
            const std::string text = failureText();
            EXPECT_EQ(text.rfind("Invalid DSP buffer reference", 0), 0u) << text;
            // None of it touched the real buffer or the free list.
            EXPECT_EQ(ctx->useCount(held), uses);
            EXPECT_EQ(ctx->buffersInUse(), 1);
        }
    }
    // This gives back the extra use from the second round. held keeps its slot, so the next
    // allocation must find freed; another slot would mean that a bad release had reached the free
    // list.
    ctx->release(held);
    EXPECT_EQ(ctx->allocDoubles(1), freed);
    ctx->release(freed);
    ctx->release(held);
}

TEST_F(ContextTest, SubmissionKeepsUseCountsAndRefusesShortBuffers)
{
    const OrvikBufferRef dst = ctx->allocDoubles(8);
    const OrvikBufferRef src = ramp(8, 1.0);
    // With two uses on the source and one on the destination, a submission that set a count
    // instead of restoring it would show.
    ctx->addRef(src);
    ASSERT_TRUE(ctx->submit(Orvik_copy, 8, 0.0, dst, src));
    EXPECT_EQ(ctx->useCount(dst), 1);
    EXPECT_EQ(ctx->useCount(src), 2);
    EXPECT_EQ(ctx->data(dst)[7], 8.0);

    // One element more than either buffer holds: nothing is written.
    ctx->submit(Orvik_fill0, 8, 0.0, dst);
    EXPECT_FALSE(ctx->submit(Orvik_copy, 9, 0.0, dst, src));
    EXPECT_EQ(failureText(), "DSP operation 'Orvik_copy' with count 9 refused: its buffers are too small.");
    EXPECT_EQ(ctx->data(dst)[0], 0.0);
    // An offset handle has only the rest of the block.
    EXPECT_FALSE(ctx->submit(Orvik_copy, 8, 0.0, orvikAdvance(dst, 1), src));
    EXPECT_NE(failureText(), "");
    // Skipping one double leaves 56 bytes, room for exactly 7. The last element written is then
    // src[6], which is 7.
    EXPECT_TRUE(ctx->submit(Orvik_copy, 7, 0.0, orvikAdvance(dst, 1), src));
    EXPECT_EQ(ctx->data(dst)[7], 7.0);

    ctx->release(src);
    ctx->release(src);
    ctx->release(dst);
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(ContextTest, PreparedRecordsRunInOrderAndRefuseAsSubmissionsDo)
{
    const OrvikBufferRef dst = ctx->allocDoubles(8);
    const OrvikBufferRef src = ramp(8, 1.0);
    double* d = nullptr;
    double* s = nullptr;
    int64_t dBytes = 0, sBytes = 0;
    // Resolving takes no use, as the counts of 1 further down show. The handles must therefore
    // stay held for as long as the pointers are used.
    ASSERT_TRUE(ctx->resolve(dst, d, dBytes));
    ASSERT_TRUE(ctx->resolve(orvikAdvance(src, 2), s, sBytes));
    EXPECT_EQ(d, ctx->data(dst));
    EXPECT_EQ(s, ctx->data(src) + 2);
    EXPECT_EQ(dBytes, 64);
    EXPECT_EQ(sBytes, 48);

    // dst = src[2..7], then += it twice; the record between asks for one
    // element more than the source has left and is refused alone.
    const auto record = [](const OrvikPrimitiveDesc* desc, int32_t count, double* a, int64_t aBytes, double* b,
                           int64_t bBytes) {
        OrvikOp op;
        op.descriptor = desc;
        op.count = count;
        op.setBuffer(0, a, aBytes);
        op.setBuffer(1, b, bBytes);
        return op;
    };
    const OrvikOp ops[] = {record(&Orvik_copy, 6, d, dBytes, s, sBytes), record(&Orvik_add2i, 6, d, dBytes, s, sBytes),
                           record(&Orvik_add2i, 7, d, dBytes, s, sBytes),
                           record(&Orvik_add2i, 6, d, dBytes, s, sBytes)};
    // False means that some record was refused, not that nothing ran. The other three still take
    // effect: d[0] becomes 3, then 6, then 9.
    EXPECT_FALSE(ctx->submitPrepared(ops, 4));
    EXPECT_EQ(failureText(), "DSP operation 'Orvik_add2i' with count 7 refused: its buffers are too small.");
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(d[i], 3.0 * (i + 3)) << i;
    EXPECT_EQ(ctx->useCount(dst), 1);
    EXPECT_EQ(ctx->useCount(src), 1);

    const OrvikOp none = record(nullptr, 1, d, dBytes, s, sBytes);
    EXPECT_FALSE(ctx->submitPrepared(&none, 1));
    EXPECT_EQ(failureText().rfind("Invalid DSP operation", 0), 0u);
    // Running records does not use them up, and an earlier refusal does not block later ones.
    EXPECT_TRUE(ctx->submitPrepared(ops, 2));

    // After the last release the handle no longer resolves, even though s held a usable pointer
    // until now.
    ctx->release(src);
    EXPECT_FALSE(ctx->resolve(src, s, sBytes));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(sBytes, 0);
    EXPECT_EQ(failureText().rfind("Invalid DSP buffer reference", 0), 0u);
    ctx->release(dst);
}

TEST_F(ContextTest, HolderReleasesWhatItHeld)
{
    {
        // The holder takes over the use that the allocation came with and adds none, so the end of
        // the scope frees the slot.
        OrvikBufferHolder holder(ctx.get(), ctx->allocDoubles(2));
        const OrvikBufferRef first = holder.ref();
        ASSERT_TRUE(holder.allocDoubles(3));
        // The old buffer went back before the new one was taken, so its slot
        // came back.
        EXPECT_EQ(holder.ref(), first);
        EXPECT_EQ(ctx->useCount(first), 1);
        EXPECT_EQ(ctx->buffersInUse(), 1);
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

// Counts its own destruction.
class CCountedWorkspace : public COrvikContextWorkspace
{
public:
    explicit CCountedWorkspace(int& deaths) : m_deaths(deaths) {}
    ~CCountedWorkspace() override { ++m_deaths; }

private:
    // Refers to the test's own counter, which must outlive the workspace.
    int& m_deaths;
};

TEST_F(ContextTest, ContextOwnsItsWorkspacesAndEveryBlock)
{
    int deaths = 0;
    auto* first = new CCountedWorkspace(deaths);
    ctx->addWorkspace(7, first);
    EXPECT_EQ(ctx->findWorkspace(7), first);
    EXPECT_EQ(ctx->findWorkspace(8), nullptr);
    // Adding under a key already taken destroys the workspace stored there, so first must not be
    // used from here on.
    ctx->addWorkspace(7, new CCountedWorkspace(deaths));
    EXPECT_EQ(deaths, 1);
    ctx->addWorkspace(9, new CCountedWorkspace(deaths));
    // Blocks of slots still in use go with the context (the leak checker of
    // the sanitizer build sees any that would not).
    ctx->allocBuffer(4096);
    ctx->allocBuffer(64);
    ctx->flush();
    // The fixture's context would otherwise outlive deaths, and its workspaces would count into a
    // variable that is gone. The total of 3 is the replaced workspace plus the two destroyed here.
    ctx.reset();
    EXPECT_EQ(deaths, 3);
    expectClean = false;
}

TEST(ContextObject, InitCreatesTheContextAndDetachDestroysIt)
{
    auto* element = new COrvikContextObject();
    element->initBase();
    EXPECT_EQ(element->context(), nullptr);
    // A null result means success; before this call the object has no context.
    ASSERT_EQ(element->init(), nullptr);
    ASSERT_NE(element->context(), nullptr);
    // Slot 0 shows an unused context. The buffer is never released, so detach has to destroy a
    // context with a slot still in use.
    EXPECT_EQ(element->context()->allocBuffer(8), 0);
    element->detach();
    EXPECT_EQ(element->context(), nullptr);
    // detach gives up only the context; the object itself still has to be destroyed.
    CObject::destroyTree(element);
}

} // namespace
} // namespace zyn
