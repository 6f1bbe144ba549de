// The text engine with the authored base font. BM_WrappedListLayout lays out
// a wrapped list of 200 marked-up paragraphs anew (target: under 2 ms);
// BM_KeystrokeInEditField types one character into an edit field of 28
// characters, or takes it back, and redraws what changed through the
// window's own pass (target: under 0.3 ms).

#include "Core/CAttrMap.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Platform/CThread.h"
#include "UI/CKeyCode.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Resources/CFontObject.h"

#include "Tests/Support/UI/COffscreenRenderer.h"
#include "Tests/Support/UI/CRenderHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace zyn;

// Times text layout and text editing on two object trees that are built once per process. The
// first call to trees() fills the resource map, registers the element classes and loads both
// definitions; an error there ends the program through mustSucceed(), so no timing comes from a
// half-built tree. The layout benchmark takes only a font from the shared tree and drives a
// wrapper directly. The keystroke benchmark sends events to a field in the editor tree and draws
// through a render harness.
void mustSucceed(CError* error)
{
    if (error) {
        CError::logAndDelete(error);
        std::fprintf(stderr, "benchmark set-up failed\n");
        std::exit(1);
    }
}

// Reports success for each posted map and drops it, so nothing is delivered while the benchmarks
// run.
class CTextBenchBridge : public CObjectEventBridge
{
public:
    CError* post(const CAttrMap&) override { return nullptr; }
};

// The shared tree with the fonts, and an editor root holding the window.
struct TextBenchTrees
{
    TextBenchTrees()
    {
        mustSucceed(CResourceMap::fill(g_resourceDirectory));
        mustSucceed(CElementClassTable::registerAll());
        mustSucceed(CUIElementClassTable::registerAll());
        mustSucceed(CObject::registerCreator("bench:offscreen-renderer", &CObject::createInstance<COffscreenRenderer>,
                                             &CWindowRenderer::registerHandlers));
        shared = new CObject();
        shared->initBase();
        // Published before either definition is loaded, so objects made from them can already
        // reach the shared tree.
        CObject::setSharedObject(shared);
        mustSucceed(shared->loadDefinition("TextBenchShared.xml", false));
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        root->setThreadBinding(CThread::currentId(), &bridge);
        mustSucceed(root->loadDefinition("TextBenchTree.xml", false));
    }
    ~TextBenchTrees()
    {
        // The editor tree goes first, while the shared tree is still published. The global pointer
        // is then cleared before its target is destroyed. The bridge, bound to root by address,
        // outlives both because members are destroyed after this body.
        CObject::destroyTree(root);
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    CTextBenchBridge bridge;
    CObject* shared = nullptr;
    CObject* root = nullptr;
};

TextBenchTrees& trees()
{
    static TextBenchTrees instance;
    return instance;
}

void BM_WrappedListLayout(benchmark::State& state)
{
    const auto* font = dynamic_cast<const CFontObject*>(trees().shared->findObject("font.base"));
    CTextWrapper wrapper(nullptr);
    mustSucceed(wrapper.setFontObject(font));
    wrapper.setViewWidth(240.0);
    wrapper.setTextWrapped(true);
    wrapper.setTextAlignment(CTextWrapper::kAlignJustify);
    for (int i = 0; i < 200; ++i) {
        const std::string text = "[IMG=is.button#DynListCircle:ListItemMarker] [B]Preset " + std::to_string(i) +
                                 "[/B] with [C1]a colour[/C1], [I]a style[/I] and a line long enough to wrap";
        wrapper.addParagraph(text.c_str());
    }
    for (auto _ : state) {
        // Without this the later iterations would find the layout already done. The paragraphs are
        // added before the loop, so adding them is not timed.
        wrapper.invalidateLayout();
        wrapper.updateLayout();
        benchmark::DoNotOptimize(wrapper.lineCount());
    }
}
BENCHMARK(BM_WrappedListLayout)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInEditField(benchmark::State& state)
{
    auto* window = dynamic_cast<CView*>(trees().root->findObject("win"));
    auto* field = dynamic_cast<CTextView*>(trees().root->findObject("win.field"));
    if (!window || !field)
        std::exit(1);
    CRenderHarness harness(window);
    // Draws the whole window once outside the timed loop, so the first keystroke does not pay for
    // it. An empty string means the pass succeeded.
    if (!harness.pass(0.0).empty())
        std::exit(1);
    CAttrMap focus;
    mustSucceed(field->runEvent("focus", focus));
    field->wrapper()->setCaretIndex(0, 10);
    double time = 1.0;
    bool back = false;
    for (auto _ : state) {
        CAttrMap press;
        // Typing and deleting alternate, so the text goes from 28 to 29 characters and back and
        // does not grow with the iteration count.
        press.setInt("keycode", back ? CKeyCode::kBackspace : int32_t('x'));
        mustSucceed(field->runEvent("key-press", press));
        back = !back;
        if (!harness.pass(time).empty())
            std::exit(1);
        time += 0.02;
    }
}
BENCHMARK(BM_KeystrokeInEditField)->Unit(benchmark::kMicrosecond);

} // namespace

// Expands to main(), so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
