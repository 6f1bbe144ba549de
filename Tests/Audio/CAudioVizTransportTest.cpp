/*
 * Checks what a collector sends to its editor: the stream time, the pending records of its own
 * sources, the unread histories of slots the editor listens to, and an end marker. Records get in
 * through postRecord or straight into the history of a held slot. Asking for an answer uses up
 * what it sends, so the number and order of the requests matter in these tests. The slots live in
 * the process-wide table, which is how one instance can read what another one's slot holds.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioVizExportSlot.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CMemoryReader.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CAudioVizDataRGB.h"
#include "Other/CAudioVizDataSpectrum.h"
#include "Other/CVizPayloadReader.h"

#include "Tests/Audio/CAudioVizTestSupport.h"
#include "Tests/Other/CVizTestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using test::CBytes;

// What an editor reads of a "viz-data" payload: (source, record time) in
// payload order.
struct SAnswer
{
    double streamTime = -1.0;
    std::vector<std::pair<std::string, double>> records;
};

class CAnswerSink : public CVizPayloadReader::CRecordSink
{
public:
    explicit CAnswerSink(SAnswer& answer) : m_answer(answer) {}
    void onStreamTime(double streamTime) override { m_answer.streamTime = streamTime; }
    void onRecord(const CString& source, CAudioVizData* record, double) override
    {
        // The sink owns each record it is given, so it notes the time first and then deletes the
        // record.
        m_answer.records.emplace_back(narrowText(source), record->time);
        delete record;
    }

private:
    SAnswer& m_answer;
};

class CAudioVizTransportTest : public CAudioVizFixture
{
protected:
    static Bytes answerBytes(SInstance& i)
    {
        CCollectingStream out;
        // Writing an answer takes the pending records and marks history entries as read, so a call
        // whose bytes are ignored still moves the collector on.
        EXPECT_EQ(takeMessage(i.viz->writeVizData(out)), "");
        return out.bytes;
    }

    static SAnswer answer(SInstance& i)
    {
        const Bytes bytes = answerBytes(i);
        SAnswer a;
        CAnswerSink sink(a);
        CMemoryReader in(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(takeMessage(CVizPayloadReader::readVizData(in, sink)), "");
        // The reader must stop exactly at the end of the payload; bytes left over after the end
        // marker would fail here.
        EXPECT_EQ(test::positionOf(in), int32_t(bytes.size()));
        return a;
    }

    using Records = std::vector<std::pair<std::string, double>>;

    static CAudioVizDataMeter* meterAt(double time, int32_t slot = -1)
    {
        auto* m = new CAudioVizDataMeter();
        m->time = time;
        m->slot = slot;
        return m;
    }

    // An instance holding slot index `slot` for group 0.
    SInstance& holder(int32_t slot)
    {
        SInstance& i = openExporting();
        // The parameter is 1-based, so holder(3) writes 4. One block is processed before group 0
        // is expected to hold the slot.
        setSlot(i, 0, slot + 1);
        i.viz->processBlock();
        EXPECT_NE(i.viz->groupSlotRecord(0), nullptr);
        return i;
    }

    static void publish(SInstance& holder, double time, uint32_t readers = 1)
    {
        const int32_t slot = holder.viz->groupSlot(0);
        // Puts the record into the slot's history directly, past the collector's own sources. With
        // readers at 1 the first reader removes the entry; a test with two editors passes 2.
        holder.viz->groupSlotRecord(0)->publish("meter", meterAt(time, slot), readers);
    }
};

TEST_F(CAudioVizTransportTest, ShippedCollectorAnswersWithTheStreamTimeAndTheEndMarkerOnly)
{
    SInstance& i = open("plugin");
    i.env->time = 1.5;
    EXPECT_EQ(answerBytes(i), CBytes().f64bits(test::kF64_1_5).u32(0).bytes);

    CCollectingStream names;
    EXPECT_EQ(takeMessage(i.viz->writeExportSlotNames(names)), "");
    EXPECT_EQ(names.bytes, CBytes().u32(0).bytes);
    CIntMap<CString> set;
    // The old entry proves that reading an empty names list clears the set and does not merely add
    // nothing.
    set.findOrInsert(3)->value = "stale";
    CMemoryReader in(names.bytes.data(), int32_t(names.bytes.size()));
    EXPECT_EQ(takeMessage(CVizPayloadReader::readExportSlotNames(in, set)), "");
    EXPECT_TRUE(set.isEmpty());
}

TEST_F(CAudioVizTransportTest, PendingRecordsTravelOnceGroupedBySource)
{
    SInstance& i = open("plugin");
    CAudioVizSource* levels = i.viz->acquireSource("levels");
    CAudioVizSource* spectrum = i.viz->acquireSource("spectrum");
    i.viz->postRecord(levels, meterAt(1.0));
    auto* rgb = new CAudioVizDataRGB();
    rgb->time = 2.0;
    i.viz->postRecord(levels, rgb);
    auto* s = new CAudioVizDataSpectrum();
    const double values[6] = {1, 2, 3, 4, 5, 6};
    s->setValues(values, 6);
    s->time = 3.0;
    i.viz->postRecord(spectrum, s);
    i.env->time = 4.0;

    SAnswer a = answer(i);
    EXPECT_EQ(a.streamTime, 4.0);
    // Sources come in the map's order; records of a source in posting order.
    std::stable_sort(a.records.begin(), a.records.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // The sort above has to be stable: both "levels" records have the same key, and 1.0 must stay
    // before 2.0 for the posting order to be tested.
    EXPECT_EQ(a.records, (Records{{"levels", 1.0}, {"levels", 2.0}, {"spectrum", 3.0}}));
    EXPECT_TRUE(answer(i).records.empty());

    // What suspending drops is never sent.
    i.viz->postRecord(levels, meterAt(5.0));
    i.viz->reset();
    EXPECT_TRUE(answer(i).records.empty());
}

TEST_F(CAudioVizTransportTest, AFailedAnswerLosesItsPendingRecords)
{
    SInstance& i = open("plugin");
    CAudioVizSource* levels = i.viz->acquireSource("levels");
    // The limits break the answer off at different places: 0 at the stream time, 12 four bytes
    // after it, 40 inside the first 48-byte record and 100 inside the second. In each case both
    // records are lost, not just the unwritten one.
    for (int64_t limit : {0, 12, 40, 100}) {
        SCOPED_TRACE(limit);
        i.viz->postRecord(levels, meterAt(1.0));
        i.viz->postRecord(levels, meterAt(2.0));
        CCollectingStream out(limit);
        EXPECT_EQ(takeMessage(i.viz->writeVizData(out)), "Test stream full.");
        EXPECT_TRUE(answer(i).records.empty());
    }
}

TEST_F(CAudioVizTransportTest, NamesArePushedWithTheFirstAnswerAndAfterEveryChange)
{
    SInstance& i = openExporting();
    CCountingBridge told;
    told.attach(i.viz, nullptr);
    answerBytes(i);
    EXPECT_EQ(told.count, 1);
    answerBytes(i);
    EXPECT_EQ(told.count, 1);
    // The slot change notifies at once, which makes 2, and the next answer adds the push for the
    // changed names, which makes 3. Without a change the count stands still.
    setSlot(i, 0, 30);
    EXPECT_EQ(told.count, 2);
    answerBytes(i);
    EXPECT_EQ(told.count, 3);
    answerBytes(i);
    EXPECT_EQ(told.count, 3);

    CCollectingStream names;
    EXPECT_EQ(takeMessage(i.viz->writeExportSlotNames(names)), "");
    EXPECT_EQ(names.bytes, CBytes().u32(1).u32(29).str("30: Unnamed instance (1)|color=0").bytes);
    // A names payload that cannot be written completely fails, and the
    // table's lock is left.
    CCollectingStream full(6);
    EXPECT_EQ(takeMessage(i.viz->writeExportSlotNames(full)), "Test stream full.");
    EXPECT_TRUE(isFreeForOthers(i.viz->slotManager()->namesLock()));
    told.attach(nullptr, nullptr);
}

TEST_F(CAudioVizTransportTest, SlotListenersDecideWhichHistoriesAnAnswerCarries)
{
    SInstance& owner = holder(3);
    SInstance& editor = openExporting();

    // Added and withdrawn before a request: the change pair is (3, 0).
    editor.viz->addSlotListener(3, "meter");
    editor.viz->removeSlotListener(3, "meter");
    // The entry outlives the answer that leaves it out: once the editor listens, 1.0 arrives
    // although it was published before.
    publish(owner, 1.0);
    EXPECT_TRUE(answer(editor).records.empty());

    editor.viz->addSlotListener(3, "meter");
    EXPECT_EQ(answer(editor).records, (Records{{"meter", 1.0}}));
    publish(owner, 2.0);
    EXPECT_EQ(answer(editor).records, (Records{{"meter", 2.0}}));
    // Withdrawn after a request: the pair goes, new entries stay unread.
    editor.viz->removeSlotListener(3, "meter");
    publish(owner, 3.0);
    EXPECT_TRUE(answer(editor).records.empty());
    EXPECT_EQ(owner.viz->groupSlotRecord(0)->historyCount("meter"), 1);

    // A withdrawal for a slot the source is not listened on is ignored.
    SInstance& other = holder(5);
    editor.viz->removeSlotListener(5, "meter");
    EXPECT_TRUE(answer(editor).records.empty());
    // One addition is enough after the ignored withdrawal. Had that been kept as -1, the two would
    // cancel out and 4.0 would not arrive.
    editor.viz->addSlotListener(5, "meter");
    publish(other, 4.0);
    EXPECT_EQ(answer(editor).records, (Records{{"meter", 4.0}}));
}

TEST_F(CAudioVizTransportTest, HistoryEntriesReachEachReaderOnceNewestFirst)
{
    SInstance& owner = holder(8);
    SInstance& first = openExporting();
    SInstance& second = openExporting();
    first.viz->addSlotListener(8, "meter");
    second.viz->addSlotListener(8, "meter");
    publish(owner, 1.0, 2);
    publish(owner, 2.0, 2);

    EXPECT_EQ(answer(first).records, (Records{{"meter", 2.0}, {"meter", 1.0}}));
    publish(owner, 3.0, 2);
    EXPECT_EQ(answer(first).records, (Records{{"meter", 3.0}}));
    // All three entries have had only one of their two readers, so none may go before the second
    // editor's answer.
    EXPECT_EQ(owner.viz->groupSlotRecord(0)->historyCount("meter"), 3);
    EXPECT_EQ(answer(second).records, (Records{{"meter", 3.0}, {"meter", 2.0}, {"meter", 1.0}}));
    EXPECT_EQ(owner.viz->groupSlotRecord(0)->historyCount("meter"), 0);
    EXPECT_TRUE(answer(first).records.empty());
}

TEST_F(CAudioVizTransportTest, AFailedHistoryWriteSendsTheUnmarkedEntryNextTime)
{
    SInstance& owner = holder(11);
    SInstance& editor = openExporting();
    editor.viz->addSlotListener(11, "meter");
    answerBytes(editor);
    publish(owner, 1.0);
    publish(owner, 2.0);
    // The stream time, one whole item and part of the next.
    CCollectingStream out(8 + 61 + 20);
    EXPECT_EQ(takeMessage(editor.viz->writeVizData(out)), "Test stream full.");
    EXPECT_TRUE(isFreeForOthers(owner.viz->groupSlotRecord(0)->historyLock()));
    // The limit of 89 bytes let the item with 2.0 through and cut the one with 1.0 after 20 bytes.
    // The first reached its only reader and is gone, so just 1.0 is left to send.
    EXPECT_EQ(answer(editor).records, (Records{{"meter", 1.0}}));
}

TEST_F(CAudioVizTransportTest, ResetClearsTheHistoryOfClaimedSlotsAndKeepsTheClaims)
{
    SInstance& owner = holder(14);
    SInstance& editor = openExporting();
    editor.viz->addSlotListener(14, "meter");
    // Processing a block after the registration lets the owner take up the editor's listener. The
    // count of 1 below shows that reset keeps it, while the unread entry at 1.0 is dropped.
    owner.viz->processBlock();
    publish(owner, 1.0);
    owner.viz->reset();
    EXPECT_EQ(owner.viz->groupSlotRecord(0)->historyCount("meter"), 0);
    EXPECT_FALSE(owner.viz->groupSlotRecord(0)->isFree());
    EXPECT_EQ(listeners(owner, "meter"), 1);
    publish(owner, 2.0);
    EXPECT_EQ(answer(editor).records, (Records{{"meter", 2.0}}));
}

} // namespace
} // namespace zyn
