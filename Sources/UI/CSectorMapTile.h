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
// first dynamic view.
class CSectorMapTile : public CLinearBitmapDC
{
public:
    using ViewList = CArray<CView*>;

    CViewRect dirtyRect;
    bool isCacheValid = false;
    CLinearBitmap cache;
    CIntMap<ViewList> views;
    ViewList drawList;
};

} // namespace zyn
