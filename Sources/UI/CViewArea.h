#pragma once

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"
#include "UI/CValueProgram.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

class CError;
class CValueGraph;
class CViewAreaUpdateHandler;

// The layout node of one view: its placement as cells of the window's value
// graph (position, size, borders, compact, minimum and maximum sizes, the slot
// its parent hands it and, when scrollable, offsets, ratios and scroll-bar
// sizes), the placement settings, the links to parent and child areas, and
// the total and clip rectangles of the last layout pass. The setters install
// constants or formulas and queue areas on the graph's work lists; the layout
// pass does the rest. The root area of a window creates the graph and
// destroys it last. User-interface thread only.
class CViewArea : public CCheckedObject
{
public:
    enum Cell : int32_t {
        kX = 0,
        kY = 1,
        kWidth = 2,
        kHeight = 3,
        kInnerBottom = 4,
        kInnerLeft = 5,
        kInnerRight = 6,
        kInnerTop = 7,
        kOuterBottom = 8,
        kOuterLeft = 9,
        kOuterRight = 10,
        kOuterTop = 11,
        kPlacedCount = 12,
        kCompactWidth = 13,
        kCompactHeight = 14,
        kMinWidth = 15,
        kMinHeight = 16,
        kMaxWidth = 17,
        kMaxHeight = 18,
        kSlotX = 19,
        kSlotY = 20,
        kSlotWidth = 21,
        kSlotHeight = 22,
        kAvailableWidth = 23,
        kAvailableHeight = 24,
        kOffsetX = 25,
        kOffsetY = 26,
        kRatioX = 27,
        kRatioY = 28,
        kScrollerWidth = 29,
        kScrollerHeight = 30,
    };
    static constexpr int32_t kPlainCells = 25;
    static constexpr int32_t kScrollableCells = 31;
    static constexpr double kNoMaximum = 999999.0;

    enum Placement : int32_t {
        kUnplaced = 0,
        kInline = 1,
        kFull = 2,
        kTop = 3,
        kBottom = 4,
        kLeft = 5,
        kRight = 6,
        kOverlay = 7,
        kWindowOverlay = 8,
        kMatch = 9,
        kScrollerH = 10,
        kScrollerV = 11,
        kScrollerP = 12,
    };

    // How "width" or "height" formed the size cell.
    enum SizeKind : int32_t { kSizeNone = 0, kBalanced = 1, kCompact = 2, kFullCompact = 3, kFixed = 4, kPercent = 5 };

    // One run of inline children: the children from first to last, and two
    // cells owned by this area (the run's summed main size, its largest cross
    // size).
    struct InlineRow
    {
        int32_t first;
        int32_t last;
        uint16_t mainCell;
        uint16_t crossCell;
        float* mainValue;
        float* crossValue;
    };

    // Without a parent the area is the root of a window and creates the
    // window's graph.
    CViewArea(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable);
    ~CViewArea() override;
    CViewArea(const CViewArea&) = delete;
    CViewArea& operator=(const CViewArea&) = delete;

    // --- structure ---
    CViewAreaUpdateHandler* owner() const { return m_owner; }
    CViewArea* parent() const { return m_parent; }
    CViewArea* root() const { return m_root; }
    CValueGraph* graph() const { return m_graph; }
    int32_t childCount() const { return m_children.count(); }
    CViewArea* child(int32_t index) const { return m_children[index]; }
    bool isScrollable() const { return m_isScrollable; }
    int32_t cellCount() const { return m_isScrollable ? kScrollableCells : kPlainCells; }
    // kNoCell for a cell the window had no room for, and for the scroll
    // cells of an area that does not scroll.
    uint16_t cellId(int32_t cell) const;
    // 0 for such cells.
    float value(int32_t cell) const;

    // --- placement settings ---
    int32_t placement() const { return m_placement; }
    CViewArea* matchedArea() const { return m_matchedArea; }
    void setMatchedArea(CViewArea* area);
    int32_t alignmentH() const { return m_alignmentH; }
    int32_t alignmentV() const { return m_alignmentV; }
    int32_t inlineAlignmentH() const { return m_inlineAlignmentH; }
    int32_t inlineAlignmentV() const { return m_inlineAlignmentV; }
    bool isInlineVertical() const { return m_isInlineVertical; }
    bool isNewInlineRow() const { return m_isNewInlineRow; }
    bool isScrollBar() const { return m_isScrollBar; }
    bool isAutoCompactWidth() const { return m_isAutoCompactWidth; }
    bool isAutoCompactHeight() const { return m_isAutoCompactHeight; }
    bool isVisibleSelf() const { return m_isVisibleSelf; }
    bool isVisible() const { return m_isVisible; }
    int32_t widthKind() const { return m_widthKind; }
    int32_t heightKind() const { return m_heightKind; }
    double minRatioX() const { return m_minRatioX; }
    double minRatioY() const { return m_minRatioY; }
    float spreadLeft() const { return m_spreadLeft; }
    float spreadTop() const { return m_spreadTop; }
    float spreadRight() const { return m_spreadRight; }
    float spreadBottom() const { return m_spreadBottom; }
    int32_t unclipLevel() const { return m_unclipLevel; }

    void setAlignmentH(int32_t alignment);
    void setAlignmentV(int32_t alignment);
    void setInlineAlignmentH(int32_t alignment);
    void setInlineAlignmentV(int32_t alignment);
    void setInlineVertical(bool vertical);
    void setNewInlineRow(bool newRow);
    void setPlacement(int32_t kind);

    // --- cells made constant ---
    void setCompactWidth(double value);
    void setCompactHeight(double value);
    void setInnerBorderBottom(double value) { setCell(kInnerBottom, value); }
    void setInnerBorderLeft(double value) { setCell(kInnerLeft, value); }
    void setInnerBorderRight(double value) { setCell(kInnerRight, value); }
    void setInnerBorderTop(double value) { setCell(kInnerTop, value); }
    void setOuterBorderBottom(double value) { setCell(kOuterBottom, value); }
    void setOuterBorderLeft(double value) { setCell(kOuterLeft, value); }
    void setOuterBorderRight(double value) { setCell(kOuterRight, value); }
    void setOuterBorderTop(double value) { setCell(kOuterTop, value); }
    void setMinWidth(double value);
    void setMinHeight(double value);
    void setMaxWidth(double value);
    void setMaxHeight(double value);
    void setScrollerWidth(double value);
    void setScrollerHeight(double value);

    // --- minimum and maximum formulas ---
    void setMaxWidthRatio(double fraction);
    void setMaxHeightRatio(double fraction);
    void setMinWidthRatio(double fraction);
    void setMinHeightRatio(double fraction);
    void setMinWidthBalanced();
    void setMinHeightBalanced();
    void setMinWidthCompact();
    void setMinHeightCompact();

    // --- size formulas ---
    void setBalancedWidth();
    void setBalancedHeight();
    void setCompactSizedWidth();
    void setCompactSizedHeight();
    void setFullCompactWidth();
    void setFullCompactHeight();
    void setFixedWidth(double size);
    void setFixedHeight(double size);
    void setPercentWidth(double fraction);
    void setPercentHeight(double fraction);

    // --- spread, clipping, scrolling, visibility ---
    void setSpreadBottom(double value);
    void setSpreadLeft(double value);
    void setSpreadRight(double value);
    void setSpreadTop(double value);
    void setUnclipLevel(int32_t level);
    void setOffsetX(double value);
    void setOffsetY(double value);
    void setMinRatioX(double value);
    void setMinRatioY(double value);
    void setRatioX(double value);
    void setRatioY(double value);
    void setVisible(bool visible);
    void updateVisibility();

    // --- layout pass ---
    // Lays out every area of the window that waits for it: rebuilds the
    // formulas of parents whose children changed, computes and delivers the
    // rectangles of changed areas and lets owners measure their content
    // again, round after round until no work is left. A window whose owners
    // keep queueing work stops after kMaxLayoutRounds with a trace line; what
    // is still queued waits for the next call.
    ZYN_MUST_CHECK CError* updateLayout();
    static constexpr int32_t kMaxLayoutRounds = 64;
    const CViewRect& totalRect() const { return m_totalRect; }
    const CViewRect& clipRect() const { return m_clipRect; }
    bool isForceUpdate() const { return m_isForceUpdate; }
    void setForceUpdate(bool force) { m_isForceUpdate = force; }
    // Set while the area waits to be placed in the current pass; a hidden
    // area keeps it until it is placed while visible.
    bool isPlacePending() const { return m_isPlacePending; }
    const CArray<InlineRow>& inlineRows() const { return m_rows; }

private:
    // Values a program may leave on the graph's stack for one code 6;
    // beyond that, formulas fold them pairwise.
    static constexpr int32_t kMaxStackedEntries = 200;

    // The cells of one direction.
    struct Axis
    {
        int32_t size, available, outerFirst, outerSecond, compact, innerFirst, innerSecond, scroller, min, max;
    };
    static const Axis kWidthAxis;
    static const Axis kHeightAxis;

    void setCell(int32_t cell, double value);
    void setCellFormula(int32_t cell, const CValueProgram& formula);
    void pushCell(CValueProgram& formula, int32_t cell) const;
    void pushParentCell(CValueProgram& formula, int32_t cell) const;
    void pushConstant(CValueProgram& formula, double value) const;
    void arrangeParent();
    void arrangeSelf();
    void placeSelf();
    void setRatioLimitFormula(const Axis& axis, int32_t cell, double fraction);
    void setBalancedLimitFormula(const Axis& axis);
    void setCompactLimitFormula(const Axis& axis);
    void setSizeFormula(const Axis& axis, int32_t kind, double argument);
    void releaseRows();
    void removeChild(CViewArea* child);
    void forgetMatchTarget(CViewArea* target);

    // Layout pass (CViewAreaLayout.cpp): the rounds, the lay-out of one
    // parent and its inline rows.
    ZYN_MUST_CHECK CError* runLayoutPass();
    ZYN_MUST_CHECK CError* placeListedAreas(CArray<CViewArea*>& areas);
    void layOutChildren();
    void buildInlineRows();
    void addInlineRow(int32_t first, int32_t last);

    // Compact sizes and child positions (CViewAreaPlacement.cpp).
    void buildPlacementBox(bool withInnerBorders);
    void resetChildPositions();
    void placeDockedChildren();
    void placeInlineChildren();
    void alignInlineRows();
    void placeOverlayChildren();
    void buildCompactSize(bool horizontal);
    bool pushMaxRowLength(CValueProgram& program) const;
    bool pushTotalRowThickness(CValueProgram& program) const;
    void pushLargestOf(CValueProgram& program, int32_t entries) const;
    void setChildSlot(CViewArea* child, const CValueProgram& availableWidth, const CValueProgram& availableHeight);

    // Rectangles (CViewAreaRects.cpp).
    ZYN_MUST_CHECK CError* updateAreaRects(CViewArea* area);
    ZYN_MUST_CHECK CError* clipByAncestors(CViewArea* area, CViewRect& clip, int32_t level, bool& retry);
    ZYN_MUST_CHECK CError* clipByScrollingAncestors(CViewArea* area, CViewRect& clip, bool& retry);
    ZYN_MUST_CHECK CError* placeParentFirst(CViewArea* parent, bool& retry);
    void clipByParent(const CViewArea* area, const CViewArea* parent, CViewRect& clip) const;
    void clipByRoot(CViewRect& clip) const;

    int32_t m_alignmentH = 0;
    int32_t m_alignmentV = 0;
    CArray<CViewArea*> m_children;
    // The placement box: the part of this area's box still free for
    // children while the layout pass places them.
    CValueProgram m_freeX;
    CValueProgram m_freeY;
    CValueProgram m_freeWidth;
    CValueProgram m_freeHeight;
    CValueGraph* m_graph = nullptr;
    CViewRect m_clipRect;
    bool m_isScrollable = false;
    int32_t m_inlineAlignmentH = 0;
    int32_t m_inlineAlignmentV = 0;
    CArray<InlineRow> m_rows;
    bool m_isAutoCompactWidth = true;
    bool m_isAutoCompactHeight = true;
    bool m_isInlineVertical = false;
    bool m_isNewInlineRow = false;
    bool m_isScrollBar = false;
    bool m_isForceUpdate = false;
    bool m_isPlacePending = false;
    bool m_isVisibleSelf = true;
    bool m_isVisible = true;
    CViewArea* m_matchedArea = nullptr;
    // How many areas take this one as their match target.
    int32_t m_matchUsers = 0;
    double m_minRatioX = 1e-4;
    double m_minRatioY = 1e-4;
    CViewAreaUpdateHandler* m_owner = nullptr;
    CViewArea* m_parent = nullptr;
    int32_t m_placement = kUnplaced;
    CViewArea* m_root = nullptr;
    int32_t m_widthKind = kSizeNone;
    int32_t m_heightKind = kSizeNone;
    float m_spreadBottom = 0.0f;
    float m_spreadLeft = 0.0f;
    float m_spreadRight = 0.0f;
    float m_spreadTop = 0.0f;
    CViewRect m_totalRect;
    int32_t m_unclipLevel = 0;
    uint16_t m_cells[kScrollableCells];
    float* m_values[kScrollableCells];
    // Stands in for cells the window had no room for, so that readers never
    // see a null value pointer.
    float m_missingValues[kScrollableCells] = {};
};

} // namespace zyn
