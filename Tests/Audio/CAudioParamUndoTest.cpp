/*
 * Drives the undo history through parameters of a test plugin. A step item goes along with a
 * parameter change and collects the values around it; submitUndoData() then appends it, merges it
 * into the step before or drops it. setHistoryPos() moves through the steps, and the tests read
 * the parameters back to see which values return. historyOf() gives the titles, led by a start
 * entry, then "@" and the position, so its size is two more than the number of steps.
 */
#include "Audio/CAudioParamUndo.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

class CAudioParamUndoTest : public CRegistryFixture
{
protected:
    CAudioParam* gain() { return collector->getParam("plugin.modMain.modOutGain.gain"); }
    // The change has to come before the submit, because an item without records is dropped. The
    // item is handed over with the submit and not deleted here.
    void step(const char* title, double v, bool merge = false, int32_t id = -1, int32_t group = 0)
    {
        auto* s = new CAudioParamUndoItem(title, merge, id);
        set(gain(), group, {v}, s);
        undo->submitUndoData(s, false);
    }
};

TEST_F(CAudioParamUndoTest, TheMaximumIsAtLeastFour)
{
    // "2" is raised to 4, "32" is kept, and the empty text leaves the attribute unset, which also
    // gives 4.
    for (const auto& [text, max] : std::vector<std::pair<const char*, int32_t>>{{"2", 4}, {"", 4}, {"32", 32}}) {
        CAttrMap attrs;
        if (*text)
            attrs.setText("undo-count-max", text);
        CTestUndo* u = nullptr;
        ASSERT_EQ(takeMessage(plugin->createChild(u, "test:param-undo", "u", false, nullptr, &attrs)), "");
        EXPECT_EQ(u->maxSteps(), max) << text;
        CObject* o = u;
        plugin->removeChild(o);
        CObject::destroyTree(o);
    }
}

TEST_F(CAudioParamUndoTest, TheHistoryIsBoundedAndDropsRedoableSteps)
{
    param("modOutGain.gain");
    for (int i = 0; i < 33; ++i)
        step(std::to_string(i).c_str(), 1.0 + i * 0.05);
    std::vector<std::string> h = historyOf();
    // 33 steps went in and 32 stay: the start entry, "1" to "32" and the position make 34 lines,
    // with step "0" gone from the front.
    ASSERT_EQ(h.size(), 34u);
    EXPECT_EQ(h[1], "1");
    EXPECT_EQ(h.back(), "@32");
    undo->setHistoryPos(30, true);
    // Submitted at position 30, the new step replaces "31" and "32" and becomes number 31: the
    // start, 31 steps and the position make 33 lines.
    step("new", 2);
    h = historyOf();
    EXPECT_EQ(h.size(), 33u);
    EXPECT_EQ(h[31], "new");
    EXPECT_EQ(h.back(), "@31");
}

TEST_F(CAudioParamUndoTest, MergingNeedsTheSameIdParametersAndCounts)
{
    param("modOutGain.gain");
    param("modBrisalBSQ.gains");
    struct Step
    {
        const char* param;
        int32_t id;
        int32_t group;
        std::vector<double> values;
    };
    struct Case
    {
        const char* what;
        Step first;
        Step second;
        bool merged;
    };
    const char* const gains = "plugin.modMain.modBrisalBSQ.gains";
    const char* const outGain = "plugin.modMain.modOutGain.gain";
    // Both steps of a row allow merging, so the result depends on id, group, parameter and element
    // count; each unmerged row differs in one of these.
    const Case cases[] = {
        {"all the same", {outGain, 7, 0, {1.5}}, {outGain, 7, 0, {2.0}}, true},
        {"another id", {outGain, 7, 0, {1.5}}, {outGain, 8, 0, {2.0}}, false},
        {"another group", {outGain, 8, 0, {2.5}}, {outGain, 8, 1, {2.5}}, false},
        {"another parameter", {outGain, 7, 0, {1.5}}, {gains, 7, 0, {2.0}}, false},
        {"another element count", {gains, 9, 0, {1, 2, 3}}, {gains, 9, 0, {4, 5, 6, 7}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CCriticalSectionLock hold(undo->lock());
            // Without an empty history the first step of a row could merge into what the row
            // before left: the second row opens with the same id, parameter and group as the
            // first.
            delete undo->takeHistory();
        }
        CAudioParam* first = collector->getParam(c.first.param);
        // Parameter values carry over from row to row, so the starting point is read afresh here.
        const std::vector<double> before = values(first, c.first.group);
        for (const Step* s : {&c.first, &c.second}) {
            auto* item = new CAudioParamUndoItem("drag", true, s->id);
            // The step's values replace the group's, as a band count change
            // does.
            CAudioParam* p = collector->getParam(s->param);
            CAudioParamChange change;
            change.group = s->group;
            change.elementCount = int32_t(s->values.size());
            change.truncate = true;
            change.layout = p->info().layout();
            change.values = s->values.data();
            CAudioParamChangeContext context;
            context.undoItem = item;
            p->setValues(change, nullptr, context);
            const int changes = undo->changes;
            undo->submitUndoData(item, false);
            if (s == &c.second && c.merged) {
                EXPECT_EQ(undo->changes, changes) << "merged: no history change";
            }
        }
        // The start entry, one merged step and the position make 3 lines; two separate steps make
        // 4.
        EXPECT_EQ(historyOf().size(), c.merged ? 3u : 4u);
        undo->setHistoryPos(0, true);
        EXPECT_EQ(values(first, c.first.group), before) << "old values from before the first";
        undo->setHistoryPos(1, true);
        EXPECT_EQ(values(first, c.first.group), c.merged ? c.second.values : c.first.values)
            << "new values from after the last step merged into the first";
    }
}

TEST_F(CAudioParamUndoTest, MovingThePositionUndoesStepByStep)
{
    param("modOutGain.gain");
    for (int i = 1; i <= 5; ++i)
        step("s", 1.0 + i * 0.1);
    const int before = undo->changes;
    // After five steps the position is already 5, and the valid range is 0 to 5, so none of these
    // targets moves or notifies.
    for (int target : {5, -1, 6})
        undo->setHistoryPos(target, true);
    EXPECT_EQ(undo->changes, before);
    undo->setHistoryPos(2, true);
    EXPECT_DOUBLE_EQ(values(gain(), 0)[0], 1.2);
    // Three steps were undone, yet the move counts as one change.
    EXPECT_EQ(undo->changes, before + 1);
    // With false as the second argument the values still move, from 1.2 to 1.4, but the change
    // counter stays.
    undo->setHistoryPos(4, false);
    EXPECT_DOUBLE_EQ(values(gain(), 0)[0], 1.4);
    EXPECT_EQ(undo->changes, before + 1);
}

TEST_F(CAudioParamUndoTest, TextsComeBackFromTheStepsOwnCopies)
{
    CAudioParam* names = param("io-params.group-names");
    auto* s = new CAudioParamUndoItem("rename", false, -1);
    names->setStringValue(0, 1, "Back", nullptr, s, nullptr);
    undo->submitUndoData(s, false);
    // Set without an undo item, so the history does not know "Other". Redoing must bring "Back",
    // which it can get only from the text kept in the step.
    names->setStringValue(0, 1, "Other", nullptr, nullptr, nullptr);
    undo->setHistoryPos(0, true);
    EXPECT_EQ(text(names, 0, 1), "Rear");
    undo->setHistoryPos(1, true);
    EXPECT_EQ(text(names, 0, 1), "Back");
    // A deep copy keeps working after the original is gone.
    std::unique_ptr<CAudioParamUndoHistory> copy;
    {
        CCriticalSectionLock hold(undo->lock());
        copy.reset(undo->history()->clone());
    }
    // Position 0 lies before the first step, so 1 is just past steps[0]; the start entry shown by
    // historyOf() is not in this array.
    EXPECT_EQ(copy->position, 1);
    EXPECT_EQ(narrowText(copy->steps[0]->description), "rename");
}

TEST_F(CAudioParamUndoTest, StepsWithoutRecordsAreDropped)
{
    undo->submitUndoData(new CAudioParamUndoItem("empty", false, -1), false);
    EXPECT_EQ(historyOf(), (std::vector<std::string>{"Undo history start", "@0"}));
    EXPECT_EQ(undo->changes, 0);
}

} // namespace
} // namespace zyn
