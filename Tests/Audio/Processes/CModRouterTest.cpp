#include "Audio/Processes/CModRouter.h"

#include "Audio/CAudioProcessInput.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"

#include <map>
#include <ostream>

namespace zyn {
namespace {

using test::ModuleFixture;

// Input channel c carries 10^c (1, 10, 100, ...) on every frame.
double routerInput(int32_t c, int64_t)
{
    double v = 1.0;
    for (int32_t i = 0; i < c; ++i)
        v *= 10.0;
    return v;
}

struct RouteCase
{
    const char* what;
    bool outputMode;
    int32_t inputs;
    std::vector<double> routing;
    std::vector<int32_t> announced;     // route channels, in order
    std::map<int32_t, double> received; // channel index -> value at the sink
};

class RouterTable : public ModuleFixture, public ::testing::WithParamInterface<RouteCase>
{
};

// Routing values round halves away from zero; 0 or less, or beyond channel
// index 31, leave a channel unrouted; several sources are averaged; with
// nothing routed one silent channel 0 goes on.
TEST_P(RouterTable, Routes)
{
    const RouteCase c = GetParam();
    makeSource(std::vector<int32_t>(size_t(c.inputs), 3));
    const char* name = c.outputMode ? "outRouter" : "inRouter";
    auto* router = add<CModRouter>(name);
    close();
    set(std::string(name) + ".routing", 0, c.routing);
    run(64, routerInput);

    std::vector<int32_t> announced;
    for (int32_t i = 0; i < router->routeCount(); ++i)
        announced.push_back(router->route(i).channel);
    EXPECT_EQ(announced, c.announced) << c.what;
    const CAudioProcessPort* port = sink->findPort(0);
    ASSERT_NE(port, nullptr);
    std::map<int32_t, double> received;
    for (int32_t k = 0; k < port->channelCount; ++k)
        received[port->channels[k].key] = out(k).empty() ? -1.0 : out(k).back();
    ASSERT_EQ(received.size(), c.received.size()) << c.what;
    for (const auto& [channel, value] : c.received) {
        ASSERT_TRUE(received.count(channel)) << c.what << " " << channel;
        EXPECT_NEAR(received[channel], value, 1e-9 * value) << c.what << " " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RouterTable,
    ::testing::Values(RouteCase{"one to one", false, 3, {1, 2, 0}, {0, 1}, {{0, 1.0}, {1, 10.0}}},
                      RouteCase{"two into one", false, 3, {1, 1, 0}, {0}, {{0, 5.5}}},
                      RouteCase{"five into one", false, 5, {1, 1, 1, 1, 1}, {0}, {{0, 2222.2}}},
                      RouteCase{"seven into one", false, 7, {1, 1, 1, 1, 1, 1, 1}, {0}, {{0, 1111111.0 / 7.0}}},
                      RouteCase{"order of first arrival", false, 3, {2, 1, 0}, {1, 0}, {{0, 10.0}, {1, 1.0}}},
                      RouteCase{"rounding", false, 3, {0.4, 1.5, -0.6}, {1}, {{1, 10.0}}},
                      RouteCase{"nothing routed", false, 3, {0, 0, 0}, {}, {{0, 0.0}}},
                      RouteCase{"beyond the tables", false, 3, {33, 1, 1e12}, {0}, {{0, 10.0}}},
                      RouteCase{"last table entry", false, 3, {32, 1, 0}, {31, 0}, {{0, 10.0}}},
                      RouteCase{"output mode, one input twice", true, 3, {3, 3, 0}, {0, 1}, {{0, 100.0}, {1, 100.0}}},
                      RouteCase{"output mode, missing input", true, 3, {1, 9, 2}, {0, 2}, {{0, 1.0}, {2, 10.0}}}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

// More routing elements than the route table holds: the first 32 output
// channels are routed, the rest left out.
TEST_F(ModuleFixture, OutputModeKeepsToTheRouteTable)
{
    makeSource({0, 0});
    auto* router = add<CModRouter>("outRouter");
    close();
    set("outRouter.routing", 0, std::vector<double>(40, 2.0));
    run(64, routerInput);
    ASSERT_EQ(router->routeCount(), 32);
    EXPECT_EQ(router->route(31).channel, 31);
}

// Elements the stored routing lacks read its template (element 0 where the
// template is shorter too), the rule the editor shows them by. The fixture's
// template is "1,2".
TEST_F(ModuleFixture, ChannelsTheStoredRoutingLacksReadItsTemplate)
{
    // Input mode, the defaults as stored: inputs 3 and 4 read template
    // element 0 and join input 1 in channel 0.
    makeSource({0, 0, 0, 0});
    auto* in = add<CModRouter>("inRouter");
    // Output mode, group 0 cut to one element: output 1 reads template
    // element 1, the second channel.
    auto* outRouter = add<CModRouter>("outRouter");
    close();
    CAudioParam* routing = collector->getParam(CString("plugin.outRouter.routing"));
    CTestChange cut(routing->info().layout(), 0, 0, {2}, true);
    CAudioParamChangeContext now;
    now.immediate = true;
    routing->setValues(cut.record, nullptr, now);
    run(64, routerInput);

    ASSERT_EQ(in->routeCount(), 2);
    ASSERT_EQ(outRouter->routeCount(), 2);
    EXPECT_EQ(outRouter->route(0).channel, 0);
    EXPECT_EQ(outRouter->route(1).channel, 1);
    const double second = 10.0;
    EXPECT_NEAR(out(0).back(), second, 1e-9);
    EXPECT_NEAR(out(1).back(), second, 1e-9);
    // The first channel, not played here, holds the mean of inputs 1, 3, 4.
    ASSERT_EQ(in->route(0).sourceCount, 3);
}

// Output channels take their groups from "grouping" (its template where it
// holds no element), never from the inputs; groups beyond the tables are 0.
TEST_F(ModuleFixture, GroupsComeFromGrouping)
{
    makeSource({5, 5, 5, 5});
    auto* router = add<CModRouter>("inRouter");
    close();
    set("inRouter.routing", 0, {1, 2, 3, 4});
    set("inRouter.grouping", 0, {6, 40});
    run(64, routerInput);
    ASSERT_EQ(router->routeCount(), 4);
    // Elements 0 and 1 as set (40 refused), 2 and 3 from the template
    // "0,0,1,1".
    const int32_t expected[] = {6, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(router->route(i).group, expected[i]) << i;
    EXPECT_EQ(sink->ids, (std::vector<int32_t>{6, 0, 1, 1}));
}

struct ResendCase
{
    const char* what;
    std::vector<double> routing;
    std::vector<double> grouping;
    // Whether the next process sees a new format.
    bool reopens;
};

void PrintTo(const ResendCase& c, std::ostream* out)
{
    *out << c.what;
}

class RouterResend : public ModuleFixture, public ::testing::WithParamInterface<ResendCase>
{
};

// A load sends the routing again whether it changed or not. The same output
// format keeps the link's epoch, so the next process sees no format change;
// a routing that moves or regroups a channel starts a new one. The change
// lands while the sink still holds the router's last block, so a new epoch
// shows as a second one on the sink's input.
TEST_P(RouterResend, OnlyANewOutputFormatStartsAnEpoch)
{
    const ResendCase& c = GetParam();
    makeSource({0, 0});
    auto* router = add<CModRouter>("inRouter");
    close();
    set("inRouter.routing", 0, {1, 2});
    set("inRouter.grouping", 0, {0, 0});
    run(128, routerInput);
    const CAudioProcessInput& input = *sink->findPort(0)->inputs[0];
    ASSERT_EQ(input.queues.count(), 1);

    // A block the sink has yet to read, then the change.
    const auto feed = [](int32_t channel, int32_t) { return routerInput(channel, 0); };
    source->emit(64, feed);
    router->process();
    set("inRouter.routing", 0, c.routing);
    set("inRouter.grouping", 0, c.grouping);
    source->emit(64, feed);
    router->process();
    EXPECT_EQ(input.queues.count(), c.reopens ? 2 : 1) << c.what;
    sink->process();
    run(64, routerInput);
    // Either way the sink reads the routing as set.
    ASSERT_EQ(sink->findPort(0)->channelCount, 2);
    const double first = c.routing[0] == 1 ? 1.0 : 10.0;
    EXPECT_EQ(out(0).back(), first) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, RouterResend,
                         ::testing::Values(ResendCase{"the same routing", {1, 2}, {0, 0}, false},
                                           ResendCase{"channels swapped", {2, 1}, {0, 0}, true},
                                           ResendCase{"second channel regrouped", {1, 2}, {0, 1}, true}),
                         [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
} // namespace zyn
