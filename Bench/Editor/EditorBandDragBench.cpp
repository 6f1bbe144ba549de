// One mouse move during a band drag in the editor's real document joined to
// the real audio side: the move reaches the band surface, its value goes back
// to the audio parameter, and the main window redraws its dirty tiles, on
// the headless desktop at scale 1. Target: under 1 ms.
//
// On a shared, loaded machine read the fastest of several repetitions:
// --benchmark_repetitions=10

#include "Bench/Editor/CEditorBenchSession.h"

#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/Controls/CControlSurface.h"

#include <benchmark/benchmark.h>

namespace zyn {
namespace {

constexpr int32_t kDraggedBand = 7;

// The session with the editor open and a band's knob held, once for the
// program: the benchmark runs its function more than once.
struct BandDragEditor
{
    BandDragEditor() : session(u"ZynEditorDragBenchHostWindow")
    {
        editor = session.openEditor();
        renderer = CEditorBenchSession::mainRenderer(editor);
        surface = dynamic_cast<CControlSurface*>(
            editor->findObject(CString("ui.main-window.background.eq-panel.eq.bands.graph.control-surface")));
        if (!surface || surface->sliderBars().count() <= kDraggedBand)
            std::abort();
        const CControlSurfaceSliderBar& bar = surface->sliderBars()[kDraggedBand];
        x = int32_t(renderer->actualX() + surface->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0);
        y = int32_t(renderer->actualY() + bar.pixelPos[1]);
        reach = int32_t(surface->graphHeight() / 4.0);
        if (!CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y) ||
            !CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y))
            std::abort();
        CMessageQueue::pump();
        // The knob must follow the drag, or the benchmark measures nothing.
        const double start = bar.pixelPos[1];
        moveTo(y - reach / 2);
        if (surface->sliderBars()[kDraggedBand].pixelPos[1] == start)
            std::abort();
        moveTo(y);
    }
    // A move of the held knob, then the frame that shows it.
    void moveTo(int32_t to)
    {
        (void)CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, to);
        CMessageQueue::pump();
        benchMustSucceed(renderer->renderPass());
    }
    ~BandDragEditor()
    {
        (void)CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y);
        CEditorBenchSession::closeEditor(editor);
    }

    CEditorBenchSession session;
    CObject* editor = nullptr;
    CWindowRenderer* renderer = nullptr;
    CControlSurface* surface = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t reach = 0;
};

void BM_BandDragMouseMove(benchmark::State& state)
{
    BandDragEditor& editor = benchOnce<BandDragEditor>();
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down within a quarter of the plot, a pixel at a time.
        const int32_t offset = step < editor.reach ? step : 2 * editor.reach - step;
        step = (step + 1) % (2 * editor.reach);
        editor.moveTo(editor.y - offset);
    }
}
BENCHMARK(BM_BandDragMouseMove)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
