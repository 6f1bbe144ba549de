// One drag step of a parameter controller through the real interface: a
// mouse move over a read-out as the system delivers it on the headless
// desktop, the window procedure and the renderer's dispatch, the controller's
// drag, the ui-param and its bridge, "change-param" to the audio side's
// central setter, and the "update-param" it causes run back on the editor,
// until the output gain holds its new value. Target: under 50 us (a drag
// sends a change per mouse move).
//
// The drag's undo step grows with every move: every kBatch moves the button
// is released and pressed again outside the timed part, which submits it.
// On a shared, loaded machine read the fastest of several repetitions:
// --benchmark_repetitions=10

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CTimerClass.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CUIElementClassTable.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/Controls/CUIParamController.h"

#include "Tests/Support/Instance/CAudioInterfaceInstance.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace zyn;
using Msg = CWindowMessageId;

constexpr int32_t kBatch = 64;
constexpr int32_t kWindowX = 100;
constexpr int32_t kWindowY = 100;

void mustSucceed(CError* error)
{
    if (error) {
        for (int32_t i = 0; i < error->lineCount(); ++i) {
            CString line = error->line(i);
            line.narrow();
            std::fprintf(stderr, "%s\n", line.chars());
        }
        delete error;
        std::fprintf(stderr, "benchmark set-up failed\n");
        std::exit(1);
    }
}

// A read-out as far as its mouse goes: it drives its child controller as
// read-outs do.
class CBenchReadout : public CView, public CUIParamUpdateHandler
{
public:
    CUIParamController* controller = nullptr;

    ZYN_MUST_CHECK CError* onMousePress(CAttrMap&) override
    {
        controller->beginDrag(1, 0, 1);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override
    {
        if (controller->isDragging())
            controller->dragTo(attrs.findOrInsertCStr("is-shift")->value.toBool(), false, true);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap&) override
    {
        controller->endDrag();
        return nullptr;
    }
};

// The instance, its editor with a main window holding the read-out, shown
// on the headless desktop.
struct BenchEditor
{
    BenchEditor()
    {
        CHeadlessDesktop::reset();
        mustSucceed(instance.open());
        CObject::Factory factory;
        CClassInfo* info;
        for (const CElementClassRow* table : {CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
            for (const CElementClassRow* row = table; row->factory; ++row) {
                if (!CObject::findCreator(CString(row->tag), factory, info))
                    mustSucceed(CObject::registerCreator(CString(row->tag), row->factory, row->registerHandlers));
            }
        if (!CObject::findCreator(CString("bench:readout"), factory, info))
            mustSucceed(CObject::registerCreator(CString("bench:readout"), &CObject::createInstance<CBenchReadout>,
                                                 &CView::registerHandlers));
        mustSucceed(CTimerClass::instance().init("zyn controls bench "));
        // The window's palette, as the shared definitions give it.
        CObject* pal = add(instance.shared, "core:object", "pal", {});
        add(pal, "palette", "Default", {{"file", "../../../Gfx/Palettes/Default.pal"}});
        mustSucceed(instance.openEditor());
        CObject* ui = instance.editorRoot->findObject(CString("ui"));
        add(ui, "ui:window-shared-data", "window-shared-data", {});
        add(ui, "ui:global-settings", "global-settings", {{"drag-precision", "0"}});
        add(ui, "ui:param-bridge", "gain-bridge",
            {{"interface-client", "ui.interface-client"}, {"param", "plugin.modMain.modOutGain.gain"}});
        CObject* main = add(ui, "ui:view", "main-window",
                            {{"is-root-view", "true"}, {"palette", "Default"}, {"width", "200"}, {"height", "100"}});
        renderer = dynamic_cast<CWindowRenderer*>(
            add(main, "ui:window-renderer", "window-renderer", {{"is-main-window", "true"}}));
        readout = dynamic_cast<CBenchReadout*>(
            add(main, "bench:readout", "readout", {{"placement", "left"}, {"width", "60"}, {"height", "100"}}));
        add(readout, "ui:ui-param", "ui-param", {{"bridge", "ui.gain-bridge"}});
        readout->controller = dynamic_cast<CUIParamController*>(
            add(readout, "ui:ui-param-controller", "controller",
                {{"ui-param", "^ui-param"}, {"sensitivity", "1.0"}, {"placement", "overlay"}}));
        gain = instance.collector->getParam(CString("plugin.modMain.modOutGain.gain"));
        if (!renderer || !readout || !readout->controller || !gain)
            mustSucceed(CError::add(nullptr, ZYN_HERE, CString(), "Editor incomplete."));
        mustSucceed(renderer->applyWindowBounds(false));
        renderer->setWindowPosition(kWindowX, kWindowY);
        mustSucceed(renderer->createWindow(200, 100));
        mustSucceed(renderer->renderPass());
        CMessageQueue::pump();
    }

    ~BenchEditor()
    {
        instance.close();
        CMessageQueue::pump();
        CHeadlessDesktop::reset();
    }

    CObject* add(CObject* parent, const char* tag, const char* name,
                 std::initializer_list<std::pair<const char*, const char*>> attrs)
    {
        CAttrMap map;
        for (const auto& [attr, value] : attrs)
            map.setText(attr, value);
        CObject* child = nullptr;
        mustSucceed(parent->createChild(child, CString(tag), CString(name), false, nullptr, &map));
        return child;
    }

    double value()
    {
        CCriticalSectionLock hold(gain->lock());
        return gain->values().values(0)[0];
    }

    test::CAudioInterfaceInstance instance;
    CWindowRenderer* renderer = nullptr;
    CBenchReadout* readout = nullptr;
    CAudioParam* gain = nullptr;
};

void BM_ControllerDragStep(benchmark::State& state)
{
    BenchEditor editor;
    const int32_t x = kWindowX + 30;
    const int32_t y = kWindowY + 50;
    CHeadlessDesktop::mouse(Msg::kMouseMove, x, y);
    CHeadlessDesktop::mouse(Msg::kLButtonDown, x, y);
    int32_t moves = 0;
    double last = editor.value();
    for (auto _ : state) {
        // Up and down by a pixel in turn: every move changes the value.
        CHeadlessDesktop::mouse(Msg::kMouseMove, x, y - (moves & 1 ? 0 : 1));
        const double now = editor.value();
        if (now == last)
            state.SkipWithError("a drag step left the output gain as it was");
        last = now;
        if (++moves % kBatch == 0) {
            state.PauseTiming();
            CHeadlessDesktop::mouse(Msg::kLButtonUp, x, y);
            CMessageQueue::pump();
            CHeadlessDesktop::mouse(Msg::kMouseMove, x, y);
            CHeadlessDesktop::mouse(Msg::kLButtonDown, x, y);
            last = editor.value();
            state.ResumeTiming();
        }
    }
    CHeadlessDesktop::mouse(Msg::kLButtonUp, x, y);
}
BENCHMARK(BM_ControllerDragStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
