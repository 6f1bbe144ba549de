#pragma once

#include "UI/CSectorMap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

class CObject;
class CView;

// Stands in for a window's render pass in tests and benchmarks: raises "render" on the
// window object, sets the user-interface clock to the test's time, lays the
// window out, sizes the tile grid to the root view, turns the repaint list
// into dirty tiles and draws them (restoring each tile's cache of its static
// views where it is valid). Tests then read the tiles.
class CRenderHarness
{
public:
    explicit CRenderHarness(CView* rootView);

    // One pass at that clock time; "" or the error's first line.
    std::string pass(double uiTime);

    // Bytes blue, green, red and the fourth of a window pixel.
    std::array<uint8_t, 4> pixel(int32_t x, int32_t y) const;
    // "r g b" of a window pixel.
    std::string rgb(int32_t x, int32_t y) const;
    const std::vector<CSectorMap::TilePos>& drawnTiles() const { return m_drawn; }
    int32_t frame() const { return m_frame; }

private:
    void drainRepaintList();
    void drawTiles();

    CView* m_root;
    int32_t m_frame = 0;
    std::vector<CSectorMap::TilePos> m_drawn;
};

} // namespace zyn
