// The rectangles of an area: its total rectangle (the whole box, or the
// scrolled content of a scrollable area, spread included) and its clip
// rectangle (what its ancestors leave visible, as its unclip level says),
// delivered to the owner when either changed.
#include "UI/CViewArea.h"

#include "Core/CError.h"
#include "UI/CValueGraph.h"
#include "UI/CViewAreaUpdateHandler.h"

namespace zyn {

namespace {

// Each edge of c held inside r's range; disjoint rectangles give a
// rectangle of width or height 0 on r's edge.
void intersectAreaRect(CViewRect& c, const CViewRect& r)
{
    auto within = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const double left = within(c.x, r.x, r.x + r.width);
    const double top = within(c.y, r.y, r.y + r.height);
    const double right = within(c.x + c.width, r.x, r.x + r.width);
    const double bottom = within(c.y + c.height, r.y, r.y + r.height);
    c = CViewRect{left, top, right - left, bottom - top};
}

// c limited to r, nothing at all when r is empty; an empty c stays as it is.
void limitAreaRect(CViewRect& c, const CViewRect& r)
{
    if (c.isEmpty())
        return;
    if (r.isEmpty())
        c = CViewRect{};
    else
        intersectAreaRect(c, r);
}

void spreadAreaRect(CViewRect& r, float left, float top, float right, float bottom)
{
    if (r.isEmpty())
        return;
    r.x -= left;
    r.y -= top;
    r.width += double(left) + right;
    r.height += double(top) + bottom;
}

} // namespace

void CViewArea::clipByRoot(CViewRect& clip) const
{
    limitAreaRect(clip, m_root->m_clipRect);
}

// One ancestor step: the parent's content box (its whole total rectangle for
// an overlay), then the parent's clip. A scroll bar inside a scrollable
// parent is clipped by the parent's viewport widened by the bars instead.
void CViewArea::clipByParent(const CViewArea* area, const CViewArea* parent, CViewRect& clip) const
{
    CViewRect parentClip = parent->m_clipRect;
    if (!area->m_isScrollBar || !parent->m_isScrollable) {
        if (clip.isEmpty())
            return;
        CViewRect content = parent->m_totalRect;
        if (area->m_placement != kOverlay) {
            const double left = parent->value(kInnerLeft), top = parent->value(kInnerTop);
            content.x += left;
            content.y += top;
            content.width -= left + parent->value(kInnerRight);
            content.height -= top + parent->value(kInnerBottom);
        }
        limitAreaRect(clip, content);
    } else {
        parentClip.width += parent->value(kScrollerWidth);
        parentClip.height += parent->value(kScrollerHeight);
    }
    limitAreaRect(clip, parentClip);
}

// A parent still waiting in this pass is placed before its child reads its
// rectangles; the child's walk then starts again with them. (A hidden parent
// keeps its marker, and has no visible child to walk through it.)
CError* CViewArea::placeParentFirst(CViewArea* parent, bool& retry)
{
    if (!parent->m_isPlacePending || !parent->m_isVisible)
        return nullptr;
    retry = true;
    if (CError* error = updateAreaRects(parent))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CViewArea::clipByAncestors(CViewArea* area, CViewRect& clip, int32_t level, bool& retry)
{
    // Levels below 1 all mean "clipped", so the count stops there.
    for (CViewArea* b = area; b; b = b->m_parent, level = level < 1 ? 0 : level - 1) {
        if (b->m_placement == kWindowOverlay) {
            clipByRoot(clip);
            return nullptr;
        }
        CViewArea* parent = b->m_parent;
        if (!parent)
            return nullptr;
        if (CError* error = placeParentFirst(parent, retry))
            return CError::add(error, ZYN_HERE);
        if (!parent->m_isVisible) {
            if (level < 1)
                clip = CViewRect{};
            return nullptr;
        }
        if (level < 1)
            clipByParent(b, parent, clip);
    }
    return nullptr;
}

CError* CViewArea::clipByScrollingAncestors(CViewArea* area, CViewRect& clip, bool& retry)
{
    for (CViewArea* b = area; b; b = b->m_parent) {
        if (b->m_placement == kWindowOverlay) {
            clipByRoot(clip);
            return nullptr;
        }
        CViewArea* parent = b->m_parent;
        if (!parent)
            return nullptr;
        if (CError* error = placeParentFirst(parent, retry))
            return CError::add(error, ZYN_HERE);
        if (!parent->m_isVisible)
            return nullptr;
        if (parent->m_isScrollable)
            clipByParent(b, parent, clip);
    }
    return nullptr;
}

CError* CViewArea::updateAreaRects(CViewArea* area)
{
    if (!area->m_isVisible) {
        // Told every time it is placed while hidden; it keeps its marker
        // and its last clip rectangle, and needs no repaint.
        area->m_totalRect = CViewRect{};
        if (area->m_owner)
            if (CError* error = area->m_owner->handleViewAreaUpdate(CViewRect{}, CViewRect{}))
                return CError::add(error, ZYN_HERE);
        return nullptr;
    }
    CViewRect clip, total;
    bool retry = false;
    do {
        retry = false;
        const double x = area->value(kX), y = area->value(kY);
        const double w = area->value(kWidth), h = area->value(kHeight);
        clip = CViewRect{x, y, w, h};
        total = clip;
        if (area->m_isScrollable) {
            clip.width = w - area->value(kScrollerWidth);
            clip.height = h - area->value(kScrollerHeight);
            const double ratioX = area->value(kRatioX), ratioY = area->value(kRatioY);
            total = CViewRect{x - area->value(kOffsetX) * clip.width / ratioX,
                              y - area->value(kOffsetY) * clip.height / ratioY, clip.width / ratioX,
                              clip.height / ratioY};
        }
        spreadAreaRect(clip, area->m_spreadLeft, area->m_spreadTop, area->m_spreadRight, area->m_spreadBottom);
        spreadAreaRect(total, area->m_spreadLeft, area->m_spreadTop, area->m_spreadRight, area->m_spreadBottom);

        const int32_t level = area->m_unclipLevel;
        CViewArea* parent = area->m_parent;
        if (level == -2 || area->m_placement == kWindowOverlay) {
            clipByRoot(clip);
        } else if (!parent) {
            // The root is clipped by nothing.
        } else if (level == -1) {
            if (CError* error = placeParentFirst(parent, retry))
                return CError::add(error, ZYN_HERE);
            if (parent->m_isVisible) {
                if (parent->m_isScrollable)
                    clipByParent(area, parent, clip);
                if (CError* error = clipByScrollingAncestors(parent, clip, retry))
                    return CError::add(error, ZYN_HERE);
            }
        } else {
            if (CError* error = placeParentFirst(parent, retry))
                return CError::add(error, ZYN_HERE);
            if (!parent->m_isVisible) {
                if (level < 1)
                    clip = CViewRect{};
            } else {
                if (level < 1)
                    clipByParent(area, parent, clip);
                if (CError* error = clipByAncestors(parent, clip, level < 1 ? 0 : level - 1, retry))
                    return CError::add(error, ZYN_HERE);
            }
        }
    } while (retry);

    if (!clip.isSameAs(area->m_clipRect) || !total.isSameAs(area->m_totalRect) || area->m_isForceUpdate) {
        area->m_clipRect = clip;
        area->m_totalRect = total;
        area->m_isForceUpdate = false;
        if (area->m_owner)
            if (CError* error = area->m_owner->handleViewAreaUpdate(total, clip))
                return CError::add(error, ZYN_HERE);
        m_graph->addAreaToRepaint(area);
    }
    area->m_isPlacePending = false;
    return nullptr;
}

} // namespace zyn
