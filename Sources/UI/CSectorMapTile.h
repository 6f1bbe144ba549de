#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "UI/CLinearBitmap.h"
#include "UI/CLinearBitmapDC.h"
#include "UI/CViewRect.h"

namespace zyn {

class CView;

// One 128 x 128 tile of a window's back buffer: its pixels, the views that
// touch it by z-index (drawing order: ascending z-index, then registration
// order), the part to redraw, and a cache of the tile as drawn up to its
// first dynamic view. A cache that is stale only within the dirty rectangle
// (a view it holds changed there) is mended by drawing every view over that
// rectangle instead of the whole tile.
class CSectorMapTile : public CLinearBitmapDC
{
public:
    using ViewList = CArray<CView*>;

    CViewRect dirtyRect;
    bool isCacheValid = false;
    bool isCacheStaleInDirtyRect = false;
    CLinearBitmap cache;
    CIntMap<ViewList> views;
    ViewList drawList;
};

} // namespace zyn
