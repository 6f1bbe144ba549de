/*
 * Connects a view to its window, the mouse pointer and the error popup. Positions pass between
 * view and screen by way of the window's position and the view's rectangle from opsRect, while
 * pointer state and pointer moves go through the shared data. Where the window object or the
 * shared data is absent, the pointer methods do nothing or report failure.
 */
#include "UI/CView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Platform/CCursor.h"
#include "UI/CHIDInfo.h"
#include "UI/CViewArea.h"
#include "UI/CViewSharedData.h"
#include "UI/CWindowRenderer.h"

#include <cmath>

namespace zyn {

namespace {

// A view without an area answers with the last rectangles it kept, so callers need not check for
// one.
CViewRect opsRect(const CView* view, bool clip)
{
    if (view->area())
        return clip ? view->area()->clipRect() : view->area()->totalRect();
    return clip ? view->lastClipRect() : view->lastTotalRect();
}

// Screen coordinates the system can take; not-a-number or infinite ones are
// no position at all.
bool isScreenCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e6;
}

} // namespace

bool CView::showErrorWindow(CError* error, const CString& title, bool allowCopy)
{
    CString text;
    if (!CError::takeText(error, text, CTrace::hasLogPath()))
        return false;
    CAttrMap request;
    request.setInt("do-showerror", 0);
    request.setInt("is-popup-toggle-always-create", 1);
    request.findOrInsertCStr("popup-tag")->value = CAttrValue::fromVerbatimString(getAttrString("win-error-message-tag"));
    const CString trimmedTitle = title.trim();
    if (!trimmedTitle.isEmpty())
        request.findOrInsertCStr("title")->value = CAttrValue::fromVerbatimString(trimmedTitle);
    request.setInt("is-copy-to-clipboard-hidden", allowCopy ? 0 : 1);
    request.findOrInsertCStr("title-message")->value = CAttrValue::fromVerbatimString(text.trim());
    const CView* root = rootAsView();
    request.findOrInsertCStr("owner-window")->value =
        CAttrValue::fromVerbatimString(root ? root->getFullName() : getFullName());
    // A popup that fails to open is only logged, so the result true means that there was a text to
    // show, not that the window appeared.
    CError::logAndDelete(runEvent("popup-toggle", request));
    return true;
}

void* CView::getWindowHandle() const
{
    auto* renderer = dynamic_cast<CWindowRenderer*>(findWindowObject());
    return renderer ? renderer->windowHandle() : nullptr;
}

CError* CView::updateWindowBounds()
{
    if (auto* renderer = dynamic_cast<CWindowRenderer*>(findWindowObject()))
        if (CError* error = renderer->runEvent("update-window-bounds"))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Turns the screen position into one relative to the view: pointer 500, window 300 and view 50
// give x = 150. Both values are -1 if there is no window or mouse data; outside the view the
// result is false too, but they hold the real offset. The edges count as inside, with 0.01 to
// spare.
bool CView::getMousePosInView(double& x, double& y, bool useClip)
{
    x = y = -1.0;
    auto* renderer = dynamic_cast<CWindowRenderer*>(findWindowObject());
    CHIDInfo* mouse = getMouseInfo();
    if (!renderer || !renderer->windowHandle() || !mouse)
        return false;
    CError::logAndDelete(renderer->updateActualPosition());
    const CViewRect r = opsRect(this, useClip);
    x = mouse->x - renderer->windowX() - r.x;
    y = mouse->y - renderer->windowY() - r.y;
    return x > -0.01 && y > -0.01 && x < r.width + 0.01 && y < r.height + 0.01;
}

CHIDInfo* CView::getMouseInfo()
{
    CViewSharedData* shared = windowSharedData().get();
    return shared ? &shared->hidInfo() : nullptr;
}

void CView::setMousePosition(double x, double y, bool skipMove)
{
    CViewSharedData* shared = windowSharedData().get();
    // Monitors left of or above the primary one have negative coordinates.
    if (!shared || !isScreenCoordinate(x) || !isScreenCoordinate(y))
        return;
    shared->moveMousePointer(x, y, skipMove);
}

void CView::setMousePositionInWindow(double x, double y, bool skipMove)
{
    CObject* window = findWindowObject();
    if (!window)
        return;
    // Has to run before "actual-x" and "actual-y" are read below. Despite the method's name, x and
    // y count from the view's unclipped corner: 300 + 10 + 50 gives 360 on screen.
    CError::logAndDelete(window->runEvent("update-window-origin"));
    const CViewRect r = opsRect(this, false);
    setMousePosition(window->getAttrDouble("actual-x") + x + r.x, window->getAttrDouble("actual-y") + y + r.y,
                     skipMove);
}

void CView::showCursor(bool show)
{
    CHIDInfo* mouse = getMouseInfo();
    // The flag lives in the shared data, so CCursor::show is called only when the wanted state
    // differs from the last one recorded there.
    if (!mouse || mouse->cursorShown == show)
        return;
    mouse->cursorShown = show;
    CCursor::show(show);
}

CError* CView::updateScroller()
{
    CAttrMap empty;
    if (CError* error = sendEvent("update-scroller", empty))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
