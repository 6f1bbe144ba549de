/*
 * Exercises the tile grid that finds a window's views and collects its dirty rectangles, with
 * views laid out from DrawTree.xml. A resize registers the views with the tiles under them and
 * lists new tiles as dirty; tests about later marking clear that list so that only their own marks
 * show. Marking, moving and hit testing then work on the tiles' shared state, read back through
 * the dirty list and the tiles' fields. The expected numbers fit tiles of 128 units a side.
 */
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using Tiles = std::vector<std::pair<int32_t, int32_t>>;

// Keeps the list's order, so comparing the result also checks in which order the tiles became
// dirty. Each pair is column first, then row.
Tiles tilesOf(const CArray<CSectorMap::TilePos>& list)
{
    Tiles tiles;
    for (const CSectorMap::TilePos& p : list)
        tiles.emplace_back(p.column, p.row);
    return tiles;
}

// A tile whose bitmap can never be had.
class CFailingTile : public CSectorMapTile
{
public:
    CError* resize(int32_t, int32_t) override
    {
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_tile No tile memory.");
    }
};

// Makes a number of good tiles, then only failing ones.
class CFailingMap : public CSectorMap
{
public:
    int32_t goodTiles = 0;

protected:
    CSectorMapTile* newTile() override
    {
        if (goodTiles > 0) {
            --goodTiles;
            return CSectorMap::newTile();
        }
        // The failure comes from the tile's resize, not from a null pointer returned here.
        return new CFailingTile();
    }
};

// The views of the drawing fixture in a grid of their own.
class CSectorMapTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        ASSERT_EQ(load("DrawTree.xml"), "");
        win = view("win");
    }

    // An extra view over the panel, laid out.
    CView* addOverlay(const char* name, std::vector<std::pair<const char*, const char*>> attrs)
    {
        CAttrMap early;
        early.setText("placement", "overlay");
        early.setText("alignment-h", "left");
        early.setText("alignment-v", "top");
        early.setText("outer-border", "L100 T10");
        early.setText("width", "60");
        early.setText("height", "40");
        // The caller's attributes come after the defaults and replace those of the same name, as
        // the 10 by 10 overlay does with its width and height.
        for (const auto& [key, text] : attrs)
            early.setText(key, text);
        CView* made = nullptr;
        EXPECT_EQ(takeMessage(win->createChild(made, "ui:view", name, false, nullptr, &early)), "");
        EXPECT_EQ(takeMessage(win->area()->updateLayout()), "");
        return made;
    }

    CView* win = nullptr;
    CSectorMap map;
};

// The counts fit the rounded size divided by 128, plus one: 256 by 128 still gives 3 by 2, so
// nothing is marked, while 383.6 rounds to 384 and adds a fourth column. Tiles that already exist
// are kept when the grid grows.
TEST_F(CSectorMapTest, ResizingRebuildsOnlyForNewTileCounts)
{
    ASSERT_EQ(takeMessage(map.resize(win, 300, 200)), "");
    EXPECT_EQ(map.tilesX(), 3);
    EXPECT_EQ(map.tilesY(), 2);
    EXPECT_EQ(tilesOf(map.dirtyTiles()), (Tiles{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(map.isRebuilding());
    // The panel's tiles know it.
    EXPECT_EQ(map.findViewAt(110, 20, false), view("win.panel"));

    map.dirtyTiles().clear();
    CSectorMapTile* kept = map.tile(1, 1);
    ASSERT_EQ(takeMessage(map.resize(win, 256, 128)), "");
    EXPECT_TRUE(map.dirtyTiles().isEmpty());
    ASSERT_EQ(takeMessage(map.resize(win, 383.6, 200)), "");
    EXPECT_EQ(map.tilesX(), 4);
    EXPECT_EQ(map.tile(1, 1), kept);
    EXPECT_EQ(map.dirtyTiles().count(), 8);
    EXPECT_EQ(map.tile(4, 0), nullptr);
}

TEST_F(CSectorMapTest, RectanglesMapToTheTilesUnderThem)
{
    ASSERT_EQ(takeMessage(map.resize(win, 300, 200)), "");
    struct Case
    {
        const char* what;
        CViewRect rect;
        int32_t c0, c1, r0, r1;
    };
    // An empty range ends at -1 in both directions, even when only the width is too small, so
    // loops over it do nothing. Rectangles outside the window are clamped to the nearest edge
    // tiles instead. 127.5 rounds to 128 and so starts in column 1, and 1e300 has to be limited
    // before it becomes an int32_t.
    const Case cases[] = {
        {"too narrow", {10, 10, 1e-6, 10}, 0, -1, 0, -1},
        {"left of the window", {-500, 0, 10, 10}, 0, 0, 0, 0},
        {"half a pixel before a boundary", {127.5, 0, 1, 1}, 1, 1, 0, 0},
        {"beyond the window", {1000, 1000, 50, 50}, 2, 2, 1, 1},
        {"whole window", {0, 0, 300, 200}, 0, 2, 0, 1},
        {"huge", {0, 0, 1e300, 1e300}, 0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t c0, c1, r0, r1;
        map.tileRange(c.rect, c0, c1, r0, r1);
        EXPECT_EQ(std::vector<int32_t>({c0, c1, r0, r1}), std::vector<int32_t>({c.c0, c.c1, c.r0, c.r1}));
    }
}

TEST_F(CSectorMapTest, MarkingListsTilesOnceAndMarksCachesStaleOnlyForCachedViews)
{
    ASSERT_EQ(takeMessage(map.resize(win, 300, 200)), "");
    map.dirtyTiles().clear();
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r)
            map.tile(c, r)->isCacheValid = true;

    CView* blinker = view("win.blinker");
    // Both rectangles lie in column 1, so the tile is listed once and its dirty rectangle becomes
    // their union: x from 200 to 230 and y from 10 to 32, which is 30 by 22.
    map.markViewDirty(CViewRect{200, 10, 20, 20}, blinker);
    map.markViewDirty(CViewRect{210, 12, 20, 20}, blinker);
    EXPECT_EQ(tilesOf(map.dirtyTiles()), (Tiles{{1, 0}}));
    EXPECT_TRUE(map.tile(1, 0)->isCacheValid);
    EXPECT_FALSE(map.tile(1, 0)->isCacheStaleInDirtyRect);
    EXPECT_EQ(rectText(map.tile(1, 0)->dirtyRect), "200 10 30 22");

    // A cached view keeps the cache, stale within the dirty rectangle, which
    // takes the view's rectangle.
    map.markViewDirty(CViewRect{100, 10, 60, 40}, view("win.panel"));
    EXPECT_EQ(tilesOf(map.dirtyTiles()), (Tiles{{1, 0}, {0, 0}}));
    for (const CSectorMapTile* t : {map.tile(0, 0), map.tile(1, 0)}) {
        EXPECT_TRUE(t->isCacheValid);
        EXPECT_TRUE(t->isCacheStaleInDirtyRect);
    }
    EXPECT_EQ(rectText(map.tile(0, 0)->dirtyRect), "100 10 60 40");
    // Joining 200..230 with the panel's 100..160 gives 100..230, 130 wide. The rectangle is not
    // cut to the tile, which begins at x 128.
    EXPECT_EQ(rectText(map.tile(1, 0)->dirtyRect), "100 10 130 40");
    EXPECT_TRUE(map.isViewCached(0, 0, view("win.panel")));
    EXPECT_FALSE(map.isViewCached(1, 0, view("win.under"))); // drawn after a dynamic view
    EXPECT_FALSE(map.isViewCached(9, 9, view("win.panel")));
}

// moveView updates the tiles' lists and dirty marks but not the panel's clip, so both calls start
// from the same old rectangle. The second target, x 200..260, crosses 256 into column 2 and no
// longer touches column 0.
TEST_F(CSectorMapTest, MovingViewsFollowsTheirTiles)
{
    ASSERT_EQ(takeMessage(map.resize(win, 300, 200)), "");
    map.dirtyTiles().clear();
    CView* panel = view("win.panel");
    const CViewRect at{100, 10, 60, 40};
    // Inside the same tiles: the registrations stay, the old place is dirty.
    map.moveView(panel, at, CViewRect{101, 10, 60, 40});
    EXPECT_EQ(tilesOf(map.dirtyTiles()), (Tiles{{0, 0}, {1, 0}}));
    EXPECT_EQ(map.findViewAt(110, 20, false), panel);

    // Into the third column and out of the first.
    map.moveView(panel, at, CViewRect{200, 10, 60, 40});
    EXPECT_EQ(map.findViewAt(110, 20, false), win);
    EXPECT_EQ(map.findViewAt(259, 20, false), win); // registered, but the clip has not moved
    bool listedThere = false;
    // The tile holds lists of views inside a map, so both levels are searched. A hit test cannot
    // show the entry, because it also respects the clip.
    for (auto* entry = map.tile(2, 0)->views.begin(); entry; entry = map.tile(2, 0)->views.next(entry))
        for (CView* v : entry->value)
            listedThere = listedThere || v == panel;
    EXPECT_TRUE(listedThere);
}

TEST_F(CSectorMapTest, HitTestsSkipDecorationsUnlessHintsAreWanted)
{
    CView* cover = addOverlay("cover", {{"is-decorative", "true"}, {"hint", "Cover"}});
    CView* plainCover = addOverlay("plain-cover", {{"is-decorative", "true"}});
    CView* hinted = addOverlay("hinted", {{"hint", "Panel"}, {"width", "10"}, {"height", "10"}});
    ASSERT_TRUE(cover && plainCover && hinted);
    ASSERT_EQ(takeMessage(map.resize(win, 300, 200)), "");
    CView* panel = view("win.panel");

    // The point 105, 15 lies in the small overlay; 130, 30 lies outside it but inside both covers
    // and the panel. Without hints both covers are passed over. With them the plain cover, which
    // has none, is still passed over and the other is found.
    EXPECT_EQ(map.findViewAt(105, 15, false), hinted);
    EXPECT_EQ(map.findViewAt(130, 30, false), panel);
    EXPECT_EQ(map.findViewAt(130, 30, true), cover);
    EXPECT_EQ(map.findViewAt(5, 5, true), nullptr); // no view with a hint above the background
    EXPECT_EQ(map.findViewAt(-1, 5, false), nullptr);
    EXPECT_EQ(map.findViewAt(5, 500, false), nullptr);
}

// A tile that cannot be made leaves an empty grid: nothing half-built stays
// for the operations that do not look at the rebuilding flag.
TEST_F(CSectorMapTest, AFailedResizeLeavesAnEmptyGrid)
{
    CFailingMap failing;
    // The grid needs six tiles, so the third fails after two have been made.
    failing.goodTiles = 2;
    EXPECT_EQ(takeMessage(failing.resize(win, 300, 200)), "No tile memory.");
    EXPECT_EQ(failing.tilesX(), 0);
    EXPECT_EQ(failing.tilesY(), 0);
    EXPECT_TRUE(failing.isRebuilding());
    failing.invalidateRect(CViewRect{0, 0, 300, 200});
    failing.markViewDirty(CViewRect{0, 0, 300, 200}, win);
    failing.moveView(win, CViewRect{0, 0, 10, 10}, CViewRect{0, 0, 300, 200});
    failing.invalidateViewRect(win, CViewRect{0, 0, 300, 200});
    EXPECT_EQ(failing.findViewAt(10, 10, false), nullptr);
    EXPECT_EQ(failing.tile(0, 0), nullptr);

    failing.goodTiles = 100;
    ASSERT_EQ(takeMessage(failing.resize(win, 300, 200)), "");
    EXPECT_EQ(failing.tilesX(), 3);
    EXPECT_FALSE(failing.isRebuilding());
}

// A view that goes leaves no tile pointing at it.
TEST_F(CSectorMapTest, DestroyedViewsLeaveTheirTiles)
{
    CView* cover = addOverlay("cover", {});
    // This is the grid the window itself returns, not the fixture's separate one. Nothing below
    // tells it that the view goes, so destroyTree has to bring that about.
    CSectorMap* grid = win->sectorMap();
    ASSERT_EQ(takeMessage(grid->resize(win, 300, 200)), "");
    EXPECT_EQ(grid->findViewAt(110, 20, false), cover);
    CObject::destroyTree(cover);
    EXPECT_EQ(grid->findViewAt(110, 20, false), view("win.panel"));
    EXPECT_FALSE(grid->dirtyTiles().isEmpty());
}

} // namespace
} // namespace zyn
