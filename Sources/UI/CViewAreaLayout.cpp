// The layout pass of CViewArea: its rounds over the graph's work lists, the
// lay-out of one parent and the inline rows of its children.
#include "UI/CViewArea.h"

#include "Core/CError.h"
#include "Core/CTrace.h"
#include "UI/CValueGraph.h"
#include "UI/CViewAreaUpdateHandler.h"

namespace zyn {

namespace {

bool isCountedPlacement(int32_t kind)
{
    return kind >= CViewArea::kInline && kind <= CViewArea::kRight;
}

} // namespace

CError* CViewArea::updateLayout()
{
    if (CError* error = runLayoutPass())
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

// Each round lays out, places and updates. A round repeats while placing
// made owners queue more areas to place, and always after owners were asked
// to measure their content, so that what they changed is laid out in the
// same call.
CError* CViewArea::runLayoutPass()
{
    for (int32_t round = 0; round < kMaxLayoutRounds; ++round) {
        if (CValueGraph::AreaList* areas = m_graph->takeList(CValueGraph::kToArrange)) {
            // Read by index: an area destroyed meanwhile leaves a null entry.
            for (int32_t i = 0; i < areas->count(); ++i)
                if (CViewArea* area = (*areas)[i])
                    area->layOutChildren();
            m_graph->releaseList(areas);
        }

        if (CValueGraph::AreaList* areas = m_graph->takeList(CValueGraph::kChanged)) {
            CError* error = placeListedAreas(*areas);
            m_graph->releaseList(areas);
            if (error)
                return CError::add(error, ZYN_HERE);
            const CValueGraph::AreaList* fresh = m_graph->list(CValueGraph::kChanged);
            if (fresh && !fresh->isEmpty())
                continue;
        }

        CValueGraph::AreaList* areas = m_graph->takeList(CValueGraph::kToUpdate);
        if (!areas || areas->isEmpty()) {
            m_graph->releaseList(areas);
            return nullptr;
        }
        CError* error = nullptr;
        for (int32_t i = 0; i < areas->count() && !error; ++i)
            if (CViewArea* area = (*areas)[i]; area && area->m_owner)
                error = area->m_owner->updateCompactSize();
        m_graph->releaseList(areas);
        if (error)
            return CError::add(error, ZYN_HERE);
    }
    CTrace::write(m_root && m_root->m_owner ? m_root->m_owner->handlerName() : CString(),
                  "Layout pass stopped after %i rounds", int(kMaxLayoutRounds));
    return nullptr;
}

CError* CViewArea::placeListedAreas(CArray<CViewArea*>& areas)
{
    for (CViewArea* area : areas)
        if (area)
            area->m_isPlacePending = true;
    CError* error = nullptr;
    int32_t i = 0;
    for (; i < areas.count() && !error; ++i) {
        CViewArea* area = areas[i];
        if (area && area->m_isPlacePending)
            error = updateAreaRects(area);
    }
    if (!error)
        return nullptr;
    // The pass ends here. The area whose owner failed keeps the rectangles
    // stored before the call; those not reached yet wait for the next pass
    // instead of keeping a marker that no pass would ever clear.
    CViewArea* failed = areas[i - 1];
    for (CViewArea* area : areas) {
        if (!area || !area->m_isPlacePending)
            continue;
        area->m_isPlacePending = false;
        if (area != failed && area->m_isVisible)
            m_graph->addAreaToPlace(area);
    }
    return error;
}

void CViewArea::layOutChildren()
{
    releaseRows();
    buildInlineRows();
    if (m_isAutoCompactWidth)
        buildCompactSize(true);
    if (m_isAutoCompactHeight)
        buildCompactSize(false);
    int32_t placed = 0;
    for (const CViewArea* child : m_children)
        if (child->m_isVisible && isCountedPlacement(child->m_placement))
            ++placed;
    setCell(kPlacedCount, placed);
    buildPlacementBox(true);
    resetChildPositions();
    placeDockedChildren();
    placeInlineChildren();
    buildPlacementBox(false);
    placeOverlayChildren();
}

void CViewArea::buildInlineRows()
{
    int32_t first = -1, last = -1;
    bool breakPending = true;
    for (int32_t i = 0; i < m_children.count(); ++i) {
        const CViewArea* child = m_children[i];
        if (child->m_placement != kInline)
            continue;
        // A hidden child still breaks the row it would have started.
        if (child->m_isNewInlineRow)
            breakPending = true;
        if (!child->m_isVisible)
            continue;
        if (breakPending) {
            breakPending = false;
            if (last != -1)
                addInlineRow(first, last);
            first = last = i;
        } else {
            last = i;
        }
    }
    if (last != -1)
        addInlineRow(first, last);
}

void CViewArea::addInlineRow(int32_t first, int32_t last)
{
    const Axis& main = m_isInlineVertical ? kHeightAxis : kWidthAxis;
    const Axis& cross = m_isInlineVertical ? kWidthAxis : kHeightAxis;
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i)
        if (m_children[i]->m_isVisible && m_children[i]->m_placement == kInline)
            ++count;
    // A row too long for the graph's stack folds its cross sizes pairwise;
    // the largest stays the same.
    const bool folded = count > kMaxStackedEntries;
    CValueProgram mainSum;
    CValueProgram crossMax;
    int32_t n = 0;
    for (int32_t i = first; i <= last; ++i) {
        const CViewArea* child = m_children[i];
        if (!child->m_isVisible || child->m_placement != kInline)
            continue;
        child->pushCell(mainSum, main.size);
        if (n > 0)
            mainSum.push(CValueGraph::kAdd);
        child->pushCell(mainSum, main.outerFirst);
        mainSum.push(CValueGraph::kAdd);
        child->pushCell(mainSum, main.outerSecond);
        mainSum.push(CValueGraph::kAdd);

        child->pushCell(crossMax, cross.size);
        child->pushCell(crossMax, cross.outerFirst);
        crossMax.push(CValueGraph::kAdd);
        child->pushCell(crossMax, cross.outerSecond);
        crossMax.push(CValueGraph::kAdd);
        if (folded && n > 0)
            crossMax.push(CValueGraph::kMax);
        ++n;
    }
    if (!folded)
        pushLargestOf(crossMax, n);

    InlineRow row{first, last, CValueGraph::kNoCell, CValueGraph::kNoCell, nullptr, nullptr};
    row.mainCell = m_graph->allocCell(this, row.mainValue);
    row.crossCell = m_graph->allocCell(this, row.crossValue);
    if (row.mainCell == CValueGraph::kNoCell || row.crossCell == CValueGraph::kNoCell) {
        m_graph->freeCell(row.mainCell);
        m_graph->freeCell(row.crossCell);
        CTrace::write(m_owner ? m_owner->handlerName() : CString(), "No layout cells left for an inline row");
        return;
    }
    m_rows.add(row);
    (void)m_graph->setFormula(row.mainCell, mainSum);
    (void)m_graph->setFormula(row.crossCell, crossMax);
}

} // namespace zyn
