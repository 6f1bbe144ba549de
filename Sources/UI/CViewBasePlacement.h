#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "UI/CViewAreaUpdateHandler.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

class CClassInfo;
class CSectorMap;
class CViewArea;

// The placement part of every view: its layout area, parent and root views,
// the window's tile grid (root views only), opacities, drawing order and
// dirty state, and the 32 placement attributes. Exists only as part of a
// CView.
class CViewBasePlacement : public CObject, public CViewAreaUpdateHandler
{
public:
    ~CViewBasePlacement() override;

    // Finds the parent and root views, creates the view's area (and, for a
    // root view, the window's tile grid), reads the placement flags that
    // only creation reads and computes the z-index and opacity products.
    ZYN_MUST_CHECK CError* init() override;

    // --- the placement attributes, in handler-table order ---
    ZYN_MUST_CHECK virtual CError* attrAlignmentH(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrAlignmentV(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrCompactWidth(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrCompactHeight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrDrawOpacity(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrHint(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrInlineAlignmentH(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrInlineAlignmentV(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrInnerBorder(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsDisabled(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsHidden(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsInlineVertical(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsNewInlineRow(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsVisible(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMaxWidth(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMaxHeight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMinRatioX(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMinRatioY(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMinWidth(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMinHeight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrOffsetX(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrOffsetY(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrOpacity(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrOuterBorder(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrPlacement(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrRatioX(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrRatioY(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrScrollerWidth(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrScrollerHeight(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrSpread(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrWidth(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrHeight(CAttrValue& value);

    // --- repainting ---
    // Queues the whole view for the next render pass.
    void invalidate();
    // Queues a rectangle in view coordinates.
    void invalidateRect(const CViewRect& rect);
    void invalidateDescendants();
    // The own opacity; the effective one is the product down from the root.
    void setOpacity(double opacity);
    void setDrawOpacity(double opacity);
    void updateOpacity();
    void updateDrawOpacity();
    bool isWholeDirty() const { return m_isWholeDirty; }
    const CPtrArray<CViewRect>& dirtyRects() const { return m_dirtyRects; }
    // What the render pass does once it has marked the view's tiles.
    void clearDirty();

    // --- members other parts read ---
    CViewArea* area() const { return m_area; }
    CViewBasePlacement* parentView() const { return m_parentView; }
    CViewBasePlacement* rootView() const { return m_rootView; }
    CSectorMap* sectorMap() const { return m_sectorMap; }
    bool isDecorative() const { return m_isDecorative; }
    bool isDisabled() const { return m_isDisabled; }
    void setDisabledFlag(bool disabled) { m_isDisabled = disabled; }
    bool isDynamic() const { return m_isDynamic; }
    bool isScrollable() const { return m_isScrollable; }
    int32_t zIndex() const { return m_zIndex; }
    const CString& hint() const { return m_hint; }
    double opacity() const { return m_opacity; }
    double effectiveOpacity() const { return m_effectiveOpacity; }
    double drawOpacity() const { return m_drawOpacity; }
    double effectiveDrawOpacity() const { return m_effectiveDrawOpacity; }
    int32_t lastFrameAsked() const { return m_lastFrameAsked; }
    void setLastFrameAsked(int32_t frame) { m_lastFrameAsked = frame; }
    // Shown: the area and every ancestor's area visible.
    bool isShown() const;

    // Reads the border syntax ("4", "T3 B-5", "*LR2"...) into four values;
    // never fails, a bad item is traced and ends the reading.
    void parseBorder(CAttrValue& value, double& left, double& top, double& right, double& bottom, bool rounding,
                     bool scaling) const;

    static void registerHandlers(CClassInfo& info);

protected:
    CViewBasePlacement() = default;

private:
    void computeZIndex();
    ZYN_MUST_CHECK CError* changeDisabled(bool disabled);

    int32_t m_lastFrameAsked = 0;
    CSectorMap* m_sectorMap = nullptr;
    CPtrArray<CViewRect> m_dirtyRects;
    bool m_isWholeDirty = false;
    double m_drawOpacity = 1.0;
    double m_effectiveDrawOpacity = 1.0;
    CString m_hint;
    bool m_isDecorative = false;
    bool m_isDisabled = false;
    bool m_isDynamic = false;
    bool m_isScrollable = false;
    int32_t m_zIndex = 0;
    double m_opacity = 1.0;
    double m_effectiveOpacity = 1.0;
    CViewBasePlacement* m_parentView = nullptr;
    CViewBasePlacement* m_rootView = nullptr;
    CViewArea* m_area = nullptr;
};

} // namespace zyn
