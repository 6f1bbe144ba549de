/*
 * Checks how collectors share one process-wide table of export slots. A parameter value per
 * channel group picks a slot, counted from one in the parameter and from zero in the table, so
 * value 5 means slot 4. Two paths run at different times: claims, listener counts and enable
 * values follow at the next processBlock, while slot names change as soon as a parameter does.
 * Listeners register with a slot rather than an instance, and whichever collector holds the slot
 * counts them for its own source.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioVizExportSlot.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Other/CAudioVizDataMeter.h"

#include "Tests/Audio/CAudioVizTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zyn {
namespace {

// Collectors with an export-slot parameter: claims per channel group,
// listeners through the slots, and the slot names.
class CAudioVizExportTest : public CAudioVizFixture
{
protected:
    // The table is shared, so any open exporting instance can be used to read a name, even one
    // that another instance published.
    static std::string nameOf(SInstance& i, int32_t slot) { return narrowText(i.viz->slotManager()->name(slot)); }

    // Counts the collector's names notifications (its bridge base, null
    // channel), where the interface base listens.
    CCountingBridge& watchNames(SInstance& i)
    {
        watchers.push_back(std::make_unique<CCountingBridge>());
        watchers.back()->attach(i.viz, nullptr);
        return *watchers.back();
    }

    void TearDown() override
    {
        // The bridges are attached to collectors of the base fixture, so they are released while
        // those still exist.
        watchers.clear();
        CAudioVizFixture::TearDown();
    }

    std::vector<std::unique_ptr<CCountingBridge>> watchers;
};

TEST_F(CAudioVizExportTest, ExportTemplateTakesTheProcessTableAndFollowsFourParameters)
{
    SInstance& a = openExporting();
    SInstance& b = openExporting();
    ASSERT_NE(a.viz->slotManager(), nullptr);
    EXPECT_EQ(a.viz->slotManager(), CAudioVizSlotManager::processTable());
    EXPECT_EQ(b.viz->slotManager(), a.viz->slotManager());
    EXPECT_GE(a.viz->instanceId(), 1);
    // Ids are compared with each other only, as the first one depends on how many instances the
    // process has opened before.
    EXPECT_EQ(b.viz->instanceId(), a.viz->instanceId() + 1);
    EXPECT_EQ(a.params->channelCount(), 4);
    // No name is published before a parameter changes them.
    EXPECT_EQ(a.viz->slotManager()->nameOwner(0), -1);
    // An instance closed and opened again is a new instance.
    close(b);
    // With a at n, b had n + 1 and the reopened one gets n + 2: the id of a closed instance is not
    // handed out again.
    EXPECT_EQ(openExporting().viz->instanceId(), a.viz->instanceId() + 2);
}

// The value is rounded to the nearest whole number, halves away from zero, and one is taken off:
// 2.5 becomes 3 and slot 2, 0.4 becomes 0 and no slot, 48.4 becomes 48 and slot 47, 48.5 becomes
// 49 and lies past the table. NaN, infinities and values too large for an int32_t must give -1 as
// well.
TEST_F(CAudioVizExportTest, SlotValuesAreRoundedAndOnlyIndexesOfTheTableAreClaimed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        int32_t slot;
    } cases[] = {{0, -1}, {1, 0}, {2.5, 2}, {0.4, -1}, {0.5, 0}, {48, 47}, {48.4, 47}, {48.5, -1}, {49, -1},
                 {-1, -1}, {-0.6, -1}, {nan, -1}, {1e12, -1}, {inf, -1}, {-inf, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The conversion is checked by itself first, then once more through the parameter and a
        // block.
        EXPECT_EQ(CAudioVizCollector::slotIndexOfValue(c.value), c.slot);
        SInstance& i = openExporting();
        setSlot(i, 1, c.value);
        // Claims follow the parameter at the next block.
        EXPECT_EQ(i.viz->groupSlot(1), -1);
        i.viz->processBlock();
        EXPECT_EQ(i.viz->groupSlot(1), c.slot);
        EXPECT_EQ(i.viz->groupSlotRecord(1) != nullptr, c.slot != -1);
        EXPECT_EQ(i.viz->claimedSlotCount(), c.slot != -1 ? 1 : 0);
        if (c.slot != -1) {
            EXPECT_EQ(i.viz->groupSlotRecord(1), i.viz->slotManager()->slot(c.slot));
        }
        // Frees the slot for later cases that name it again: 1 and 0.5 both mean slot 0, and the
        // second claim would be refused while the first instance held it.
        close(i);
    }
}

TEST_F(CAudioVizExportTest, OneSlotGoesToTheFirstClaimAndCountsListenersForItsHolderOnly)
{
    SInstance& a = openExporting();
    SInstance& b = openExporting();
    setSlot(a, 0, 5);
    setSlot(b, 0, 5);
    a.viz->processBlock();
    b.viz->processBlock();
    ASSERT_NE(a.viz->groupSlotRecord(0), nullptr);
    // groupSlot keeps the index the parameter asks for even when the claim was refused. Only a
    // non-null groupSlotRecord shows that the group holds the slot.
    EXPECT_EQ(b.viz->groupSlot(0), 4);
    EXPECT_EQ(b.viz->groupSlotRecord(0), nullptr);
    EXPECT_EQ(b.viz->claimedSlotCount(), 0);

    // b's editor listens to the source a publishes in slot 4.
    EXPECT_TRUE(b.viz->addSlotListener(4, "meter"));
    // The refused collector runs its block first, so the test would notice if it took the
    // listeners meant for the holder.
    b.viz->processBlock();
    a.viz->processBlock();
    EXPECT_EQ(b.viz->findSource("meter"), nullptr);
    CAudioVizSource* meter = a.viz->findSource("meter");
    ASSERT_NE(meter, nullptr);
    // One listener shows up in three counters: the source's total, its share from export slots,
    // and the share of the channel group that holds the slot.
    EXPECT_EQ(meter->listenerCount, 1);
    EXPECT_EQ(meter->exportListenerCount, 1);
    EXPECT_EQ(meter->groupListenerCounts[0], 1);
    EXPECT_EQ(enableValue(a, "meter"), 1.0);

    // Closing a frees the slot; b, refused, claims only when its value
    // changes, and then counts the slot's listeners at once.
    close(a);
    EXPECT_TRUE(b.viz->slotManager()->slot(4)->isFree());
    b.viz->processBlock();
    EXPECT_EQ(b.viz->groupSlotRecord(0), nullptr);
    // Going to 6 and back to 5 makes the value change twice. The second change starts a new claim
    // on slot 4, which is free by now.
    setSlot(b, 0, 6);
    b.viz->processBlock();
    setSlot(b, 0, 5);
    b.viz->processBlock();
    ASSERT_NE(b.viz->groupSlotRecord(0), nullptr);
    // The listener was registered with the slot, so it outlived the first holder and counts for
    // the new one without registering again.
    EXPECT_EQ(listeners(b, "meter"), 1);
    EXPECT_EQ(enableValue(b, "meter"), 1.0);
    b.viz->removeSlotListener(4, "meter");
    b.viz->processBlock();
    EXPECT_EQ(listeners(b, "meter"), 0);
    EXPECT_EQ(enableValue(b, "meter"), 0.0);
}

TEST_F(CAudioVizExportTest, AGroupMovedToAnotherSlotTakesItsListenersAlong)
{
    SInstance& owner = openExporting();
    SInstance& editor = openExporting();
    // Registered before anybody holds the slots.
    EXPECT_TRUE(editor.viz->addSlotListener(7, "meter"));
    EXPECT_TRUE(editor.viz->addSlotListener(9, "spectrum"));

    setSlot(owner, 2, 8);
    owner.viz->processBlock();
    EXPECT_EQ(enableValue(owner, "meter"), 1.0);
    EXPECT_EQ(owner.viz->findSource("meter")->groupListenerCounts[2], 1);
    // No listener asked for "spectrum" in slot 7, so the owner has not created a source of that
    // name yet.
    EXPECT_EQ(owner.viz->findSource("spectrum"), nullptr);

    // The next block gives up slot 7 and claims slot 9. The group's share of "meter" falls from 1
    // to 0 and switches it off, while "spectrum" goes from 0 to 1 and switches on.
    setSlot(owner, 2, 10);
    owner.viz->processBlock();
    EXPECT_EQ(owner.viz->groupSlot(2), 9);
    EXPECT_EQ(enableValue(owner, "meter"), 0.0);
    EXPECT_EQ(enableValue(owner, "spectrum"), 1.0);
    EXPECT_EQ(owner.viz->findSource("meter")->groupListenerCounts[2], 0);
    EXPECT_EQ(owner.viz->findSource("spectrum")->groupListenerCounts[2], 1);
    EXPECT_TRUE(owner.viz->slotManager()->slot(7)->isFree());
}

TEST_F(CAudioVizExportTest, SlotIndexesFromListenersOutsideTheTableAreRefused)
{
    SInstance& i = openExporting();
    for (int32_t slot : {-1, -2, 48, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(i.viz->addSlotListener(slot, "meter"));
        // Removing with an index outside the table must be harmless too, and the loop below
        // verifies that neither call reached a real slot.
        i.viz->removeSlotListener(slot, "meter");
    }
    for (int32_t slot = 0; slot < CAudioVizSlotManager::kSlotCount; ++slot)
        EXPECT_EQ(i.viz->slotManager()->slot(slot)->takePendingListeners(), nullptr) << slot;
    EXPECT_TRUE(i.viz->addSlotListener(47, "meter"));
    // Counterpart to the null results above: an accepted listener in the last slot does show up as
    // pending.
    EXPECT_NE(i.viz->slotManager()->slot(47)->takePendingListeners(), nullptr);
}

// A name is built from the slot's number, the instance name, the group's name and its rounded
// colour. A group without a name shows its number counted from one, so group 0 gives "(1)" and
// group 3 gives "(4)".
TEST_F(CAudioVizExportTest, NamesFollowTheParametersAtOnce)
{
    SInstance& i = openExporting();
    CCountingBridge& told = watchNames(i);
    CAudioVizSlotManager* table = i.viz->slotManager();

    setSlot(i, 0, 3);
    EXPECT_EQ(nameOf(i, 2), "3: Unnamed instance (1)|color=0");
    EXPECT_EQ(table->nameOwner(2), i.viz->instanceId());
    EXPECT_EQ(told.count, 1);
    // No block has run, so the name is already out while the slot is still unclaimed.
    EXPECT_EQ(i.viz->groupSlot(0), -1);

    // The steps build on each other, so their order matters. A notification is due only if a
    // published name really changes: 3.2 still rounds to 3 and leaves the text as it was, so that
    // step expects none.
    const struct
    {
        const char* name;
        std::function<void()> change;
        std::string expected;
        int32_t notified;
    } steps[] = {
        {"instance name", [&] { setText(i, kInstanceNameParam, 0, "Drums"); }, "3: Drums (1)|color=0", 1},
        {"group name", [&] { setText(i, kGroupNamesParam, 0, "Kick"); }, "3: Drums (Kick)|color=0", 1},
        {"name of a group without slot", [&] { setText(i, kGroupNamesParam, 1, "Snare"); }, "3: Drums (Kick)|color=0",
         0},
        {"colour rounded up", [&] { setReal(i, kColorsParam, 0, 2.5); }, "3: Drums (Kick)|color=3", 1},
        {"negative colour", [&] { setReal(i, kColorsParam, 0, -1.5); }, "3: Drums (Kick)|color=-2", 1},
        {"the same slot again", [&] { setSlot(i, 0, 3.2); }, "3: Drums (Kick)|color=-2", 0},
        {"empty instance name", [&] { setText(i, kInstanceNameParam, 0, ""); }, "3:  (Kick)|color=-2", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t before = told.count;
        step.change();
        EXPECT_EQ(nameOf(i, 2), step.expected);
        EXPECT_EQ(told.count - before, step.notified);
    }

    // The last group naming a slot wins; every group without a slot leaves
    // the instance without names.
    setSlot(i, 3, 3);
    // Group 3 brings its own name and colour, so nothing of "Kick" or -2 from group 0 remains in
    // the text.
    EXPECT_EQ(nameOf(i, 2), "3:  (4)|color=0");
    setSlot(i, 0, 0);
    setSlot(i, 3, 0);
    EXPECT_EQ(nameOf(i, 2), "");
    EXPECT_EQ(table->nameOwner(2), -1);
}

// The names listener of the interface base writes and sends the names: it
// must run with no parameter lock and not under the table's lock, which the
// editor's path takes in the other order.
TEST_F(CAudioVizExportTest, NamesAreAnnouncedAfterEveryLockIsLeft)
{
    SInstance& i = openExporting();
    CCountingBridge& told = watchNames(i);
    CAudioParam* slots = i.params->getParam(kSlotsParam);
    CAudioParam* instanceName = i.params->getParam(kInstanceNameParam);
    // Gets one entry per notification, so the final comparison checks both their number and the
    // state of the locks during each.
    std::vector<bool> free;
    told.hook = [&](const CBridgeNotification*) {
        free.push_back(isFreeForOthers(slots->lock()) && isFreeForOthers(instanceName->lock()) &&
                       isFreeForOthers(i.viz->slotManager()->namesLock()));
    };
    setSlot(i, 0, 12);
    setText(i, kInstanceNameParam, 0, "Bass");
    // The first answer after init pushes the names once more.
    CCollectingStream out;
    // An empty message means the write succeeded. It accounts for the third entry, after the slot
    // and the instance name.
    EXPECT_EQ(takeMessage(i.viz->writeVizData(out)), "");
    EXPECT_EQ(free, (std::vector<bool>{true, true, true}));
}

TEST_F(CAudioVizExportTest, AClosedInstanceLeavesNoNameBehind)
{
    SInstance& holder = openExporting();
    SInstance& refused = openExporting();
    CAudioVizSlotManager* table = holder.viz->slotManager();
    setSlot(holder, 0, 13);
    holder.viz->processBlock();
    setSlot(refused, 0, 13);
    setSlot(refused, 1, 14);
    refused.viz->processBlock();
    ASSERT_EQ(refused.viz->groupSlotRecord(0), nullptr);
    ASSERT_NE(refused.viz->groupSlotRecord(1), nullptr);
    // Names and claims are separate: the refused instance named slot 12 last and owns its name,
    // though the holder keeps the slot itself.
    EXPECT_EQ(table->nameOwner(12), refused.viz->instanceId());

    close(refused);
    // Closing clears the name instead of bringing back the holder's earlier one, and the holder's
    // claim on slot 12 stays untouched.
    EXPECT_EQ(nameOf(holder, 12), "");
    EXPECT_EQ(nameOf(holder, 13), "");
    EXPECT_TRUE(table->slot(13)->isFree());
    EXPECT_FALSE(table->slot(12)->isFree());
    close(holder);
    EXPECT_TRUE(table->slot(12)->isFree());
}

TEST_F(CAudioVizExportTest, EachBlockDropsTheHistoryOfTheClaimedSlotsPastItsHorizon)
{
    SInstance& i = openExporting();
    setSlot(i, 0, 20);
    i.viz->processBlock();
    CAudioVizExportSlot* slot = i.viz->groupSlotRecord(0);
    ASSERT_NE(slot, nullptr);
    // The times surround the limit. With the block at 5.5, 1.0 and 4.74 are dropped while 4.75 and
    // 5.0 stay, so the horizon reaches 0.75 back and an entry exactly on it is kept.
    for (double t : {1.0, 4.74, 4.75, 5.0}) {
        auto* m = new CAudioVizDataMeter();
        m->time = t;
        m->slot = 19;
        slot->publish("meter", m, 1);
    }
    // Set before the block, because the block measures the age of the entries against this time.
    i.env->time = 5.5;
    i.viz->processBlock();
    EXPECT_EQ(slot->historyCount("meter"), 2);
}

} // namespace
} // namespace zyn
