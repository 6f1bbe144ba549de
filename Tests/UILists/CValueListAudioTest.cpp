// Audio value lists against the real audio side: their texts follow the
// interface client's counts, the routing parameters, their ui-params'
// activity and the group selector.

#include "UI/CValueListAudio.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Tests/UILists/CListsTestSupport.h"
#include "UI/CParamGroupSelector.h"

namespace zyn::test {
namespace {

class CValueListAudioTest : public CListsFixture
{
protected:
    // A message of the audio side with integer fields, as the base posts it.
    void postCounts(const char* name, std::initializer_list<uint32_t> values)
    {
        CInterfaceMessageWriter out{CString(name)};
        for (uint32_t v : values)
            out.putInt(v);
        client->clientConnector()->postBaseData(out.block());
        CMessageQueue::pump();
    }
    // Builds a list of a mode from a new definition under "ui.lists".
    CError* makeList(CValueListAudio*& made, const char* name,
                     std::initializer_list<std::pair<const char*, const char*>> attrs)
    {
        CAttrMap map;
        map.setText(CString("ui-param-tag"), CString("ui:ui-param"));
        for (const auto& a : attrs)
            map.setText(CString(a.first), CString(a.second));
        return root->findObject(CString("ui.lists"))
            ->createChild(made, CString("ui:value-list"), CString(name), false, &map, nullptr);
    }
};

using Texts = std::vector<std::string>;

TEST_F(CValueListAudioTest, TextsOfTheInstance)
{
    struct Case
    {
        const char* list;
        Texts texts;
    };
    const Case cases[] = {
        {"groups", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"curgroup", {"1"}},
        {"ins", {"L"}},
        {"outs", {"OUT1"}},
        {"full", {"L[SUP]A[/SUP]"}},
        // One entry per internal channel, also past the grouping's eight.
        {"per-channel",
         {"0", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}},
        {"disable-current", {"[N/A]1;1", "2;2", "3;3", "4;4"}},
        {"min-max", {"-12.0 dB", "-6.0 dB", "0.0 dB", "6.0 dB", "12.0 dB"}},
        // A format with more than one conversion is refused, not run.
        {"min-max-bad-format", {"", ""}},
        {"enum-values", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}},
        // An inactive ui-param empties the list, leading texts included; a
        // list whose ui-param never reports keeps them.
        {"idle-values", {}},
        {"unbridged", {"---"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listTexts(c.list), c.texts) << c.list;
    EXPECT_EQ(listTexts("channels").size(), 16u);
    EXPECT_EQ(listTexts("param-values").size(), 16u);
}

TEST_F(CValueListAudioTest, ListsFollowTheClientsCounts)
{
    postCounts("update-io-channel-counts", {4, 3, 2});
    EXPECT_EQ(listTexts("ins"), (Texts{"L", "R", "(IN3)", "(IN4)"}));
    EXPECT_EQ(listTexts("outs"), (Texts{"OUT1", "OUT2", "OUT3"}));
    // Inputs 0 and 1 feed channels A and B (routing 1, 2).
    EXPECT_EQ(listTexts("full"), (Texts{"L[SUP]A[/SUP]", "R[SUP]B[/SUP]"}));
    postCounts("update-internal-channel-count", {3});
    EXPECT_EQ(listTexts("channels"), (Texts{"A", "B", "C"}));
    postCounts("update-group-count", {2});
    EXPECT_EQ(listTexts("groups"), (Texts{"1", "2"}));
    postCounts("update-group-count", {0});
    EXPECT_EQ(listTexts("groups"), Texts{});
}

TEST_F(CValueListAudioTest, RoutingLabelsFollowTheRoutingParameters)
{
    postCounts("update-io-channel-counts", {4, 2, 0});
    setText("ui.in-channel-names-bridge", 2, "Left {x}");
    setText("ui.group-names-bridge", 0, "Front");
    // Inputs 0 and 1 into channel A, input 2 into channel B; A and B pair.
    setPlain("ui.in-routing-bridge", {1, 1, 2, 0});
    EXPECT_EQ(listTexts("full"), (Texts{"(L+R)[SUP]A[/SUP]", "Left {x}[SUP]B[/SUP]"}));
    setPlain("ui.ms-pairs-bridge", {1, 1});
    EXPECT_EQ(listTexts("full"), (Texts{"m(L+R & Left {x})[SUP]A[/SUP]", "s(L+R & Left {x})[SUP]B[/SUP]"}));
    // Every group of an unmuted channel is active, routed or not.
    EXPECT_EQ(texts(find<CValueList>("ui.active-groups")->values()), (Texts{"Front;1", "2;2", "3;3", "4;4"}));
    // A channel past the grouping's eight elements is in the first group,
    // as the audio side reads it: input 3 into channel I is labelled there.
    setPlain("ui.in-routing-bridge", {1, 1, 9, 0});
    EXPECT_EQ(listTexts("full"), (Texts{"(L+R)[SUP]A[/SUP]", "Left {x}[SUP]I[/SUP]"}));
    setPlain("ui.in-routing-bridge", {1, 1, 2, 0});
    setPlain("ui.grouping-bridge", {0, 3});
    EXPECT_EQ(listTexts("per-channel"),
              (Texts{"0", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
    ASSERT_EQ(takeMessage(list("full")->setAttrInt(CString("routing-label-show-all-groups"), 1, true)), "");
    EXPECT_EQ(listTexts("full").size(), 2u);
}

TEST_F(CValueListAudioTest, ListsFollowTheGroupSelector)
{
    auto* selector = find<CParamGroupSelector>("ui.groupsel");
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(takeMessage(selector->selectGroup(2)), "");
    EXPECT_EQ(listTexts("curgroup"), Texts{"3"});
    EXPECT_EQ(listTexts("disable-current"), (Texts{"1;1", "2;2", "[N/A]3;3", "4;4"}));
    // Channel A sits in group 0: no label while group 2 is edited.
    EXPECT_EQ(listTexts("full"), Texts{});
    auto* curgroup = dynamic_cast<CValueListAudio*>(list("curgroup"));
    CAttrMap same;
    same.setText(CString("index"), CString("#2"));
    ASSERT_EQ(takeMessage(curgroup->runEvent(CString("group-change"), same)), "");
    EXPECT_EQ(curgroup->currentGroup(), 2);
    CAttrMap bad;
    bad.findOrInsertCStr("index")->value = CAttrValue::fromVerbatimString(CString("99999999999"));
    ASSERT_EQ(takeMessage(curgroup->runEvent(CString("group-change"), bad)), "");
    EXPECT_EQ(curgroup->currentGroup(), -1);
    EXPECT_EQ(listTexts("curgroup"), Texts{"?"});
}

TEST_F(CValueListAudioTest, DefinitionsThatCannotWork)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    const Case cases[] = {
        {{}, "Invalid value list mode specified: "},
        {{{"mode", "audio-group"}}, "Invalid value list mode specified: audio-group"},
        {{{"mode", "audio-routing-labels"}, {"routing-label-mode", "groups"}},
         "Invalid routing label mode specified: groups"},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        CValueListAudio* made = nullptr;
        const std::string message = takeMessage(makeList(made, ("bad" + std::to_string(n++)).c_str(), c.attrs));
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(CValueListAudioTest, GroupColoursComeFromADynamicListOnly)
{
    // A group-colour ui-param added to a list of groups: its list must be a
    // dynamic list.
    for (const char* swatch : {"ui.lists.swatch", "ui.lists.valued-dyn"}) {
        SCOPED_TRACE(swatch);
        CValueListAudio* made = nullptr;
        ASSERT_EQ(takeMessage(makeList(made, swatch[9] == 's' ? "colored-swatch" : "colored-dyn",
                                       {{"mode", "audio-routing-labels"},
                                        {"routing-label-mode", "active-groups"},
                                        {"group-color-swatch", swatch}})),
                  "");
        CAttrMap attrs;
        attrs.setText(CString("bridge"), CString("ui.edit-group-bridge"));
        CUIParam* color = nullptr;
        const std::string message = takeMessage(
            made->createChild(color, CString("ui:ui-param"), CString("ui-param-group-color"), true, &attrs, nullptr));
        if (swatch[9] == 's') {
            EXPECT_NE(message.find("of incompatible type"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "");
            // The edit group's value 0 picks the first colour text, "Low".
            EXPECT_EQ(texts(made->values()), (Texts{"Low 1;1", "Low 2;2", "Low 3;3", "Low 4;4"}));
        }
    }
}

} // namespace
} // namespace zyn::test
