/*
 * Checks the store that keeps a parameter's string and raw items under integer ids, and its binary
 * form. The first tests cover how ids are handed out, copied and removed in memory; the later ones
 * compare saved bytes with hand-built fixtures and load such fixtures back. The stream holds an
 * item count, then for each item its id, its type (1 for string, 2 for raw) and its content. The
 * highest id ties both halves together, since loading has to raise it so that later additions do
 * not collide with loaded items.
 */
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamDataItemRaw.h"

#include "Tests/Audio/CAudioTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// The id comes from a counter, not from the number of items: after id 2 is removed the next
// addition gets 4. Only clear starts the numbering at 1 again.
TEST(CAudioParamDataTest, IdsAscendAndAreNeverReused)
{
    CAudioParamData data;
    EXPECT_EQ(data.addString("a"), 1);
    EXPECT_EQ(data.addEmptyRaw(), 2);
    EXPECT_EQ(data.addString("c"), 3);
    data.removeItem(2);
    data.removeItem(77); // absent: nothing happens
    EXPECT_EQ(data.addString("d"), 4);
    EXPECT_EQ(data.itemCount(), 3);
    data.clear();
    EXPECT_EQ(data.addString("e"), 1);
}

TEST(CAudioParamDataTest, CopyItemClonesIndependently)
{
    CAudioParamData data;
    const int32_t a = data.addString("x");
    // Source and target may be the same store. The copy is an item of its own, so it outlives the
    // removal of the original.
    const int32_t b = data.copyItem(a, data);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(narrowText(data.getString(b)), "x");
    data.removeItem(a);
    EXPECT_EQ(narrowText(data.getString(b)), "x");

    CAudioParamData other;
    other.addString("skip");
    // The new id comes from the target's counter: the item is 2 here because "skip" already took
    // 1.
    EXPECT_EQ(other.copyItem(b, data), 2);
    EXPECT_EQ(narrowText(other.getString(2)), "x");
    // An id the source lacks stores nothing and hands out no id.
    EXPECT_EQ(other.copyItem(99, data), 0);
    EXPECT_EQ(other.lastId(), 2);
}

TEST(CAudioParamDataTest, GetStringOfRawOrAbsentIsEmpty)
{
    CAudioParamData data;
    const int32_t raw = data.addEmptyRaw();
    EXPECT_TRUE(data.getString(raw).isEmpty());
    EXPECT_TRUE(data.getString(5).isEmpty());
}

TEST(CAudioParamDataTest, CopyTakesLastIdAndItems)
{
    CAudioParamData source;
    source.addString("a");
    source.addString("b");
    source.removeItem(1);
    CAudioParamData target;
    target.addString("old");
    target.copy(source);
    // The counter is copied as it stands, not worked out from the items or added to that of the
    // target, and the old item is gone.
    EXPECT_EQ(target.lastId(), 2);
    EXPECT_EQ(target.itemCount(), 1);
    EXPECT_FALSE(target.hasItem(1));
    EXPECT_EQ(narrowText(target.getString(2)), "b");
}

TEST(CAudioParamDataTest, SaveWritesAscendingIdsByteExact)
{
    CAudioParamData source;
    source.addString("zz");
    source.addString("q");
    CAudioParamData data;
    data.copyItem(1, source);
    data.copyItem(2, source);
    data.removeItem(1);
    data.addEmptyRaw();
    CCollectingStream out;
    ASSERT_EQ(data.save(out), nullptr);
    // Count 2, then id 2 of type 1 with its string, then id 3 of type 2 with block size 0. The
    // removed id 1 leaves no trace.
    const Bytes expected = CFixture().u32(2).u32(2).u32(1).str("q").u32(3).u32(2).u32(0).bytes;
    EXPECT_EQ(out.bytes, expected);
}

TEST(CAudioParamDataTest, LoadRoundTripsAndRaisesLastId)
{
    Bytes raw(33);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i);
    CFixture f;
    // The ids are out of order on purpose: the counter has to follow the highest id, 7, and not
    // the last one read, -4. The 33 raw bytes have no padding, so the next id follows them
    // directly.
    f.u32(3).u32(7).u32(1).str("seven").u32(3).u32(2).u32(33);
    f.bytes.insert(f.bytes.end(), raw.begin(), raw.end());
    f.u32(uint32_t(-4)).u32(1).str("neg");
    CFixtureReader in(f.bytes);
    CAudioParamData data;
    ASSERT_EQ(data.load(in), nullptr);
    EXPECT_EQ(data.lastId(), 7);
    EXPECT_EQ(data.addString("next"), 8);
    EXPECT_EQ(narrowText(data.getString(7)), "seven");
    EXPECT_EQ(narrowText(data.getString(-4)), "neg");
    // The cast does not check the type; it relies on item 3 having been loaded as raw.
    const auto* item = static_cast<const CAudioParamDataItemRaw*>(data.findItem(3));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->block().size(), 33);
    EXPECT_EQ(Bytes(item->block().data(), item->block().data() + 33), raw);

    data.removeItem(8);
    CCollectingStream out;
    ASSERT_EQ(data.save(out), nullptr);
    // Saving sorts the ids, so the bytes differ in order from the fixture and just the length is
    // compared.
    EXPECT_EQ(out.bytes.size(), f.bytes.size());
}

TEST(CAudioParamDataTest, LoadEdgeCases)
{
    {
        // Only ids 0 and below: the next id stays 1.
        CFixture f;
        f.u32(1).u32(0).u32(1).str("zero");
        CFixtureReader in(f.bytes);
        CAudioParamData data;
        ASSERT_EQ(data.load(in), nullptr);
        EXPECT_EQ(data.addString("n"), 1);
    }
    {
        // Two items under one id: the second wins.
        CFixture f;
        f.u32(2).u32(5).u32(1).str("first").u32(5).u32(1).str("second");
        CFixtureReader in(f.bytes);
        CAudioParamData data;
        ASSERT_EQ(data.load(in), nullptr);
        EXPECT_EQ(data.itemCount(), 1);
        EXPECT_EQ(narrowText(data.getString(5)), "second");
    }
    // The last two counts are negative as int32_t and are treated like 0. The old item goes, and
    // the 123 after the count stays unread.
    for (uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        // Empty with success, consuming only the count.
        CFixture f;
        f.u32(count).u32(123);
        CFixtureReader in(f.bytes);
        CAudioParamData data;
        data.addString("old");
        ASSERT_EQ(data.load(in), nullptr);
        EXPECT_EQ(data.itemCount(), 0);
        EXPECT_EQ(data.lastId(), 0);
        EXPECT_EQ(in.position(), 4u);
    }
}

TEST(CAudioParamDataTest, LoadRefusesBadStreams)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* message;
        // Items present after the failure, as load does not roll back. A raw item is already
        // stored when its block size is refused, so it counts; an item of unknown type or with an
        // id out of range does not.
        int32_t itemsLeft;
    };
    // In the truncated case the count, id and type take 12 bytes, the string 4 for its length and
    // 1 for "a", and the second id 4. That makes 21, so reading the next type fails at position
    // 21.
    const Case cases[] = {
        {"unknown type", CFixture().u32(2).u32(1).u32(1).str("kept").u32(2).u32(3).bytes,
         "Unknown data type 3 encountered", 1},
        {"count beyond the stream", CFixture().u32(1000).u32(1).u32(1).str("x").bytes,
         "Invalid item count 1000 in parameter data.", 0},
        {"raw size beyond the stream", CFixture().u32(1).u32(1).u32(2).u32(0x7FFFFFF0).bytes,
         "Invalid block size 2147483632 (0 bytes left in the stream).", 1},
        {"raw size with top bit", CFixture().u32(1).u32(1).u32(2).u32(0x80000001).bytes,
         "Invalid block size -2147483647 (0 bytes left in the stream).", 1},
        {"id out of range", CFixture().u32(1).u32(0x7FFFFFFF).u32(1).str("x").bytes,
         "Item id 2147483647 out of range.", 0},
        {"truncated", CFixture().u32(2).u32(1).u32(1).str("a").u32(2).bytes,
         "Premature end of memory resource while reading (pos 21, count 4, size 21).", 1},
    };
    for (const Case& c : cases) {
        CFixtureReader in(c.bytes);
        CAudioParamData data;
        EXPECT_EQ(takeMessage(data.load(in)), c.message) << c.name;
        EXPECT_EQ(data.itemCount(), c.itemsLeft) << c.name;
    }
}

} // namespace
} // namespace zyn
