/*
 * Scrolls a line of text that is wider than its view sideways as the pointer moves over it, with
 * an arrow at each end that still hides text. Pointer events only set a target between the left
 * and right edge; a timer child, made on entry, moves a smoothed position towards it and turns
 * that into the text offset. Leaving sets the target to 0, and the timer is dropped once the text
 * has glided back. Layout and text changes recompute how far the text can move, and that range
 * must be known before an offset means anything.
 */
#include "UI/CTextViewAutoScroll.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CTextWrapper.h"
#include "UI/CViewArea.h"
#include "UI/CViewRunGuard.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// The arrows' widths, which the text leaves free.
constexpr double kLeftArrowWidth = 11.0;
// Wider than the left one; setTextRect() subtracts each width only while its arrow is shown.
constexpr double kRightArrowWidth = 12.0;

} // namespace

void CTextViewAutoScroll::registerHandlers(CClassInfo& info)
{
    CTextView::registerHandlers(info);
    // This name must match the third argument of listenObject() in onMouseEnter(), which routes
    // the timer's "tick" here.
    info.setEventHandler("auto-scroll-timer", ZYN_EVENT_THUNK(CTextViewAutoScroll, onAutoScrollTimer));
}

// Both arrows are required children: if either is not found, the view fails to initialise.
CError* CTextViewAutoScroll::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectChecked(m_leftArrow, CString(".auto-scroll-arrow-left")))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectChecked(m_rightArrow, CString(".auto-scroll-arrow-right")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The three pointers don't keep the children alive, so each is cleared when its child goes. A null
// timer also lets the next onMouseEnter() create a new one.
void CTextViewAutoScroll::onChildRemoved(CObject* child)
{
    if (child == m_leftArrow)
        m_leftArrow = nullptr;
    if (child == m_rightArrow)
        m_rightArrow = nullptr;
    if (child == m_scrollTimer)
        m_scrollTimer = nullptr;
    CTextView::onChildRemoved(child);
}

// Gives 0 without an area; callers treat a width below 1 as nothing to scroll.
double CTextViewAutoScroll::viewWidth() const
{
    const CViewArea* a = area();
    return a ? a->totalRect().width : 0.0;
}

double CTextViewAutoScroll::viewHeight() const
{
    const CViewArea* a = area();
    return a ? a->totalRect().height : 0.0;
}

// --- scrolling ---------------------------------------------------------------------

CError* CTextViewAutoScroll::showArrow(CView* arrow, bool& isShown, bool show, bool& changed)
{
    if (show == isShown)
        return nullptr;
    isShown = show;
    // Only ever set to true, so one flag can collect the result of both arrows in updateScroll().
    // The shown state is recorded even without an arrow object.
    changed = true;
    if (!arrow)
        return nullptr;
    CError* error = show ? arrow->setState("show", false) : arrow->unsetState("show", false);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

// One step of the glide. The position covers a tenth of the remaining way: from 0 towards 1 it
// goes 0.1, then 0.19.
CError* CTextViewAutoScroll::updateScroll()
{
    m_scrollPosition = m_scrollPosition * 0.9 + m_scrollTarget * 0.1;
    // Leaves a dead zone at both ends, so the ends of the text are reached before the pointer is
    // at the edge: the shift is 0 up to position 0.1875 and 1 from 0.8125. At 0.5 it is 0.5, so a
    // range of 100 gives an offset of -50.
    const double shift = std::clamp(1.6 * m_scrollPosition - 0.3, 0.0, 1.0);
    const double offset = -shift * m_scrollRange;
    // Compared before the new offset is stored; steps of 0.1 pixel or less cause no redraw.
    if (std::fabs(textOffsetX() - offset) > 0.1)
        invalidate();
    setTextOffsetX(offset);
    bool changed = false;
    if (CError* error =
            showArrow(m_leftArrow, m_isLeftArrowShown, m_scrollPosition > 0.3 && m_scrollRange > 1.0, changed))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error =
            showArrow(m_rightArrow, m_isRightArrowShown, m_scrollPosition < 0.7 && m_scrollRange > 1.0, changed))
        return CError::add(error, ZYN_HERE, getFullName());
    if (changed)
        setTextRect();
    return nullptr;
}

void CTextViewAutoScroll::setTextRect()
{
    // Runs once: after the text has its own slot the comparison fails, and later calls only resize
    // that slot.
    if (textSlot() == lastStandardSlot())
        setTextSlot(addColorSlot());
    const double left = m_isLeftArrowShown ? kLeftArrowWidth : 0.0;
    const double right = m_isRightArrowShown ? kRightArrowWidth : 0.0;
    // With both arrows shown, a view 200 wide leaves 200 - 11 - 12 = 177 for the text, starting at
    // 11.
    setColorSlotRect(textSlot(), CViewRect{left, 0.0, viewWidth() - left - right, viewHeight()});
    invalidate();
}

CError* CTextViewAutoScroll::updateScrollRange()
{
    if (!wrapper())
        return nullptr;
    double contentWidth = 0.0, contentHeight = 0.0;
    wrapper()->getContentSize(contentWidth, contentHeight);
    const double width = viewWidth();
    if (contentWidth < 1.0 || width < 1.0)
        return nullptr;
    if (contentWidth > width) {
        // A text 300 wide in a view of 200 can move by 100.
        m_scrollRange = contentWidth - width;
        if (CError* error = updateScroll())
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    // The text fits: position and target are reset too, so that a later, longer text starts from
    // its left end.
    m_scrollRange = 0.0;
    m_scrollPosition = 0.0;
    m_scrollTarget = 0.0;
    if (std::fabs(textOffsetX()) > 0.4) {
        setTextOffsetX(0.0);
        invalidate();
    }
    // The arrows go at once: there is nothing left to scroll to.
    if (m_isLeftArrowShown) {
        m_isLeftArrowShown = false;
        if (m_leftArrow)
            if (CError* error = m_leftArrow->unsetState("show", true))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    if (m_isRightArrowShown) {
        m_isRightArrowShown = false;
        if (m_rightArrow)
            if (CError* error = m_rightArrow->unsetState("show", true))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// --- layout ------------------------------------------------------------------------

CError* CTextViewAutoScroll::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CTextView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateScrollRange())
        return CError::add(error, ZYN_HERE, getFullName());
    // Comes last, because the range update decides which arrows are shown and the base call may
    // have brought a new view size.
    setTextRect();
    return nullptr;
}

CError* CTextViewAutoScroll::updateContentSize()
{
    if (CError* error = CTextView::updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateScrollRange())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- pointer and timer ---------------------------------------------------------------

CError* CTextViewAutoScroll::onMouseEnter()
{
    // The base handler can destroy this view. After it, no member may be touched until the guard
    // has been asked, not even for the name in an error.
    CViewRunGuard guard(*this);
    if (CError* error = CTextView::onMouseEnter())
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    // Back over the text while it glides home: the glide and its timer carry
    // on, and the timer still goes once the text is home.
    if (guard.isViewGone() || m_scrollTimer)
        return nullptr;
    CAttrMap attrs;
    attrs.setInt("fps", 50);
    CObject* timer = nullptr;
    if (CError* error = createChild(timer, getAttrString("timer-tag"), "auto-scroll-timer", true, &attrs, nullptr)) {
        // A timer that failed to start is not kept: the next entry makes
        // another.
        if (timer)
            CObject::destroyTree(timer);
        return CError::add(error, ZYN_HERE, getFullName());
    }
    m_scrollTimer = timer;
    listenObject(m_scrollTimer->getFullName(), "tick", "auto-scroll-timer");
    // Takes the first step without waiting for a tick, so the right arrow of an overlong text at
    // rest appears on entry.
    if (CError* error = updateScroll())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextViewAutoScroll::onMouseMove(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    if (CError* error = CTextView::onMouseMove(attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    const double width = viewWidth();
    // The target is the pointer's share of the width: x 150 in a view of 200 gives 0.75. It moves
    // nothing by itself; the timer's steps follow it.
    if (width > 1.0)
        m_scrollTarget = attrs.findOrInsertCStr("x")->value.toDouble() / width;
    return nullptr;
}

CError* CTextViewAutoScroll::onMouseExit()
{
    CViewRunGuard guard(*this);
    if (CError* error = CTextView::onMouseExit())
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    m_isLeaving = true;
    m_scrollTarget = 0.0;
    return nullptr;
}

CError* CTextViewAutoScroll::onAutoScrollTimer()
{
    if (CError* error = updateScroll())
        return CError::add(error, ZYN_HERE, getFullName());
    // The position shrinks by a tenth per step and so needs a threshold. From 1.0 it takes 66
    // ticks, though the text is already home after 16, when the position drops below 0.1875.
    if (m_isLeaving && m_scrollPosition < 0.001) {
        m_isLeaving = false;
        if (m_scrollTimer) {
            // Stops listening while the timer's name can still be read, then posts the release, as
            // this handler runs on that timer's tick.
            unlistenObject(m_scrollTimer->getFullName(), "tick");
            m_scrollTimer->postReleaseToParent();
            m_scrollTimer = nullptr;
        }
    }
    return nullptr;
}

} // namespace zyn
