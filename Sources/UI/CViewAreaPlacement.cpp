// The formulas the layout pass installs for one parent: its placement box,
// the positions and offered space of docked, inline, overlay, window-overlay,
// match and scroller children, and the parent's automatic compact size.
// Formulas are written in the order of their ordinary notation: operands
// left to right, each operator after its two operands.
#include "UI/CViewArea.h"

#include "Core/LibraryStartup.h"
#include "UI/CValueGraph.h"

namespace zyn {

namespace {

using G = CValueGraph;

// The range test relies on the docked kinds being consecutive in the enumeration, from kFull to
// kRight; a kind inserted between them would be treated as docked too.
bool isDockedPlacement(int32_t kind)
{
    return kind >= CViewArea::kFull && kind <= CViewArea::kRight;
}

// Below 0.9 and above 1.1 the scale leaves fractional origins that would
// blur every child; the box origin is then rounded.
bool roundsBoxOrigin()
{
    // The scale is read when the formulas are written, not when they are evaluated, so a later
    // change of scale has no effect on this choice until the box is built again. Exactly 0.9 and
    // 1.1 do not round.
    const double scale = uiScale();
    return scale < 0.9 || scale > 1.1;
}

} // namespace

// Expects the given number of values to be on the program's stack already; the count goes on top
// of them and tells kMaxOfN how many to take. With 40, 70 and 55 pushed and entries 3, the result
// is 70.
void CViewArea::pushLargestOf(CValueProgram& program, int32_t entries) const
{
    pushConstant(program, entries);
    program.push(G::kMaxOfN);
}

// The slot is the room still free, while the available size passed in may be larger, because
// siblings can share one reference size. Call it before m_freeX to m_freeHeight are rewritten for
// the next child, since it reads them as they stand.
void CViewArea::setChildSlot(CViewArea* child, const CValueProgram& availableWidth,
                             const CValueProgram& availableHeight)
{
    child->setCellFormula(kSlotX, m_freeX);
    child->setCellFormula(kSlotY, m_freeY);
    child->setCellFormula(kSlotWidth, m_freeWidth);
    child->setCellFormula(kSlotHeight, m_freeHeight);
    child->setCellFormula(kAvailableWidth, availableWidth);
    child->setCellFormula(kAvailableHeight, availableHeight);
}

// Writes the four m_free formulas as postfix programs over this area's own cells. The docked and
// inline steps then narrow them child by child, so this has to run before them. The loop treats
// both axes alike, x with width first, then y with height.
void CViewArea::buildPlacementBox(bool withInnerBorders)
{
    m_freeX.clear();
    m_freeY.clear();
    m_freeWidth.clear();
    m_freeHeight.clear();
    const Axis* axes[2] = {&kWidthAxis, &kHeightAxis};
    CValueProgram* origins[2] = {&m_freeX, &m_freeY};
    CValueProgram* sizes[2] = {&m_freeWidth, &m_freeHeight};
    const int32_t originCells[2] = {kX, kY};
    const int32_t offsetCells[2] = {kOffsetX, kOffsetY};
    const int32_t ratioCells[2] = {kRatioX, kRatioY};
    for (int32_t i = 0; i < 2; ++i) {
        const Axis& axis = *axes[i];
        CValueProgram& origin = *origins[i];
        CValueProgram& size = *sizes[i];
        // The origin cell goes in first and stays at the bottom of the stack, so the final
        // subtraction in the scrollable case takes the scrolled distance away from it.
        pushCell(origin, originCells[i]);
        if (m_isScrollable) {
            // The content is (size - scroller) / ratio long and scrolled by
            // offset as a fraction of it.
            pushCell(origin, offsetCells[i]);
            // Traced with x 10, width 210, scroller 10, ratio 0.5 and offset 0.25: the viewport is
            // 200, the content 200 / 0.5 = 400, the scrolled distance 0.25 * 200 / 0.5 = 100, and
            // the origin 10 - 100 = -90.
            pushCell(origin, axis.size);
            pushCell(origin, axis.scroller);
            origin.push(G::kSubtract);
            origin.push(G::kMultiply);
            pushCell(origin, ratioCells[i]);
            origin.push(G::kDivide);
            origin.push(G::kSubtract);
            pushCell(size, axis.size);
            pushCell(size, axis.scroller);
            size.push(G::kSubtract);
            pushCell(size, ratioCells[i]);
            size.push(G::kDivide);
        } else {
            pushCell(size, axis.size);
        }
        // The origin moves by the leading border only, but the size loses both. Borders of 5 and 5
        // shift x by 5 and shorten the width by 10.
        if (withInnerBorders) {
            pushCell(origin, axis.innerFirst);
            origin.push(G::kAdd);
            pushCell(size, axis.innerFirst);
            size.push(G::kSubtract);
            pushCell(size, axis.innerSecond);
            size.push(G::kSubtract);
        }
    }
    // Only the origins are rounded; the sizes keep their fractions. The rounding comes last, so it
    // covers the scroll shift and the inner border as well.
    if (roundsBoxOrigin()) {
        m_freeX.push(G::kRound);
        m_freeY.push(G::kRound);
    }
}

// Unlinks the position, slot and available-size cells of the children, hidden ones included, and
// queues the children for placing.
void CViewArea::resetChildPositions()
{
    // The width and height cells are not in this list, so the call leaves their own links alone.
    static constexpr int32_t kPositionCells[] = {kX, kY, kSlotX, kSlotY, kSlotWidth, kSlotHeight, kAvailableWidth,
                                                 kAvailableHeight};
    for (CViewArea* child : m_children) {
        for (int32_t cell : kPositionCells)
            m_graph->unlinkCell(child->cellId(cell));
        m_graph->addAreaToPlace(child);
    }
}

// Docks the visible children in list order, each taking its strip from what the earlier ones left.
// The order therefore decides the layout: a left child after a top child starts below it, while a
// left child before it spans the full height.
void CViewArea::placeDockedChildren()
{
    // The reference size is what children are offered as available size. It is held for a run of
    // docked children with the same axis and the same size kinds, so they measure against the same
    // room. In a box 300 wide, two such left children, the first 100 wide without borders, are
    // both offered 300, though the second one's slot is only 200.
    CValueProgram referenceWidth = m_freeWidth;
    CValueProgram referenceHeight = m_freeHeight;
    int32_t groupAxis = -1, groupWidthKind = -1, groupHeightKind = -1;
    for (CViewArea* child : m_children) {
        const int32_t kind = child->m_placement;
        // A skipped child does not touch the group variables, so a hidden or inline child between
        // two docked ones does not split their group.
        if (!child->m_isVisible || !isDockedPlacement(kind))
            continue;
        const bool isLeft = kind == kLeft, isRight = kind == kRight;
        const bool isTop = kind == kTop, isBottom = kind == kBottom;
        // A full child refreshes the reference but not the group variables. A following child that
        // matches the group from before it thus measures against the box as it was at the full
        // child, which takes nothing from it.
        if (kind == kFull) {
            referenceWidth = m_freeWidth;
            referenceHeight = m_freeHeight;
        } else {
            // Axis 0 stands for children that use up height, axis 1 for those that use up width.
            const int32_t axis = isTop || isBottom ? 0 : 1;
            if (axis != groupAxis || child->m_widthKind != groupWidthKind || child->m_heightKind != groupHeightKind) {
                groupAxis = axis;
                groupWidthKind = child->m_widthKind;
                groupHeightKind = child->m_heightKind;
                referenceWidth = m_freeWidth;
                referenceHeight = m_freeHeight;
            }
        }
        // The slot cells must be set before the code below, which writes the remaining box in
        // terms of them.
        setChildSlot(child, referenceWidth, referenceHeight);

        // The child's outer size along one axis: size + outer borders.
        auto pushOuter = [child](CValueProgram& p, const Axis& axis) {
            child->pushCell(p, axis.size);
            child->pushCell(p, axis.outerFirst);
            p.push(G::kAdd);
            child->pushCell(p, axis.outerSecond);
            p.push(G::kAdd);
        };
        // What remains of the box: a left child takes its width from the
        // left, a top child its height from the top; a full child takes
        // nothing.
        m_freeX.clear();
        // The new box refers to this child's slot cells, which now hold the old box, instead of
        // extending the old formula. The programs so keep a fixed length however many children are
        // docked.
        child->pushCell(m_freeX, kSlotX);
        if (isLeft) {
            pushOuter(m_freeX, kWidthAxis);
            m_freeX.push(G::kAdd);
        }
        m_freeY.clear();
        child->pushCell(m_freeY, kSlotY);
        if (isTop) {
            pushOuter(m_freeY, kHeightAxis);
            m_freeY.push(G::kAdd);
        }
        m_freeWidth.clear();
        child->pushCell(m_freeWidth, kSlotWidth);
        // A right child shortens the width just as a left one does, but leaves the origin where it
        // is, because its strip lies at the far edge.
        if (isLeft || isRight) {
            pushOuter(m_freeWidth, kWidthAxis);
            m_freeWidth.push(G::kSubtract);
        }
        m_freeHeight.clear();
        child->pushCell(m_freeHeight, kSlotHeight);
        if (isTop || isBottom) {
            pushOuter(m_freeHeight, kHeightAxis);
            m_freeHeight.push(G::kSubtract);
        }

        // Position: R(slot + outer border + the slot's spare room, halved
        // when centred). Right and bottom children sit at the far edge.
        const bool acrossH = kind == kFull || isTop || isBottom;
        const bool acrossV = kind == kFull || isLeft || isRight;
        const int32_t alignments[2] = {child->m_alignmentH, child->m_alignmentV};
        const bool atFarEdge[2] = {isRight, isBottom};
        const bool across[2] = {acrossH, acrossV};
        const int32_t slotOrigins[2] = {kSlotX, kSlotY};
        const int32_t slotSizes[2] = {kSlotWidth, kSlotHeight};
        const int32_t positions[2] = {kX, kY};
        const Axis* axes[2] = {&kWidthAxis, &kHeightAxis};
        for (int32_t i = 0; i < 2; ++i) {
            CValueProgram position;
            child->pushCell(position, slotOrigins[i]);
            child->pushCell(position, axes[i]->outerFirst);
            position.push(G::kAdd);
            // A negative alignment keeps the child at the near edge, 0 centres it and a positive
            // one moves it to the far edge. With slot 0 to 200, size 50 and outer borders 5 and 5,
            // the spare room is 140, giving x = 5, 75 or 145.
            if ((across[i] && alignments[i] >= 0) || atFarEdge[i]) {
                child->pushCell(position, slotSizes[i]);
                pushOuter(position, *axes[i]);
                // For right and bottom children the outer size is rounded before it is subtracted.
                // An outer size of 50.4 in a slot of 200 counts as 50 and leaves 150 spare.
                if (atFarEdge[i])
                    position.push(G::kRound);
                position.push(G::kSubtract);
                if (across[i] && alignments[i] == 0)
                    position.push(G::kHalve);
                position.push(G::kAdd);
            }
            position.push(G::kRound);
            child->setCellFormula(positions[i], position);
        }
    }
}

// Moves the block of rows as a whole across the row direction by the room the rows leave free.
// Only the origin moves; the free size stays unchanged. Rows of 40 and 60 in a height of 300 leave
// 200, so a centred block starts 100 lower and one aligned to the far edge 200 lower.
void CViewArea::alignInlineRows()
{
    const bool columns = m_isInlineVertical;
    const int32_t alignment = columns ? m_inlineAlignmentH : m_inlineAlignmentV;
    if (alignment < 0)
        return;
    CValueProgram shift = columns ? m_freeWidth : m_freeHeight;
    for (const InlineRow& row : m_rows) {
        shift.push(G::kPushCell, row.crossCell);
        shift.push(G::kSubtract);
    }
    if (alignment == 0) {
        shift.push(G::kHalve);
        shift.push(G::kRound);
    }
    // The shift is complete by now, so appending it leaves origin and shift as the two operands of
    // the addition.
    CValueProgram& origin = columns ? m_freeX : m_freeY;
    origin.append(shift);
    origin.push(G::kAdd);
}

// Places the inline children row by row, using the index ranges and the length and thickness cells
// in m_rows. The ranges index m_children, so they must have been made for the child list in its
// present order. With no rows, the free box stays untouched.
void CViewArea::placeInlineChildren()
{
    if (m_rows.isEmpty())
        return;
    // This has to come before the first row copies the origin, or the alignment would miss that
    // row.
    alignInlineRows();
    const bool columns = m_isInlineVertical;
    // Taken once before the loop: children in later rows are offered the same available size as
    // those in the first, although their slots get smaller.
    const CValueProgram referenceWidth = m_freeWidth;
    const CValueProgram referenceHeight = m_freeHeight;
    for (const InlineRow& row : m_rows) {
        // The run start, moved by the inline alignment along the row.
        CValueProgram run = columns ? m_freeY : m_freeX;
        const int32_t alignment = columns ? m_inlineAlignmentV : m_inlineAlignmentH;
        // A row of length 120 in a free length of 300 leaves 180, so it starts 90 further on when
        // centred and 180 further on when aligned to the far edge. The start is not rounded here;
        // the child positions are.
        if (alignment >= 0) {
            run.append(columns ? m_freeHeight : m_freeWidth);
            run.push(G::kPushCell, row.mainCell);
            run.push(G::kSubtract);
            if (alignment == 0)
                run.push(G::kHalve);
            run.push(G::kAdd);
        }
        const Axis& main = columns ? kHeightAxis : kWidthAxis;
        const Axis& cross = columns ? kWidthAxis : kHeightAxis;
        const int32_t mainPosition = columns ? kY : kX;
        const int32_t crossPosition = columns ? kX : kY;
        CViewArea* lastPlaced = nullptr;
        // The range includes row.last and may span hidden or differently placed children, which
        // are skipped without using up length.
        for (int32_t i = row.first; i <= row.last; ++i) {
            CViewArea* child = m_children[i];
            if (!child->m_isVisible || child->m_placement != kInline)
                continue;
            setChildSlot(child, referenceWidth, referenceHeight);

            CValueProgram along = run;
            child->pushCell(along, main.outerFirst);
            along.push(G::kAdd);
            along.push(G::kRound);
            child->setCellFormula(mainPosition, along);

            // Across the row: aligned within the row's cross size.
            CValueProgram acrossRow = columns ? m_freeX : m_freeY;
            child->pushCell(acrossRow, cross.outerFirst);
            acrossRow.push(G::kAdd);
            // This alignment is the child's own and works within the row's thickness, unlike the
            // parent's alignment above. In a row 40 thick, a child of 20 with borders 2 and 2 has
            // 16 spare; centred, it sits 2 + 8 = 10 below the row's origin.
            const int32_t alignment = columns ? child->m_alignmentH : child->m_alignmentV;
            if (alignment >= 0) {
                acrossRow.push(G::kPushCell, row.crossCell);
                child->pushCell(acrossRow, cross.size);
                child->pushCell(acrossRow, cross.outerFirst);
                acrossRow.push(G::kAdd);
                child->pushCell(acrossRow, cross.outerSecond);
                acrossRow.push(G::kAdd);
                acrossRow.push(G::kSubtract);
                if (alignment == 0)
                    acrossRow.push(G::kHalve);
                acrossRow.push(G::kAdd);
            }
            acrossRow.push(G::kRound);
            child->setCellFormula(crossPosition, acrossRow);

            // The next child starts from this one's position cell, which already contains the
            // leading border and the rounding, so only size and trailing border are added. A child
            // at 10 with size 50 and trailing border 4 makes the run continue at 64.
            run.clear();
            child->pushCell(run, mainPosition);
            child->pushCell(run, main.size);
            run.push(G::kAdd);
            child->pushCell(run, main.outerSecond);
            run.push(G::kAdd);
            lastPlaced = child;
        }
        // Without a placed child there are no slot cells to build on, so such a row leaves the
        // free box as it was.
        if (!lastPlaced)
            continue;
        // The next row starts below (beside) this one.
        CValueProgram& origin = columns ? m_freeX : m_freeY;
        CValueProgram& size = columns ? m_freeWidth : m_freeHeight;
        origin.clear();
        // Any child placed in this row would serve, since they received the same slot; it still
        // holds the row's own origin and remaining size. Reading it from there keeps the formulas
        // short for any number of rows.
        lastPlaced->pushCell(origin, columns ? kSlotX : kSlotY);
        origin.push(G::kPushCell, row.crossCell);
        origin.push(G::kAdd);
        size.clear();
        lastPlaced->pushCell(size, columns ? kSlotWidth : kSlotHeight);
        size.push(G::kPushCell, row.crossCell);
        size.push(G::kSubtract);
    }
}

// Handles the children that use up no room: m_freeX to m_freeHeight are read but never changed, so
// these children may overlap one another and the docked or inline ones. Docked and inline kinds
// fall through to the default case.
void CViewArea::placeOverlayChildren()
{
    for (CViewArea* child : m_children) {
        if (!child->m_isVisible)
            continue;
        const int32_t kind = child->m_placement;
        CValueProgram slotX, slotY, slotWidth, slotHeight;
        // Reads the four slot programs by reference, so they must be filled before the call. The
        // available size equals the slot here; there is no shared reference as with docked
        // children.
        auto installSlots = [&]() {
            child->setCellFormula(kSlotX, slotX);
            child->setCellFormula(kSlotY, slotY);
            child->setCellFormula(kSlotWidth, slotWidth);
            child->setCellFormula(kSlotHeight, slotHeight);
            child->setCellFormula(kAvailableWidth, slotWidth);
            child->setCellFormula(kAvailableHeight, slotHeight);
        };
        // slot + the child's leading outer border.
        auto placeInSlot = [child]() {
            const int32_t cells[2][3] = {{kX, kSlotX, kOuterLeft}, {kY, kSlotY, kOuterTop}};
            for (const auto& [position, slot, border] : cells) {
                CValueProgram p;
                child->pushCell(p, slot);
                child->pushCell(p, border);
                p.push(G::kAdd);
                child->setCellFormula(position, p);
            }
        };
        // slot + slot size - size: the far edge of the slot.
        auto atFarEdge = [child](int32_t position, int32_t slot, int32_t slotSize, int32_t size) {
            // Outer borders are not part of this sum, and the result is not rounded. A bar 10 high
            // in a slot of 100 starting at 0 lands at 90.
            CValueProgram p;
            child->pushCell(p, slot);
            child->pushCell(p, slotSize);
            p.push(G::kAdd);
            child->pushCell(p, size);
            p.push(G::kSubtract);
            child->setCellFormula(position, p);
        };
        auto atSlot = [child](int32_t position, int32_t slot) {
            CValueProgram p;
            child->pushCell(p, slot);
            child->setCellFormula(position, p);
        };
        switch (kind) {
        case kOverlay:
            // An overlay gets the free box as it stands at the time of the call, so what earlier
            // steps have taken from it is excluded.
            slotX = m_freeX;
            slotY = m_freeY;
            slotWidth = m_freeWidth;
            slotHeight = m_freeHeight;
            installSlots();
            placeInSlot();
            break;
        case kWindowOverlay:
        case kMatch:
            // The slot comes from the root's cells instead of this parent's box, so neither the
            // parent's position nor its scrolling enters into it.
            m_root->pushCell(slotX, kX);
            m_root->pushCell(slotY, kY);
            m_root->pushCell(slotWidth, kWidth);
            m_root->pushCell(slotHeight, kHeight);
            installSlots();
            if (kind == kWindowOverlay) {
                placeInSlot();
            } else if (CViewArea* target = child->m_matchedArea) {
                // Links position and size to the target's cells, so the child follows the target
                // without a border or rounding of its own. This replaces the child's width and
                // height formulas too.
                for (int32_t cell : {kX, kY, kWidth, kHeight}) {
                    CValueProgram p;
                    target->pushCell(p, cell);
                    child->setCellFormula(cell, p);
                }
            }
            break;
        case kScrollerH:
        case kScrollerV:
        case kScrollerP:
            // The whole box of this area, less the other bar's room.
            pushCell(slotX, kX);
            pushCell(slotY, kY);
            pushCell(slotWidth, kWidth);
            // The scroller width is the room of the vertical bar, so it shortens the horizontal
            // one. In a box of 200 by 100 with both bars 10 thick, the horizontal bar has a slot
            // 190 wide and sits at y 90. The kScrollerP child loses nothing and goes to the far
            // corner.
            if (kind == kScrollerH) {
                pushCell(slotWidth, kScrollerWidth);
                slotWidth.push(G::kSubtract);
            }
            pushCell(slotHeight, kHeight);
            if (kind == kScrollerV) {
                pushCell(slotHeight, kScrollerHeight);
                slotHeight.push(G::kSubtract);
            }
            installSlots();
            if (kind == kScrollerH)
                atSlot(kX, kSlotX);
            else
                atFarEdge(kX, kSlotX, kSlotWidth, kWidth);
            if (kind == kScrollerV)
                atSlot(kY, kSlotY);
            else
                atFarEdge(kY, kSlotY, kSlotHeight, kHeight);
            break;
        default:
            break;
        }
    }
}

// Leaves one value on the stack in either case: the longest row, or 0 without rows, so the caller
// can go on adding to it. The result tells whether there were rows.
bool CViewArea::pushMaxRowLength(CValueProgram& program) const
{
    program.clear();
    if (m_rows.isEmpty()) {
        pushConstant(program, 0.0);
        return false;
    }
    // Unfolded, the row lengths are stacked up and compared at once. Above kMaxStackedEntries, a
    // kMax after each further row keeps a single running maximum, so the stack depth no longer
    // grows with the number of rows.
    const bool folded = m_rows.count() > kMaxStackedEntries;
    for (int32_t i = 0; i < m_rows.count(); ++i) {
        program.push(G::kPushCell, m_rows[i].mainCell);
        if (folded && i > 0)
            program.push(G::kMax);
    }
    if (!folded)
        pushLargestOf(program, m_rows.count());
    return true;
}

// Same contract as pushMaxRowLength, but sums the rows. Adding after each row keeps at most two
// values on the stack, so no folding is needed.
bool CViewArea::pushTotalRowThickness(CValueProgram& program) const
{
    program.clear();
    if (m_rows.isEmpty()) {
        pushConstant(program, 0.0);
        return false;
    }
    for (int32_t i = 0; i < m_rows.count(); ++i) {
        program.push(G::kPushCell, m_rows[i].crossCell);
        if (i > 0)
            program.push(G::kAdd);
    }
    return true;
}

// The content size along one axis: the rows, plus the children docked
// across that axis side by side, or the widest (tallest) of the children
// docked along it, whichever is larger.
void CViewArea::buildCompactSize(bool horizontal)
{
    const int32_t compactCell = horizontal ? kCompactWidth : kCompactHeight;
    if (m_children.isEmpty()) {
        setCell(compactCell, 0.0);
        return;
    }
    const Axis& axis = horizontal ? kWidthAxis : kHeightAxis;
    CValueProgram program;
    // Horizontal rows contribute their longest length to the width and their summed thickness to
    // the height; with vertical inline flow it is the other way round.
    const bool rowsAlong = horizontal != m_isInlineVertical;
    const bool hasRows = rowsAlong ? pushMaxRowLength(program) : pushTotalRowThickness(program);

    // Without rows, the last docked child fills the place the rows would have had, so it joins the
    // side-by-side sum whatever its side. A left child of 50 followed by a top child of 80 needs
    // 50 + 80 = 130, because the top child lies beside the left one.
    const CViewArea* lastDocked = nullptr;
    if (!hasRows)
        for (const CViewArea* child : m_children)
            if (child->m_isVisible && isDockedPlacement(child->m_placement))
                lastDocked = child;

    auto kindOf = [horizontal](const CViewArea* child) {
        return horizontal ? child->m_widthKind : child->m_heightKind;
    };
    // The child's size (its content size with inner borders when it is
    // full-compact) and outer borders.
    auto pushTerm = [&axis, &kindOf](CValueProgram& p, const CViewArea* child) {
        // The compact cell holds the content size alone, as this method computes it, so the inner
        // borders have to be added here.
        if (kindOf(child) == kFullCompact) {
            child->pushCell(p, axis.compact);
            child->pushCell(p, axis.innerFirst);
            p.push(G::kAdd);
            child->pushCell(p, axis.innerSecond);
            p.push(G::kAdd);
        } else {
            child->pushCell(p, axis.size);
        }
    };
    // Adds to whatever is on top of the stack: the running total in the first loop below, the
    // child's separate entry in the second.
    auto pushOuterBorders = [&axis](CValueProgram& p, const CViewArea* child) {
        child->pushCell(p, axis.outerFirst);
        p.push(G::kAdd);
        child->pushCell(p, axis.outerSecond);
        p.push(G::kAdd);
    };
    const int32_t sideBySide[2] = {horizontal ? kLeft : kTop, horizontal ? kRight : kBottom};
    const int32_t stacked[2] = {horizontal ? kTop : kLeft, horizontal ? kBottom : kRight};
    for (const CViewArea* child : m_children) {
        if (!child->m_isVisible)
            continue;
        const int32_t kind = child->m_placement;
        // One condition covers the cases, so a last docked child that is also side by side is
        // added only once.
        if (kind == sideBySide[0] || kind == sideBySide[1] || kind == kFull || child == lastDocked) {
            pushTerm(program, child);
            program.push(G::kAdd);
            pushOuterBorders(program, child);
        }
    }
    // Children whose size kind on this axis is kBalanced or kPercent are left out of the maximum,
    // though the sum above does not filter them.
    auto isStackedEntry = [&](const CViewArea* child) {
        const int32_t kind = child->m_placement;
        return child->m_isVisible && (kind == stacked[0] || kind == stacked[1]) && kindOf(child) != kBalanced
               && kindOf(child) != kPercent;
    };
    int32_t entries = 0;
    for (const CViewArea* child : m_children)
        if (isStackedEntry(child))
            ++entries;
    // The extra entry is the side-by-side sum already on the stack. With a sum of 130 and entries
    // of 90 and 150, three values are compared and the result is 150; without entries the sum
    // itself is the result.
    const bool folded = entries + 1 > kMaxStackedEntries;
    for (const CViewArea* child : m_children) {
        if (!isStackedEntry(child))
            continue;
        pushTerm(program, child);
        pushOuterBorders(program, child);
        if (folded)
            program.push(G::kMax);
    }
    if (!folded)
        pushLargestOf(program, entries + 1);
    setCellFormula(compactCell, program);
}

} // namespace zyn
