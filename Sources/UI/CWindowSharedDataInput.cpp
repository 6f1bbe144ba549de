/*
 * Finds the view under a screen point and keeps the hover chain, the hint and the pressed and
 * capturing views of one editor. A point is matched first to the front window among the open ones
 * and then to a view through that window's sector map. A hover change compares the view's chain of
 * parents with the stored one and sends the enter and exit events from the difference. Handlers of
 * these events may destroy views or ask for another change, so names are stored instead of
 * pointers, and a busy flag turns a nested request into a pending one.
 */
#include "UI/CWindowSharedData.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Core/Rounding.h"
#include "Platform/CCursor.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"
#include "UI/CSectorMap.h"
#include "UI/CWindowRenderer.h"

#include <cmath>

namespace zyn {

namespace {

// Event handlers may ask for a new hover view while the hover chain changes;
// each such request runs after the change. A handler that asks again on every
// change would otherwise never let the loop end.
constexpr int32_t kMaxHoverRounds = 16;

CView* inputViewNamed(const CObject* from, const CString& name)
{
    return name.isEmpty() ? nullptr : dynamic_cast<CView*>(from->findObject(name));
}

int32_t indexOfName(const CPtrArray<CString>& names, const CString& name)
{
    for (int32_t i = 0; i < names.count(); ++i)
        if (*names[i] == name)
            return i;
    return -1;
}

// The system's coordinates are integers within its coordinate range.
int32_t pointerPixels(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // lower limit. The limits are applied before the conversion to an integer: 40000.0 gives 32767
    // and -40000.0 gives -32768.
    if (!(value > -32768.0))
        return -32768;
    return value > 32767.0 ? 32767 : int32_t(roundHalfAway(value));
}

} // namespace

void CWindowSharedData::moveMousePointer(double x, double y, bool skipMove)
{
    // Checked here and not left to pointerPixels, since the stored mouse state takes the position
    // unclamped.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_hidInfo.setProgramPosition(x, y);
    // Set before the pointer moves, so that it is in place when the system reports the move. A
    // call without skipMove also clears a flag left from an earlier one.
    m_hidInfo.skipNextMove = skipMove;
    CCursor::setPosition(pointerPixels(x), pointerPixels(y));
}

bool CWindowSharedData::takeSkipNextMouseMove()
{
    // Reading also clears, so a second call gives false unless the flag has been set again in
    // between.
    const bool skip = m_hidInfo.skipNextMove;
    m_hidInfo.skipNextMove = false;
    return skip;
}

void CWindowSharedData::showCursor(bool show)
{
    // Where the system counts show and hide calls, as Windows does, repeated ones would add up and
    // need as many opposite calls to undo.
    if (m_hidInfo.cursorShown == show)
        return;
    m_hidInfo.cursorShown = show;
    CCursor::show(show);
}

void CWindowSharedData::setCaptureView(CView* view)
{
    m_captureViewName = view ? view->getFullName() : CString();
}

void CWindowSharedData::setPressedView(CView* view)
{
    m_pressedViewName = view ? view->getFullName() : CString();
}

// Can be null while hasCaptureViewName is true: the view has gone, but its name is still stored.
CView* CWindowSharedData::getCaptureView() const
{
    return inputViewNamed(this, m_captureViewName);
}

CView* CWindowSharedData::getPressedView() const
{
    return inputViewNamed(this, m_pressedViewName);
}

CView* CWindowSharedData::getHintView() const
{
    return inputViewNamed(this, m_hintViewName);
}

CView* CWindowSharedData::findViewAtPoint(double x, double y, bool wantHint)
{
    CWindowRenderer* kept = nullptr;
    double keptX = 0.0, keptY = 0.0, keptWidth = 0.0, keptHeight = 0.0;
    // By index: refreshing a position runs attribute handlers.
    for (int32_t i = 0; i < m_openWindows.count(); ++i) {
        auto* renderer = dynamic_cast<CWindowRenderer*>(findObject(*m_openWindows[i]));
        // Blocked windows drop out before the covering test, so a point on one can still reach an
        // unblocked window behind it.
        if (!renderer || renderer->isBlocked() || !renderer->contentView())
            continue;
        // A failed refresh is logged, and the search goes on with the position the renderer holds.
        CError::logAndDelete(renderer->updateActualPosition());
        const CViewRect& rect = renderer->contentView()->lastTotalRect();
        const double left = renderer->actualX();
        const double top = renderer->actualY();
        // The left and top edges belong to the window, the right and bottom ones do not: with left
        // 100 and width 200, x counts from 100 up to but not including 300. A NaN coordinate
        // matches no window.
        if (!(left <= x && x < left + rect.width && top <= y && y < top + rect.height))
            continue;
        // Position and size are copied, because rect refers to a view's own data and the refresh
        // of a later window runs handlers.
        if (!kept || kept->isCoveredBy(renderer)) {
            kept = renderer;
            keptX = left;
            keptY = top;
            keptWidth = rect.width;
            keptHeight = rect.height;
        }
    }
    if (!kept)
        return nullptr;
    // The choice of window is final: if it has no view at the point, the result is null and no
    // window behind it is tried.
    CView* root = kept->contentView();
    CSectorMap* grid = root->sectorMap();
    if (!grid)
        return nullptr;
    const double lx = x - keptX;
    const double ly = y - keptY;
    // Without an area the borders stay 0 and just the one-pixel rim is cut off: in a window 200
    // wide, lx from 1 to 199 passes. With inner borders of 4 on both sides it is 5 to 195.
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    if (CViewArea* area = root->area()) {
        left = area->value(CViewArea::kInnerLeft);
        top = area->value(CViewArea::kInnerTop);
        right = area->value(CViewArea::kInnerRight);
        bottom = area->value(CViewArea::kInnerBottom);
    }
    // The window's rim, one pixel inside its inner border, belongs to the
    // window frame, not to a view.
    if (lx < left + 1 || ly < top + 1 || lx > keptWidth - 1 - right || ly > keptHeight - 1 - bottom)
        return nullptr;
    return grid->findViewAt(lx, ly, wantHint);
}

CError* CWindowSharedData::updateHoverView(CView* view)
{
    // Reached from an event handler that changeHoverChain runs. The view may be gone before its
    // turn comes, so its name is kept, and a newer request overwrites it.
    if (m_isHoverBusy) {
        m_isHoverPending = true;
        m_pendingHoverViewName = view ? view->getFullName() : CString();
        return nullptr;
    }
    CView* target = view;
    for (int32_t round = 0; round < kMaxHoverRounds; ++round) {
        m_isHoverBusy = true;
        CError* error = changeHoverChain(target);
        // Cleared before the error is looked at, so that a failed event does not leave later
        // requests waiting.
        m_isHoverBusy = false;
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
        if (!m_isHoverPending)
            return nullptr;
        // Cleared before the next round, so that a handler of that round can set it anew. If the
        // pending name no longer resolves, the target is null and the chain is emptied.
        m_isHoverPending = false;
        target = inputViewNamed(this, m_pendingHoverViewName);
    }
    // Reached after 16 changes that each brought a new request. The pending flag is already false,
    // so no later call picks the dropped request up.
    CString name = m_pendingHoverViewName;
    name.narrow();
    CTrace::write(getFullName(), "Hover requests keep coming; request for '%s' dropped", name.chars());
    m_pendingHoverViewName = CString();
    return nullptr;
}

CError* CWindowSharedData::changeHoverChain(CView* view)
{
    if (m_hoverChain.isEmpty() && !view)
        return nullptr;
    if (!m_hoverChain.isEmpty() && view && inputViewNamed(this, *m_hoverChain[0]) == view)
        return nullptr;

    // Views found in both chains are taken out of the old one, so what remains there has been
    // left. For example, from the chain C, B, A to a view D inside B, the new chain is D, B, A: C
    // gets "mouse-exit", D "mouse-enter", and B and A "mouse-top-exit".
    CPtrArray<CString> newChain;
    CPtrArray<CString> entering;
    for (CView* walked = view; walked; walked = walked->parentAsView()) {
        newChain.add(new CString(walked->getFullName()));
        const int32_t old = indexOfName(m_hoverChain, walked->getFullName());
        if (old >= 0)
            m_hoverChain.removeAt(old);
        else if (!walked->isDisabledInTree())
            entering.add(new CString(walked->getFullName()));
    }
    CPtrArray<CString> leaving;
    for (const CString* name : m_hoverChain) {
        if (!inputViewNamed(this, *name))
            continue;
        const int32_t enter = indexOfName(entering, *name);
        if (enter >= 0)
            entering.removeAt(enter);
        else
            leaving.add(new CString(*name));
    }
    // Stored before the first event, so that a handler reading the chain sees the new one. The
    // names are copied because newChain is still walked below.
    m_hoverChain.clear();
    for (int32_t i = 0; i < newChain.count(); ++i)
        m_hoverChain.add(new CString(*newChain[i]));

    // Names are resolved again before each event: a handler may destroy views.
    for (const CString* name : leaving)
        if (CView* v = inputViewNamed(this, *name))
            if (CError* error = v->runEvent("mouse-exit"))
                return CError::add(error, ZYN_HERE, getFullName());
    for (const CString* name : entering)
        if (CView* v = inputViewNamed(this, *name))
            if (CError* error = v->runEvent("mouse-enter"))
                return CError::add(error, ZYN_HERE, getFullName());
    const CString innermost = view ? view->getFullName() : CString();
    // Views that have just entered are included: when a view D and its parent E both join the
    // chain, E gets "mouse-enter" and then "mouse-top-exit".
    for (const CString* name : newChain) {
        if (*name == innermost)
            continue;
        if (CView* v = inputViewNamed(this, *name))
            if (CError* error = v->runEvent("mouse-top-exit"))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CWindowSharedData::setHintView(CView* view, CWindowRenderer* renderer)
{
    if (!m_isShowHints)
        return nullptr;
    if (view == getHintView())
        return nullptr;
    // Must be stored before showHint runs, which finds the text through getHintView.
    m_hintViewName = view ? view->getFullName() : CString();
    if (!renderer && view) {
        CView* root = view->rootAsView();
        const CString& path = root ? root->getAttrString("window") : CString::emptyString();
        renderer = path.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(findObject(path));
    }
    // With neither a renderer nor a view to derive it from, the window of the last hint is used.
    // That is how a call with two nulls clears the text.
    if (!renderer) {
        renderer = m_hintWindowName.isEmpty() ? nullptr
                                              : dynamic_cast<CWindowRenderer*>(findObject(m_hintWindowName));
        if (!renderer)
            return nullptr;
    }
    m_hintWindowName = renderer->getFullName();
    if (CError* error = showHint(renderer))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowSharedData::updateHintView()
{
    auto* renderer =
        m_hintWindowName.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(findObject(m_hintWindowName));
    if (!renderer)
        return nullptr;
    if (CError* error = showHint(renderer))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowSharedData::showHint(CWindowRenderer* renderer)
{
    CView* windowView = renderer->contentView();
    if (!windowView)
        return nullptr;
    // The leading dot makes the search start at the content view, as ".window-opener" does for a
    // child of this object.
    CString path(".");
    path.append(windowView->getAttrString("window-status-path"));
    CObject* status = windowView->findObject(path);
    if (!status)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowSharedData_setHintView_NoWinStatus Unable to find window status object.");
    // The nearest non-empty hint wins, so a knob without one inside a panel with the hint "Volume"
    // shows "Volume". If there is none up to the root, or no hint view, the empty text clears the
    // title.
    CString text;
    for (CView* v = getHintView(); v && text.isEmpty(); v = v->parentAsView())
        text = v->getAttrString("hint");
    return status->storeAttr(CString("title"), text, true);
}

// Takes effect at the next setHintView; a title already shown is not touched.
CError* CWindowSharedData::attrIsShowHints(CAttrValue& value)
{
    m_isShowHints = value.toBool();
    return nullptr;
}

} // namespace zyn
