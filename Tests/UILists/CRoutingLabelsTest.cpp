// The routing labels as a function of the routing parameters' values, on
// one small fixture of four inputs and three internal channels: L and R
// feed channel A, IN3 feeds B, IN4 feeds C; A and B form group 0 "Front",
// C group 1 "Back". Each case changes what it needs of it.

#include "UI/CRoutingLabels.h"
#include "Tests/UILists/CListsTestSupport.h"

#include <functional>

namespace zyn::test {
namespace {

// Input routing counts channels from 1, with 0 for none, so 1, 1, 2, 3 feeds A twice, then B and
// C. Grouping has one entry per channel and counts groups from 0. Pairs, sidechains, mutes and
// colours stay as Input leaves them, for the cases to turn on.
void fillFixture(CRoutingLabels::Input& in, CRoutingLabels::Mode mode)
{
    in.mode = mode;
    in.inputCount = 4;
    for (const char* name : {"L", "R", "IN3", "IN4"})
        in.inputNames.add(new CString(name));
    for (int32_t routing : {1, 1, 2, 3})
        in.inputRouting.add(routing);
    for (int32_t group : {0, 0, 1})
        in.grouping.add(group);
    in.groupNames.add(new CString("Front"));
    in.groupNames.add(new CString("Back"));
    in.currentGroup = 0;
}

void setInts(CArray<int32_t>& array, std::initializer_list<int32_t> values)
{
    array.clear();
    for (int32_t v : values)
        array.add(v);
}

struct Case
{
    const char* name;
    CRoutingLabels::Mode mode;
    std::function<void(CRoutingLabels::Input&)> change;
    std::vector<std::string> expected;
};

TEST(CRoutingLabelsTest, EachModeOnTheFixture)
{
    using M = CRoutingLabels;
    // Does nothing, but has to be there: the loop calls change for each case, and calling an empty
    // std::function throws.
    auto none = [](M::Input&) {};
    auto pairAB = [](M::Input& in) {
        in.hasPairs = true;
        // One entry per channel: A and B share pair number 1, and 0 leaves C unpaired. The first
        // channel of a pair gets the mid label, the second the side label.
        setInts(in.pairs, {1, 1, 0});
    };
    auto showAll = [](M::Input& in) { in.showAllGroups = true; };
    auto muteC = [](M::Input& in) {
        in.hasMute = true;
        in.mute.add(0.0);
        // The limit lies at 0.5: 0.49 leaves B unmuted, while 0.5 mutes C.
        in.mute.add(0.49);
        in.mute.add(0.5);
    };
    const Case cases[] = {
        {"full", M::kFull, none, {"(L+R)[SUP]A[/SUP]", "IN3[SUP]B[/SUP]"}},
        {"full, all groups", M::kFull, showAll, {"(L+R)[SUP]A[/SUP]", "IN3[SUP]B[/SUP]", "IN4[SUP]C[/SUP]"}},
        {"full, other group", M::kFull, [](M::Input& in) { in.currentGroup = 1; }, {"IN4[SUP]C[/SUP]"}},
        {"full, sidechains of A from C and of B from A",
         M::kFull,
         [](M::Input& in) {
             in.hasSidechain = true;
             // Sidechain sources are channel indexes from 0, with -1 for none. A takes index 2,
             // which is C with IN4; B takes index 0, which is A with L+R. C serves as a source
             // although its group is not shown.
             setInts(in.sidechain, {2, 0, -1});
         },
         {"(L+R):sc(IN4)[SUP]A[/SUP]", "IN3:sc(L+R)[SUP]B[/SUP]"}},
        {"full, sidechain from itself or an empty channel",
         M::kFull,
         [](M::Input& in) {
             in.hasSidechain = true;
             // A names itself and B names channel 7, which has no inputs; neither label gets an
             // ":sc" part.
             setInts(in.sidechain, {0, 7, 0});
         },
         {"(L+R)[SUP]A[/SUP]", "IN3[SUP]B[/SUP]"}},
        {"full, mid/side pair", M::kFull, pairAB, {"m(L+R & IN3)[SUP]A[/SUP]", "s(L+R & IN3)[SUP]B[/SUP]"}},
        // A pair number as large as the side offset an encoding might use
        // is still one pair of two sides.
        {"full, pair 1001",
         M::kFull,
         [](M::Input& in) {
             in.hasPairs = true;
             setInts(in.pairs, {1001, 1001, 1});
         },
         {"m(L+R & IN3)[SUP]A[/SUP]", "s(L+R & IN3)[SUP]B[/SUP]"}},
        {"full, three channels of one pair are unpaired",
         M::kFull,
         [](M::Input& in) {
             in.hasPairs = true;
             in.showAllGroups = true;
             setInts(in.pairs, {2, 2, 2});
         },
         {"(L+R)[SUP]A[/SUP]", "IN3[SUP]B[/SUP]", "IN4[SUP]C[/SUP]"}},
        {"full, a missing pair value leaves the channel unpaired",
         M::kFull,
         [](M::Input& in) {
             in.hasPairs = true;
             // A has a pair number but no second channel to go with it, and B has no entry, so
             // both show as plain channels.
             setInts(in.pairs, {1});
         },
         {"(L+R)[SUP]A[/SUP]", "IN3[SUP]B[/SUP]"}},
        {"full, nothing routed",
         M::kFull,
         [](M::Input& in) {
             setInts(in.inputRouting, {0, 0, 0, 0});
         },
         {}},
        {"full, empty and missing names",
         M::kFull,
         [](M::Input& in) {
             *in.inputNames[2] = "";
             // IN3 now has an empty name and IN4 no entry in the names; both show as "?" and keep
             // their channels.
             in.inputNames.removeAt(3);
             in.showAllGroups = true;
         },
         {"(L+R)[SUP]A[/SUP]", "?[SUP]B[/SUP]", "?[SUP]C[/SUP]"}},
        {"full, routing beyond the input count is ignored",
         M::kFull,
         [](M::Input& in) {
             // The routing array still has four entries, but the two past the count no longer feed
             // B and C, which drop out for want of inputs.
             in.inputCount = 2;
             in.showAllGroups = true;
         },
         {"(L+R)[SUP]A[/SUP]"}},
        {"full, muted channel",
         M::kFull,
         [](M::Input& in) {
             in.hasMute = true;
             in.mute.add(1.0);
         },
         {"IN3[SUP]B[/SUP]"}},
        {"active channels", M::kActiveChannels, none, {"A", "B"}},
        {"active channel names", M::kActiveChannelNames, none, {"L", "R", "IN3"}},
        {"active channel names leave out pairs", M::kActiveChannelNames, pairAB, {}},
        {"active groups", M::kActiveGroups, [](M::Input& in) { in.currentGroup = -1; }, {"Front;1", "Back;2"}},
        {"active groups mark the current one", M::kActiveGroups, none, {"[N/A]Front;1", "Back;2"}},
        {"active groups keep a group without inputs",
         M::kActiveGroups,
         [](M::Input& in) {
             in.currentGroup = -1;
             // Nothing feeds C now, the one channel of group 1. This mode still lists "Back"; the
             // next case gives the same input to the mode that leaves it out. The number after the
             // semicolon is the group index plus one.
             setInts(in.inputRouting, {1, 1, 2, 0});
         },
         {"Front;1", "Back;2"}},
        {"active groups with channels leave it out",
         M::kActiveGroupsWithChannels,
         [](M::Input& in) {
             in.currentGroup = -1;
             setInts(in.inputRouting, {1, 1, 2, 0});
         },
         {"Front;1"}},
        {"active groups leave out a muted group",
         M::kActiveGroups,
         [&](M::Input& in) {
             muteC(in);
             in.currentGroup = -1;
         },
         {"Front;1"}},
        {"active groups, names missing or empty",
         M::kActiveGroups,
         [](M::Input& in) {
             in.currentGroup = -1;
             *in.groupNames[0] = "";
             in.groupNames.removeAt(1);
         },
         {"?;1", "?;2"}},
        {"active groups with colours, an index outside the texts gives none",
         M::kActiveGroups,
         [](M::Input& in) {
             in.currentGroup = -1;
             in.colorTexts.add(new CString("[C=Red]"));
             in.groupColors.findOrInsert(0)->value = 0;
             // The map leads from a group to an index into the colour texts. Group 0 gets text 0
             // in front of its name; group 1 asks for index 5 where one text exists, and stays
             // plain.
             in.groupColors.findOrInsert(1)->value = 5;
         },
         {"[C=Red] Front;1", "Back;2"}},
        {"group per channel", M::kActiveGroupPerChannel, none, {"0", "0", "-1"}},
        {"group per channel, all groups", M::kActiveGroupPerChannel, showAll, {"0", "0", "1"}},
        {"group per channel, muted and unrouted",
         M::kActiveGroupPerChannel,
         [&](M::Input& in) {
             in.showAllGroups = true;
             muteC(in);
             // The result keeps one entry per channel: A gives its group 0, while B has no input
             // and C is muted, so both give -1 even with all groups shown.
             setInts(in.inputRouting, {1, 1, 0, 3});
         },
         {"0", "-1", "-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoutingLabels::Input in;
        fillFixture(in, c.mode);
        c.change(in);
        CPtrArray<CString> out;
        CRoutingLabels::build(in, out);
        EXPECT_EQ(texts(out), c.expected);
    }
}

TEST(CRoutingLabelsTest, ModesAndLetters)
{
    CRoutingLabels::Mode mode = CRoutingLabels::kFull;
    EXPECT_TRUE(CRoutingLabels::parseMode(CString("active-group-per-channel"), mode));
    EXPECT_EQ(mode, CRoutingLabels::kActiveGroupPerChannel);
    EXPECT_FALSE(CRoutingLabels::parseMode(CString("Full"), mode));
    EXPECT_FALSE(CRoutingLabels::parseMode(CString(""), mode));
    EXPECT_EQ(narrowText(CRoutingLabels::channelLetter(0)), "A");
    // The letter is character 65 plus the channel, with no wrap after "Z": 26 gives 91, "[", and
    // 300 gives 365, which does not fit in eight bits and so needs a wide string.
    EXPECT_EQ(narrowText(CRoutingLabels::channelLetter(26)), "[");
    const CString wide = CRoutingLabels::channelLetter(300);
    ASSERT_TRUE(wide.isWide());
    EXPECT_EQ(wide.at(0), 365);
}

} // namespace
} // namespace zyn::test
