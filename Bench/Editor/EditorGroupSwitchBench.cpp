// A channel-group switch in the editor's real document joined to the real
// audio side: the edit group's selector picks the other group, every
// ui-param of the document follows it to its bridge's values of that group,
// and the main window lays out and draws the frame that shows it, on the
// headless desktop. Target: under 2 ms.
//
// On a shared, loaded machine read the fastest of several repetitions:
// --benchmark_repetitions=10

#include "Bench/Editor/CEditorBenchSession.h"

#include "UI/CParamGroupSelector.h"

#include <benchmark/benchmark.h>

namespace zyn {
namespace {

// The session with the editor open, once for the program: the benchmark
// runs its function more than once.
struct GroupSwitchEditor
{
    GroupSwitchEditor() : session(u"ZynEditorGroupBenchHostWindow")
    {
        editor = session.openEditor();
        renderer = CEditorBenchSession::mainRenderer(editor);
        selector = dynamic_cast<CParamGroupSelector*>(editor->findObject(CString("ui.groupsel")));
        if (!selector)
            std::abort();
    }
    ~GroupSwitchEditor() { CEditorBenchSession::closeEditor(editor); }

    CEditorBenchSession session;
    CObject* editor = nullptr;
    CWindowRenderer* renderer = nullptr;
    CParamGroupSelector* selector = nullptr;
};

void BM_GroupSwitchRelayoutAndRedraw(benchmark::State& state)
{
    GroupSwitchEditor& editor = benchOnce<GroupSwitchEditor>();
    int32_t next = 1;
    for (auto _ : state) {
        benchMustSucceed(editor.selector->selectGroup(next));
        benchMustSucceed(editor.renderer->renderPass());
        if (editor.selector->currentGroup() != next) {
            state.SkipWithError("the edit group stayed where it was");
            break;
        }
        next = 1 - next;
    }
}
BENCHMARK(BM_GroupSwitchRelayoutAndRedraw)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
