#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zyn {

class CView;
class CWindowRenderer;

// Drives a window's own render pass (its "ui:window-renderer") at chosen
// user-interface clock times, for tests and benchmarks, with or without a
// system window; then reads the window's tiles.
class CRenderHarness
{
public:
    explicit CRenderHarness(CView* rootView);

    // One pass with the clock at uiTime; "" or the error's first line.
    std::string pass(double uiTime);

    // Bytes blue, green, red and the fourth of a window pixel.
    std::array<uint8_t, 4> pixel(int32_t x, int32_t y) const;
    // "r g b" of a window pixel.
    std::string rgb(int32_t x, int32_t y) const;
    // Tiles the last pass redrew.
    int32_t drawnTileCount() const { return m_drawnTiles; }
    // The renderer's frame number.
    int32_t frame() const;
    CWindowRenderer* renderer() const { return m_renderer; }

private:
    CView* m_root;
    CWindowRenderer* m_renderer;
    int32_t m_drawnTiles = 0;
};

} // namespace zyn
