/*
 * Turns the layout settings of a view into constants and formulas in cells of the value graph that
 * the whole window shares. The setters compute no rectangles: they change a cell or a plain member
 * and, where no cell carries the change, queue this area or its parent for the next layout pass.
 * Width and height run through the same formula builders, which take a table of cell numbers for
 * the direction. An area must exist before its children and should outlive them, because the root
 * owns the graph they all use.
 */
#include "UI/CViewArea.h"

#include "Core/CTrace.h"
#include "UI/CValueGraph.h"
#include "UI/CViewAreaUpdateHandler.h"

#include <algorithm>

namespace zyn {

// The entries are positional and must follow the member order of Axis. They are all plain
// integers, so a swapped pair would still compile and build wrong formulas.
const CViewArea::Axis CViewArea::kWidthAxis = {kWidth,     kAvailableWidth, kOuterLeft,     kOuterRight, kCompactWidth,
                                               kInnerLeft, kInnerRight,     kScrollerWidth, kMinWidth,   kMaxWidth};
const CViewArea::Axis CViewArea::kHeightAxis = {kHeight,    kAvailableHeight, kOuterTop,       kOuterBottom,
                                                kCompactHeight, kInnerTop,    kInnerBottom,    kScrollerHeight,
                                                kMinHeight, kMaxHeight};

namespace {

// A fraction limited to 0..1; NaN counts as 0.
double clampAreaFraction(double value)
{
    // Testing for greater than 0 first is what sends NaN to 0, since every comparison with NaN is
    // false.
    return value > 0.0 ? (value > 1.0 ? 1.0 : value) : 0.0;
}

// A minimum scroll ratio: within 1e-4..1, NaN the smallest.
double limitMinRatio(double value)
{
    return std::max(clampAreaFraction(value), 1e-4);
}

} // namespace

CViewArea::CViewArea(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable)
    : m_isScrollable(isScrollable), m_owner(owner), m_parent(parent)
{
    // A child joins its parent's graph and queues the parent, whose formulas must now include it.
    // Being part of a scroll bar and being visible are inherited.
    if (parent) {
        m_root = parent->m_root;
        m_graph = parent->m_graph;
        parent->m_children.add(this);
        m_graph->addAreaToArrange(parent);
        m_isScrollBar = parent->m_isScrollBar;
        m_isVisible = parent->m_isVisible;
    } else {
        // The root gets its placement here because setPlacement ignores an area without a parent.
        m_placement = kFull;
        m_root = this;
        m_graph = new CValueGraph();
    }
    bool isComplete = true;
    for (int32_t i = 0; i < kScrollableCells; ++i) {
        // All 31 entries get a valid default first, so cellId and value need only a range check. A
        // plain area then allocates cells 0 to 24 and leaves the scroll cells at these defaults.
        m_cells[i] = CValueGraph::kNoCell;
        m_values[i] = &m_missingValues[i];
        if (i >= cellCount())
            continue;
        float* value = nullptr;
        const uint16_t id = m_graph->allocCell(this, value);
        if (id == CValueGraph::kNoCell) {
            // Keep going after a failure so that one trace line covers all missing cells.
            isComplete = false;
            continue;
        }
        m_cells[i] = id;
        m_values[i] = value;
    }
    if (!isComplete)
        CTrace::write(m_owner ? m_owner->handlerName() : CString(), "No layout cells left for this view");
    // Size formulas always clamp against the maximum cell, so an area without a limit needs a very
    // large number there.
    setCell(kMaxWidth, kNoMaximum);
    setCell(kMaxHeight, kNoMaximum);
    if (m_isScrollable) {
        setCell(kRatioX, std::max(m_minRatioX, 1.0));
        setCell(kRatioY, std::max(m_minRatioY, 1.0));
    }
}

CViewArea::~CViewArea()
{
    setMatchedArea(nullptr);
    // Areas that copy this one stop reading it: their formulas lose the
    // cells below, and the next lay-out of their parents installs none.
    if (m_matchUsers > 0 && m_root && m_root != this)
        m_root->forgetMatchTarget(this);
    // A pass may be walking a list that holds this area; its loops skip the null entry left
    // behind.
    m_graph->removeArea(this);
    if (m_parent) {
        m_parent->removeChild(this);
        // The parent's formulas were built with this area's cells and must be rebuilt without
        // them.
        m_graph->addAreaToArrange(m_parent);
    }
    // Children normally go first; any left behind lose their link up.
    for (CViewArea* child : m_children)
        child->m_parent = nullptr;
    // Rows and cells go back to the graph before the root deletes it.
    releaseRows();
    for (int32_t i = 0; i < cellCount(); ++i)
        m_graph->freeCell(m_cells[i]);
    // An area whose parent went first has no parent either, but its m_root is another area, so it
    // does not delete a graph it never created.
    if (!m_parent && m_root == this)
        delete m_graph;
}

// Closes the gap in place and keeps the order of the others, which decides the inline rows.
// Removing B from A, B, C writes A to 0 and C to 1, then cuts the count to 2.
void CViewArea::removeChild(CViewArea* child)
{
    int32_t kept = 0;
    bool removed = false;
    for (int32_t i = 0; i < m_children.count(); ++i) {
        if (!removed && m_children[i] == child) {
            removed = true;
            continue;
        }
        m_children[kept++] = m_children[i];
    }
    m_children.setCount(kept);
}

// Keeps the use count of both the old and the new target exact, because the destructor searches
// the tree only when that count is above 0. It queues no area itself.
void CViewArea::setMatchedArea(CViewArea* area)
{
    if (area == m_matchedArea)
        return;
    if (m_matchedArea)
        --m_matchedArea->m_matchUsers;
    m_matchedArea = area;
    if (area)
        ++area->m_matchUsers;
}

void CViewArea::forgetMatchTarget(CViewArea* target)
{
    // Depth first without recursion: a parent pointer walk.
    CViewArea* area = this;
    // The next child to visit. It is 0 only on first arrival at an area, so each area is compared
    // with the target once.
    int32_t index = 0;
    CArray<int32_t> resume;
    for (;;) {
        if (index == 0 && area->m_matchedArea == target)
            area->setMatchedArea(nullptr);
        // Once the last user is gone the rest of the tree need not be searched.
        if (target->m_matchUsers == 0)
            return;
        if (index < area->m_children.count()) {
            // Remember where to go on in this area: after descending into child 2, the walk
            // returns to child 3.
            resume.add(index + 1);
            area = area->m_children[index];
            index = 0;
            continue;
        }
        // An empty stack means the walk is back at its starting area, whose own parent must not be
        // followed.
        if (resume.isEmpty())
            return;
        area = area->m_parent;
        index = resume[resume.count() - 1];
        resume.setCount(resume.count() - 1);
    }
}

// Runs before each rebuild of the rows and on destruction; without it every lay-out would use up
// two more cells per row.
void CViewArea::releaseRows()
{
    for (const InlineRow& row : m_rows) {
        m_graph->freeCell(row.mainCell);
        m_graph->freeCell(row.crossCell);
    }
    m_rows.clear();
}

uint16_t CViewArea::cellId(int32_t cell) const
{
    return cell >= 0 && cell < kScrollableCells ? m_cells[cell] : CValueGraph::kNoCell;
}

// Reads through the pointer stored by the constructor, which points into m_missingValues when the
// cell was never allocated.
float CViewArea::value(int32_t cell) const
{
    return cell >= 0 && cell < kScrollableCells ? *m_values[cell] : 0.0f;
}

void CViewArea::setCell(int32_t cell, double value)
{
    m_graph->setConstant(cellId(cell), value);
}

void CViewArea::setCellFormula(int32_t cell, const CValueProgram& formula)
{
    if (cellId(cell) != CValueGraph::kNoCell)
        (void)m_graph->setFormula(cellId(cell), formula);
}

// Formulas are postfix: operands are pushed first, then the operator. This pushes the cell's id
// rather than its present value, so the formula follows later changes.
void CViewArea::pushCell(CValueProgram& formula, int32_t cell) const
{
    formula.push(CValueGraph::kPushCell, cellId(cell));
}

void CViewArea::pushParentCell(CValueProgram& formula, int32_t cell) const
{
    formula.push(CValueGraph::kPushCell, m_parent ? m_parent->cellId(cell) : CValueGraph::kNoCell);
}

void CViewArea::pushConstant(CValueProgram& formula, double value) const
{
    formula.push(CValueGraph::kPushConstant, m_graph->addConstant(value));
}

// For settings that decide how this area sits among its siblings, since the parent builds those
// formulas. Does nothing for the root.
void CViewArea::arrangeParent()
{
    if (m_parent)
        m_graph->addAreaToArrange(m_parent);
}

// For settings that decide how this area arranges its own children.
void CViewArea::arrangeSelf()
{
    m_graph->addAreaToArrange(this);
}

// For changes that affect only the rectangles, so no formula is rebuilt.
void CViewArea::placeSelf()
{
    m_graph->addAreaToPlace(this);
}

// --- placement settings ---

void CViewArea::setAlignmentH(int32_t alignment)
{
    if (alignment == m_alignmentH)
        return;
    m_alignmentH = alignment;
    arrangeParent();
}

void CViewArea::setAlignmentV(int32_t alignment)
{
    if (alignment == m_alignmentV)
        return;
    m_alignmentV = alignment;
    arrangeParent();
}

void CViewArea::setInlineAlignmentH(int32_t alignment)
{
    m_inlineAlignmentH = alignment;
    arrangeSelf();
}

void CViewArea::setInlineAlignmentV(int32_t alignment)
{
    m_inlineAlignmentV = alignment;
    arrangeSelf();
}

void CViewArea::setInlineVertical(bool vertical)
{
    m_isInlineVertical = vertical;
    arrangeSelf();
}

void CViewArea::setNewInlineRow(bool newRow)
{
    m_isNewInlineRow = newRow;
    arrangeParent();
}

void CViewArea::setPlacement(int32_t kind)
{
    if (!m_parent)
        return;
    if (kind == kScrollerH || kind == kScrollerV || kind == kScrollerP) {
        // Children copy this flag only in their constructor, so one created before this call does
        // not receive it.
        m_isScrollBar = true;
        if (!m_parent->m_isScrollable) {
            CTrace::write(m_owner ? m_owner->handlerName() : CString(),
                          "Invalid placement %i, parent view does not support scrolling", int(kind));
            kind = kInline;
        }
    }
    m_placement = kind;
    arrangeParent();
}

// --- constants ---

void CViewArea::setCompactWidth(double value)
{
    // With the flag off, layOutChildren no longer builds a compact width from the children, which
    // would replace the constant set here.
    m_isAutoCompactWidth = false;
    // The order of the arguments matters: std::max returns its first argument when the second is
    // NaN, so NaN becomes 0 just as -5 does.
    setCell(kCompactWidth, std::max(0.0, value));
}

void CViewArea::setCompactHeight(double value)
{
    m_isAutoCompactHeight = false;
    setCell(kCompactHeight, std::max(0.0, value));
}

void CViewArea::setMinWidth(double value)
{
    setCell(kMinWidth, std::max(0.0, value));
}

void CViewArea::setMinHeight(double value)
{
    setCell(kMinHeight, std::max(0.0, value));
}

void CViewArea::setMaxWidth(double value)
{
    setCell(kMaxWidth, std::max(0.0, value));
}

void CViewArea::setMaxHeight(double value)
{
    setCell(kMaxHeight, std::max(0.0, value));
}

void CViewArea::setScrollerWidth(double value)
{
    // Only a scrollable area has this cell; for others the call has no effect.
    if (m_isScrollable)
        setCell(kScrollerWidth, value);
}

void CViewArea::setScrollerHeight(double value)
{
    if (m_isScrollable)
        setCell(kScrollerHeight, value);
}

// --- minimum and maximum formulas ---

void CViewArea::setRatioLimitFormula(const Axis& axis, int32_t cell, double fraction)
{
    // The outer borders come out of the share: with 800 available, a fraction of 0.5 and borders
    // of 10 and 20, the limit is 400 - 30 = 370.
    CValueProgram formula;
    pushCell(formula, axis.available);
    pushConstant(formula, clampAreaFraction(fraction));
    formula.push(CValueGraph::kMultiply);
    pushCell(formula, axis.outerFirst);
    formula.push(CValueGraph::kSubtract);
    pushCell(formula, axis.outerSecond);
    formula.push(CValueGraph::kSubtract);
    setCellFormula(cell, formula);
}

void CViewArea::setMaxWidthRatio(double fraction)
{
    setRatioLimitFormula(kWidthAxis, kMaxWidth, fraction);
}

void CViewArea::setMaxHeightRatio(double fraction)
{
    setRatioLimitFormula(kHeightAxis, kMaxHeight, fraction);
}

void CViewArea::setMinWidthRatio(double fraction)
{
    setRatioLimitFormula(kWidthAxis, kMinWidth, fraction);
}

void CViewArea::setMinHeightRatio(double fraction)
{
    setRatioLimitFormula(kHeightAxis, kMinHeight, fraction);
}

// The minimum becomes an equal share of the available size: 600 among 3 counted children with
// borders of 5 and 5 gives 200 - 10 = 190. The count is 0 when the parent has no visible inline or
// docked child, so a plain division would not do. A root gets an empty formula.
void CViewArea::setBalancedLimitFormula(const Axis& axis)
{
    CValueProgram formula;
    if (m_parent) {
        pushCell(formula, axis.available);
        pushParentCell(formula, kPlacedCount);
        pushCell(formula, axis.available);
        formula.push(CValueGraph::kSafeDivide);
        pushCell(formula, axis.outerFirst);
        formula.push(CValueGraph::kSubtract);
        pushCell(formula, axis.outerSecond);
        formula.push(CValueGraph::kSubtract);
    }
    setCellFormula(axis.min, formula);
}

void CViewArea::setMinWidthBalanced()
{
    setBalancedLimitFormula(kWidthAxis);
}

void CViewArea::setMinHeightBalanced()
{
    setBalancedLimitFormula(kHeightAxis);
}

// Makes the minimum the room the content needs: a compact size of 100, inner borders of 4 and 4
// and a scroller size of 12 give 120. Only scrollable areas have the scroller cell, hence the
// test.
void CViewArea::setCompactLimitFormula(const Axis& axis)
{
    CValueProgram formula;
    pushCell(formula, axis.compact);
    pushCell(formula, axis.innerFirst);
    formula.push(CValueGraph::kAdd);
    pushCell(formula, axis.innerSecond);
    formula.push(CValueGraph::kAdd);
    if (m_isScrollable) {
        pushCell(formula, axis.scroller);
        formula.push(CValueGraph::kAdd);
    }
    setCellFormula(axis.min, formula);
}

void CViewArea::setMinWidthCompact()
{
    setCompactLimitFormula(kWidthAxis);
}

void CViewArea::setMinHeightCompact()
{
    setCompactLimitFormula(kHeightAxis);
}

// --- size formulas ---

void CViewArea::setSizeFormula(const Axis& axis, int32_t kind, double argument)
{
    // Each case leaves exactly one value on the stack for the shared clamp below.
    CValueProgram formula;
    bool rounded = true;
    switch (kind) {
    case kBalanced:
        if (m_parent) {
            pushCell(formula, axis.available);
            pushParentCell(formula, kPlacedCount);
            pushCell(formula, axis.available);
            formula.push(CValueGraph::kSafeDivide);
            pushCell(formula, axis.outerFirst);
            formula.push(CValueGraph::kSubtract);
            pushCell(formula, axis.outerSecond);
            formula.push(CValueGraph::kSubtract);
        } else {
            // Starting from 0, the clamp lifts the root to its minimum, so a minimum of 300 gives
            // a size of 300.
            pushConstant(formula, 0.0);
        }
        break;
    case kCompact:
        pushCell(formula, axis.compact);
        pushCell(formula, axis.innerFirst);
        formula.push(CValueGraph::kAdd);
        pushCell(formula, axis.innerSecond);
        formula.push(CValueGraph::kAdd);
        if (m_isScrollable) {
            pushCell(formula, axis.scroller);
            formula.push(CValueGraph::kAdd);
        }
        break;
    case kFullCompact:
        // A root area has neither a parent compact size nor an available
        // size: it is sized like a balanced root, from 0 within its limits.
        if (!m_parent) {
            pushConstant(formula, 0.0);
            break;
        }
        // Takes the larger of the parent's compact size and the available room less outer borders.
        // With 500 against 400 - 20 = 380 the result is 500, and a scroller size of 12 makes it
        // 512.
        pushParentCell(formula, axis.compact);
        pushCell(formula, axis.available);
        pushCell(formula, axis.outerFirst);
        formula.push(CValueGraph::kSubtract);
        pushCell(formula, axis.outerSecond);
        formula.push(CValueGraph::kSubtract);
        formula.push(CValueGraph::kMax);
        if (m_isScrollable) {
            pushCell(formula, axis.scroller);
            formula.push(CValueGraph::kAdd);
        }
        break;
    case kFixed:
        // The limits still apply to a fixed size: 50 with a minimum of 80 ends as 80.
        pushConstant(formula, std::max(0.0, argument));
        break;
    case kPercent:
        pushCell(formula, axis.available);
        pushConstant(formula, clampAreaFraction(argument));
        formula.push(CValueGraph::kMultiply);
        pushCell(formula, axis.outerFirst);
        formula.push(CValueGraph::kSubtract);
        pushCell(formula, axis.outerSecond);
        formula.push(CValueGraph::kSubtract);
        // Half of 333 stays 166.5, so two such halves still add up to 333.
        rounded = false;
        break;
    default:
        // An unknown kind leaves the present formula and the recorded kind untouched.
        return;
    }
    // The clamp expects value, minimum, maximum in this order. Rounding follows it, so a
    // fractional limit is rounded too.
    pushCell(formula, axis.min);
    pushCell(formula, axis.max);
    formula.push(CValueGraph::kClamp);
    if (rounded)
        formula.push(CValueGraph::kRound);
    setCellFormula(axis.size, formula);
    (axis.size == kWidth ? m_widthKind : m_heightKind) = kind;
}

void CViewArea::setBalancedWidth()
{
    setSizeFormula(kWidthAxis, kBalanced, 0.0);
}

void CViewArea::setBalancedHeight()
{
    setSizeFormula(kHeightAxis, kBalanced, 0.0);
}

void CViewArea::setCompactSizedWidth()
{
    setSizeFormula(kWidthAxis, kCompact, 0.0);
}

void CViewArea::setCompactSizedHeight()
{
    setSizeFormula(kHeightAxis, kCompact, 0.0);
}

void CViewArea::setFullCompactWidth()
{
    setSizeFormula(kWidthAxis, kFullCompact, 0.0);
}

void CViewArea::setFullCompactHeight()
{
    setSizeFormula(kHeightAxis, kFullCompact, 0.0);
}

void CViewArea::setFixedWidth(double size)
{
    setSizeFormula(kWidthAxis, kFixed, size);
}

void CViewArea::setFixedHeight(double size)
{
    setSizeFormula(kHeightAxis, kFixed, size);
}

void CViewArea::setPercentWidth(double fraction)
{
    setSizeFormula(kWidthAxis, kPercent, fraction);
}

void CViewArea::setPercentHeight(double fraction)
{
    setSizeFormula(kHeightAxis, kPercent, fraction);
}

// --- spread, clipping, scrolling, visibility ---

void CViewArea::setSpreadBottom(double value)
{
    // Spreads are members, not cells, so no cell change announces them and the area must be queued
    // by hand.
    m_spreadBottom = CValueGraph::toCellValue(value);
    placeSelf();
}

void CViewArea::setSpreadLeft(double value)
{
    m_spreadLeft = CValueGraph::toCellValue(value);
    placeSelf();
}

void CViewArea::setSpreadRight(double value)
{
    m_spreadRight = CValueGraph::toCellValue(value);
    placeSelf();
}

void CViewArea::setSpreadTop(double value)
{
    m_spreadTop = CValueGraph::toCellValue(value);
    placeSelf();
}

void CViewArea::setUnclipLevel(int32_t level)
{
    m_unclipLevel = level;
    // The level is not held in a cell either, so the update is forced.
    m_isForceUpdate = true;
    placeSelf();
}

void CViewArea::setOffsetX(double value)
{
    if (m_isScrollable)
        setCell(kOffsetX, value);
}

void CViewArea::setOffsetY(double value)
{
    if (m_isScrollable)
        setCell(kOffsetY, value);
}

void CViewArea::setMinRatioX(double value)
{
    // Only stores the limit; the ratio cell keeps its value until setRatioX is called again. Set
    // the minimum first.
    m_minRatioX = limitMinRatio(value);
}

void CViewArea::setMinRatioY(double value)
{
    m_minRatioY = limitMinRatio(value);
}

void CViewArea::setRatioX(double value)
{
    if (m_isScrollable)
        setCell(kRatioX, std::max(m_minRatioX, value));
}

void CViewArea::setRatioY(double value)
{
    if (m_isScrollable)
        setCell(kRatioY, std::max(m_minRatioY, value));
}

void CViewArea::setVisible(bool visible)
{
    if (!m_parent)
        return;
    // Recorded even if nothing changes on screen: a child shown under a hidden parent appears once
    // the parent does.
    m_isVisibleSelf = visible;
    const bool effective = m_parent->m_isVisible && visible;
    if (effective == m_isVisible)
        return;
    // Must be set before the loop, because the children read it through their parent pointer.
    m_isVisible = effective;
    for (CViewArea* child : m_children)
        child->updateVisibility();
    // Hidden children drop out of the parent's rows and placed count, so the parent is laid out
    // again.
    arrangeParent();
}

// Carries a change down the tree and stops where the effective state stays the same. A child
// hidden by its own setting stays hidden when its parent reappears, and nothing below it is
// visited.
void CViewArea::updateVisibility()
{
    const bool effective = (!m_parent || m_parent->m_isVisible) && m_isVisibleSelf;
    if (effective == m_isVisible)
        return;
    m_isVisible = effective;
    for (CViewArea* child : m_children)
        child->updateVisibility();
    arrangeParent();
}

} // namespace zyn
