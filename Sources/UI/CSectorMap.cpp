/*
 * Keeps a window's tile grid in step with its views and answers hit tests from it. Changes arrive
 * as window rectangles; tileRange turns each into inclusive column and row bounds, and the callers
 * mark the tiles in between and list them in m_dirtyTiles. Tiles hold bare view pointers, filed
 * under the z-index a view has at the moment of the call, so a view must leave its tiles while
 * that z-index still applies. Until a resize has succeeded there are no tiles and the other calls
 * find nothing.
 */
#include "UI/CSectorMap.h"

#include "Core/CError.h"
#include "Core/Rounding.h"
#include "UI/CSectorMapTile.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"

#include <algorithm>

namespace zyn {

namespace {

int32_t roundedPixel(double v)
{
    // Only not-a-number differs from itself; std::clamp would pass it through, and its conversion
    // to an integer is undefined.
    if (!(v == v))
        return 0;
    return int32_t(roundHalfAway(std::clamp(v, -CSectorMap::kMaxExtent, CSectorMap::kMaxExtent)));
}

const CViewRect& clipOf(const CView* view)
{
    // Static, because a reference to it is returned for a view without an area.
    static const CViewRect kNone;
    return view->area() ? view->area()->clipRect() : kNone;
}

bool contains(const CViewRect& r, double x, double y)
{
    // Right and bottom edges are outside, so of two views that meet at x = 10 only the right one
    // contains x = 10.
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

} // namespace

CSectorMap::~CSectorMap()
{
    clearGrid();
}

void CSectorMap::clearGrid()
{
    for (int32_t i = m_tiles.count() - 1; i >= 0; --i)
        delete m_tiles[i];
    m_tiles.clear();
    // With zero counts tile() gives null and tileRange gives the empty range, so later calls do
    // nothing.
    m_tilesX = 0;
    m_tilesY = 0;
}

CSectorMapTile* CSectorMap::newTile()
{
    return new CSectorMapTile();
}

CSectorMapTile* CSectorMap::tile(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= m_tilesX || row >= m_tilesY)
        return nullptr;
    // Rows lie one after another: with 5 columns, column 2 of row 1 is index 7.
    const int32_t index = column + row * m_tilesX;
    return index < m_tiles.count() ? m_tiles[index] : nullptr;
}

void CSectorMap::tileRange(const CViewRect& rect, int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow,
                           int32_t& lastRow) const
{
    // Preset to the empty range, so callers' loops run zero times after the early return.
    firstColumn = 0;
    lastColumn = -1;
    firstRow = 0;
    lastRow = -1;
    // Written as negated comparisons so that a width or height that is not a number also counts as
    // empty.
    if (!(rect.width >= CViewRect::kEmptyBelow) || !(rect.height >= CViewRect::kEmptyBelow) || m_tilesX == 0
        || m_tilesY == 0)
        return;
    // The shift by 7 divides by 128: x = 300 lies in column 2. Results are held inside the grid,
    // so a rectangle wholly beyond an edge yields the edge tiles, not an empty range.
    firstColumn = std::min(std::max(0, roundedPixel(rect.x)) >> 7, m_tilesX - 1);
    // The last covered pixel decides: x = 0 with width 128 ends at pixel 127, still column 0.
    // Without the - 1 an aligned rectangle would also take in the next tile.
    lastColumn = std::min(std::max(0, roundedPixel(rect.x + rect.width - 1)) >> 7, m_tilesX - 1);
    firstRow = std::min(std::max(0, roundedPixel(rect.y)) >> 7, m_tilesY - 1);
    lastRow = std::min(std::max(0, roundedPixel(rect.y + rect.height - 1)) >> 7, m_tilesY - 1);
}

void CSectorMap::listTile(int32_t column, int32_t row)
{
    for (const TilePos& p : m_dirtyTiles)
        if (p.column == column && p.row == row)
            return;
    m_dirtyTiles.add(TilePos{column, row});
}

void CSectorMap::unite(CViewRect& d, const CViewRect& r)
{
    // An empty rectangle means nothing is dirty yet; uniting with it would stretch the result to
    // its origin.
    if (d.isEmpty()) {
        d = r;
        return;
    }
    if (r.isEmpty())
        return;
    // The result is the bounding box, gaps included: x 0 to 10 and x 20 to 30 become 0 to 30.
    const double x = std::min(d.x, r.x), y = std::min(d.y, r.y);
    const double right = std::max(d.x + d.width, r.x + r.width), bottom = std::max(d.y + d.height, r.y + r.height);
    d = CViewRect{x, y, right - x, bottom - y};
}

void CSectorMap::addView(CSectorMapTile& tile, CView* view)
{
    CSectorMapTile::ViewList& list = tile.views.findOrInsert(view->zIndex())->value;
    // A view is listed once per z-index. Appending keeps registration order, which is the drawing
    // order within a z-index.
    for (CView* listed : list)
        if (listed == view)
            return;
    list.add(view);
}

bool CSectorMap::removeView(CSectorMapTile& tile, CView* view)
{
    auto* entry = tile.views.find(view->zIndex());
    if (!entry)
        return false;
    CSectorMapTile::ViewList& list = entry->value;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list[i] == view) {
            // Later views move down one place instead of the last filling the gap, since the order
            // is the drawing order.
            for (int32_t j = i + 1; j < list.count(); ++j)
                list[j - 1] = list[j];
            list.setCount(list.count() - 1);
            return true;
        }
    }
    return false;
}

bool CSectorMap::hasEntry(const CSectorMapTile& tile, const CView* view)
{
    // Asks only whether a list exists for the view's z-index. That list may hold other views, or
    // be empty, as removeView leaves an emptied list in the map.
    return tile.views.find(view->zIndex()) != nullptr;
}

bool CSectorMap::isViewCached(int32_t column, int32_t row, const CView* view) const
{
    if (view->isDynamic())
        return false;
    const CSectorMapTile* t = tile(column, row);
    if (!t)
        return false;
    // Walks the views in drawing order up to the first shown dynamic one, where the cache ends.
    // With A, a dynamic D and then B, A is cached and B is not.
    for (auto* entry = t->views.begin(); entry; entry = t->views.next(entry)) {
        for (const CView* v : entry->value) {
            if (!v->isShown())
                continue;
            if (v->isDynamic())
                return false;
            if (v == view)
                return true;
        }
    }
    return false;
}

void CSectorMap::invalidateRect(const CViewRect& rect)
{
    int32_t c0, c1, r0, r1;
    tileRange(rect, c0, c1, r0, r1);
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            if (CSectorMapTile* t = tile(c, r)) {
                t->isCacheValid = false;
                listTile(c, r);
            }
        }
    }
}

void CSectorMap::markViewDirty(const CViewRect& rect, CView* view)
{
    int32_t c0, c1, r0, r1;
    tileRange(rect, c0, c1, r0, r1);
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            CSectorMapTile* t = tile(c, r);
            if (!t)
                continue;
            // The rectangle is kept with the tile, so the stale part of the
            // cache is known and only it needs drawing again.
            if (t->isCacheValid && isViewCached(c, r, view))
                t->isCacheStaleInDirtyRect = true;
            unite(t->dirtyRect, rect);
            listTile(c, r);
        }
    }
}

void CSectorMap::invalidateViewRect(CView* view, const CViewRect& rect)
{
    int32_t c0, c1, r0, r1;
    tileRange(rect, c0, c1, r0, r1);
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            CSectorMapTile* t = tile(c, r);
            if (!t || !hasEntry(*t, view))
                continue;
            // This has to be asked before removeView, because isViewCached searches the lists the
            // view is about to leave. A cached view spoils the whole cache; otherwise redrawing
            // its rectangle is enough.
            if (isViewCached(c, r, view))
                t->isCacheValid = false;
            else
                unite(t->dirtyRect, rect);
            listTile(c, r);
            removeView(*t, view);
        }
    }
}

void CSectorMap::moveView(CView* view, const CViewRect& oldRect, const CViewRect& newRect)
{
    int32_t oc0, oc1, or0, or1, nc0, nc1, nr0, nr1;
    tileRange(oldRect, oc0, oc1, or0, or1);
    tileRange(newRect, nc0, nc1, nr0, nr1);
    for (int32_t c = oc0; c <= oc1; ++c) {
        for (int32_t r = or0; r <= or1; ++r) {
            if (CSectorMapTile* t = tile(c, r)) {
                // The old place is redrawn in every tile it touched, also where the view stays
                // registered.
                unite(t->dirtyRect, oldRect);
                listTile(c, r);
            }
        }
    }
    // A move within the same tiles, such as x = 10 to x = 20 at width 50, leaves the registrations
    // as they are.
    if (oc0 == nc0 && oc1 == nc1 && or0 == nr0 && or1 == nr1)
        return;
    auto inOld = [&](int32_t c, int32_t r) { return c >= oc0 && c <= oc1 && r >= or0 && r <= or1; };
    auto inNew = [&](int32_t c, int32_t r) { return c >= nc0 && c <= nc1 && r >= nr0 && r <= nr1; };
    for (int32_t c = nc0; c <= nc1; ++c)
        for (int32_t r = nr0; r <= nr1; ++r)
            if (!inOld(c, r))
                if (CSectorMapTile* t = tile(c, r))
                    addView(*t, view);
    for (int32_t c = oc0; c <= oc1; ++c) {
        for (int32_t r = or0; r <= or1; ++r) {
            CSectorMapTile* t = tile(c, r);
            // Tiles that the new rectangle still touches keep the view, and with it its place in
            // the drawing order.
            if (inNew(c, r) || !t || !hasEntry(*t, view))
                continue;
            if (isViewCached(c, r, view))
                t->isCacheValid = false;
            else
                unite(t->dirtyRect, oldRect);
            listTile(c, r);
            removeView(*t, view);
        }
    }
}

void CSectorMap::addViewTree(int32_t column, int32_t row, CView* view)
{
    // The view is added before its children, so at equal z-index children are drawn over it and
    // findViewAt meets them first.
    if (view->isShown()) {
        int32_t c0, c1, r0, r1;
        tileRange(clipOf(view), c0, c1, r0, r1);
        if (column >= c0 && column <= c1 && row >= r0 && row <= r1)
            if (CSectorMapTile* t = tile(column, row))
                addView(*t, view);
    }
    // Children are visited even when this view is not shown or misses the tile; each is judged by
    // its own state and clip rectangle.
    for (int32_t i = 0; i < view->getChildCount(); ++i) {
        auto* child = dynamic_cast<CView*>(view->getChild(i));
        if (child && child->parentView())
            addViewTree(column, row, child);
    }
}

void CSectorMap::forgetView(CView* view)
{
    for (CSectorMapTile* t : m_tiles) {
        if (!t)
            continue;
        while (removeView(*t, view)) {
        }
        // The draw list holds its own pointers to views, so it is compacted in place too, with the
        // order kept.
        CSectorMapTile::ViewList& list = t->drawList;
        int32_t kept = 0;
        for (int32_t i = 0; i < list.count(); ++i)
            if (list[i] != view)
                list[kept++] = list[i];
        list.setCount(kept);
    }
}

CError* CSectorMap::resize(CView* rootView, double width, double height)
{
    // Width 300 gives 300 >> 7 = 2, plus 1, so 3 columns. The extent limit keeps each count at 257
    // or less, which bounds the product below.
    const int32_t tilesX = (std::max(0, roundedPixel(width)) >> 7) + 1;
    const int32_t tilesY = (std::max(0, roundedPixel(height)) >> 7) + 1;
    const int32_t oldX = m_tilesX, oldY = m_tilesY;
    if (tilesX == oldX && tilesY == oldY)
        return nullptr;
    m_isRebuilding = true;
    CArray<CSectorMapTile*> old = m_tiles;
    m_tiles.clear();
    m_tiles.setCount(tilesX * tilesY);
    m_tilesX = tilesX;
    m_tilesY = tilesY;
    for (int32_t r = 0; r < tilesY; ++r) {
        for (int32_t c = 0; c < tilesX; ++c) {
            // Tiles keep their column and row across a resize; the old index needs the old column
            // count.
            CSectorMapTile* t = c < oldX && r < oldY ? old[c + r * oldX] : nullptr;
            if (t) {
                // Cleared so that the loops deleting what is left in old do not free a tile now in
                // use.
                old[c + r * oldX] = nullptr;
            } else {
                t = newTile();
                CError* error = t->resize(kTileSize, kTileSize);
                if (!error)
                    error = t->cache.resize(kTileSize, kTileSize);
                if (error) {
                    // Nothing half-built stays: the grid has no tiles until a
                    // later resize succeeds.
                    delete t;
                    for (CSectorMapTile* o : old)
                        delete o;
                    // Frees the tiles already placed in the new grid, reused ones included.
                    clearGrid();
                    return CError::add(CError::add(error, ZYN_HERE), ZYN_HERE);
                }
            }
            m_tiles[c + r * tilesX] = t;
            t->isCacheValid = false;
            t->views.clear();
            if (rootView)
                addViewTree(c, r, rootView);
            listTile(c, r);
        }
    }
    for (CSectorMapTile* o : old)
        delete o;
    m_isRebuilding = false;
    return nullptr;
}

CView* CSectorMap::findViewAt(double x, double y, bool wantHint) const
{
    const int32_t px = roundedPixel(x), py = roundedPixel(y);
    if (px < 0 || py < 0)
        return nullptr;
    const CSectorMapTile* t = tile(px >> 7, py >> 7);
    if (!t)
        return nullptr;
    CArray<const CSectorMapTile::ViewList*> entries;
    // The lists are gathered in ascending z-index, then read backwards so that the topmost view is
    // tried first.
    for (auto* entry = t->views.begin(); entry; entry = t->views.next(entry))
        entries.add(&entry->value);
    CView* hit = nullptr;
    for (int32_t e = entries.count() - 1; e >= 0 && !hit; --e) {
        const CSectorMapTile::ViewList& list = *entries[e];
        for (int32_t i = list.count() - 1; i >= 0; --i) {
            CView* v = list[i];
            if (!v->isShown())
                continue;
            // Decorative views let the point through to what lies below, unless a hint is wanted
            // and they have one.
            if (v->isDecorative() && !(wantHint && !v->hint().isEmpty()))
                continue;
            if (contains(clipOf(v), x, y)) {
                hit = v;
                break;
            }
        }
    }
    if (hit && wantHint) {
        // Climbs to the nearest ancestor with a hint; when there is none the result is null.
        while (hit && hit->hint().isEmpty())
            hit = hit->parentAsView();
    }
    if (!hit)
        return nullptr;
    if (CView* redirect = hit->redirectTarget().get())
        return redirect;
    return hit;
}

} // namespace zyn
