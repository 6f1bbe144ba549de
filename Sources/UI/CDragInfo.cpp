/*
 * Turns successive pointer positions into a delta since the last update and an accumulated total,
 * kept within optional limits. begin resets the state and records the start, update is called for
 * each move, and end restores the pointer and cursor if asked. The mouse state is looked up
 * through the view at each use, so it may vanish in between. A raw total runs alongside and
 * ignores limits and pins. Pointer moves made here come back through handleHIDInfoUpdate, which
 * rewrites the last position.
 */
#include "UI/CDragInfo.h"

#include "Core/CError.h"
#include "UI/CHIDInfo.h"
#include "UI/CView.h"
#include "UI/CViewSharedData.h"

#include <cmath>

namespace zyn {

CDragInfo::~CDragInfo()
{
    // Ending an active drag goes through m_view, so the view must outlive it unless end() has run
    // before.
    end();
}

CViewSharedData* CDragInfo::sharedData() const
{
    return m_view ? m_view->windowSharedData().get() : nullptr;
}

CHIDInfo* CDragInfo::mouseState() const
{
    CViewSharedData* shared = sharedData();
    return shared ? &shared->hidInfo() : nullptr;
}

bool CDragInfo::isTabletMode()
{
    const CGlobalSettings* settings = m_view ? m_globalSettings.get() : nullptr;
    return settings && settings->isTabletMode();
}

void CDragInfo::movePointer(double x, double y)
{
    if (CViewSharedData* shared = sharedData())
        shared->moveMousePointer(x, y, true);
}

CError* CDragInfo::begin(CView* view, CDragInfo* followed, bool vertical, bool hideCursor, bool restorePointer)
{
    m_followed = followed;
    m_view = view;
    m_hasMinX = m_hasMinY = m_hasMaxX = m_hasMaxY = false;
    m_limitMode = false;
    m_pinX = m_pinY = false;
    m_deltaX = m_deltaY = 0.0;
    m_totalX = m_totalY = 0.0;
    m_rawTotalX = m_rawTotalY = 0.0;
    m_vertical = vertical;
    m_hideCursor = hideCursor;
    m_restorePointer = restorePointer;
    if (view)
        m_globalSettings.init(view, CString("ui.global-settings"));
    CHIDInfo* mouse = mouseState();
    // A following drag takes over the start of the one it follows, so both measure from and return
    // to the same point.
    if (followed) {
        m_savedX = followed->m_savedX;
        m_savedY = followed->m_savedY;
    } else if (mouse) {
        m_savedX = mouse->lastX;
        m_savedY = mouse->lastY;
    }
    if (mouse)
        mouse->addListener(this);
    m_lastX = m_savedX;
    m_lastY = m_savedY;
    m_active = true;
    return nullptr;
}

void CDragInfo::update(bool fine)
{
    if (!m_active)
        return;
    // The followed drag must be updated first: its latest delta is copied, already cut by its own
    // limits or pins.
    if (m_followed) {
        // The followed drag has applied the fine factor already.
        m_deltaX = m_followed->m_deltaX;
        m_deltaY = m_followed->m_deltaY;
        m_lastX = m_followed->m_lastX;
        m_lastY = m_followed->m_lastY;
    } else {
        CHIDInfo* mouse = mouseState();
        if (!mouse)
            return;
        double factor = 1.0;
        if (fine) {
            const CGlobalSettings* settings = m_globalSettings.get();
            factor = settings ? settings->shiftKeyFactor()
                              : CGlobalSettings::shiftKeyFactorOf(CGlobalSettings::kDefaultShiftKeyPrecision);
        }
        // Only the delta is scaled, while the last position takes the full step: 10 pixels at a
        // factor of 0.1 count as 1, and the other 9 are not made up later.
        m_deltaX = (mouse->lastX - m_lastX) * factor;
        m_deltaY = (mouse->lastY - m_lastY) * factor;
        m_lastX = mouse->lastX;
        m_lastY = mouse->lastY;
    }
    m_rawTotalX += m_deltaX;
    m_rawTotalY += m_deltaY;

    bool atLimitX = false, atLimitY = false;
    if (m_limitMode) {
        // The raw total decides, so a pointer that overshot must come back to the limit before the
        // total can move again. With a maximum of 10, both totals at 8 and a delta of 5, the raw
        // total becomes 13, the delta 2 and the total 10.
        if (m_hasMaxX && m_rawTotalX > m_maxX) {
            m_deltaX = std::fmax(0.0, m_maxX - m_totalX);
            m_totalX = m_maxX;
            atLimitX = true;
        }
        if (m_hasMaxY && m_rawTotalY > m_maxY) {
            m_deltaY = std::fmax(0.0, m_maxY - m_totalY);
            m_totalY = m_maxY;
            atLimitY = true;
        }
        if (m_hasMinX && m_rawTotalX < m_minX) {
            m_deltaX = std::fmin(0.0, m_minX - m_totalX);
            m_totalX = m_minX;
            atLimitX = true;
        }
        if (m_hasMinY && m_rawTotalY < m_minY) {
            m_deltaY = std::fmin(0.0, m_minY - m_totalY);
            m_totalY = m_minY;
            atLimitY = true;
        }
    }
    double candidateX = m_totalX + m_deltaX;
    double candidateY = m_totalY + m_deltaY;
    // A pin wins over a limit reached above.
    if (m_pinX) {
        m_deltaX = 0.0;
        candidateX = m_pinnedX;
    } else if (atLimitX) {
        candidateX = m_totalX;
    }
    if (m_pinY) {
        m_deltaY = 0.0;
        candidateY = m_pinnedY;
    } else if (atLimitY) {
        candidateY = m_totalY;
    }
    // Clamp mode cuts the total alone: at a total of 8, a maximum of 10 and a delta of 5, the
    // total becomes 10 but the delta stays 5. A pinned value is clamped here too.
    if (!m_limitMode) {
        if (m_hasMinX && candidateX < m_minX)
            candidateX = m_minX;
        if (m_hasMaxX && candidateX > m_maxX)
            candidateX = m_maxX;
        if (m_hasMinY && candidateY < m_minY)
            candidateY = m_minY;
        if (m_hasMaxY && candidateY > m_maxY)
            candidateY = m_maxY;
    }
    m_totalX = candidateX;
    m_totalY = candidateY;
    if (m_hideCursor && !isTabletMode())
        if (CViewSharedData* shared = sharedData())
            shared->showCursor(false);
}

void CDragInfo::end()
{
    // A second call, such as the destructor's after an earlier end, finds the drag inactive and
    // changes nothing.
    if (!m_active)
        return;
    // While the editor is torn down the mouse state may be gone already;
    // then there is no list to leave and no pointer to put back.
    CViewSharedData* shared = sharedData();
    // Leaving the list comes before the pointer is put back, so that move no longer calls this
    // handler.
    if (shared)
        shared->hidInfo().removeListener(this);
    m_followed = nullptr;
    m_deltaX = m_deltaY = 0.0;
    m_totalX = m_totalY = 0.0;
    if (shared && !isTabletMode()) {
        if (m_restorePointer)
            shared->moveMousePointer(m_savedX, m_savedY, true);
        if (m_hideCursor)
            shared->showCursor(true);
    }
    m_active = false;
}

void CDragInfo::setLimit(double min, double max)
{
    m_limitMode = true;
    m_hasMinX = m_hasMinY = m_hasMaxX = m_hasMaxY = false;
    if (m_vertical) {
        m_hasMinY = m_hasMaxY = true;
        m_minY = min;
        m_maxY = max;
    } else {
        m_hasMinX = m_hasMaxX = true;
        m_minX = min;
        m_maxX = max;
    }
}

void CDragInfo::limitAtTotal()
{
    m_limitMode = false;
    m_hasMinX = m_hasMinY = m_hasMaxX = m_hasMaxY = false;
    // A total of -12 sets the minimum to -12: the drag may go back up but not below it. Zero takes
    // the same branch.
    const double total = m_vertical ? m_totalY : m_totalX;
    if (total > 0.0) {
        (m_vertical ? m_hasMaxY : m_hasMaxX) = true;
        (m_vertical ? m_maxY : m_maxX) = total;
    } else {
        (m_vertical ? m_hasMinY : m_hasMinX) = true;
        (m_vertical ? m_minY : m_minX) = total;
    }
}

void CDragInfo::setLimitsFromRects(const CViewRect& outer, const CViewRect& inner)
{
    m_limitMode = false;
    m_hasMinX = m_hasMinY = m_hasMaxX = m_hasMaxY = true;
    // With outer at 0 and 100 wide, and inner at 20 and 30 wide, the total runs from -50 (inner
    // spans -30 to 0) to 80 (inner spans 100 to 130).
    m_minX = outer.x - inner.x - inner.width;
    m_minY = outer.y - inner.y - inner.height;
    m_maxX = outer.x + outer.width - inner.x;
    m_maxY = outer.y + outer.height - inner.y;
}

void CDragInfo::confinePointer(bool restore)
{
    if (!m_active || isTabletMode())
        return;
    if (restore) {
        // The listener call makes the start the last position again.
        movePointer(m_savedX, m_savedY);
        return;
    }
    double px = m_lastX;
    double py = m_lastY;
    CObject* window = m_view ? m_view->findWindowObject() : nullptr;
    if (!window)
        return;
    CError::logAndDelete(window->runEvent("update-window-origin"));
    const double originX = window->getAttrDouble("actual-x");
    const double originY = window->getAttrDouble("actual-y");
    const CViewRect& clip = m_view->lastClipRect();
    // The window's origin shifts the clip rectangle into the coordinates of the pointer.
    const double left = clip.x + originX;
    const double top = clip.y + originY;
    const double right = left + clip.width;
    const double bottom = top + clip.height;
    // Leaving on one side re-enters at the opposite one: with a view from 100 to 300, a pointer at
    // 305 goes to 100 and one at 95 to 300.
    if (left > px)
        px = right;
    else if (px > right)
        px = left;
    if (top > py)
        py = bottom;
    else if (py > bottom)
        py = top;
    const double epsilon = 2.220446049250313e-16;
    if (std::fabs(px - m_lastX) <= epsilon && std::fabs(py - m_lastY) <= epsilon)
        return;
    movePointer(px, py);
    // Set after the move, because the listener call has put the start into the last position; the
    // next delta must count from the new place.
    m_lastX = px;
    m_lastY = py;
}

void CDragInfo::centerPointer(const CViewRect& rect)
{
    if (!m_view || isTabletMode())
        return;
    CObject* window = m_view->findWindowObject();
    CViewSharedData* shared = sharedData();
    if (!window || !shared)
        return;
    CError::logAndDelete(window->runEvent("update-window-origin"));
    const CViewRect& total = m_view->lastTotalRect();
    movePointer(window->getAttrDouble("actual-x") + total.x + rect.x + rect.width * 0.5,
                window->getAttrDouble("actual-y") + total.y + rect.y + rect.height * 0.5);
    // Read back from the mouse state, so the start is the position recorded there rather than the
    // computed centre.
    m_savedX = shared->hidInfo().lastX;
    m_savedY = shared->hidInfo().lastY;
}

double CDragInfo::getDistance()
{
    CHIDInfo* mouse = mouseState();
    if (!mouse)
        return 0.0;
    const double dx = m_savedX - mouse->lastX;
    const double dy = m_savedY - mouse->lastY;
    return std::sqrt(dx * dx + dy * dy);
}

void CDragInfo::handleHIDInfoUpdate()
{
    m_lastX = m_savedX;
    m_lastY = m_savedY;
}

} // namespace zyn
