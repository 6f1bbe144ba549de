// Loads every embedded palette, image set, font and the brush set by name, at
// the interface scale in force (1.0), the way the shared definition's graphics
// children do. Target: the whole set under 20 ms, with no ramp or pixel bytes
// copied. "heap_bytes" is what one load of the whole set takes from the heap:
// the sets' own structures (images, layers, glyph tables, colour names), while
// ramps and pixel runs stay in the embedded files ("payload_bytes").
//
//   zyn_graphics_load_bench --benchmark_min_time=0.2

#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CResourceMap.h"
#include "Core/CString.h"
#include "Core/ResourceDirectory.h"
#include "Bench/Graphics/HeapCounting.h"
#include "Other/CBrushSet.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "Other/CPalette.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zyn;

enum class Kind { palette, imageSet, font, brushSet };

struct Graphic
{
    std::string name;
    Kind kind;
    uint64_t bytes;
};

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

uint32_t recordSize(const unsigned char* record)
{
    return uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 | uint32_t(record[3]) << 24;
}

// Every authored graphic in the directory, found by its folder and extension.
std::vector<Graphic> embeddedGraphics()
{
    static const struct { const char* tail; Kind kind; } kinds[] = {
        {".pal", Kind::palette}, {".is", Kind::imageSet}, {".fnt", Kind::font}, {".bs", Kind::brushSet}};
    std::vector<Graphic> out;
    for (const ResourceDirectoryEntry* entry = g_resourceDirectory; entry->record; ++entry) {
        const std::string name = entry->name;
        if (name.find("/Gfx/") == std::string::npos)
            continue;
        for (const auto& kind : kinds)
            if (endsWith(name, kind.tail))
                out.push_back({name, kind.kind, recordSize(entry->record)});
    }
    return out;
}

std::unique_ptr<CDataSet> makeSet(Kind kind)
{
    switch (kind) {
    case Kind::palette: return std::make_unique<CPalette>();
    case Kind::imageSet: return std::make_unique<CImageSet>();
    case Kind::font: return std::make_unique<CFont>();
    case Kind::brushSet: return std::make_unique<CBrushSet>();
    }
    return nullptr;
}

void check(CError* error, const std::string& what)
{
    if (error) {
        CError::logAndDelete(error);
        std::fprintf(stderr, "loading %s failed\n", what.c_str());
        std::exit(1);
    }
}

void BM_LoadAllGraphics(benchmark::State& state)
{
    check(CResourceMap::fill(g_resourceDirectory), "the resource directory");
    const std::vector<Graphic> graphics = embeddedGraphics();
    std::vector<CString> names;
    uint64_t payload = 0;
    for (const Graphic& graphic : graphics) {
        names.emplace_back(graphic.name.c_str());
        payload += graphic.bytes;
    }

    uint64_t heapBytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CDataSet>> loaded;
        loaded.reserve(graphics.size());
        const uint64_t before = heapBytesTaken();
        for (size_t i = 0; i < graphics.size(); ++i) {
            loaded.push_back(makeSet(graphics[i].kind));
            check(loaded.back()->loadResource(names[i]), graphics[i].name);
        }
        heapBytes = heapBytesTaken() - before;
        benchmark::DoNotOptimize(loaded.data());
    }
    state.counters["graphics"] = double(graphics.size());
    state.counters["payload_bytes"] = double(payload);
    state.counters["heap_bytes"] = double(heapBytes);
}
BENCHMARK(BM_LoadAllGraphics)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
