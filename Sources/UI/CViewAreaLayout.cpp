// Provisional layout pass of CViewArea. It places every child of a re-laid-out
// parent over the parent's content box (over the window for "window-overlay",
// onto the matched area for "match"), aligned by "alignment-h" and
// "alignment-v", filling the box where no width or height was given, and
// clips each area by its parent's content box and clip. Inline rows, docking,
// compact sizes, unclip levels and scroll bars come with the full pass, which
// replaces this file.
#include "UI/CViewArea.h"

#include "Core/CError.h"
#include "Core/CTrace.h"
#include "UI/CValueGraph.h"
#include "UI/CViewAreaUpdateHandler.h"

namespace zyn {

namespace {

// Rounds of arrange, place and update before the pass gives up.
constexpr int32_t kMaxRounds = 64;

void intersect(CViewRect& c, const CViewRect& r)
{
    auto within = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const double left = within(c.x, r.x, r.x + r.width);
    const double top = within(c.y, r.y, r.y + r.height);
    const double right = within(c.x + c.width, r.x, r.x + r.width);
    const double bottom = within(c.y + c.height, r.y, r.y + r.height);
    c = CViewRect{left, top, right - left, bottom - top};
}

void clipBy(CViewRect& c, const CViewRect& r)
{
    if (c.isEmpty())
        return;
    if (r.isEmpty())
        c = CViewRect{};
    else
        intersect(c, r);
}

} // namespace

CError* CViewArea::updateLayout()
{
    if (CError* error = runLayoutPass(0))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CViewArea::runLayoutPass(int32_t /*round*/)
{
    for (int32_t round = 0; round < kMaxRounds; ++round) {
        if (CValueGraph::AreaList* arrange = m_graph->takeList(CValueGraph::kToArrange)) {
            for (CViewArea* area : *arrange)
                if (area)
                    area->arrangeChildren();
            m_graph->releaseList(arrange);
        }
        if (CValueGraph::AreaList* changed = m_graph->takeList(CValueGraph::kChanged)) {
            for (CViewArea* area : *changed)
                if (area)
                    area->m_isPlacePending = true;
            CError* error = nullptr;
            for (CViewArea* area : *changed) {
                if (!area || !area->m_isPlacePending)
                    continue;
                if ((error = placeArea(area)))
                    break;
            }
            if (error) {
                // An aborted pass leaves no area waiting for a marker nobody
                // clears: they are queued again for the next pass.
                for (CViewArea* area : *changed) {
                    if (area && area->m_isPlacePending) {
                        area->m_isPlacePending = false;
                        m_graph->addAreaToPlace(area);
                    }
                }
                m_graph->releaseList(changed);
                return CError::add(error, ZYN_HERE);
            }
            m_graph->releaseList(changed);
            const CValueGraph::AreaList* fresh = m_graph->list(CValueGraph::kChanged);
            if (fresh && !fresh->isEmpty())
                continue;
        }
        CValueGraph::AreaList* update = m_graph->takeList(CValueGraph::kToUpdate);
        if (!update)
            return nullptr;
        CError* error = nullptr;
        for (CViewArea* area : *update) {
            if (area && area->m_owner && (error = area->m_owner->updateCompactSize()))
                break;
        }
        m_graph->releaseList(update);
        if (error)
            return CError::add(error, ZYN_HERE);
    }
    CTrace::write(m_owner ? m_owner->handlerName() : CString(), "Layout pass stopped after %i rounds",
                  int(kMaxRounds));
    return nullptr;
}

void CViewArea::arrangeChildren()
{
    int32_t placed = 0;
    for (CViewArea* child : m_children)
        if (child->m_isVisible && child->m_placement >= kInline && child->m_placement <= kRight)
            ++placed;
    setCell(kPlacedCount, placed);

    for (CViewArea* child : m_children) {
        m_graph->addAreaToPlace(child);
        if (child->m_placement == kUnplaced)
            continue;
        if (child->m_placement == kMatch) {
            if (CViewArea* matched = child->m_matchedArea) {
                for (int32_t cell : {kX, kY, kWidth, kHeight}) {
                    CValueProgram formula;
                    formula.push(CValueGraph::kPushCell, matched->cellId(cell));
                    child->setCellFormula(cell, formula);
                }
            }
            continue;
        }
        // The box the child is placed in: this area's content box, or the
        // whole window.
        const CViewArea* box = child->m_placement == kWindowOverlay ? m_root : this;
        const bool inner = box == this;
        for (const Axis* axis : {&kWidthAxis, &kHeightAxis}) {
            const bool horizontal = axis == &kWidthAxis;
            const int32_t origin = horizontal ? kX : kY;
            CValueProgram available;
            available.push(CValueGraph::kPushCell, box->cellId(axis->size));
            if (inner) {
                available.push(CValueGraph::kPushCell, box->cellId(axis->innerFirst));
                available.push(CValueGraph::kSubtract);
                available.push(CValueGraph::kPushCell, box->cellId(axis->innerSecond));
                available.push(CValueGraph::kSubtract);
            }
            child->setCellFormula(axis->available, available);

            if ((horizontal ? child->m_widthKind : child->m_heightKind) == kSizeNone) {
                CValueProgram fill;
                child->pushCell(fill, axis->available);
                child->pushCell(fill, axis->outerFirst);
                fill.push(CValueGraph::kSubtract);
                child->pushCell(fill, axis->outerSecond);
                fill.push(CValueGraph::kSubtract);
                child->setCellFormula(axis->size, fill);
            }

            const int32_t alignment = horizontal ? child->m_alignmentH : child->m_alignmentV;
            CValueProgram position;
            position.push(CValueGraph::kPushCell, box->cellId(origin));
            if (inner) {
                position.push(CValueGraph::kPushCell, box->cellId(axis->innerFirst));
                position.push(CValueGraph::kAdd);
            }
            child->pushCell(position, axis->outerFirst);
            position.push(CValueGraph::kAdd);
            child->pushCell(position, axis->available);
            child->pushCell(position, axis->outerFirst);
            position.push(CValueGraph::kSubtract);
            child->pushCell(position, axis->outerSecond);
            position.push(CValueGraph::kSubtract);
            child->pushCell(position, axis->size);
            position.push(CValueGraph::kSubtract);
            child->pushConstant(position, 0.5 * (alignment + 1));
            position.push(CValueGraph::kMultiply);
            position.push(CValueGraph::kRound);
            position.push(CValueGraph::kAdd);
            child->setCellFormula(origin, position);
        }
    }
}

CError* CViewArea::placeArea(CViewArea* area)
{
    area->m_isPlacePending = false;
    if (!area->m_isVisible) {
        area->m_totalRect = CViewRect{};
        if (area->m_owner)
            if (CError* error = area->m_owner->handleViewAreaUpdate(CViewRect{}, CViewRect{}))
                return CError::add(error, ZYN_HERE);
        return nullptr;
    }
    CViewArea* parent = area->m_parent;
    if (parent && parent->m_isPlacePending)
        if (CError* error = placeArea(parent))
            return CError::add(error, ZYN_HERE);

    const double x = area->value(kX), y = area->value(kY), w = area->value(kWidth), h = area->value(kHeight);
    CViewRect clip{x, y, w, h};
    CViewRect total = clip;
    if (area->m_isScrollable) {
        clip.width = w - area->value(kScrollerWidth);
        clip.height = h - area->value(kScrollerHeight);
        const double ratioX = area->value(kRatioX), ratioY = area->value(kRatioY);
        total = CViewRect{x - area->value(kOffsetX) * clip.width / ratioX,
                          y - area->value(kOffsetY) * clip.height / ratioY, clip.width / ratioX,
                          clip.height / ratioY};
    }
    for (CViewRect* r : {&clip, &total}) {
        if (r->isEmpty())
            continue;
        r->x -= area->m_spreadLeft;
        r->y -= area->m_spreadTop;
        r->width += double(area->m_spreadLeft) + area->m_spreadRight;
        r->height += double(area->m_spreadTop) + area->m_spreadBottom;
    }
    if (area->m_placement == kWindowOverlay && area->m_root != area) {
        clipBy(clip, area->m_root->m_clipRect);
    } else if (parent) {
        if (!parent->m_isVisible) {
            clip = CViewRect{};
        } else if (area->m_isScrollBar && parent->m_isScrollable) {
            CViewRect widened = parent->m_clipRect;
            widened.width += parent->value(kScrollerWidth);
            widened.height += parent->value(kScrollerHeight);
            clipBy(clip, widened);
        } else {
            CViewRect content = parent->m_totalRect;
            if (area->m_placement != kOverlay) {
                content.x += parent->value(kInnerLeft);
                content.y += parent->value(kInnerTop);
                content.width -= double(parent->value(kInnerLeft)) + parent->value(kInnerRight);
                content.height -= double(parent->value(kInnerTop)) + parent->value(kInnerBottom);
            }
            clipBy(clip, content);
            clipBy(clip, parent->m_clipRect);
        }
    }

    if (!clip.isSameAs(area->m_clipRect) || !total.isSameAs(area->m_totalRect) || area->m_isForceUpdate) {
        area->m_clipRect = clip;
        area->m_totalRect = total;
        area->m_isForceUpdate = false;
        if (area->m_owner)
            if (CError* error = area->m_owner->handleViewAreaUpdate(total, clip))
                return CError::add(error, ZYN_HERE);
        m_graph->addAreaToRepaint(area);
    }
    return nullptr;
}

} // namespace zyn
