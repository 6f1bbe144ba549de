/*
 * Drives CAudioParam through its public calls and checks what a change leaves in the storage, the
 * event batch, the undo item, the listeners, the filters and the host. A typical test installs a
 * description whose default string seeds the groups (commas between elements, semicolons between
 * groups), attaches recorders, writes, then compares what was recorded. The parameter's lock ties
 * these together: listeners run while it is held, and host reports queued on a lock scope go out
 * once it is released. Host calls are therefore checked after the scope closes, while listener and
 * filter records can be read straight after the write.
 */
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamUndoItem.h"

#include "Tests/Audio/CAudioParamTestSupport.h"

#include <string>
#include <vector>

namespace zyn {
namespace {

// Notes for each report whether another thread could have taken the watched lock at that moment.
// With no lock to watch it records true, so a test that relies on lockFree has to set watched
// first.
class CRecordingHost : public CAudioExtParamHostBridge
{
public:
    struct Call
    {
        int32_t index;
        double value;
        bool lockFree;
    };

    void automateParam(int32_t hostIndex, double normalised) override
    {
        calls.push_back({hostIndex, normalised, watched ? isFreeForOthers(*watched) : true});
    }

    std::vector<Call> calls;
    CCriticalSection* watched = nullptr;
};

// Copies the numbers of each change it is handed, because a change only points at its values and a
// test's change may be gone by the time they are compared.
class CRecordingFilter : public CAudioParamFilter
{
public:
    struct Seen
    {
        int32_t group;
        int32_t count;
        std::vector<double> values;
        bool hadUndo;
        bool immediate;
    };

protected:
    void onSourceChange(CAudioParam*, const CAudioParamChange& change, const CAudioParamChangeContext& context) override
    {
        seen.push_back({change.group, change.elementCount, valuesOf(change), context.undoItem != nullptr,
                        context.immediate});
        // The log is shared with a listener hook, so the relative order of listeners and filters
        // shows up as one sequence. Without a log the filter just records.
        if (log)
            log->push_back("filter");
    }

public:
    std::vector<Seen> seen;
    std::vector<std::string>* log = nullptr;
};

// Walks the batch through a const reference, so a listener hook can count in the middle of a write
// without disturbing what is queued.
int32_t countEvents(const CAudioParamEventQueue& q)
{
    int32_t n = 0;
    q.forEach([&](const CAudioParamEvent&) { ++n; });
    return n;
}

std::vector<double> oldOf(const CAudioParamUndoRecord& r)
{
    return std::vector<double>(r.oldValues.begin(), r.oldValues.end());
}

std::vector<double> newOf(const CAudioParamUndoRecord& r)
{
    return std::vector<double>(r.newValues.begin(), r.newValues.end());
}

class CAudioParamTest : public CAudioParamFixture
{
};

// One write inside a caller's scope, twice: each write reaches the storage,
// the event batch, the listeners (lock held) and the filters in that order;
// the host hears once, with the last value, after the lock is left.
TEST_F(CAudioParamTest, CentralWriteOrderAndDeferredHostReport)
{
    CAudioParam* p = described("plugin.gain", realInfo("gain", "1,2,3"));
    const CAudioParamLayout layout = p->info().layout();
    CAudioParamEventQueue batch;
    CAudioParamUndoItem undo;
    CRecordingHost host;
    host.watched = &p->lock();
    std::vector<std::string> log;

    CRecordingListener listener;
    listener.attach(collector, p);
    // The hook runs inside setValues, after the listener has stored its own record of the call.
    listener.hook = [&](const CAudioParamChangeNotification& n) {
        log.push_back("listener");
        EXPECT_FALSE(isFreeForOthers(p->lock()));
        // The storage holds the change and its event is queued already.
        EXPECT_EQ(p->values().values(0)[1], n.change->values[0]);
        // Both sides count the current write: on the first write one event and one record, on the
        // second two of each. An event queued after the listeners would leave the batch one short
        // here.
        EXPECT_EQ(countEvents(batch), int32_t(listener.seen.size()));
        // Both writes report to the same host and index, first 5 / 10 = 0.5, then 8 / 10 = 0.8.
        // Only the second may arrive.
        n.scope->addHostNotification(&host, 7, n.change->values[0] / 10.0);
    };
    CRecordingFilter filter;
    {
        // Attaching a filter replays the current values to it, and the lock is held for that.
        CAudioParamLockScope lock(nullptr, p->lock());
        p->attachFilter(&filter, 0.0);
    }
    // Drops the replayed changes, so that seen holds just the two writes below. The log is
    // connected after this for the same reason.
    filter.seen.clear();
    filter.log = &log;

    CAudioParamChangeContext context;
    context.undoItem = &undo;
    context.eventQueue = &batch;
    {
        // One scope spans both writes. If each write opened and closed its own, the host would
        // hear 0.5 as well.
        CAudioParamLockScope scope(nullptr, p->lock());
        CTestChange a(layout, 0, 1, {5});
        CTestChange b(layout, 0, 1, {8});
        p->setValues(a.record, &scope, context);
        p->setValues(b.record, &scope, context);
        EXPECT_TRUE(host.calls.empty());
    }
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].index, 7);
    EXPECT_EQ(host.calls[0].value, 0.8);
    EXPECT_TRUE(host.calls[0].lockFree);
    EXPECT_EQ(log, (std::vector<std::string>{"listener", "filter", "listener", "filter"}));
    // Events are not merged the way host reports are: each write keeps its own.
    EXPECT_EQ(countEvents(batch), 2);
    ASSERT_EQ(filter.seen.size(), 2u);
    // The writer's context carried an undo item, but the context handed to the filters does not.
    EXPECT_FALSE(filter.seen[0].hadUndo);

    // The undo record keeps the values from before the first write and after
    // the last.
    const CAudioParamUndoEntry& entry = undo.entries().find("plugin.gain")->value;
    // Two writes to one group share one record, which covers the whole group and not just element
    // 1. The second write moves only the new values on, from {1, 5, 3} to {1, 8, 3}.
    ASSERT_EQ(entry.records.count(), 1);
    EXPECT_EQ(oldOf(*entry.records[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(newOf(*entry.records[0]), (std::vector<double>{1, 8, 3}));
}

TEST_F(CAudioParamTest, HostReportWaitsForTheOutermostScopeOnly)
{
    CAudioParam* p = described("plugin.gain", realInfo("gain", "1"));
    CRecordingHost host;
    host.watched = &p->lock();
    CRecordingListener listener;
    listener.attach(collector, p);
    listener.hook = [&](const CAudioParamChangeNotification& n) {
        n.scope->addHostNotification(&host, 1, n.change->values[0]);
    };
    CTestChange c(p->info().layout(), 0, 0, {4});
    // No scope is passed, yet the hook uses n.scope: the write has to supply one itself. That
    // scope is then the outermost, so the report arrives before setValues returns, with the lock
    // already free.
    p->setValues(c.record, nullptr, CAudioParamChangeContext());
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].value, 4.0);
    EXPECT_TRUE(host.calls[0].lockFree);
}

// The filled change is what the storage, the event and the listeners see.
TEST_F(CAudioParamTest, GapFillStartsAtTheGroupEnd)
{
    // Holds a write as requested (group, first, values) and as it must be told after filling
    // (eventFirst, eventValues), plus what group 0 holds afterwards.
    struct Case
    {
        const char* name;
        int32_t group;
        int32_t first;
        std::vector<double> values;
        int32_t eventFirst;
        std::vector<double> eventValues;
        std::vector<double> group0After;
    };
    // Template 10, 11, 12 (the first default group); group 1 holds one element.
    const Case cases[] = {
        {"two beyond the end", 0, 5, {50}, 3, {10, 10, 50}, {10, 11, 12, 10, 10, 50}},
        {"group not there yet", 2, 3, {70}, 0, {10, 11, 12, 70}, {10, 11, 12}},
        {"beyond the template", 1, 2, {9}, 1, {11, 9}, {10, 11, 12}},
        {"at the end: no fill", 0, 3, {40}, 3, {40}, {10, 11, 12, 40}},
        {"all groups: never filled", CAudioParamChange::kAllGroups, 2, {6}, 2, {6}, {6, 6, 6}},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        // A fresh parameter for each case, so no case starts from the values an earlier one wrote.
        const std::string name = "plugin.p" + std::to_string(n++);
        CAudioParam* p = described(name.c_str(), realInfo("p", "10,11,12;20"));
        CRecordingListener listener;
        listener.attach(collector, p);
        CAudioParamEventQueue batch;
        CAudioParamChangeContext context;
        context.eventQueue = &batch;
        CTestChange change(p->info().layout(), c.group, c.first, c.values);
        p->setValues(change.record, nullptr, context);

        ASSERT_EQ(countEvents(batch), 1) << c.name;
        ASSERT_EQ(listener.seen.size(), 1u) << c.name;
        batch.forEach([&](const CAudioParamEvent& e) {
            EXPECT_EQ(e.change().firstElement, c.eventFirst) << c.name;
            EXPECT_EQ(valuesOf(e.change()), c.eventValues) << c.name;
        });
        EXPECT_EQ(listener.seen[0].first, c.eventFirst) << c.name;
        EXPECT_EQ(listener.seen[0].values, c.eventValues) << c.name;
        EXPECT_EQ(groupOf(p->values(), 0), c.group0After) << c.name;
        // Writing all groups leaves one group, although the defaults made two.
        if (c.group == CAudioParamChange::kAllGroups) {
            EXPECT_EQ(p->values().groupCount(), 1) << c.name;
        }
    }
}

TEST_F(CAudioParamTest, GapFillOfTextsCopiesTheTemplateItems)
{
    CAudioParam* p = described("plugin.names", stringInfo("names", "a,b"));
    CRecordingListener listener;
    listener.attach(collector, p);
    CAudioParamLockScope scope(nullptr, p->lock());
    // Group 1 does not exist yet, so the filled change starts at 0. Elements 0 and 1 take "a" and
    // "b", and element 2, past the two template items, takes the first one again.
    p->setStringValue(1, 3, "z", nullptr, nullptr, nullptr);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].first, 0);
    const char* expected[] = {"a", "b", "a", "z"};
    for (int32_t e = 0; e < 4; ++e)
        EXPECT_EQ(p->getStringValue(1, e), expected[e]) << e;
}

// Bad indexes and counts are refused whole: nothing is written or told.
TEST_F(CAudioParamTest, MalformedChangesAreRefused)
{
    CAudioParam* p = described("plugin.gain", realInfo("gain", "1"));
    CRecordingListener listener;
    listener.attach(collector, p);
    const CAudioParamLayout layout = p->info().layout();
    // Group -1 is refused as well, so it must not be used to mean all groups. The two limits are
    // themselves already out of range.
    const struct
    {
        int32_t group;
        int32_t first;
    } cases[] = {{-1, 0}, {0, -2}, {CAudioParamChange::kMaxGroups, 0}, {0, CAudioParamChange::kMaxGroupValues}};
    for (const auto& c : cases) {
        CTestChange change(layout, c.group, c.first, {1});
        p->setValues(change.record, nullptr, CAudioParamChangeContext());
    }
    EXPECT_TRUE(listener.seen.empty());
    // The storage must not have grown either: a filled gap up to the refused index would show in
    // these counts.
    EXPECT_EQ(p->values().groupCount(), 1);
    EXPECT_EQ(p->values().elementCount(0), 1);
}

TEST_F(CAudioParamTest, UndoDisabledRecordsNothingButStillWrites)
{
    CAudioParamInfo info = realInfo("gain", "1");
    info.setUndoDisabled(true);
    CAudioParam* p = described("plugin.gain", info);
    CRecordingListener listener;
    listener.attach(collector, p);
    CAudioParamUndoItem undo;
    CAudioParamChangeContext context;
    // The undo item is supplied on purpose: it is the description that keeps it empty, not a
    // missing item.
    context.undoItem = &undo;
    CTestChange c(p->info().layout(), 0, 0, {3});
    p->setValues(c.record, nullptr, context);
    EXPECT_EQ(undo.recordCount(), 0);
    EXPECT_EQ(groupOf(p->values(), 0), std::vector<double>{3});
    EXPECT_EQ(listener.seen.size(), 1u);
}

// A change of all groups rebuilds the storage; its undo step must bring
// every group back when its records are written back.
TEST_F(CAudioParamTest, UndoOfAnAllGroupsChangeRestoresEveryGroup)
{
    CAudioParam* p = described("plugin.gain", realInfo("gain", "1,2;3;4,5"));
    const CAudioParamLayout layout = p->info().layout();
    CAudioParamUndoItem undo;
    CAudioParamChangeContext context;
    context.undoItem = &undo;
    // Truncating makes the single 7 the entire template, where an untruncated change could keep
    // longer contents.
    CTestChange reset(layout, CAudioParamChange::kAllGroups, 0, {7}, true);
    p->setValues(reset.record, nullptr, context);
    ASSERT_EQ(p->values().groupCount(), 1);

    // The template first (under the all-groups number), then each group.
    const CAudioParamUndoEntry& entry = undo.entries().find("plugin.gain")->value;
    // One record for the template and one for each of the three old groups.
    ASSERT_EQ(entry.records.count(), 4);
    EXPECT_EQ(entry.records[0]->group, CAudioParamChange::kAllGroups);
    EXPECT_EQ(newOf(*entry.records[0]), std::vector<double>{7});
    // The stored order matters: writing the template back is itself an all-groups change that
    // leaves one group, so doing it last would wipe the groups already restored.
    for (const CAudioParamUndoRecord* r : entry.records) {
        CAudioParamChange back;
        back.group = r->group;
        back.elementCount = r->oldCount;
        back.truncate = true;
        back.layout = r->layout;
        // Values and items are borrowed from the record, so the undo item has to stay alive
        // through the write.
        back.values = r->oldValues.data();
        back.items = &r->data;
        // An empty context carries no undo item, so writing back adds no records to the list being
        // walked.
        p->setValues(back, nullptr, CAudioParamChangeContext());
    }
    EXPECT_EQ(groupOf(p->values(), 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(groupOf(p->values(), 1), (std::vector<double>{3}));
    EXPECT_EQ(groupOf(p->values(), 2), (std::vector<double>{4, 5}));
    EXPECT_EQ(std::vector<double>(p->values().templateValues(), p->values().templateValues() + 2),
              (std::vector<double>{1, 2}));
    EXPECT_EQ(newOf(*entry.records[1]), std::vector<double>{7});
    // Group 2 no longer exists after the reset, so its record has old values but no new ones.
    EXPECT_EQ(entry.records[3]->newCount, 0);
}

TEST_F(CAudioParamTest, TextsInUndoRecordsOutliveTheParametersItems)
{
    CAudioParam* p = described("plugin.names", stringInfo("names", "a"));
    CAudioParamUndoItem undo;
    p->setStringValue(0, 0, "b", nullptr, &undo, nullptr);
    p->setStringValue(0, 0, "c", nullptr, &undo, nullptr);
    // Written without an undo item, so the record still ends at "c" while the parameter has moved
    // on to "d". The ids in the record are looked up in its own data, not in the parameter's.
    p->setStringValue(0, 0, "d", nullptr, nullptr, nullptr);
    const CAudioParamUndoRecord* r = undo.entries().find("plugin.names")->value.records[0];
    EXPECT_EQ(r->data.getString(CAudioParamData::idOf(r->oldValues[0])), "a");
    EXPECT_EQ(r->data.getString(CAudioParamData::idOf(r->newValues[0])), "c");
}

TEST_F(CAudioParamTest, SetInfoIgnoresAnEqualDescriptionAndRewritesForAnotherOne)
{
    CAudioParamRegistry* registry = addRegistry("param-registry-ui", "plugin.ui", true);
    CAudioParamInfo first = realInfo("mode", "1;2");
    first.setRegistryName("plugin.param-registry-ui");
    CAudioParam* p = described("plugin.mode", first);
    EXPECT_EQ(p->selectorRegistry(), registry);
    EXPECT_EQ(p->info().layout().version, 1u);
    EXPECT_EQ(groupOf(p->values(), 0), std::vector<double>{1});
    EXPECT_EQ(groupOf(p->values(), 1), std::vector<double>{2});
    EXPECT_EQ(groupOf(p->defaults(), 1), std::vector<double>{2});

    // The 9 differs from both sets of defaults, so it shows whether the next setInfo rewrote the
    // values.
    CTestChange edit(p->info().layout(), 0, 0, {9});
    p->setValues(edit.record, nullptr, CAudioParamChangeContext());

    // Same name, element size and type: values, version and registry stay.
    CAudioParamInfo same = realInfo("mode", "5");
    p->setInfo(same, nullptr, CAudioParamChangeContext());
    EXPECT_EQ(p->info().layout().version, 1u);
    EXPECT_EQ(groupOf(p->values(), 0), std::vector<double>{9});
    EXPECT_EQ(p->selectorRegistry(), registry);

    // Element size 2 with a registry name: rewritten, and no selector.
    CAudioParamInfo wide = realInfo("mode", "3 4", 2);
    wide.setRegistryName("plugin.param-registry-ui");
    CAudioParamUndoItem undo;
    CAudioParamChangeContext context;
    context.undoItem = &undo;
    p->setInfo(wide, nullptr, context);
    EXPECT_EQ(p->info().layout().version, 2u);
    EXPECT_EQ(p->selectorRegistry(), nullptr);
    EXPECT_EQ(p->values().groupCount(), 1);
    EXPECT_EQ(groupOf(p->values(), 0), (std::vector<double>{3, 4}));
    EXPECT_EQ(p->values().layout(), p->info().layout());
    // Replacing the description leaves no undo step, even with an undo item in the context.
    EXPECT_EQ(undo.recordCount(), 0);
}

TEST_F(CAudioParamTest, MarkPresetNamesUser)
{
    struct Case
    {
        const char* before;
        bool written;
    };
    const Case cases[] = {{"Factory", true}, {"", true}, {"User", false}};
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string suffix = std::to_string(n++);
        CAudioParam* name = described(("plugin.preset-name" + suffix).c_str(), stringInfo("preset-name", "Init"));
        // Done before the listener is attached, so this preparing write is not counted below.
        name->setStringValue(0, 0, c.before, nullptr, nullptr, nullptr);
        CAudioParam* p = described(("plugin.gain" + suffix).c_str(), realInfo("gain", "1"));
        p->addPresetNameParam(name);
        // Adding the same name parameter again must not list it twice.
        p->addPresetNameParam(name);
        EXPECT_EQ(p->presetNameParamCount(), 1);
        CRecordingListener listener;
        listener.attach(collector, name);
        CAudioParamUndoItem undo;
        p->markPresetNamesUser(0, &undo);

        CAudioParamLockScope scope(nullptr, name->lock());
        EXPECT_EQ(name->getStringValue(0, 0), "User") << c.before;
        EXPECT_EQ(listener.seen.size(), c.written ? 1u : 0u) << c.before;
        EXPECT_EQ(undo.recordCount(), c.written ? 1 : 0) << c.before;
        if (c.written) {
            // The source is the parameter that asked for the marking, not the name parameter whose
            // text changed.
            EXPECT_EQ(listener.seen[0].source, p);
        }
    }
}

TEST_F(CAudioParamTest, GetStringValueFallsBackToTheTemplate)
{
    CAudioParam* names = described("plugin.names", stringInfo("names", "a,b;c"));
    CAudioParam* real = described("plugin.gain", realInfo("gain", "1"));
    CAudioParamLockScope scope(nullptr, names->lock());
    // Group 1 holds only "c", so its element 1 comes from the template as "b". A missing group 5
    // gives "a", and so does element 7, which lies past the template as well. Negative indexes and
    // a parameter without texts give an empty string.
    const struct
    {
        CAudioParam* p;
        int32_t group;
        int32_t element;
        const char* text;
    } cases[] = {
        {names, 1, 0, "c"}, {names, 1, 1, "b"}, {names, 5, 0, "a"}, {names, 0, 7, "a"},
        {names, -1, 0, ""}, {names, 0, -1, ""}, {real, 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p->getStringValue(c.group, c.element), c.text) << c.group << "/" << c.element;
}

TEST_F(CAudioParamTest, AttachFilterReplaysTemplateThenEveryGroup)
{
    CAudioParam* p = described("plugin.gain", realInfo("gain", "1,2;3"));
    CRecordingFilter filter;
    {
        CAudioParamLockScope scope(nullptr, p->lock());
        p->attachFilter(&filter, 0.5);
    }
    // Three changes: the template {1, 2} under the all-groups number, then group 0, then group 1
    // with {3}. A filter attached late thus gets the full state without waiting for a write.
    ASSERT_EQ(filter.seen.size(), 3u);
    EXPECT_EQ(filter.seen[0].group, CAudioParamChange::kAllGroups);
    EXPECT_EQ(filter.seen[0].values, (std::vector<double>{1, 2}));
    EXPECT_EQ(filter.seen[1].group, 0);
    EXPECT_EQ(filter.seen[2].values, std::vector<double>{3});
    EXPECT_TRUE(filter.seen[2].immediate);

    p->detachFilter(&filter);
    EXPECT_EQ(p->filterCount(), 0);
}

} // namespace
} // namespace zyn
