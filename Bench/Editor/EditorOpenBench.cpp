// How long the editor takes to open as a host opens it: the real document
// loaded into a fresh root joined to the instance's audio side inside the
// host window, the main window created and its first full frame drawn, on
// the headless desktop, at scale 1. The closing is outside the timing.
// Target: under 150 ms.

#include "Bench/Editor/CEditorBenchSession.h"

#include <benchmark/benchmark.h>

namespace zyn {
namespace {

CEditorBenchSession& openBenchSession()
{
    static CEditorBenchSession session(u"ZynEditorBenchHostWindow");
    return session;
}

void BM_EditorOpen(benchmark::State& state)
{
    CEditorBenchSession& session = openBenchSession();
    for (auto _ : state) {
        CObject* root = session.openEditor();
        state.PauseTiming();
        CEditorBenchSession::closeEditor(root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
