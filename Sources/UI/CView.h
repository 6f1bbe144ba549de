#pragma once

#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "UI/CPixelRect.h"
#include "UI/CViewBase.h"
#include "UI/CViewColorSlotRect.h"

#include <cstdint>

namespace zyn {

class CBrush;
class CBrushSet;
class CClassInfo;
class CColor;
class CHIDInfo;
class CImage;
class CImageLayer;
class CImageSet;
class CLinearBitmap;
class CViewColorSet;
class CViewSharedData;

// Element "ui:view": the base of every visible element of the editor. The
// class chain CViewBasePlacement > CViewBaseState > CViewBaseCtlEvents >
// CViewBase > CView adds placement, states, control events and, here, the
// view's resources (brush set, colours, image set, palette), its colour
// slots and its drawing into the window's render tiles. Derived views
// override draw and checkDrawable and call init, applyAttrs and initChilds
// of CView first.
class CView : public CViewBase
{
public:
    static constexpr int32_t kTileSize = 128;

    CView();
    ~CView() override;

    // --- life steps ---
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* applyAttrs() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void detach() override;
    ZYN_MUST_CHECK CError* performLayout() override;

    // --- resource attributes ---
    ZYN_MUST_CHECK virtual CError* attrBrushSet(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrColor(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrImageSet(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrImageSetRange(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsGradientAnimated(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrPalette(CAttrValue& value);

    // --- commands ---
    ZYN_MUST_CHECK virtual CError* onCloseWindow();
    ZYN_MUST_CHECK virtual CError* onDynamicPaletteUpdated();
    ZYN_MUST_CHECK virtual CError* onGradientTimer();
    // "pre-close-window" (data "queue-id", "window-closer"): the window
    // whose content this view is will be closed. By default the view agrees
    // at once.
    ZYN_MUST_CHECK virtual CError* onPreCloseWindow(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPopupClosed();
    ZYN_MUST_CHECK virtual CError* onPopupCreated(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPopupToggle(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPopupResult(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onRequestViewAreaUpdates();

    // --- drawing ---
    // Draws the view into drawSurface; a plain view draws nothing.
    virtual void draw();
    // Whether the view has something to draw in that frame.
    virtual bool checkDrawable(int32_t frame);

    // Answers the close request named by attrs at the closer it names.
    ZYN_MUST_CHECK CError* answerCloseWindow(CAttrMap& attrs, bool accepted);

    // --- windows of the view ---
    // The popup this view opened last, as "popup-created" reported it.
    const CString& popupWindowName() const { return m_popupWindowName; }
    bool isPopupOpen() const { return m_isPopupOpen; }
    // Shows the error (consumed) in the editor's error popup, opened from
    // this view; false for a null error.
    bool showErrorWindow(CError* error, const CString& title, bool allowCopy);
    // The system window of the view's window, or null.
    void* getWindowHandle() const;
    // A root view's new rectangles reach its window: "update-window-bounds"
    // on the window renderer the root names, if it names one.
    ZYN_MUST_CHECK CError* updateWindowBounds();
    // The pointer relative to the view's clip (useClip) or total rectangle,
    // and whether it lies inside; (-1, -1) and false without a window.
    bool getMousePosInView(double& x, double& y, bool useClip);
    // The editor's pointer state, or null without window shared data.
    CHIDInfo* getMouseInfo();
    // Moves the pointer to a screen point (negative on monitors left of or
    // above the primary one); with skipMove the editor takes the next mouse
    // move for the program's own.
    void setMousePosition(double x, double y, bool skipMove);
    // The same for a point relative to the view's total rectangle.
    void setMousePositionInWindow(double x, double y, bool skipMove);
    // Shows or hides the system pointer, once per change.
    void showCursor(bool show);
    // Raises "update-scroller" for the scroll bars that follow this view.
    ZYN_MUST_CHECK CError* updateScroller();

    // Takes the rectangles of a layout pass: colour slots, tile grid, window
    // bounds, "view-area-update", scroll ratios.
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;

    // Binds a root view's colours to the palette named by "palette".
    ZYN_MUST_CHECK CError* updatePalette();
    bool isDisabledInTree() const;
    ZYN_MUST_CHECK CError* setDisabled(bool disabled);

    // --- tile drawing ---
    // Draws the view into one render tile, within clip (tile pixels).
    void drawToTile(CLinearBitmap& tile, int32_t column, int32_t row, const CPixelRect& clip);
    // checkDrawable, asked at most once per frame number.
    bool isDrawable(int32_t frame);
    // Strokes the points (x, y pairs in window pixels) with the view's brush.
    void drawBrushPolyline(const double* points, int32_t count, double opacity, const CColor& color,
                           int32_t rampPos);

    // --- colour slots ---
    int32_t addColorSlot();
    CViewColorSlotRect* addColorSlotRecord();
    int32_t colorSlotCount() const { return m_slots.count(); }
    const CViewColorSlotRect* colorSlot(int32_t index) const;
    int32_t lastStandardSlot() const { return m_lastStandardSlot; }
    // A rectangle in view coordinates; indexes of the standard slots and
    // those that name no slot are ignored.
    void setColorSlotRect(int32_t index, const CViewRect& rect);
    void clearColorSlotRect(int32_t index);
    void paintColorSlot(int32_t index, const CColor* color, int32_t rampPos);
    void invertColorSlot(int32_t index);
    void drawLayerInColorSlot(const CImageLayer& layer, double x, double y, int32_t index, const CColor* color,
                              double opacity, bool useTextVariant, bool opaque);
    void drawImage(int32_t imageIndex, bool inRange, double x, double y, int32_t slot, double opacity, bool tileX,
                   bool tileY, bool opaque);
    void getAlignedImageCoords(int32_t imageIndex, bool inRange, int32_t alignH, int32_t alignV, int32_t slot,
                               int32_t& x, int32_t& y);
    void getImageColor(int32_t imageIndex, bool inRange, const CColor*& color, int32_t& rampPos);
    void getImageSize(int32_t imageIndex, bool inRange, double& width, double& height);
    // The window pixels a drawImage of the image at (x, y) can touch, layer
    // offsets included; false, and bounds untouched, without an image.
    bool getImageBounds(int32_t imageIndex, bool inRange, double x, double y, CViewRect& bounds);
    // Makes a colour variant ("Hover" ...) the one the next image draws use.
    void selectColorVariant(const CString& variant);
    ZYN_MUST_CHECK CError* forwardMouseWheel(CAttrMap& attrs);

    // --- members others read ---
    CViewColorSet* colorSet() const { return m_colorSet; }
    bool isColorShared() const { return m_isColorShared; }
    const CBrushSet* brushSet() const { return m_brushSet; }
    const CBrush* brush() const { return m_brush; }
    double brushWidth() const { return m_brushWidth; }
    void setBrushWidth(double width) { m_brushWidth = width; }
    // Makes the brush of the set whose width is nearest to the brush width
    // the one strokes use.
    void selectBrushForWidth() { pickBrush(); }
    const CImageSet* imageSet() const { return m_imageSet; }
    const CString& imageRangeName() const { return m_imageRangeName; }
    const CString& drawImageRange() const { return m_drawImageRange; }
    bool isGradientAnimated() const { return m_isGradientAnimated; }
    double gradientStart() const { return m_gradientStart; }
    bool areaUpdatesRequested() const { return m_areaUpdatesRequested; }
    bool isAutoRatio() const { return m_isAutoRatio; }
    bool isWindowDraggable() const { return m_isWindowDraggable; }
    bool isDebugArea() const { return m_debugArea; }
    const CViewRect& lastTotalRect() const { return m_lastTotal; }
    const CViewRect& lastClipRect() const { return m_lastClip; }
    CView* parentAsView() const { return m_parentAsView; }
    CView* rootAsView() const { return m_rootAsView; }
    CTarget<CView*>& redirectTarget() { return m_redirect; }
    CTarget<CView*>& scrollerHTarget() { return m_scrollerH; }
    CTarget<CView*>& scrollerVTarget() { return m_scrollerV; }
    CTarget<CViewSharedData*>& windowSharedData() { return m_windowSharedData; }
    // The opacity layer, old-state layer and new-state layer; null when the
    // window shared data was not found.
    CLinearBitmap* scratchBitmap(int32_t index) const { return m_scratch[index]; }
    // The window object: the object named by the root view's "window".
    CObject* findWindowObject() const;
    CString windowObjectName() const;

    // What the drawing operations work on while the view draws.
    CLinearBitmap* drawSurface() const { return m_drawSurface; }
    int32_t tileColumn() const { return m_tileColumn; }
    int32_t tileRow() const { return m_tileRow; }
    int32_t tileOriginX() const { return m_tileOriginX; }
    int32_t tileOriginY() const { return m_tileOriginY; }
    const CPixelRect& tileClip() const { return m_tileClip; }
    bool isDrawDisabled() const { return m_drawDisabled; }

    static void registerHandlers(CClassInfo& info);

protected:
    // For views that build their own images; the view does not own the set.
    void setImageSet(const CImageSet* set) { m_imageSet = set; }

private:
    // The object that "brush-set" or "image-set" names, of class TObject;
    // null for an empty name.
    template <class TObject>
    ZYN_MUST_CHECK CError* findResource(CAttrValue& value, const char* attrName, TObject*& object);
    void pickBrush();
    bool slotPiece(int32_t index, CPixelRect& piece) const;
    // The image of the view's image set, range offset applied; null when
    // there is none.
    const CImage* lookUpImage(int32_t imageIndex, bool inRange);
    const CColor* layerColor(int32_t colorIndex);

    bool m_debugArea = false;
    int32_t m_lastStandardSlot = 0;
    CTarget<CViewSharedData*> m_windowSharedData;
    const CBrushSet* m_brushSet = nullptr;
    CLinearBitmap* m_drawSurface = nullptr;
    int32_t m_tileColumn = 0;
    int32_t m_tileRow = 0;
    int32_t m_tileOriginX = 0;
    int32_t m_tileOriginY = 0;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    CPixelRect m_tileClip;
    CPtrArray<CViewColorSlotRect> m_slots;
    CViewColorSet* m_colorSet = nullptr;
    const CBrush* m_brush = nullptr;
    double m_brushWidth = 1.0;
    double m_gradientStart = 0.0;
    const CImageSet* m_imageSet = nullptr;
    CString m_drawImageRange;
    CString m_imageRangeName;
    bool m_isAutoRatio = false;
    bool m_isColorShared = false;
    bool m_drawDisabled = false;
    bool m_isGradientAnimated = false;
    bool m_isPopupOpen = false;
    bool m_cachedDrawable = false;
    bool m_areaUpdatesRequested = false;
    bool m_isWindowDraggable = false;
    CViewRect m_lastTotal;
    CViewRect m_lastClip;
    CView* m_parentAsView = nullptr;
    CString m_popupWindowName;
    CTarget<CView*> m_redirect;
    CView* m_rootAsView = nullptr;
    CTarget<CView*> m_scrollerH;
    CTarget<CView*> m_scrollerV;
    CLinearBitmap* m_scratch[3] = {};
};

} // namespace zyn
