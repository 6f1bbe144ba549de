// A window of 800 x 500 at scale 1.0 holding about 300 views: 20 docked rows
// of 14 inline fill views each, every fifth of them half opaque. Measured
// through the window's own render pass (no system window):
// - first layout and full draw of the new window (target: under 10 ms);
// - re-layout and redraw after the width of one view changed (target: under
//   0.5 ms);
// - the layout part of that alone: the pass that moves the row's views and
//   queues them for repainting.
// And the render pass of that window with its (headless) system window:
// - a pass with nothing dirty (target: under 20 us);
// - one dirty rectangle of 40 x 300 redrawn and painted (target: under 1 ms):
//   a dynamic strip over the static rows, whose tiles restore their static
//   views from the cache, and the same strip static, whose tiles are drawn
//   whole.

#include "Core/CAttrMap.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/LibraryStartup.h"
#include "Other/CColor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CThread.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/CValueGraph.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Support/UI/CFillView.h"
#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/Support/UI/CSameThreadBridge.h"
#include "Tests/Support/UI/CSolidColor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zyn;

constexpr int kRows = 20;
constexpr int kViewsPerRow = 14;

void check(CError* error)
{
    if (error) {
        CString line = error->lineCount() > 0 ? error->line(0) : CString();
        line.narrow();
        std::fprintf(stderr, "benchmark set-up failed: %s\n", line.chars());
        delete error;
        std::exit(1);
    }
}

void checkPass(const std::string& message)
{
    if (!message.empty()) {
        std::fprintf(stderr, "render pass failed: %s\n", message.c_str());
        std::exit(1);
    }
}

void registerClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    check(CElementClassTable::registerAll());
    check(CUIElementClassTable::registerAll());
    check(CUIControlsElementClassTable::registerAll());
    delete CObject::registerCreator("bench:dynamic-palette", &CObject::createInstance<CDynamicPalette>,
                                    &CObject::registerHandlers);
    delete CObject::registerCreator("bench:dynamic-color", &CObject::createInstance<CDynamicColor>,
                                    &CObject::registerHandlers);
    delete CObject::registerCreator("bench:fill-view", &CObject::createInstance<CFillView>, &CView::registerHandlers);
}

CObject* make(CObject* parent, const char* tag, const std::string& name,
              const std::vector<std::pair<const char*, const char*>>& attrs = {})
{
    CAttrMap early;
    for (const auto& [key, text] : attrs)
        early.setText(key, text);
    CObject* made = nullptr;
    check(parent->createChild(made, tag, name.c_str(), false, nullptr, &early));
    return made;
}

// A named colour of the palette, as a colour child of it.
void addColor(CObject* palette, const char* name, const CColor& color)
{
    static_cast<CDynamicColor*>(make(palette, "bench:dynamic-color", name))->addListColor(color);
}

// The editor tree with its window: the window shared data, the palette and
// the root view with its rows. Destroyed with the tree.
class CBenchWindow
{
public:
    // Strip: none, a dynamic one or a static one.
    enum class Strip { kNone, kDynamic, kStatic };

    explicit CBenchWindow(Strip strip = Strip::kNone)
    {
        registerClasses();
        setUiScaleForTests(1.0);
        m_shared = new CObject();
        m_shared->initBase();
        CObject::setSharedObject(m_shared);
        m_root = new CObject();
        m_root->initBase();
        m_root->setNotifyServer(new CNotifyServer());
        m_root->setThreadBinding(CThread::currentId(), &m_bridge);
        CObject* ui = make(m_root, "core:object", "ui");
        make(ui, "ui:window-shared-data", "window-shared-data");
        auto* palette = static_cast<CDynamicPalette*>(make(ui, "bench:dynamic-palette", "palette"));
        addColor(palette, "Background", solidColor(0, 0, 0));
        addColor(palette, "Row", solidColor(30, 30, 40));
        addColor(palette, "Cell", solidColor(200, 120, 40));

        m_window = static_cast<CView*>(make(m_root, "bench:fill-view", "win",
                                            {{"is-root-view", "true"}, {"width", "800"}, {"height", "500"},
                                             {"color", "Background"}}));
        // Made after the root view's first layout, the renderer takes the
        // window's bounds now, as the document's first child does during it.
        check(make(m_window, "ui:window-renderer", "window-renderer", {{"is-main-window", "true"}})
                  ->runEvent("update-window-bounds"));
        for (int r = 0; r < kRows; ++r) {
            CObject* row = make(m_window, "bench:fill-view", "row" + std::to_string(r),
                                {{"placement", "top"}, {"width", "full"}, {"height", "24"},
                                 {"inner-border", "2"}, {"color", "Row"}});
            for (int c = 0; c < kViewsPerRow; ++c) {
                const bool faint = (r * kViewsPerRow + c) % 5 == 0;
                CObject* cell = make(row, "bench:fill-view", "cell" + std::to_string(c),
                                     {{"placement", "inline"}, {"width", "50"}, {"height", "20"},
                                      {"outer-border", "R4"}, {"color", "Cell"}, {"opacity", faint ? "0.5" : "1"}});
                if (r == kRows / 2 && c == kViewsPerRow / 2)
                    m_changing = static_cast<CView*>(cell);
            }
        }
        if (strip != Strip::kNone)
            m_strip = static_cast<CView*>(make(m_window, "bench:fill-view", "strip",
                                               {{"placement", "overlay"},
                                                {"alignment-h", "left"},
                                                {"alignment-v", "top"},
                                                {"outer-border", "L380 T100"},
                                                {"width", "40"},
                                                {"height", "300"},
                                                {"color", "Cell"},
                                                {"is-dynamic", strip == Strip::kDynamic ? "true" : "false"}}));
        m_harness = new CRenderHarness(m_window);
    }
    ~CBenchWindow()
    {
        delete m_harness;
        CObject::destroyTree(m_root);
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(m_shared);
    }
    CBenchWindow(const CBenchWindow&) = delete;
    CBenchWindow& operator=(const CBenchWindow&) = delete;

    std::string pass() { return m_harness->pass(++m_time * 0.02); }
    // The layout pass alone; what it queued for repainting is dropped.
    void layOut()
    {
        check(m_window->area()->updateLayout());
        CValueGraph* graph = m_window->area()->graph();
        graph->releaseList(graph->takeList(CValueGraph::kToRepaint));
    }
    CView* changing() const { return m_changing; }
    CView* strip() const { return m_strip; }
    // The system window of the headless backend, painted from the tiles.
    void openWindow()
    {
        check(CWindowClass::instance().init("BrisalBench"));
        check(m_harness->renderer()->createWindow(800, 500));
        checkPass(pass());
        CMessageQueue::pump();
    }
    size_t drawnTiles() const { return size_t(m_harness->drawnTileCount()); }

private:
    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CSameThreadBridge m_bridge;
    CView* m_window = nullptr;
    CView* m_changing = nullptr;
    CView* m_strip = nullptr;
    CRenderHarness* m_harness = nullptr;
    int m_time = 0;
};

void BM_FirstLayoutAndFullDraw(benchmark::State& state)
{
    size_t tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* window = new CBenchWindow();
        state.ResumeTiming();
        checkPass(window->pass());
        state.PauseTiming();
        tiles = window->drawnTiles();
        delete window;
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_FirstLayoutAndFullDraw)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterOneChange(benchmark::State& state)
{
    CBenchWindow window;
    checkPass(window.pass());
    bool wide = false;
    size_t tiles = 0;
    for (auto _ : state) {
        wide = !wide;
        check(window.changing()->setAttrValue("width", CAttrValue::fromString(wide ? "60" : "50"), true));
        checkPass(window.pass());
        tiles = window.drawnTiles();
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_RelayoutAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_LayoutAfterOneChange(benchmark::State& state)
{
    CBenchWindow window;
    checkPass(window.pass());
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        check(window.changing()->setAttrValue("width", CAttrValue::fromString(wide ? "60" : "50"), true));
        window.layOut();
    }
}
BENCHMARK(BM_LayoutAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_RenderPassNothingDirty(benchmark::State& state)
{
    CBenchWindow window(CBenchWindow::Strip::kDynamic);
    window.openWindow();
    for (auto _ : state)
        checkPass(window.pass());
    state.counters["tiles"] = double(window.drawnTiles());
}
BENCHMARK(BM_RenderPassNothingDirty)->Unit(benchmark::kMicrosecond);

// Argument 1: the strip is dynamic; 0: static.
void BM_RedrawDirtyRectangle(benchmark::State& state)
{
    CBenchWindow window(state.range(0) ? CBenchWindow::Strip::kDynamic : CBenchWindow::Strip::kStatic);
    window.openWindow();
    size_t tiles = 0;
    for (auto _ : state) {
        window.strip()->invalidate();
        checkPass(window.pass());
        tiles = window.drawnTiles();
        CMessageQueue::pump();
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_RedrawDirtyRectangle)->Arg(1)->Arg(0)->ArgName("dynamic")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
