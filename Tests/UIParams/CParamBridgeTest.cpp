// The parameter bridge against the instance's real audio side: what it
// follows, what it sends (byte for byte where the bytes matter), and the
// writes it refuses.

#include "Audio/CAudioParamData.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

#include <cmath>

namespace zyn::test {
namespace {

using CParamBridgeTest = CUIParamsFixture;

// The gains are amplitude factors: 1 is 0 dB.
double decibelsToFactor(double db)
{
    // 20 dB is a factor of 10, so 6 dB gives 10^0.3, about 1.995, and 2.5 dB gives about 1.334.
    return std::pow(10.0, db / 20.0);
}

// "change-param": listener id, undo id, then the change's nine fields and
// its values.
struct ChangeRecord
{
    uint32_t listener, undo, group, first, count, replacing, size;
    std::vector<double> values;
};

ChangeRecord changeOf(const CRequest& r)
{
    // Two ids and nine fields of 4 bytes make 44 bytes before the values. The four fields at bytes
    // 28 to 40 are skipped.
    ChangeRecord c{r.u32(0), r.u32(4), r.u32(8), r.u32(12), r.u32(16), r.u32(20), r.u32(24), {}};
    // The values are doubles, count times size of them: three elements of one component sit at
    // bytes 44, 52 and 60.
    for (uint32_t i = 0; i < c.count * c.size; ++i)
        c.values.push_back(r.f64(44 + 8 * i));
    return c;
}

TEST_F(CParamBridgeTest, FollowsItsParameterAndAnnouncesEveryArrivalAfterItsMessage)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    ASSERT_TRUE(gains->hasParamInfo());
    EXPECT_FALSE(gains->isSingleGroup());
    EXPECT_EQ(gains->componentCount(), 1);
    EXPECT_EQ(narrowText(gains->visualName()), "Band gains");
    EXPECT_EQ(gains->getElementCount(0), 16);

    // Listening again: the description with the defaults, then one message
    // per group, each followed by its event.
    follow("ui.gains-bridge", "param-change");
    // The bridge follows this name already, yet the write listens afresh: the old listener goes
    // before the new request.
    ASSERT_EQ(takeMessage(
                  gains->setAttrValue("param", CAttrValue::fromString("plugin.modMain.modBrisalBSQ.gains"), true)),
              "");
    // One log holds requests, messages and events in order, so the comparison also catches an
    // event raised before its message. The description's event carries 9999 where the later ones
    // carry a group number.
    std::vector<std::string> expected = {"> unlisten-param", "> listen-param", "< update-param-info",
                                         "param-change 9999 0 16 1"};
    const int32_t groups = gains->values().groupCount();
    ASSERT_GE(groups, 1);
    for (int32_t g = 0; g < groups; ++g) {
        expected.push_back("< update-param");
        expected.push_back("param-change " + std::to_string(g) + " 0 16 1");
    }
    EXPECT_EQ(interfaceLog(), expected);

    // A new name stops listening and drops the description; empty listens
    // to nothing.
    ASSERT_EQ(takeMessage(gains->setAttrValue("param", CAttrValue::fromString(""), true)), "");
    EXPECT_FALSE(gains->hasParamInfo());
    EXPECT_EQ(gains->listenerId(), -1);
    // With no description there is nothing to convert by, so the answers are fixed: 0.0 as plain
    // value, 0.5 as default.
    EXPECT_EQ(gains->normalizedToPlain(0.5, 0), 0.0);
    EXPECT_EQ(gains->getDefaultNormalized(0, 0), 0.5);
    // Unlistening was itself a request; it has to go before the check that the write sends none.
    clearRecord();
    const CParamValue value{{0.5}};
    gains->setNormalizedValue(0, 0, value);
    EXPECT_TRUE(record.requests.empty());
}

TEST_F(CParamBridgeTest, AWriteIsOneChangeRequestThatTheAudioParameterTakes)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    const CParamValue value{{0.75}};
    // The gains run from -12 to 12 dB, so 0.75 means -12 + 0.75 * 24 = 6 dB, sent as the factor
    // 1.995.
    gains->setNormalizedValue(1, 3, value);
    ASSERT_EQ(requestNames(), std::vector<std::string>{"change-param"});
    const ChangeRecord c = changeOf(record.requests[0]);
    EXPECT_EQ(c.listener, uint32_t(gains->listenerId()));
    // All bits set is -1, the undo id of a write made outside a step.
    EXPECT_EQ(c.undo, 0xFFFFFFFFu);
    EXPECT_EQ(c.group, 1u);
    EXPECT_EQ(c.first, 3u);
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.replacing, 0u);
    ASSERT_EQ(c.values.size(), 1u);
    EXPECT_NEAR(c.values[0], decibelsToFactor(6.0), 1e-12);
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 1)[3], c.values[0]);
    // The change came back and is the bridge's too.
    CParamValue plain;
    gains->getPlainValues(1, 3, plain);
    EXPECT_EQ(plain.v[0], c.values[0]);
    CString text;
    EXPECT_EQ(narrowText(gains->getValueText(1, 3, 0, text, 0)), "6.0");
}

TEST_F(CParamBridgeTest, ARunBeyondTheGroupsEndIsWidenedWithDefaults)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    const double values[] = {3.0};
    // Group 0 has 16 elements, 0 to 15, and the write names element 18. Elements 16 and 17 would
    // be left without a value, so the run starts at 16 and carries the default factor 1.0 for both
    // before the caller's 3.0.
    gains->setPlainValues(0, 18, 1, values, false);
    ASSERT_EQ(record.requests.size(), 1u);
    const ChangeRecord c = changeOf(record.requests[0]);
    EXPECT_EQ(c.first, 16u);
    EXPECT_EQ(c.count, 3u);
    EXPECT_EQ(c.values, (std::vector<double>{1.0, 1.0, 3.0}));
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 0).size(), 19u);

    // Starting at the end, the caller's run goes as it is.
    clearRecord();
    // The group now has 19 elements, so index 19 is directly at its end and there is no gap to
    // fill.
    gains->setPlainValues(0, 19, 1, values, false);
    ASSERT_EQ(record.requests.size(), 1u);
    EXPECT_EQ(changeOf(record.requests[0]).first, 19u);
    EXPECT_EQ(changeOf(record.requests[0]).count, 1u);
}

// Group indexes reach the writers from events, presets and list texts.
TEST_F(CParamBridgeTest, WritesToNoGroupOfTheInstanceAreRefused)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    ASSERT_EQ(client->groupCount(), 8);
    const std::vector<double> before = audioValues("modBrisalBSQ.gains", 0);
    const CParamValue value{{0.9}};
    const double plain[] = {1.0};
    // With eight groups the valid indexes are 0 to 7, so 8 is the first one beyond them.
    for (int32_t group : {-1, -7, 8, 4096, CParamBridge::kWholeParam, INT32_MAX}) {
        SCOPED_TRACE(group);
        gains->setNormalizedValue(group, 0, value);
        gains->setPlainValues(group, 0, 1, plain, true);
        gains->setValueText(group, 0, 0, CString("3"));
        EXPECT_FALSE(gains->copyGroup(0, group, -1));
        // For a reset, -1 is a valid group and means all of them, so -2 takes its place here.
        EXPECT_FALSE(gains->resetValues(group == -1 ? -2 : group, -1, -1, true, false));
    }
    // Negative elements and counts, and runs no storage takes.
    gains->setPlainValues(0, -1, 1, plain, false);
    gains->setPlainValues(0, 0, -1, plain, false);
    gains->setPlainValues(0, CAudioParamChange::kMaxGroupValues, 1, plain, false);
    // Element -1 stands for the whole group in a reset, so -2 is the first negative index that
    // means nothing.
    EXPECT_FALSE(gains->resetValues(0, -2, -1, false, false));
    EXPECT_TRUE(record.requests.empty());
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 0), before);
    EXPECT_TRUE(history().empty());

    // The "reset" command reads its group as an integer text: over 31 bits
    // is no number, which reads 0.
    CAttrMap reset;
    // Three texts, three outcomes: the group is too large and becomes 0, the element is read as
    // -1, and the undo id with its trailing letter ends as -1, no step.
    reset.findOrInsertCStr("group")->value = CAttrValue::fromString("99999999999");
    reset.findOrInsertCStr("element")->value = CAttrValue::fromString("-1");
    reset.findOrInsertCStr("undo-id")->value = CAttrValue::fromString("12a");
    ASSERT_EQ(takeMessage(gains->runEvent("reset", reset)), "");
    ASSERT_EQ(requestNames(), std::vector<std::string>{"reset-param"});
    EXPECT_EQ(record.requests[0].u32(4), 0u);
    EXPECT_EQ(record.requests[0].u32(8), 0xFFFFFFFFu);
    EXPECT_EQ(record.requests[0].u32(12), 0xFFFFFFFFu);
}

TEST_F(CParamBridgeTest, ASingleGroupParameterIsWrittenInGroupZeroWhateverTheGroup)
{
    CParamBridge* bypass = bridge("ui.bypass-bridge");
    ASSERT_TRUE(bypass->isSingleGroup());
    const CParamValue on{{1.0}};
    // Group 5 is turned into group 0 here, where a parameter with several groups would refuse an
    // index it lacks.
    bypass->setPlainValue(5, 0, on);
    ASSERT_EQ(record.requests.size(), 1u);
    EXPECT_EQ(changeOf(record.requests[0]).group, 0u);
    EXPECT_EQ(audioValues("bypass-enable", 0), std::vector<double>{1.0});
    EXPECT_FALSE(bypass->copyGroup(0, 1, -1));
    // Its step's title names no group.
    bypass->beginUndo(3, false, -1, nullptr);
    EXPECT_EQ(requestsNamed("create-undo-data").at(0).text(4), "Bypass change");
    bypass->submitUndo();
}

TEST_F(CParamBridgeTest, UndoTitlesNameTheGroupsAndResetsGetAStepOfTheirOwn)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    CArray<int32_t> groups;
    groups.add(0);
    groups.add(2);
    // The list takes precedence over the group argument: groups 0 and 2 give (1, 3), although 1 is
    // passed. Without a list the argument itself is named, as (2).
    EXPECT_TRUE(gains->beginUndo(1, false, -1, &groups));
    gains->submitUndo();
    EXPECT_TRUE(gains->beginUndo(1, false, -1, nullptr));
    gains->submitUndo();
    // No step is open any more, so this call sends nothing; the count of two submits below depends
    // on it.
    gains->submitUndo();
    const std::vector<CRequest> created = requestsNamed("create-undo-data");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].text(4), "Band gains change (1, 3)");
    EXPECT_EQ(created[1].text(4), "Band gains change (2)");
    EXPECT_EQ(requestsNamed("submit-undo-data").size(), 2u);

    // Group 1 back to its defaults: a step titled after it.
    const double raised[] = {5.0, 5.0};
    gains->setPlainValues(1, 0, 2, raised, false);
    clearRecord();
    EXPECT_TRUE(gains->resetValues(1, -1, -1, true, false));
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"create-undo-data", "reset-param", "submit-undo-data"}));
    EXPECT_EQ(record.requests[0].text(4), "Band gains reset (2)");
    EXPECT_EQ(audioValues("modBrisalBSQ.gains", 1)[0], 1.0);
    // The two steps submitted with no change in them, and the raise made outside a step, left no
    // entry in the history.
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains reset (2)"});
    clearRecord();
    EXPECT_TRUE(gains->resetValues(-1, -1, -1, true, false));
    EXPECT_EQ(record.requests[0].text(4), "Band gains reset");
}

// A reset inside an open step is recorded there and leaves the step open for
// its holder, which submits it once.
TEST_F(CParamBridgeTest, AResetInsideAnOpenStepJoinsIt)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    ASSERT_TRUE(gains->beginUndo(0, false, -1, nullptr));
    const double raised[] = {4.0};
    gains->setPlainValues(0, 2, 1, raised, false);
    // The true asks for a step of its own, as in the test above. With one already open, the reset
    // uses that one's id, just like the next call, which passes false.
    gains->resetValues(0, 5, -1, true, false);
    gains->resetValues(0, 6, -1, false, false);
    gains->submitUndo();
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"create-undo-data", "change-param", "reset-param",
                                                        "reset-param", "submit-undo-data"}));
    const uint32_t step = record.requests[0].u32(0);
    for (const CRequest& reset : requestsNamed("reset-param"))
        EXPECT_EQ(reset.u32(12), step);
    // The step keeps the title it was opened with; the resets that joined it do not rename it.
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});
}

TEST_F(CParamBridgeTest, TextsGoAsTheyAreAndAddNoItemsToTheBridge)
{
    CParamBridge* names = bridge("ui.names-bridge");
    ASSERT_TRUE(names->hasParamInfo());
    names->setValueText(0, 1, 0, CString("{/ plugin-tech}"));
    // Counted after the first write, so items that one may have made do not matter; the three that
    // follow must add none.
    const int32_t items = names->values().data().itemCount();
    for (const char* text : {"Side", "{@title}", "Right"})
        names->setValueText(0, 1, 0, CString(text));
    EXPECT_EQ(names->values().data().itemCount(), items);
    CString shown;
    names->getValueText(0, 1, 0, shown, 0);
    EXPECT_EQ(narrowText(shown), "Right");
    names->setValueText(0, 2, 0, CString("{/ plugin-tech}"));
    names->getValueText(0, 2, 0, shown, 0);
    EXPECT_EQ(narrowText(shown), "{/ plugin-tech}");
    CAudioParam* audio = audioParam("io-params.in-channel-names");
    // Held until the end of the test, since the audio parameter's string is read directly and not
    // through the bridge.
    CCriticalSectionLock hold(audio->lock());
    EXPECT_EQ(narrowText(audio->getStringValue(0, 2)), "{/ plugin-tech}");
}

TEST_F(CParamBridgeTest, ATextTheConverterCannotReadSendsNothing)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    gains->setValueText(0, 0, 0, CString("loud"));
    EXPECT_TRUE(record.requests.empty());
    gains->setValueText(0, 0, 0, CString("2.5"));
    EXPECT_NEAR(audioValues("modBrisalBSQ.gains", 0)[0], decibelsToFactor(2.5), 1e-12);
}

TEST_F(CParamBridgeTest, ChangesOfAnotherLayoutAreDropped)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    follow("ui.gains-bridge", "param-change");
    // Two values, because the second change claims elements of two components, and its one element
    // then spans two doubles.
    const double values[] = {7.0, 7.0};
    CAudioParamChange change;
    change.group = 0;
    change.elementCount = 1;
    change.values = values;
    change.layout = gains->info().layout();
    // Everything but the version matches, so this change can be dropped for its version alone.
    change.layout.version += 1;
    gains->paramValues(change);
    change.layout = gains->info().layout();
    change.layout.elementSize = 2;
    gains->paramValues(change);
    CParamValue plain;
    gains->getPlainValues(0, 0, plain);
    EXPECT_EQ(plain.v[0], 1.0);
    EXPECT_TRUE(record.log.empty());
}

// Elements of five components would overrun every value record.
TEST_F(CParamBridgeTest, ADescriptionOfMoreThanFourComponentsIsRefused)
{
    CParamBridge* gains = bridge("ui.gains-bridge");
    CAudioParamInfo wide = gains->info();
    wide.layout().elementSize = 5;
    wide.converterNames().clear();
    // Converters, limits and defaults are all given for five components, and the description is
    // marked valid. It is consistent in itself, so the number of components is what gets it
    // refused.
    for (int i = 0; i < 5; ++i)
        wide.converterNames().add(new CString("shared::audio.paramcvt.real"));
    ASSERT_EQ(takeMessage(wide.parseConverterNames()), "");
    ASSERT_EQ(takeMessage(wide.convertMinMaxValues(CString("0 0 0 0 0"), CString("1 1 1 1 1"))), "");
    ASSERT_EQ(takeMessage(wide.parseDefValues(CString("0 0 0 0 0"))), "");
    wide.setValid(true);
    CMemoryWriteBuffer out;
    ASSERT_EQ(takeMessage(wide.save(out)), "");
    const Bytes bytes = bytesOf(out);
    CMemoryReader in(bytes.data(), int32_t(bytes.size()));
    const std::string message = takeMessage(gains->paramInfo(in));
    EXPECT_NE(message.find("at most 4"), std::string::npos) << message;
    // The refusal also takes away the description the bridge had before, so it is left with none.
    EXPECT_FALSE(gains->hasParamInfo());
}

} // namespace
} // namespace zyn::test
