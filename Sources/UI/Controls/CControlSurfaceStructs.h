#pragma once

// The records of the control surface: what it keeps per layer and per point,
// and the screen records it rebuilds from them. Plain data, owned by the
// surface; the behaviour is the surface's (CControlSurfaceBase and the
// classes above it).

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Other/CColor.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

class CColorSwatch;
class CMinMax;
class CUIParam;

// A (layer, point) pair; (-1, -1) is none.
struct CControlSurfacePointRef
{
    int32_t layer = -1;
    int32_t point = -1;

    // Neither half is -1.
    bool isSet() const { return layer != -1 && point != -1; }
    bool operator==(const CControlSurfacePointRef& other) const { return layer == other.layer && point == other.point; }
    bool operator!=(const CControlSurfacePointRef& other) const { return !(*this == other); }
};

// One control point: axis positions 0..1 (x from the left, y from the
// bottom of the plot) and its look.
struct CControlSurfacePoint
{
    static constexpr int32_t kKindPoint = 0;
    static constexpr int32_t kKindAnchor = 3;

    double bandwidth = 0.0;
    int32_t numBase = '1';
    int32_t color = 0;
    int32_t kind = kKindPoint;
    bool isFixedX = false;
    bool isFixedY = false;
    double x = 0.0;
    double y = 0.0;
};

// Everything the surface knows of one layer; the layer object only
// forwards to it. Lives in the surface's list for the surface's life.
struct CControlSurfaceLayerState
{
    // No layer holds more points: counts read from parameters and
    // attributes are held to this.
    static constexpr int32_t kMaxPoints = 999;

    CControlSurfaceLayerState() = default;
    CControlSurfaceLayerState(const CControlSurfaceLayerState&) = delete;
    CControlSurfaceLayerState& operator=(const CControlSurfaceLayerState&) = delete;

    // The point at index, growing the list with template copies first.
    CControlSurfacePoint& getPoint(int32_t index);
    // The bound point-value parameters, in the order edits and activity
    // checks visit them.
    int32_t valueParams(CUIParam** out) const;

    CTarget<CColorSwatch*> colorSwatch;
    CControlSurfacePoint templatePoint;
    CString filterModeValueList;
    double freeformDistanceThreshold = 0.05;
    int32_t freeformPointCount = 60;
    bool isInactive = false;
    bool isDragSegments = false;
    bool isEditable = false;
    bool isFreeformDrawing = false;
    bool isPointsHidden = false;
    bool isSorted = false;
    bool isVertical = false;
    bool isVisible = true;
    CString linkedLayerName;
    double minDistance = -1.0;
    CTarget<CMinMax*> minMaxX;
    CTarget<CMinMax*> minMaxY;
    CTarget<CMinMax*> minMaxYAlt;
    CString name;
    int32_t pointCount = 0;
    CArray<int32_t> pointOrder;
    CUIParam* uiParamCount = nullptr;
    CUIParam* uiParamXY = nullptr;
    CUIParam* uiParamX = nullptr;
    CUIParam* uiParamY = nullptr;
    CUIParam* uiParamBW = nullptr;
    CUIParam* uiParamDyn = nullptr;
    CUIParam* uiParamFilterMode = nullptr;
    CUIParam* uiParamPrevFilterMode = nullptr;
    CUIParam* uiParamSel = nullptr;
    CUIParam* uiParamReset = nullptr;
    CUIParam* uiParamFreeformDrawing = nullptr;
    CUIParam* uiParamHidePoints = nullptr;
    CArray<CControlSurfacePoint> points;
};

// One drawn point: where it is on screen and how it is drawn.
struct CControlSurfacePointLabel
{
    double x = 0.0;
    double y = 0.0;
    CString colorName;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    bool isAnchor = false;
    int32_t imageIndex = 0;
    bool isInRange = false;
    int32_t layer = -1;
    int32_t point = -1;
    CViewRect box;
};

// One drawn curve segment between two neighbouring points, in window
// pixels.
struct CControlSurfaceSegment
{
    CColor color;
    CControlSurfacePointRef from;
    CControlSurfacePointRef to;
    double ends[4] = {};
};

// One slider bar: its images' places in window pixels, the colour slot
// that clips its track, its rectangle in view pixels and its point.
struct CControlSurfaceSliderBar
{
    int32_t baseImage = 0;
    int32_t endPos[2] = {};
    int32_t fillSlot = -1;
    int32_t startPos[2] = {};
    int32_t pixelPos[2] = {};
    CViewRect rect;
    CControlSurfacePointRef point;
};

// A filter type chosen by the display value of a new point's x.
struct CControlSurfaceBandAutoType
{
    int32_t filterType = 0;
    int32_t lowerBound = 0;
    int32_t upperBound = 0;
};

// How a point label is drawn, as drawPoints draws it, with the strip of the
// view its drawing and its slider bar's can touch (view coordinates).
struct CControlSurfacePointLook
{
    CControlSurfacePointRef ref;
    bool isShown = false;
    bool isAnchor = false;
    bool isHover = false;
    int32_t image = 0;
    // -1 for none.
    int32_t shadowImage = -1;
    double opacity = 1.0;
    double x = 0.0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    CString colorName;
    CViewRect strip;

    bool looksLike(const CControlSurfacePointLook& other) const
    {
        return ref == other.ref && isShown == other.isShown && isAnchor == other.isAnchor &&
               isHover == other.isHover && image == other.image && shadowImage == other.shadowImage &&
               opacity == other.opacity && x == other.x && pixelX == other.pixelX && pixelY == other.pixelY &&
               colorName == other.colorName;
    }
};

// The state a slider bar was last shown in.
struct CControlSurfaceSliderState
{
    double x = 0.0;
    double y = 0.0;
    int32_t layer = -1;
    int32_t point = -1;
    bool hovered = false;
    bool selected = false;
};

// A move of a point of a linked layer, in normalised parameter units.
struct CControlSurfacePendingMove
{
    double dx = 0.0;
    double dy = 0.0;
    bool moveX = false;
    bool moveY = false;
    int32_t layer = -1;
    int32_t point = -1;
};

} // namespace zyn
