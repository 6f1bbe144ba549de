/*
 * Checks what a process definition holds after loading and how it hands its parameters to a
 * collector. Most tests look up definitions of the fixture by path and compare attributes, sorted
 * children, reservations and remappings; others build small definitions on the spot, giving the
 * expected message, or an empty one for success. Name resolution is tested by itself, since
 * remappings depend on it to tell whether two spellings mean one parameter. The last test
 * registers parameters and then attaches a listener to see the event that carries the defaults.
 */
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"

#include "Tests/Audio/CAudioDefTestSupport.h"
#include "Tests/Audio/CAudioParamTestSupport.h"

#include <string>
#include <vector>

namespace zyn {
namespace {

using CAudioProcessDefTest = CAudioDefFixture;

// Keeps the order of the list, so comparisons against the result check the order of the links as
// well as their names.
std::vector<std::string> linkNames(const CArray<CAudioProcessLinkDef*>& links)
{
    std::vector<std::string> names;
    for (const CAudioProcessLinkDef* link : links)
        names.push_back(narrowText(link->getFullName()));
    return names;
}

// Callers compare the result with vectors of 14 equal values, so a flag added here needs both of
// those counts raised. Because the values are all equal, a mismatch shows that some flag is wrong,
// and its position in this list tells which.
std::vector<bool> flags(const CAudioProcessDef& def)
{
    return {def.isStacked(),         def.isSmoothUpdate(),      def.isMultiband(),  def.isTerminalWhole(),
            def.isChannelStack(),    def.isPrototype(),         def.isOutOfOrder(), def.isGroup0(),
            def.isElement0(),        def.useAllParamGroups(),   def.useAllParamElements(),
            def.useTimeShift(),      def.isWeightedInput(),     def.isAutoLinks()};
}

TEST_F(CAudioProcessDefTest, CommonAttributesAreReadOnce)
{
    const auto* def = find<CAudioProcessDef>("audio.modMain");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(narrowText(def->multibandFreqParam()), "freqs");
    EXPECT_EQ(narrowText(def->multibandCountParam()), "bands");
    EXPECT_EQ(narrowText(def->stackParam()), "layers");
    EXPECT_EQ(def->stackIndexShift(), 2);
    EXPECT_EQ(def->bypassStateId(), 5);
    EXPECT_EQ(flags(*def), std::vector<bool>(14, true));

    // The counterpart of modMain: every flag must come out false and the numbers 0, which shows
    // that the true values above were read from attributes and aren't defaults.
    const auto* bare = find<CAudioProcessDef>("audio.bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(flags(*bare), std::vector<bool>(14, false));
    EXPECT_EQ(bare->stackIndexShift(), 0);
    EXPECT_EQ(bare->bypassStateId(), 0);
    EXPECT_TRUE(bare->stackParam().isEmpty());
    EXPECT_TRUE(bare->paramEntries().isEmpty());
    // A map without nodes gives null from begin, which is also what ends the node loops further
    // down.
    EXPECT_EQ(bare->linksByState().begin(), nullptr);
}

TEST_F(CAudioProcessDefTest, StackIndexShiftMustNotBeNegative)
{
    struct Case
    {
        const char* shift;
        int32_t value;
        const char* message;
    };
    // Text that isn't a number reads as 0 without a message, the same as an explicit 0; only a
    // value below 0 is refused.
    const Case cases[] = {
        {"abc", 0, ""},
        {"0", 0, ""},
        {"-1", 0, "Invalid stack index shift value '-1' specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "shift" + std::to_string(n++);
        const CObject* made = buildExpect({"audio:process-def", name.c_str(), {{"stack-index-shift", c.shift}}}, c.message);
        // Where a message is expected there is no definition to inspect, so the value is compared
        // for the successful cases only.
        if (!*c.message) {
            EXPECT_EQ(dynamic_cast<const CAudioProcessDef*>(made)->stackIndexShift(), c.value);
        }
    }
}

TEST_F(CAudioProcessDefTest, ChildrenAreSortedByKind)
{
    const auto* def = find<CAudioProcessDef>("audio.modMain");
    ASSERT_NE(def, nullptr);
    // Direct parameters and the parameters of a group, not deeper ones.
    std::vector<std::string> entries;
    // The relative name starts with a dot, so appending it to the path of the definition gives the
    // full name: audio.modMain and .io-params.in-routing make audio.modMain.io-params.in-routing.
    for (const CAudioParamDefEntry* entry : def->paramEntries()) {
        entries.push_back(narrowText(entry->relativeName));
        EXPECT_EQ(narrowText(entry->def->getFullName()), "audio.modMain" + entries.back());
    }
    EXPECT_EQ(entries, (std::vector<std::string>{".bypass-enable", ".io-params.in-routing"}));

    ASSERT_EQ(def->childDefs().count(), 2);
    EXPECT_EQ(def->childDefs()[0], find<CAudioProcessDefBase>("audio.modMain.modInRouter"));
    EXPECT_EQ(def->childDefs()[1], find<CAudioProcessDefBase>("audio.modMain.modTwins"));

    // Links of state -1, given or by default, in one list; other states apart.
    std::vector<int32_t> states;
    // The walk must meet the states in rising order, -1 before 3, with one node for each state
    // however many links it has.
    for (auto* node = def->linksByState().begin(); node; node = def->linksByState().next(node))
        states.push_back(node->key);
    EXPECT_EQ(states, (std::vector<int32_t>{-1, 3}));
    EXPECT_EQ(linkNames(def->linksByState().find(-1)->value),
              (std::vector<std::string>{"audio.modMain.pre-to-bypass", "audio.modMain.in"}));
    EXPECT_EQ(linkNames(def->linksByState().find(3)->value), (std::vector<std::string>{"audio.modMain.other-state"}));
}

TEST_F(CAudioProcessDefTest, ReservationsRemappingsAndFilters)
{
    const auto* router = find<CAudioProcessDef>("audio.modMain.modInRouter");
    ASSERT_NE(router, nullptr);
    std::vector<std::pair<int32_t, std::string>> reservations;
    // The nodes are keyed by reservation index and come out sorted by it, giving c, a, b for 1, 4,
    // 9. The smooth update list below holds such indices instead of names: a became 4 and b became
    // 9.
    for (auto* node = router->reservations().begin(); node; node = router->reservations().next(node))
        reservations.emplace_back(node->key, narrowText(node->value->paramName()));
    EXPECT_EQ(reservations, (std::vector<std::pair<int32_t, std::string>>{{1, "c"}, {4, "a"}, {9, "b"}}));
    // Empty and unknown names in the list are skipped.
    EXPECT_EQ(std::vector<int32_t>(router->smoothUpdateIndices().begin(), router->smoothUpdateIndices().end()),
              (std::vector<int32_t>{4, 9}));
    // Only the reservation with a parameter definition of its name gets it.
    EXPECT_EQ(router->reservations().find(9)->value->paramDef(), find<CAudioParamDef>("audio.modMain.modInRouter.b"));
    EXPECT_EQ(router->reservations().find(4)->value->paramDef(), nullptr);

    ASSERT_EQ(router->remappings().count(), 2);
    EXPECT_EQ(narrowText(router->remappings()[0]->getFullName()), "audio.modMain.modInRouter.remap-a");
    // The new name is stored as written, with its caret; it can be resolved only against the path
    // of an actual process.
    EXPECT_EQ(narrowText(router->remappings()[1]->pairs()[0]->newName), "^bypass-enable");
    ASSERT_EQ(router->paramFilters().count(), 1);
    EXPECT_EQ(router->paramFilters()[0], find<CAudioParamFilterDef>("audio.modMain.modInRouter.filter"));

    // Of two reservations with one index, the later stays.
    const auto* twins = find<CAudioProcessDef>("audio.modMain.modTwins");
    ASSERT_NE(twins, nullptr);
    ASSERT_NE(twins->reservations().find(3), nullptr);
    EXPECT_EQ(narrowText(twins->reservations().find(3)->value->paramName()), "y");
}

TEST_F(CAudioProcessDefTest, ParameterNamesResolveAgainstTheProcessPath)
{
    struct Case
    {
        const char* owner;
        const char* name;
        const char* full;
    };
    // A caret climbs one level from the owner, a leading slash takes the rest literally, and other
    // names are appended with a single dot. So ^^x on plugin.modMain.modInRouter drops two levels
    // and gives plugin.x. Carets beyond the root have no further effect, leaving .x, and a bare
    // caret gives the parent without a trailing dot. After a slash a caret is ordinary text, as
    // /^x shows.
    const Case cases[] = {
        {"plugin.modMain.modInRouter", "routing", "plugin.modMain.modInRouter.routing"},
        {"plugin.modMain.modInRouter", "^io-params.in-routing", "plugin.modMain.io-params.in-routing"},
        {"plugin.modMain.modInRouter", "^^x", "plugin.x"},
        {"plugin.modMain.modInRouter", "^", "plugin.modMain"},
        {"plugin.modMain.modInRouter", "^^^^x", ".x"},
        {"plugin.modMain.modInRouter", ".io-params.grouping", "plugin.modMain.modInRouter.io-params.grouping"},
        {"plugin.modMain.modInRouter", "^.x", "plugin.modMain.x"},
        {"plugin.modMain.modInRouter", "", "plugin.modMain.modInRouter"},
        {"plugin.modMain", "/audio.flt", "audio.flt"},
        {"plugin.modMain", "/", ""},
        {"plugin.modMain", "/^x", "^x"},
        {"plugin", "^x", ".x"},
        {"", "x", ".x"},
    };
    for (const Case& c : cases) {
        // The text already in the output must not show in the result, so resolving has to replace
        // it, also when the name is empty.
        CString out("stale");
        EXPECT_EQ(narrowText(resolveParamName(out, c.name, c.owner)), c.full) << c.owner << " " << c.name;
    }
    // The result is 16-bit when either text is.
    CString wideName("x");
    wideName.widen();
    CString out;
    EXPECT_TRUE(resolveParamName(out, wideName, "a.b").isWide());
}

// A cycle among the remappings of one definition would fail every creation
// of its process; the definition is refused when it loads, by the rule the
// collector applies to its table.
TEST_F(CAudioProcessDefTest, CyclicRemappingsAreReported)
{
    struct Case
    {
        std::vector<const char*> contents;
        const char* message;
    };
    // A pair a=b maps a to b. In the case where the latest pair wins, a ends up at c, so b leads
    // to a, then c, and stops; had a=b stayed in force, b=a would have closed a loop. A message
    // quotes the pair that closes the loop, spelled as in the definition and not as resolved.
    const Case cases[] = {
        {{"a=b", "b=c"}, ""},
        {{"gains=^gains", "^gains=^^gains"}, ""},
        // A name mapped to itself ends its chain.
        {{"x=x", "y=x"}, ""},
        {{"a=b", "a=c", "b=a"}, ""}, // the latest pair of a name wins
        {{"a=b", "b=a"}, "Remapping parameter 'b' to 'a' makes a cycle."},
        {{"a=b b=c", "c=a"}, "Remapping parameter 'c' to 'a' makes a cycle."},
        // The names are compared as they resolve: ".a" and "a" are one name.
        {{"a=^b", "^b=.a"}, "Remapping parameter '^b' to '.a' makes a cycle."},
        {{"/p.a=/p.b", "/p.b=/p.a"}, "Remapping parameter '/p.b' to '/p.a' makes a cycle."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "cyc" + std::to_string(n++);
        CDefNode def{"audio:process-def", name.c_str(), {}};
        // Every string becomes a remapping child of its own, while one string may hold several
        // pairs. The check therefore has to follow chains across children: a=b b=c in the first
        // and c=a in the second form one cycle.
        for (const char* value : c.contents)
            def.children.push_back({"audio:param-remap", "remap", {}, {{"content", "content", {{"value", value}}}}});
        buildExpect(def, c.message);
    }
}

TEST_F(CAudioProcessDefTest, RegisteringInstallsTheDescriptionsOfGlobalParameters)
{
    // The environment comes first because the collector refers to it by ^env.
    buildOk<CAudioEnv>({"audio:audio-env", "env", {}});
    auto* collector = buildOk<CAudioParamCollector>({"audio:param-collector", "collector", {{"env", "^env"}}});
    ASSERT_NE(collector, nullptr);
    // The remapping has to exist before registration, since that is when the remapped name must be
    // left without a description.
    ASSERT_EQ(takeMessage(collector->addRemapping("plugin.modMain.io-params.in-routing", "plugin.routing")), "");

    find<CAudioProcessDef>("audio.modMain")->registerParams("plugin.modMain", *collector, 1.5);
    find<CAudioProcessDef>("audio.modMain.modInRouter")->registerParams("plugin.modMain.modInRouter", *collector, 1.5);

    CAudioParam* bypass = collector->getParam("plugin.modMain.bypass-enable");
    EXPECT_TRUE(bypass->info().isValid());
    EXPECT_EQ(narrowText(bypass->info().paramName()), "audio.modMain.bypass-enable");
    EXPECT_EQ(groupOf(bypass->values(), 0), std::vector<double>{0.0});
    // A storable parameter whose name the collector remaps stands for the
    // parameter it is remapped to; a private one is left to the processes.
    for (const char* name : {"plugin.modMain.io-params.in-routing", "plugin.routing", "plugin.modMain.modInRouter.b"})
        EXPECT_FALSE(collector->getParam(name)->info().isValid()) << name;

    // The defaults went out as an immediate event at the given time, which a
    // process bound before the next dispatch receives.
    CAudioParamEventQueue queue;
    // These locals are passed to the collector by address and must outlive the attached node.
    CAudioParamStorage storage;
    uint8_t pending = 0;
    CAudioParamListenerNode* node = collector->attachProcessParam(bypass, &queue, &storage, &pending, -1, -1);
    ASSERT_NE(node, nullptr);
    std::vector<double> times;
    queue.forEach([&](const CAudioParamEvent& event) { times.push_back(event.time()); });
    // Exactly one event is expected, carrying the 1.5 given at registration; a second one would
    // mean that the defaults were sent twice.
    EXPECT_EQ(times, std::vector<double>{1.5});
    // Detaching here, before the queue, storage and pending flag go out of scope, keeps the
    // collector from holding a node that points to them.
    collector->detachProcessParam(node);
}

} // namespace
} // namespace zyn
