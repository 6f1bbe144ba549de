/*
 * Exercises the slot table and single slots directly, with no plugin instance around them. Only
 * the first test touches the process-wide table; the others build a table or slot of their own and
 * so start empty. History goes in through publish, which files a record for a given number of
 * readers, and comes out through writeUnread, which writes what one reader has not had yet and
 * removes entries that have reached that number. Names enter through setSlotName or setOwnerNames,
 * and the table's version tells a reader whether they changed since its last look.
 */
#include "Audio/CAudioVizSlotManager.h"

#include "Audio/CAudioVizExportSlot.h"
#include "Core/CMemoryReader.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CVizPayloadReader.h"

#include "Tests/Audio/CAudioVizTestSupport.h"
#include "Tests/Other/CVizTestBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CBytes;

std::map<std::string, int32_t> mapOf(const CStringMap<int32_t>* m)
{
    // A null map gives the same result as an empty one, so a comparison with {} accepts both; a
    // test that cares about null checks the pointer itself.
    std::map<std::string, int32_t> out;
    if (m)
        for (auto* n = m->begin(); n; n = m->next(n))
            out[narrowText(n->key)] = n->value;
    return out;
}

CAudioVizDataMeter* meterAt(double time)
{
    auto* m = new CAudioVizDataMeter();
    m->time = time;
    return m;
}

// The times of the records that a reader gets from the slot, in order.
std::vector<double> readUnread(CAudioVizExportSlot& slot, const char* source, int32_t reader)
{
    CCollectingStream out;
    // Reading has a side effect: the entries written count as delivered to this reader, so a
    // second call for the same reader returns only what was published since.
    EXPECT_EQ(takeMessage(slot.writeUnread(source, reader, out)), "");
    std::vector<double> times;
    CMemoryReader in(out.bytes.data(), int32_t(out.bytes.size()));
    // The bytes carry no total, so the loop runs until the reader's position reaches their end.
    // Each round takes one item: a count of 1, the source name and one record.
    for (int32_t left = int32_t(out.bytes.size()); left > 0; left = int32_t(out.bytes.size()) - test::positionOf(in)) {
        uint32_t count = 0;
        CString name;
        CAudioVizData* record = nullptr;
        EXPECT_EQ(takeMessage(in.readInt(count)), "");
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(takeMessage(in.readString(name)), "");
        EXPECT_EQ(narrowText(name), source);
        EXPECT_EQ(takeMessage(CAudioVizData::createFromStream(in, record)), "");
        if (!record)
            break;
        times.push_back(record->time);
        delete record;
    }
    return times;
}

TEST(CAudioVizSlotManagerTest, ProcessTableIsOneAndHandsOutNewInstanceIds)
{
    int32_t first = 0;
    int32_t second = 0;
    CAudioVizSlotManager* table = CAudioVizSlotManager::acquire(first);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CAudioVizSlotManager::acquire(second), table);
    EXPECT_EQ(CAudioVizSlotManager::processTable(), table);
    // Other code in the process may have drawn ids before, so only the lower bound and the step of
    // one are fixed. A fresh table starts at 1.
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);

    CAudioVizSlotManager local;
    EXPECT_EQ(local.attachInstance(), 1);
    EXPECT_EQ(local.attachInstance(), 2);
}

TEST(CAudioVizSlotManagerTest, AClaimedSlotIsRefusedUntilReleasedAndKeepsItsListeners)
{
    CAudioVizSlotManager m;
    CAudioVizExportSlot* slot = m.claimSlot(5, 1);
    ASSERT_EQ(slot, m.slot(5));
    EXPECT_FALSE(slot->isFree());
    EXPECT_EQ(slot->owner(), 1);
    EXPECT_EQ(m.claimSlot(5, 2), nullptr);
    EXPECT_EQ(m.claimSlot(5, 1), nullptr);
    EXPECT_EQ(slot->owner(), 1);

    // Sets up all three stores of the slot, because release treats them differently: the history
    // goes, while the listener count of 2 and the pending +1 stay for the next owner.
    m.addPendingListener(5, "meter");
    slot->makeListenerCounts().findOrInsert("spectrum")->value = 2;
    slot->publish("meter", meterAt(1.0), 1);
    slot->release();
    EXPECT_TRUE(slot->isFree());
    EXPECT_EQ(slot->owner(), -1);
    EXPECT_EQ(slot->historyCount("meter"), 0);
    EXPECT_EQ(mapOf(slot->listenerCounts()), (std::map<std::string, int32_t>{{"spectrum", 2}}));

    ASSERT_EQ(m.claimSlot(5, 2), slot);
    EXPECT_EQ(slot->owner(), 2);
    EXPECT_EQ(mapOf(slot->takePendingListeners().get()), (std::map<std::string, int32_t>{{"meter", 1}}));
}

TEST(CAudioVizSlotManagerTest, IndexesOutsideTheTableNeverReachIt)
{
    CAudioVizSlotManager m;
    CIntMap<CString> names;
    names.findOrInsert(48)->value = "outside";
    names.findOrInsert(-1)->value = "outside";
    for (int32_t index : {-1, -2, 48, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(CAudioVizSlotManager::isSlotIndex(index));
        EXPECT_EQ(m.claimSlot(index, 1), nullptr);
        EXPECT_EQ(m.slot(index), nullptr);
        EXPECT_FALSE(m.setSlotName(index, "x", 1));
        EXPECT_EQ(m.nameOwner(index), -1);
        m.addPendingListener(index, "meter");
        m.removePendingListener(index, "meter");
    }
    // A map holding only outside indexes changes nothing, so the call reports false and the
    // version stays 0.
    EXPECT_FALSE(m.setOwnerNames(names, 1));
    EXPECT_EQ(m.namesVersion(), 0u);
    for (int32_t index : {0, 47})
        EXPECT_NE(m.claimSlot(index, 1), nullptr);
}

TEST(CAudioVizSlotManagerTest, PendingListenerChangesCancelOut)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> changes;
        std::map<std::string, int32_t> expected;
    } cases[] = {
        {"add then remove", {+1, -1}, {}},
        {"remove alone", {-1}, {{"meter", -1}}},
        {"remove then add", {-1, +1}, {}},
        {"two adds", {+1, +1}, {{"meter", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioVizSlotManager m;
        for (int32_t delta : c.changes) {
            if (delta > 0)
                m.addPendingListener(3, "meter");
            else
                m.removePendingListener(3, "meter");
        }
        // Taking empties the store, so a second take returns null. A lone removal stays as -1 and
        // is not cut off at zero, so it can still cancel a later addition, as the third case
        // shows.
        std::unique_ptr<CStringMap<int32_t>> taken = m.slot(3)->takePendingListeners();
        EXPECT_EQ(mapOf(taken.get()), c.expected);
        EXPECT_EQ(m.slot(3)->takePendingListeners(), nullptr);
    }
}

TEST(CAudioVizSlotManagerTest, HistoryOlderThanItsHorizonIsDropped)
{
    CAudioVizExportSlot slot;
    // Seen from 10.0, the entry at 9.25 is 0.75 old and stays, while the one at 9.24 is 0.76 old
    // and goes.
    for (double t : {9.0, 9.24, 9.25, 9.5})
        slot.publish("meter", meterAt(t), 1);
    slot.publish("other", meterAt(9.0), 1);
    slot.dropOldHistory(10.0);
    EXPECT_EQ(slot.historyCount("meter"), 2);
    EXPECT_EQ(slot.historyCount("other"), 0);
    EXPECT_EQ(readUnread(slot, "meter", 1), (std::vector<double>{9.5, 9.25}));
    // A source whose list ran empty takes new entries.
    slot.publish("other", meterAt(10.0), 1);
    EXPECT_EQ(readUnread(slot, "other", 1), std::vector<double>{10.0});
}

TEST(CAudioVizSlotManagerTest, ReadersGetEachEntryOnceNewestFirstAndTheLastExpectedOneRemovesIt)
{
    CAudioVizExportSlot slot;
    // Each entry expects two readers. Reader 7 alone therefore removes nothing, and when reader 8
    // later takes 3.0, 2.0 and 1.0, all three have had their two readers and the count drops to 0.
    slot.publish("meter", meterAt(1.0), 2);
    slot.publish("meter", meterAt(2.0), 2);
    EXPECT_EQ(readUnread(slot, "meter", 7), (std::vector<double>{2.0, 1.0}));
    EXPECT_EQ(readUnread(slot, "meter", 7), std::vector<double>{});
    EXPECT_EQ(slot.historyCount("meter"), 2);

    // The walk stops at the first entry reader 7 has: only the new one.
    slot.publish("meter", meterAt(3.0), 2);
    EXPECT_EQ(readUnread(slot, "meter", 7), std::vector<double>{3.0});
    EXPECT_EQ(readUnread(slot, "meter", 8), (std::vector<double>{3.0, 2.0, 1.0}));
    EXPECT_EQ(slot.historyCount("meter"), 0);
    EXPECT_EQ(readUnread(slot, "nothing", 7), std::vector<double>{});
}

TEST(CAudioVizSlotManagerTest, AFailedHistoryWriteLeavesTheLockAndTheEntryUnmarked)
{
    CAudioVizExportSlot slot;
    slot.publish("meter", meterAt(1.0), 1);
    slot.publish("meter", meterAt(2.0), 1);
    // Room for the first item (4 + 9 + 48 bytes) and part of the second.
    CCollectingStream out(70);
    EXPECT_EQ(takeMessage(slot.writeUnread("meter", 7, out)), "Test stream full.");
    EXPECT_TRUE(isFreeForOthers(slot.historyLock()));
    // The newest went to its only reader; the other is still there for 7.
    EXPECT_EQ(slot.historyCount("meter"), 1);
    EXPECT_EQ(readUnread(slot, "meter", 7), std::vector<double>{1.0});
}

TEST(CAudioVizSlotManagerTest, SlotNamesChangeOnlyWhenTheirTextOrOwnerDoes)
{
    CAudioVizSlotManager m;
    EXPECT_TRUE(m.setSlotName(5, "5: A", 1));
    // setSlotName answers for the text alone: owner 2 takes the name over, yet the result is false
    // and the version stays 1. setOwnerNames below also counts a change of owner.
    EXPECT_FALSE(m.setSlotName(5, "5: A", 2));
    EXPECT_EQ(m.nameOwner(5), 2);
    EXPECT_EQ(m.namesVersion(), 1u);

    CIntMap<CString> mine;
    mine.findOrInsert(0)->value = "1: B";
    mine.findOrInsert(3)->value = "4: B";
    EXPECT_TRUE(m.setOwnerNames(mine, 3));
    EXPECT_FALSE(m.setOwnerNames(mine, 3));
    // Taken over from another owner even with the same text.
    CIntMap<CString> takeover;
    takeover.findOrInsert(5)->value = "5: A";
    EXPECT_TRUE(m.setOwnerNames(takeover, 1));
    EXPECT_EQ(m.nameOwner(5), 1);
    // An empty map clears the owner's names, and only its names.
    EXPECT_TRUE(m.setOwnerNames(CIntMap<CString>(), 3));
    EXPECT_FALSE(m.setOwnerNames(CIntMap<CString>(), 3));
    EXPECT_EQ(narrowText(m.name(0)), "");
    EXPECT_EQ(narrowText(m.name(5)), "5: A");
    // One step for each call that returned true: the first setSlotName, the names of owner 3, the
    // takeover by owner 1 and the clearing make 4.
    EXPECT_EQ(m.namesVersion(), 4u);

    int32_t seen = -1;
    EXPECT_TRUE(m.takeNamesVersion(seen));
    EXPECT_EQ(seen, 4);
    EXPECT_FALSE(m.takeNamesVersion(seen));
}

TEST(CAudioVizSlotManagerTest, NamesAreWrittenInSlotOrder)
{
    CAudioVizSlotManager m;
    CCollectingStream none;
    EXPECT_EQ(takeMessage(m.writeNames(none)), "");
    EXPECT_EQ(none.bytes, CBytes().u32(0).bytes);

    // Slot 3 gets its name first, so the expected bytes, which begin with slot 0, cannot result
    // from the order of the calls.
    EXPECT_TRUE(m.setSlotName(3, "4: X (2)|color=1", 1));
    EXPECT_TRUE(m.setSlotName(0, "1: Y (1)|color=0", 2));
    CCollectingStream out;
    EXPECT_EQ(takeMessage(m.writeNames(out)), "");
    EXPECT_EQ(out.bytes, CBytes().u32(2).u32(0).str("1: Y (1)|color=0").u32(3).str("4: X (2)|color=1").bytes);

    CCollectingStream full(10);
    EXPECT_EQ(takeMessage(m.writeNames(full)), "Test stream full.");
}

} // namespace
} // namespace zyn
