#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/Processes/CModRouterRoute.h"

#include <cstdint>

namespace zyn {

// "audio:modRouter": maps the channels of its main input onto a new set of
// output channels. In input mode "routing" has one value per input channel
// index, the output channel it feeds plus 1; in output mode ("is-output")
// one value per output channel index, the input channel that feeds it plus
// 1; 0 or less leaves it unrouted. "grouping" gives each output channel its
// group. A single source passes by reference, several are averaged, and
// with nothing routed the output is one silent channel (index 0, group 0).
// Values that would lead beyond the fixed tables (channel indexes of 32 and
// more, groups outside 0 to 31) leave the channel unrouted or in group 0.
class CModRouter : public CAudioProcessBase
{
public:
    static constexpr int32_t kMaxRoutes = 32;

    enum Key : int32_t { kRouting = 0, kGrouping = 1 };

    CModRouter() = default;

    ZYN_MUST_CHECK CError* init() override;
    void bindParams() override;
    void update() override;
    void process() override;
    uint64_t readInputChannels(int32_t port) const override;

    bool isOutputMode() const { return m_outputMode; }
    int32_t routeCount() const { return m_routeCount; }
    const CModRouterRoute& route(int32_t i) const { return m_routes[i]; }

private:
    CModRouterRoute* findRoute(int32_t channel);
    // The rounded routing value of element `index`; 0 when there is none.
    int32_t routingValue(int32_t index) const;
    int32_t groupOf(int32_t channel) const;
    void markRead(int32_t key);
    void mix(const CModRouterRoute& route, int32_t n);
    // Whether the output channels and rate now are those given.
    bool sameOutputs(const CAudioProcessOutputLinks::SChannel* old, int32_t count, double rate) const;

    CAudioProcessParam* m_routing = nullptr;
    uint32_t m_routingChanged = 0;
    CAudioProcessParam* m_grouping = nullptr;
    uint32_t m_groupingChanged = 0;
    bool m_outputMode = false;
    CModRouterRoute m_routes[kMaxRoutes];
    int32_t m_routeCount = 0;
    // Bit k: input channel key k feeds a route.
    uint64_t m_readKeys = 0;
    CModRouterRoute* m_single = nullptr;
    CModRouterRoute* m_multi = nullptr;
};

} // namespace zyn
