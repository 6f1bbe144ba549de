// Software drawing into one 128 x 128 render tile: a full-tile 2-byte image
// layer of blended runs, and a rectangle fill at opacity 0.5. The counter
// "per_pixel" is the time per tile pixel (target: under 2 ns).

#include "Core/CError.h"
#include "Other/CColor.h"
#include "Other/CImageLayer.h"
#include "UI/CLinearBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace zyn;

constexpr int32_t kTile = 128;
constexpr double kPixels = double(kTile) * kTile;

void check(CError* error)
{
    if (error) {
        CError::logAndDelete(error);
        std::fprintf(stderr, "benchmark set-up failed\n");
        std::exit(1);
    }
}

CColor rampColor()
{
    std::vector<uint8_t> ramp(CColor::kRampBytes);
    for (int i = 0; i < CColor::kRampBytes; ++i)
        ramp[size_t(i)] = uint8_t(i * 7);
    CColor color;
    color.setRamp(ramp.data());
    return color;
}

// Every pixel blended: alphas 4 .. 248 and ramp positions that vary along
// rows and columns, so each row is one blended run of 128 pixels.
void blendedLayer(CImageLayer& layer)
{
    std::vector<uint8_t> source(size_t(kTile) * kTile * 4);
    for (int32_t y = 0; y < kTile; ++y) {
        for (int32_t x = 0; x < kTile; ++x) {
            uint8_t* p = &source[size_t(y * kTile + x) * 4];
            p[0] = uint8_t(x + 3 * y);
            p[3] = uint8_t(4 + (x * 5 + y * 3) % 245);
        }
    }
    check(layer.encode(1.0, 0, source.data(), kTile, kTile, 32, 0, 0, 0, 0, 0.0, 2, false));
}

void tile(CLinearBitmap& bitmap)
{
    check(bitmap.resize(kTile, kTile));
    for (int32_t i = 0; i < kTile * kTile * 4; ++i)
        bitmap.pixels()[i] = uint8_t(i * 13);
}

void perPixel(benchmark::State& state)
{
    state.counters["per_pixel"] =
        benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LayerBlendedRuns(benchmark::State& state)
{
    CImageLayer layer;
    blendedLayer(layer);
    CLinearBitmap bitmap;
    tile(bitmap);
    const CColor color = rampColor();
    const double opacity = state.range(0) / 100.0;
    for (auto _ : state) {
        bitmap.drawImageLayer(layer, 0, 0, CPixelRect{0, 0, kTile, kTile}, color, opacity, false);
        benchmark::DoNotOptimize(bitmap.pixels());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}
BENCHMARK(BM_LayerBlendedRuns)->Arg(100)->Arg(50)->ArgName("opacity%");

void BM_FillHalfOpacity(benchmark::State& state)
{
    CLinearBitmap bitmap;
    tile(bitmap);
    const CColor color = rampColor();
    for (auto _ : state) {
        bitmap.fillRect(CPixelRect{0, 0, kTile, kTile}, color, 200, 0.5);
        benchmark::DoNotOptimize(bitmap.pixels());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}
BENCHMARK(BM_FillHalfOpacity);

} // namespace

BENCHMARK_MAIN();
