// A window of about 300 views at 800 x 500 and scale 1.0: 16 bordered
// panels, each with a gradient, a tiled texture and 17 plain frames.
// BM_FirstLayoutAndDraw lays a freshly built window out and draws every
// tile (target: under 10 ms); BM_OneAttributeChange changes the width of one
// small frame, then lays out and redraws what that touched (target: under
// 0.5 ms). Each pass is the window renderer's own, without a system window.

#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/COutputStream.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/CColor.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "Other/CPalette.h"
#include "Platform/CThread.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"
#include "UI/CView.h"

#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/Support/UI/CSolidColor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zyn;

// Builds a whole window tree in code and times render passes over it. The palette and images are
// encoded once into memory records and registered under paths, from which each window's shared
// tree loads them. A CBenchWindow owns a shared tree and an editor tree, and its pass() runs
// layout and drawing through a harness. The shared tree is published through one global pointer,
// so windows must live one after another, as both benchmarks arrange. Any error ends the process.
void check(CError* error)
{
    if (error) {
        CError::logAndDelete(error);
        std::fprintf(stderr, "benchmark set-up failed\n");
        std::exit(1);
    }
}

// Collects what is written in memory, in order, and reports success for each write.
class CBytesStream : public COutputStream
{
public:
    CError* write(const void* data, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
};

class CNoBridge : public CObjectEventBridge
{
public:
    CError* post(const CAttrMap&) override { return nullptr; }
};

// A resource record: the u32 size, then the payload.
std::vector<uint8_t> record(CDataSet& set)
{
    CBytesStream out;
    // The payload is written to a stream first because its size must stand in front of it and is
    // known only afterwards.
    check(set.writeStream(out));
    const uint32_t size = uint32_t(out.bytes.size());
    std::vector<uint8_t> bytes(4 + out.bytes.size());
    // Stores the size with the lowest byte first on any host: 300 becomes 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = uint8_t(size >> (8 * i));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(bytes.data() + 4, out.bytes.data(), size);
    return bytes;
}

// Makes an image of one layer. The layer is handed to the image and the image to the caller;
// neither is deleted here.
CImage* solidImage(int32_t colorIndex, int32_t width, int32_t height, bool hollow)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4), 0);
    // Only the fourth byte of each pixel is set; the other three stay 0. A hollow image gets 200
    // just in its top row and left column, so a 32 x 32 one has 63 such pixels and forms a grid
    // when tiled. Otherwise every pixel gets 200.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t((y * width + x) * 4 + 3)] = hollow && x > 0 && y > 0 ? 0 : 200;
    auto* layer = new CImageLayer();
    check(layer->encode(1.0, colorIndex, pixels.data(), width, height, 32, 0, 0, 0, 0, 0.0, 1, true));
    auto* image = new CImage();
    image->addLayer(layer);
    return image;
}

// Resources of the window: a palette and an image set whose images 0 to 7
// are 6 x 6 frame pieces and range "Texture" a 32 x 32 cell.
void addResources()
{
    // The directory entries point straight into these buffers. Static storage keeps the bytes in
    // place after the function returns, and they must not be changed once registered.
    static std::vector<uint8_t> paletteRecord, imagesRecord;
    static bool done = false;
    // Each new window calls this, but the classes and paths are registered just once per process.
    if (done)
        return;
    done = true;
    check(CElementClassTable::registerAll());
    check(CUIElementClassTable::registerAll());
    check(CUIControlsElementClassTable::registerAll());
    CPalette palette;
    palette.setColor("Default", solidColor(1, 2, 3));
    palette.setColor("Panel", solidColor(40, 44, 52));
    palette.setColor("PanelEdge", solidColor(90, 96, 110));
    palette.setColor("Light", solidColor(255, 255, 255));
    palette.setColor("Knob", solidColor(200, 120, 40));
    paletteRecord = record(palette);
    CImageSet images;
    images.setScale(1.0);
    for (int32_t i = 0; i < 8; ++i)
        images.setImage(i, solidImage(0, 6, 6, false));
    images.setRange("Texture", 8, 8);
    images.setImage(8, solidImage(0, 32, 32, true));
    imagesRecord = record(images);
    // The paths must match the "file" attributes given in the CBenchWindow constructor. The row of
    // nulls closes the list, since no count is passed.
    const ResourceDirectoryEntry directory[] = {{paletteRecord.data(), "bench/views/main.pal"},
                                                {imagesRecord.data(), "bench/views/frames.is"},
                                                {nullptr, nullptr}};
    check(CResourceMap::fill(directory));
}

// Creates a child with its attributes passed in as text at creation. The caller picks T, such as
// CView where the result is kept as a view. A failure ends the process in check(), so callers use
// the result untested.
template <class T = CObject>
T* make(CObject* parent, const char* tag, const std::string& name,
        std::initializer_list<std::pair<const char*, std::string>> attrs = {})
{
    CAttrMap map;
    for (const auto& [key, value] : attrs)
        map.setText(key, value.c_str());
    T* made = nullptr;
    check(parent->createChild(made, tag, name.c_str(), false, &map, nullptr));
    return made;
}

// Gives the left and top offsets as border text: border(405, 130) returns "L405 T130". Together
// with left and top alignment this places an overlay at a fixed spot in its parent.
std::string border(int x, int y)
{
    return "L" + std::to_string(x) + " T" + std::to_string(y);
}

// The shared tree with the palette and image set, and an editor tree with
// the window.
class CBenchWindow
{
public:
    // The steps depend on each other: resources are registered before the palette and image set
    // name their files, and the shared tree is filled before the window refers to it through
    // "shared::is.frames".
    CBenchWindow()
    {
        addResources();
        m_shared = new CObject();
        m_shared->initBase();
        CObject::setSharedObject(m_shared);
        CObject* pal = make(m_shared, "core:object", "pal");
        make(pal, "palette", "Main", {{"file", "bench/views/main.pal"}});
        CObject* is = make(m_shared, "core:object", "is");
        make(is, "imageset", "frames", {{"file", "bench/views/frames.is"}});

        m_root = new CObject();
        m_root->initBase();
        m_root->setNotifyServer(new CNotifyServer());
        m_root->setThreadBinding(CThread::currentId(), &m_bridge);
        CObject* ui = make(m_root, "core:object", "ui");
        make(ui, "ui:window-shared-data", "window-shared-data");
        window = make<CView>(m_root, "ui:frame", "win",
                             {{"is-root-view", "true"},
                              {"palette", "Main"},
                              {"width", "800"},
                              {"height", "500"},
                              {"image-set", "shared::is.frames"}});
        // Made after the root view's first layout, the renderer takes the
        // window's bounds now, as the document's first child does during it.
        check(make(window, "ui:window-renderer", "window-renderer")->runEvent("update-window-bounds"));
        const std::string frames = "shared::is.frames";
        // Each panel adds 20 elements: itself, the gradient, the texture and 17 knobs, which makes
        // 320 below the window.
        for (int panel = 0; panel < 16; ++panel) {
            // Panels stand four to a row at steps of 200 x 125, which fills 800 x 500 and leaves
            // 10 between neighbours. Panel 6 is in column 2 of row 1, so it starts at 405, 130.
            const int px = (panel % 4) * 200 + 5, py = (panel / 4) * 125 + 5;
            auto* p = make<CView>(window, "ui:frame", "panel" + std::to_string(panel),
                                  {{"placement", "overlay"},
                                   {"alignment-h", "left"},
                                   {"alignment-v", "top"},
                                   {"outer-border", border(px, py)},
                                   {"width", "190"},
                                   {"height", "115"},
                                   {"has-borders", "true"},
                                   {"image-set", frames},
                                   {"color", "PanelEdge"}});
            make(p, "ui:overlay-gradient", "gradient",
                 {{"placement", "overlay"},
                  {"width", "190"},
                  {"height", "115"},
                  {"is-tiling-x", "true"},
                  {"is-tiling-y", "true"},
                  {"color", "Light"},
                  {"draw-opacity", "0.2"}});
            make(p, "ui:picture", "texture",
                 {{"placement", "overlay"},
                  {"width", "190"},
                  {"height", "115"},
                  {"is-tiling-x", "true"},
                  {"is-tiling-y", "true"},
                  {"image-set", frames},
                  {"image-set-range", "Texture"},
                  {"color", "Light"},
                  {"draw-opacity", "0.1"}});
            // Knobs stand six to a row, in rows of 6, 6 and 5. Knob 16 is in column 4 of row 2, at
            // 128, 76, and ends at 152, 100, still inside the 190 x 115 panel.
            for (int knob = 0; knob < 17; ++knob) {
                auto* k = make<CView>(p, "ui:frame", "knob" + std::to_string(knob),
                                      {{"placement", "overlay"},
                                       {"alignment-h", "left"},
                                       {"alignment-v", "top"},
                                       {"outer-border", border(8 + (knob % 6) * 30, 8 + (knob / 6) * 34)},
                                       {"width", "24"},
                                       {"height", "24"},
                                       {"image-set", frames},
                                       {"color", "Knob"}});
                // Picks a frame away from the window's edges, with neighbours on both sides, for
                // BM_OneAttributeChange.
                if (panel == 5 && knob == 7)
                    changing = k;
            }
        }
    }

    ~CBenchWindow()
    {
        // The harness was made from a view in the editor tree, so it must go before that tree. The
        // shared tree goes last, after the global pointer to it is cleared.
        m_harness.reset();
        CObject::destroyTree(m_root);
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(m_shared);
    }

    // One render pass of the window's renderer at that clock time.
    void pass(double uiTime)
    {
        // Made on first use, so the first pass of a window also includes creating the harness.
        if (!m_harness)
            m_harness = std::make_unique<CRenderHarness>(window);
        const std::string message = m_harness->pass(uiTime);
        if (!message.empty()) {
            std::fprintf(stderr, "render pass failed: %s\n", message.c_str());
            std::exit(1);
        }
    }

    // Both views belong to the editor tree; these pointers are valid only until the destructor
    // destroys it.
    CView* window = nullptr;
    CView* changing = nullptr;

private:
    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CNoBridge m_bridge;
    std::unique_ptr<CRenderHarness> m_harness;
};

int32_t countViews(CObject* object)
{
    // An object that is no view counts as 0, but its children are still visited, so views below it
    // are found.
    int32_t count = dynamic_cast<CView*>(object) ? 1 : 0;
    for (int32_t i = 0; i < object->getChildCount(); ++i)
        count += countViews(object->getChild(i));
    return count;
}

void BM_FirstLayoutAndDraw(benchmark::State& state)
{
    int32_t views = 0;
    for (auto _ : state) {
        // Building, counting and deleting happen with the clock stopped; only pass() is timed.
        // Each iteration needs a fresh window because a second pass would find the layout and
        // tiles already done. Deleting it before the next one is built keeps a single shared tree
        // published.
        state.PauseTiming();
        auto* window = new CBenchWindow();
        views = countViews(window->window);
        state.ResumeTiming();
        window->pass(0.0);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    state.counters["views"] = views;
}
BENCHMARK(BM_FirstLayoutAndDraw)->Unit(benchmark::kMillisecond);

void BM_OneAttributeChange(benchmark::State& state)
{
    CBenchWindow window;
    // The full first draw is done here, outside the loop, so that the iterations measure only the
    // change.
    window.pass(0.0);
    double t = 0.0;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        // The frame starts at 24, so the widths go 26, 24, 26 and each write is a real change.
        // Knobs are 30 apart, so even at 26 the frame does not reach its neighbour.
        check(window.changing->setAttrValue("width", CAttrValue::fromString(wide ? "26" : "24"), true));
        // The time is advanced before the call, so the passes run at 0.01, 0.02 and so on, each
        // later than the one before.
        window.pass(t += 0.01);
    }
}
BENCHMARK(BM_OneAttributeChange)->Unit(benchmark::kMicrosecond);

} // namespace

// Runs both benchmarks by default; the library's --benchmark_filter option selects one by name.
BENCHMARK_MAIN();
