// The user-interface parameter against the real audio side: edit brackets
// as undo steps, the reports to its control, the group it follows, its
// simple mode.

#include "Core/CSharedAttribute.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

#include <algorithm>

namespace zyn::test {
namespace {

using CUIParamTest = CUIParamsFixture;

// Puts a number into the first component. The tests use it for plain values as well as normalised
// ones; which of the two it is depends on the setter it is passed to.
CParamValue normalized(double value)
{
    CParamValue v;
    v.v[0] = value;
    return v;
}

// A ui-param counts elements from its own offset, while the audio side counts them from the start
// of the parameter. A write to element 0 of band4 is therefore read back as element 4 through
// band0, whose offset is 0.
TEST_F(CUIParamTest, BindsToItsBridgeWithItsElementOffsetAndTheSelectorsGroup)
{
    CUIParam* band4 = param("ui.gains.band4");
    ASSERT_NE(band4, nullptr);
    EXPECT_EQ(band4->bridge(), bridge("ui.gains-bridge"));
    EXPECT_EQ(band4->elementOffset(), 4);
    EXPECT_EQ(band4->groupIndex(), 0);
    EXPECT_TRUE(band4->isActive());
    EXPECT_FALSE(band4->isUpdateOnAnyGroup());
    EXPECT_EQ(band4->getElementCount(), 16);
    EXPECT_EQ(band4->getComponentCount(), 1);
    // The single-group parameter's ui-param hears of every group.
    EXPECT_TRUE(param("ui.bypass.switch")->isUpdateOnAnyGroup());

    // Element 0 of the ui-param is element 4 of the parameter.
    band4->setPlainValue(0, normalized(2.0));
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 0)[4], 2.0);
    EXPECT_EQ(band4->getPlainValue(0).v[0], 2.0);
    EXPECT_EQ(param("ui.gains.band0")->getPlainValue(4).v[0], 2.0);
}

// The step is created by the outermost bracket and submitted when that one ends, whatever is
// nested in it. The requests are then read field by field to show that the changes and the submit
// name the same step.
TEST_F(CUIParamTest, EachOutermostEditBracketIsOneUndoStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    band0->beginEdit();
    // The inner bracket asks for a mergeable step with key 7, which must not alter the step of the
    // outer one.
    band0->beginEdit(true, 7);
    band0->setNormalizedValue(0, normalized(0.75));
    band0->setNormalizedValue(1, normalized(0.25));
    band0->endEdit();
    // One bracket is still open here, so ending the inner one must not have submitted the step.
    EXPECT_TRUE(band0->isUndoOpen());
    band0->endEdit();
    EXPECT_EQ(requestNames(),
              (std::vector<std::string>{"create-undo-data", "change-param", "change-param", "submit-undo-data"}));
    // Not mergeable: the inner bracket's flag and key count for nothing.
    EXPECT_EQ(record.requests[0].text(4), "Band gains change (1)");
    // The title is stored as its length at byte 4 and its text from byte 8, so the merge flag and
    // the key follow at a place that depends on the title. They read 0 and -1 here.
    const size_t titleEnd = 8 + record.requests[0].u32(4);
    EXPECT_EQ(record.requests[0].u32(titleEnd), 0u);
    EXPECT_EQ(record.requests[0].u32(titleEnd + 4), 0xFFFFFFFFu);
    const uint32_t step = record.requests[0].u32(0);
    EXPECT_EQ(record.requests[1].u32(4), step);
    EXPECT_EQ(record.requests[2].u32(4), step);
    EXPECT_EQ(record.requests[3].u32(0), step);
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});

    // A bracket without a write sends nothing, and leaves nothing pending.
    clearRecord();
    band0->beginEdit();
    band0->endEdit();
    // This write stands outside any bracket. It carries -1, meaning no step, and adds nothing to
    // the history; a step left over from the empty bracket would show up as another id or a second
    // entry.
    band0->setNormalizedValue(0, normalized(0.5));
    EXPECT_EQ(requestNames(), std::vector<std::string>{"change-param"});
    EXPECT_EQ(record.requests[0].u32(4), 0xFFFFFFFFu);
    EXPECT_EQ(history().size(), 1u);
}

// A gesture of a control with two ui-params on one bridge: both write
// inside their own brackets, and both changes are one step.
TEST_F(CUIParamTest, TwoBracketsOnOneBridgeShareOneStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    CUIParam* band4 = param("ui.gains.band4");
    band0->beginEdit();
    band4->beginEdit();
    band0->setPlainValue(0, normalized(2.0));
    band4->setPlainValue(0, normalized(3.0));
    band0->endEdit();
    // The bracket of band0 has ended, but that of band4 is still open on the same bridge, so the
    // step must still take this write. It goes to element 5 of the parameter, 4 + 1.
    band4->setPlainValue(1, normalized(4.0));
    band4->endEdit();
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 1u);
    EXPECT_EQ(requestsNamed("submit-undo-data").size(), 1u);
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});
    // Going back to the start of the history must restore all three elements, including the one
    // written after the first bracket ended.
    client->setUndoHistoryPos(0);
    CMessageQueue::pump();
    const std::vector<double> gains = audioValues("modBrisalBSQ.gains", 0);
    EXPECT_EQ(gains[0], 1.0);
    EXPECT_EQ(gains[4], 1.0);
    EXPECT_EQ(gains[5], 1.0);
}

// A negative element leaves the ui-param without a place in its parameter. Edits on it are dropped
// before any request is sent, and reads give zeros, no elements and an empty text.
TEST_F(CUIParamTest, AnInactiveUIParamReadsNothingWritesNothingAndOpensNoStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    ASSERT_EQ(takeMessage(band0->setAttrValue("element", CAttrValue::fromInt(-1), true)), "");
    EXPECT_FALSE(band0->updateActivity());
    band0->beginEdit();
    band0->setNormalizedValue(0, normalized(0.9));
    band0->endEdit();
    EXPECT_TRUE(record.requests.empty());
    EXPECT_EQ(band0->getPlainValue(0).v[0], 0.0);
    EXPECT_EQ(band0->getElementCount(), 0);
    // Starts out filled, so that an empty result cannot come from a text that was simply left
    // untouched.
    CString text("stale");
    EXPECT_TRUE(band0->getValueText(0, text, 0).isEmpty());
}

// An index of -1 means every element and must be passed on as it is. With the offset added it
// would become 4 - 1 = 3 and reset a single wrong element. An ordinary index is shifted: 1 becomes
// 5.
TEST_F(CUIParamTest, ResetToDefaultOfEveryElementKeepsMeaningEveryElement)
{
    CUIParam* band4 = param("ui.gains.band4");
    band4->resetToDefault(-1, false, false);
    ASSERT_EQ(requestNames(), std::vector<std::string>{"reset-param"});
    EXPECT_EQ(int32_t(record.requests[0].u32(8)), -1);
    clearRecord();
    band4->resetToDefault(1, false, false);
    EXPECT_EQ(int32_t(record.requests[0].u32(8)), 5);
}

// Plain values: no round trip through normalised values changes a digit.
TEST_F(CUIParamTest, CopyToGroupCopiesThePlainValuesUnderOneStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    const double values[] = {0.1, 1.1, 3.3, 0.7, 1.9};
    // A replacing write, so group 0 holds exactly these five elements and the copy can be checked
    // for its size too.
    bridge("ui.gains-bridge")->setPlainValues(0, 0, 5, values, true);
    clearRecord();
    // The ui-param is in group 0 already, and copying a group onto itself must send nothing, not
    // even an empty step.
    band0->copyToGroup(0);
    EXPECT_TRUE(record.requests.empty());
    band0->copyToGroup(2);
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"create-undo-data", "change-param", "submit-undo-data"}));
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 2), audioValues("modBrisalBSQ.gains", 0));
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 2).size(), 5u);
    // Group index 2 is shown as "(3)" in the title.
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (3)"});
    // Neither 8 nor -1 is accepted as a target group, so the history keeps its single entry.
    band0->copyToGroup(8);
    band0->copyToGroup(-1);
    EXPECT_EQ(history().size(), 1u);
}

// A run is reported in the parameter's own element numbers: band4 hears "4 2" just as band0 does,
// not "0 2". A replacing change may alter the number of elements, so it is reported as "0 0",
// which stands for the whole ui-param.
TEST_F(CUIParamTest, ChangesReachTheControlAsRunsAndAReplacingChangeAsTheWholeUIParam)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    const double values[] = {2.0, 2.0};
    gains->setPlainValues(0, 4, 2, values, false);
    gains->setPlainValues(1, 4, 2, values, false);
    gains->setPlainValues(0, 4, 2, values, true);
    const std::vector<std::string> expected = {"handle ui.gains.band0 4 2", "handle ui.gains.band4 4 2",
                                               // Group 1 is no group of theirs.
                                               // The replacing run also dropped elements 6 to 15.
                                               "handle ui.gains.band0 0 0", "handle ui.gains.band4 0 0"};
    std::vector<std::string> reports;
    for (const std::string& line : record.log)
        if (line.rfind("handle", 0) == 0)
            reports.push_back(line);
    // Both ui-params listen to the bridge's one event; which of them hears it
    // first is the notify server's business, so each change's reports are
    // compared as a set.
    ASSERT_EQ(reports.size(), expected.size());
    // Two changes are reported, each to two ui-params, so the lines are sorted in pairs. Sorting
    // the whole list would hide a wrong order of the changes themselves.
    for (size_t i = 0; i < reports.size(); i += 2)
        std::sort(reports.begin() + ptrdiff_t(i), reports.begin() + ptrdiff_t(i + 2));
    EXPECT_EQ(reports, expected);
    // The replacing run started at element 4 with two values, which leaves 4 + 2 = 6 elements.
    EXPECT_EQ(param("ui.gains.band0")->getElementCount(), 6);
}

TEST_F(CUIParamTest, CollectedChangesAreReportedAsRunsAtTheFlush)
{
    CUIParam* band0 = param("ui.gains.band0");
    // Raises the event on the ui-param directly, so runs can be given freely without writing to
    // the parameter.
    auto change = [&](int32_t group, int32_t first, int32_t count, int32_t replacing) {
        CAttrMap attrs;
        attrs.setInt("group", group);
        attrs.setInt("element-offset", first);
        attrs.setInt("element-count", count);
        attrs.setInt("is-replacing", replacing);
        EXPECT_EQ(takeMessage(band0->runEvent("param-change", attrs)), "");
    };
    auto reports = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : record.log)
            if (line.rfind("handle", 0) == 0)
                lines.push_back(line.substr(line.rfind(' ', line.rfind(' ') - 1) + 1));
        record.log.clear();
        return lines;
    };
    // Until the flush the changes are gathered without a report. Elements 2 to 4 already contain
    // the later run 3 to 4, so they come out once as "2 3". Elements 7 and 9 stay separate because
    // 8 did not change, and the change in group 1 is ignored because band0 is in group 0.
    band0->beginCollectChanges();
    change(0, 2, 3, 0);
    change(0, 7, 1, 0);
    change(0, 9, 1, 0);
    change(0, 3, 2, 0);
    change(1, 20, 1, 0);
    EXPECT_TRUE(reports().empty());
    ASSERT_EQ(takeMessage(band0->flushChangedElements()), "");
    EXPECT_EQ(reports(), (std::vector<std::string>{"2 3", "7 1", "9 1"}));
    // The first flush has used up what was collected, so another one reports nothing.
    ASSERT_EQ(takeMessage(band0->flushChangedElements()), "");
    EXPECT_TRUE(reports().empty());

    // A group change or a replacing change makes it the whole ui-param.
    for (int32_t replacing : {0, 1}) {
        band0->beginCollectChanges();
        // Takes the current group instead of 0, because the first round leaves band0 in group 3
        // and a change in another group would be ignored.
        change(band0->groupIndex(), 5, 1, replacing);
        if (!replacing) {
            CAttrMap group;
            group.setInt("index", 3);
            ASSERT_EQ(takeMessage(band0->runEvent("group-change", group)), "");
        }
        ASSERT_EQ(takeMessage(band0->flushChangedElements()), "");
        EXPECT_EQ(reports(), std::vector<std::string>{"0 0"});
    }
}

// "index" comes from events: one integer reading for every text.
TEST_F(CUIParamTest, AGroupChangeReadsItsIndexAsAnIntegerText)
{
    CUIParam* band0 = param("ui.gains.band0");
    struct Case
    {
        const char* text;
        int32_t group;
    };
    const Case cases[] = {{"2", 2},    {"0x1F", 31}, {"$ff", 255},        {"010", 10},
                          {"12a", -1}, {"", -1},     {"99999999999", -1}, {"-0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CAttrMap attrs;
        // Stored as text, not through setInt, since the reading of the text is what the test is
        // about.
        attrs.findOrInsertCStr("index")->value = CAttrValue::fromString(c.text);
        ASSERT_EQ(takeMessage(band0->runEvent("group-change", attrs)), "");
        EXPECT_EQ(band0->groupIndex(), c.group);
    }
    // The last row, "-0", left the ui-param in group 0. Setting 0 again is therefore no change and
    // must not reach the control.
    record.log.clear();
    CAttrMap same;
    same.setInt("index", 0);
    ASSERT_EQ(takeMessage(band0->runEvent("group-change", same)), "");
    EXPECT_TRUE(record.log.empty());
    // An event without "index" is read like one with a bad index and takes the ui-param out of its
    // group.
    CAttrMap missing;
    ASSERT_EQ(takeMessage(band0->runEvent("group-change", missing)), "");
    EXPECT_EQ(band0->groupIndex(), -1);
    // In no group the ui-param reads defaults and writes nothing.
    clearRecord();
    band0->setNormalizedValue(0, normalized(1.0));
    EXPECT_TRUE(record.requests.empty());
}

// In simple mode the value lives as text in "shared-attribute-value" and no bridge takes part, so
// the test also checks that no request is ever recorded. Numbers are parsed from the text when
// they are read.
TEST_F(CUIParamTest, SimpleModeKeepsItsTextAsWrittenAndReadsItAsANumber)
{
    CUIParam* simple = param("ui.simple.value");
    ASSERT_TRUE(simple->isSimpleAttr());
    EXPECT_TRUE(simple->updateActivity());
    EXPECT_EQ(simple->getPlainValue(0).v[0], 0.25);
    EXPECT_EQ(simple->getElementCount(), 1);
    EXPECT_EQ(simple->getMaxValue(0), 2.0);
    EXPECT_EQ(simple->getMinValue(0), -2.0);
    follow("ui.simple.value", "value-changed");
    // Each write raises "value-changed" once, its text already stored.
    const auto changes = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : record.log)
            if (line.rfind("value-changed", 0) == 0)
                lines.push_back(line);
        record.log.clear();
        return lines;
    };

    simple->setPlainValue(0, normalized(0.125));
    // A number is written with four decimals, unlike a text, which is stored just as it was given.
    EXPECT_EQ(narrowText(simple->getAttrString("shared-attribute-value")), "0.1250");
    EXPECT_EQ(changes(), std::vector<std::string>{"value-changed 0.1250"});
    struct Case
    {
        const char* text;
        double value;
    };
    // A comma is accepted as the decimal sign, and digits may be missing on one side of it. The
    // whole text must be a number: an exponent, a unit or other words make it read as 0 while the
    // text itself stays.
    const Case cases[] = {{"1,5", 1.5}, {"-3.", -3.0}, {".5", 0.5},    {"abc", 0.0},
                          {"", 0.0},    {"1e3", 0.0},  {"12 dB", 0.0}, {"{/ plugin-tech}", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        simple->setValueText(0, CString(c.text), 0);
        EXPECT_EQ(narrowText(simple->getAttrString("shared-attribute-value")), c.text);
        EXPECT_EQ(narrowText(simple->sharedValueText()), c.text);
        // The normalised read returns the number as it stands, neither scaled nor limited: "-3."
        // gives -3 although the minimum is -2.
        EXPECT_EQ(simple->getNormalizedValue(0).v[0], c.value);
        EXPECT_EQ(changes(), std::vector<std::string>{std::string("value-changed ") + c.text});
    }
    simple->resetToDefault(0, true, false);
    // The default is put back as its own text, "0.5", not in the four-decimal form.
    EXPECT_EQ(narrowText(simple->sharedValueText()), "0.5");
    EXPECT_EQ(changes(), std::vector<std::string>{"value-changed 0.5"});
    EXPECT_TRUE(record.requests.empty());
    // Reads raise nothing.
    (void)simple->getPlainValue(0);
    EXPECT_TRUE(changes().empty());
}

// A "bridge" that names no bridge leaves the ui-param without one, inactive,
// and its control is told so; naming a bridge again follows it again.
TEST_F(CUIParamTest, ABridgePathThatNamesNoBridgeLeavesNoBridge)
{
    CUIParam* band0 = param("ui.gains.band0");
    CParamBridge* gains = bridge("ui.gains-bridge");
    const double two[] = {2.0};
    const struct
    {
        const char* path;
        const char* message;
    } cases[] = {
        {"ui.no-such-bridge", "refers to a non-existent object 'ui.no-such-bridge'"},
        {"ui.interface-client", "of incompatible type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        clearRecord();
        const std::string message = takeMessage(band0->setAttrValue("bridge", CAttrValue::fromString(c.path), true));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(band0->bridge(), nullptr);
        EXPECT_FALSE(band0->isActive());
        // The control hears first of the deactivation and then gets a report for the whole
        // ui-param, so it can redraw without a value.
        EXPECT_EQ(record.log, (std::vector<std::string>{"deactivate ui.gains.band0", "handle ui.gains.band0 0 0"}));
        // It reads nothing, writes nothing and hears nothing of the old one.
        EXPECT_EQ(band0->getElementCount(), 0);
        clearRecord();
        band0->setNormalizedValue(0, normalized(0.9));
        EXPECT_TRUE(record.requests.empty());
        // A change on the old bridge still reaches band4, so the log may have lines; none of them
        // may name band0.
        gains->setPlainValues(0, 0, 1, two, false);
        for (const std::string& line : record.log)
            EXPECT_EQ(line.find("ui.gains.band0"), std::string::npos) << line;

        // Restores the binding, which the next row also needs as its starting point.
        ASSERT_EQ(takeMessage(band0->setAttrValue("bridge", CAttrValue::fromString("ui.gains-bridge"), true)), "");
        EXPECT_EQ(band0->bridge(), gains);
        EXPECT_TRUE(band0->isActive());
        clearRecord();
        gains->setPlainValues(0, 3, 1, two, false);
        // Searches for the line instead of comparing the whole log, because band4 listens to the
        // same bridge and reports too.
        EXPECT_NE(std::find(record.log.begin(), record.log.end(), "handle ui.gains.band0 3 1"), record.log.end());
    }
}

// A ui-param that goes while its edit is open submits the step it opened:
// the next edit of the parameter is a step of its own.
TEST_F(CUIParamTest, AUIParamThatGoesMidEditClosesItsStep)
{
    CUIParam* band0 = param("ui.gains.band0");
    band0->beginEdit();
    band0->setNormalizedValue(0, normalized(0.75));
    ASSERT_TRUE(band0->isUndoOpen());
    // No endEdit() comes before this, so the submit recorded below must come from the destruction
    // itself.
    CObject::destroyTree(band0);
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"create-undo-data", "change-param", "submit-undo-data"}));
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});
    // band4 uses the same bridge. If the step of the destroyed ui-param were still open there,
    // this edit would join it and the history would show one entry instead of two.
    CUIParam* band4 = param("ui.gains.band4");
    band4->beginEdit();
    band4->setNormalizedValue(0, normalized(0.25));
    band4->endEdit();
    EXPECT_EQ(history(), (std::vector<std::string>{"Band gains change (1)", "Band gains change (1)"}));
}

// The number is on the scale the user sees, not the normalised one: 0.75 and 0.25 lie equally far
// from the middle and give 6 and -6.
TEST_F(CUIParamTest, ADisplayValueIsTheNumberTheParametersTextShows)
{
    CUIParam* band0 = param("ui.gains.band0");
    EXPECT_EQ(band0->normalizedToDisplayValue(0.75, 0), 6.0);
    EXPECT_EQ(band0->normalizedToDisplayValue(0.25, 0), -6.0);
    // A simple ui-param has no parameter whose text could supply the number, and the answer is 0.
    EXPECT_EQ(param("ui.simple.value")->normalizedToDisplayValue(0.75, 0), 0.0);
}

// Both failures come back as the message of createChild(), so a faulty layout is reported when it
// is built and not at the first use.
TEST_F(CUIParamTest, AUIParamOutsideAControlOrWithoutItsSharedAttributeFailsToBuild)
{
    CObject* ui = root->findObject("ui");
    CUIParam* created = nullptr;
    EXPECT_NE(takeMessage(ui->createChild(created, "ui:ui-param", "orphan", false, nullptr, nullptr))
                  .find("Parent object does not support ui-param."),
              std::string::npos);
    CAttrMap attrs;
    attrs.setText("shared-attribute", "ui.no-such-setting");
    // This parent does accept ui-params, so the error can come from the shared attribute alone.
    CObject* control = root->findObject("ui.outgain");
    EXPECT_NE(takeMessage(control->createChild(created, "ui:ui-param", "lost", false, nullptr, &attrs))
                  .find("Invalid parameter shared attribute 'ui.no-such-setting'."),
              std::string::npos);
}

} // namespace
} // namespace zyn::test
