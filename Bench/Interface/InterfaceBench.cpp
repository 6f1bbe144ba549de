// The parameter interface on an instance built from the template, with one
// editor on this thread:
//
// - ChangeParamRoundTrip: one editor edit, "change-param" to the base, the
//   central setter, and the "update-param" it causes run back on the editor
//   before the request returns. Target: under 50 us (a dragged control sends
//   a few hundred edits a second).
// - HostAutomationToQueue: the audio thread's part of one host automation of
//   a listened parameter: the setter's notification of the interface's
//   listener, which writes "update-param" into a pooled block and queues it
//   at the editor's connector (allocation-free, see the real-time test).
// - HostAutomationWhole: the same with the whole setter around it (its
//   parameter event included), for comparison.
//
// Queues are drained, and the setter's events dispatched, outside the timed
// part every kBatch iterations. On a shared, loaded machine read the fastest
// of several repetitions: --benchmark_repetitions=10

#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Other/CParamInterfaceIds.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Support/Instance/CAudioInterfaceInstance.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zyn;

constexpr int32_t kBatch = 64;

class CCountingListener : public CParamInterfaceParamListener
{
public:
    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override { return info.load(in); }
    void paramValues(const CAudioParamChange&) override { ++changes; }
    CAudioParamInfo info;
    int64_t changes = 0;
};

// The instance, its editor and a listener of the band gains.
struct BenchInstance
{
    BenchInstance()
    {
        ok = check(instance.open()) && check(instance.openEditor()) && instance.band;
        if (ok)
            id = instance.client->listenParam("plugin.modMain.modBrisalBSQ.gains", &listener);
        ok = ok && listener.info.isValid();
    }
    static bool check(CError* error)
    {
        if (!error)
            return true;
        CError::logAndDelete(error);
        return false;
    }
    // Outside the timed part: the editor's queue and the setter's events.
    void settle()
    {
        CMessageQueue::pump();
        instance.collector->dispatchEvents(0.0);
    }

    test::CAudioInterfaceInstance instance;
    CCountingListener listener;
    uint32_t id = 0;
    bool ok = false;
};

void ChangeParamRoundTrip(benchmark::State& state)
{
    BenchInstance b;
    if (!b.ok) {
        state.SkipWithError("instance not built");
        return;
    }
    CAudioParam* gains = b.instance.band->param();
    double value = 0.5;
    CAudioParamChange change;
    change.group = 1;
    change.firstElement = 3;
    change.elementCount = 1;
    change.layout = gains->info().layout();
    change.values = &value;
    const int64_t before = b.listener.changes;
    int32_t n = 0;
    for (auto _ : state) {
        value = (n & 1) ? 0.25 : 0.75;
        b.instance.client->changeParam(b.id, change, CParamInterfaceIds::kNone);
        if (++n % kBatch == 0) {
            state.PauseTiming();
            b.settle();
            state.ResumeTiming();
        }
    }
    if (b.listener.changes - before != n)
        state.SkipWithError("an update did not come back before the request returned");
}
BENCHMARK(ChangeParamRoundTrip)->Unit(benchmark::kMicrosecond);

void HostAutomationToQueue(benchmark::State& state)
{
    BenchInstance b;
    if (!b.ok) {
        state.SkipWithError("instance not built");
        return;
    }
    CAudioParam* gains = b.instance.band->param();
    CAudioParamCollector* collector = b.instance.collector;
    double value = 0.5;
    CAudioParamChange change;
    change.elementCount = 1;
    change.source = b.instance.band;
    change.layout = gains->info().layout();
    change.values = &value;
    CAudioParamChangeNotification n;
    n.originator = b.instance.band;
    n.channelKey = collector->channelKey(gains);
    n.parameter = gains;
    n.change = &change;
    int32_t i = 0;
    for (auto _ : state) {
        value = (i & 1) ? 0.25 : 0.75;
        {
            CAudioParamLockScope scope(nullptr, gains->lock());
            n.scope = &scope;
            collector->notify(&n);
        }
        if (++i % kBatch == 0) {
            state.PauseTiming();
            b.settle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(HostAutomationToQueue)->Unit(benchmark::kNanosecond);

void HostAutomationWhole(benchmark::State& state)
{
    BenchInstance b;
    if (!b.ok) {
        state.SkipWithError("instance not built");
        return;
    }
    int32_t i = 0;
    for (auto _ : state) {
        b.instance.band->setNormalized((i & 1) ? 0.25 : 0.75);
        if (++i % kBatch == 0) {
            state.PauseTiming();
            b.settle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(HostAutomationWhole)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
