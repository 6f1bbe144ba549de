// One whole "request-viz-data" round trip with an empty answer, as the
// editor's exchange makes it on every tick of its timer: the request through
// the real interface client and connectors, the base's handler and the
// collector writing "viz-data", and the answer run back on the client and read
// by the exchange before the request returns. The exchange's tick is called
// directly; its timer child is a plain object, since nothing here pumps the
// timer's messages.

#include "Core/CAttrMap.h"
#include "Tests/Support/Instance/CAudioInterfaceInstance.h"
#include "UI/CUIElementClassTable.h"
#include "UI/CVizExchange.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zyn;

bool vizExchangeBenchCheck(CError* error)
{
    if (!error)
        return true;
    CError::logAndDelete(error);
    return false;
}

CError* openVizExchange(test::CAudioInterfaceInstance& instance, CVizExchange*& exchange)
{
    CObject::Factory factory;
    CClassInfo* info;
    if (!CObject::findCreator("ui:viz-exchange", factory, info))
        if (CError* e = CUIElementClassTable::registerAll())
            return e;
    if (CError* e = instance.open())
        return e;
    if (CError* e = instance.openEditor())
        return e;
    CAttrMap attrs;
    attrs.setText("interface-client", "^interface-client");
    attrs.setText("viz-fps", "30.0");
    attrs.setText("timer-tag", "core:object");
    return instance.client->getParent()->createChild(exchange, "ui:viz-exchange", "viz-exchange", false, &attrs,
                                                    nullptr);
}

void BM_EmptyVizDataRequestThroughTheInterface(benchmark::State& state)
{
    test::CAudioInterfaceInstance instance;
    CVizExchange* exchange = nullptr;
    if (!vizExchangeBenchCheck(openVizExchange(instance, exchange))) {
        state.SkipWithError("instance set-up failed");
        return;
    }
    for (auto _ : state) {
        if (!vizExchangeBenchCheck(exchange->onTimer())) {
            state.SkipWithError("tick failed");
            return;
        }
    }
}

BENCHMARK(BM_EmptyVizDataRequestThroughTheInterface)->Unit(benchmark::kNanosecond);

} // namespace
