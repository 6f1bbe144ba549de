/*
 * Places and sizes the window and runs the life of its popup. The size comes from the laid-out
 * root view, the position from the "x" and "y" attributes or an alignment keyword, and
 * applyWindowBounds joins them, moving the window at once or leaving a pending flag for the render
 * pass. Clamping works the other way round: it measures the real window and writes corrections
 * back through the attributes. The popup handlers share the recorded opener and popup, and
 * activation, deactivation and a timer cooperate through the "popup-deactivated" attribute.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Platform/CDesktop.h"
#include "Platform/CWindowGeometry.h"
#include "UI/CSectorMap.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace zyn {

namespace {

// Only position and size may change: stacking order and activation stay as they are, and old
// client pixels are not carried over.
constexpr uint32_t kPlacementMoveFlags = CWindowGeometry::kNoZOrder | CWindowGeometry::kNoActivate |
                                         CWindowGeometry::kNoCopyBits | CWindowGeometry::kNoOwnerZOrder |
                                         CWindowGeometry::kNoSendChanging;

// Keeps the result in the signed 16-bit range: 40000 gives 32767, and NaN fails the first test and
// gives -32768.
int32_t placementPixels(double value)
{
    if (!(value > -32768.0))
        return -32768;
    return value > 32767.0 ? 32767 : int32_t(std::lround(value));
}

// Null means that there is no usable size yet: no view, no area, or a side that is below 1 or NaN.
// Callers then leave the window alone.
const CViewRect* rootSize(const CView* view)
{
    if (!view || !view->area())
        return nullptr;
    const CViewRect& size = view->area()->totalRect();
    if (!(size.width >= 1.0) || !(size.height >= 1.0))
        return nullptr;
    return &size;
}

} // namespace

// Reads both coordinates whichever of them was set, so the other attribute must be current too.
// The position counts as changed only if applying it succeeded.
CError* CWindowRenderer::attrXY(CAttrValue&)
{
    m_windowX = getAttrInt("x");
    m_windowY = getAttrInt("y");
    if (CError* error = applyWindowBounds(true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isPositionChanged = true;
    return nullptr;
}

// With move set the window is moved now, otherwise renderPass moves it after drawing. Before the
// children are initialized, or without a size or grid, it does nothing and reports no error.
CError* CWindowRenderer::applyWindowBounds(bool move)
{
    if (getLifeState() < kChildsInitialized)
        return nullptr;
    const CViewRect* size = rootSize(m_contentView);
    if (!size || !m_contentView->sectorMap())
        return nullptr;
    // Done before the child window test, because child windows need a grid of the right size as
    // well.
    if (CError* error = m_contentView->sectorMap()->resize(m_contentView, size->width, size->height))
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_isChildWindow)
        return nullptr;
    // A popup anchored upwards keeps its bottom edge on the anchor line.
    if (m_isPopupWindow && m_constrainY >= 0.0)
        m_windowY = m_constrainY - size->height;
    // Runs after the anchor step because alignWindow sets both coordinates anew and applies the
    // anchor itself where it counts.
    if (m_contentView->getAttrBool("is-window-alignment-auto"))
        if (CError* error = alignWindow())
            return CError::add(error, ZYN_HERE, getFullName());
    if (!move) {
        m_isBoundsPending = true;
        return nullptr;
    }
    // An immediate move also settles an earlier deferred one, so the next pass does not repeat it.
    m_isBoundsPending = false;
    if (m_windowHandle)
        CWindowGeometry::setBounds(m_windowHandle, placementPixels(m_windowX), placementPixels(m_windowY),
                                   placementPixels(size->width), placementPixels(size->height), kPlacementMoveFlags);
    return nullptr;
}

// Starts from the window origin and shifts it by the keyword. If the opener cannot be found or has
// no size, the origin stays, apart from the cursor, anchor and main window cases.
CError* CWindowRenderer::alignWindow()
{
    const CViewRect* size = rootSize(m_contentView);
    if (!size)
        return nullptr;
    const CString& alignment = m_contentView->getAttrString("window-alignment");
    static const char* const kAlignments[] = {"bottom", "bottom-center", "bottom-local-center", "center",
                                              "center-overlay", "left", "right", "cursor"};
    bool known = false;
    for (const char* name : kAlignments)
        known = known || alignment == name;
    // An empty or misspelled keyword is an error, raised before any coordinate is touched.
    if (!known)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindow_createWindow_InvalidWinAlign Invalid window alignment '%1'", alignment);
    const double x0 = m_windowOriginX, y0 = m_windowOriginY;
    double x = x0, y = y0;
    const double width = size->width, height = size->height;
    if (alignment == "cursor") {
        // Screen pixels, also left of or above the primary monitor.
        CWindowSharedData* shared = m_sharedData.get();
        // Without shared data the pointer counts as being at 0, 0, which puts the window at 5, 3.
        x = (shared ? shared->hidInfo().x : 0.0) + 5;
        y = (shared ? shared->hidInfo().y : 0.0) + 3;
    } else {
        if (alignment != "bottom") {
            const CString& openerPath = m_contentView->getAttrString("opener");
            auto* opener = openerPath.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(openerPath));
            const CViewRect* outer = opener ? rootSize(opener->rootAsView()) : nullptr;
            if (opener && opener->area() && outer) {
                const CViewRect& o = opener->area()->totalRect();
                // Subtracting o.x leads from the opener back to the left edge of its window. With
                // x0 300, o.x 100, an outer width of 800 and a width of 200, x is 300 - 100 + 300
                // = 500.
                if (alignment == "bottom-center" || alignment == "center")
                    x = x0 - o.x + (outer->width - width) / 2;
                // Centred on the opener alone, so a wider window sticks out on both sides: x0 300,
                // opener width 120 and width 200 give 260.
                if (alignment == "bottom-local-center")
                    x = x0 + (o.width - width) / 2;
                // Taking off o.y and o.height leads from the opener's bottom edge to the top of
                // its window: y0 250, o.y 30, o.height 20, outer height 600 and height 100 give
                // 200 + 250 = 450.
                if (alignment == "center")
                    y = y0 - o.y - o.height + (outer->height - height) / 2;
                if (alignment == "center-overlay") {
                    x = x0 + (o.width - width) / 2;
                    y = y0 + (o.height - height) / 2;
                }
                // Side by side with the opener's window. For the numbers above, left gives 300 -
                // 200 - 100 = 0 and right gives 300 - 100 + 800 = 1000.
                if (alignment == "left")
                    x = x0 - width - o.x;
                if (alignment == "right")
                    x = x0 - o.x + outer->width;
                if (alignment == "left" || alignment == "right")
                    y = y0 - o.y - o.height;
            }
        }
        // The bottom edge stays on the anchor line here too: an anchor of 600 and a height of 200
        // give y 400. The other keywords keep their own y.
        if (m_isPopupWindow && m_constrainY >= 0.0 && (alignment == "bottom" || alignment == "bottom-local-center"))
            y = m_constrainY - height;
        CScreenRect desktop;
        // For a main window that is not a child, centring on the desktop replaces the result of
        // every keyword but "cursor".
        if (m_isMainWindow && !m_isChildWindow && CDesktop::desktopRect(desktop)) {
            x = (desktop.right - placementPixels(width)) / 2;
            y = (desktop.bottom - placementPixels(height)) / 2;
        }
    }
    m_windowX = x;
    m_windowY = y;
    // Passes false, unlike clampToMonitor: running attrXY from here would lead back through
    // applyWindowBounds into this method.
    if (CError* error = setAttrReal("x", x, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("y", y, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Pulls the top-level window into the work area of its monitor. The corrections are set as
// attributes so that attrXY carries out the move.
CError* CWindowRenderer::clampToMonitor()
{
    CScreenRect rect, work, monitor;
    if (m_isChildWindow || !m_topLevelWindow || !CWindowGeometry::getScreenRect(m_topLevelWindow, rect))
        return nullptr;
    if (!CDesktop::workAreaOf(rect, work, monitor))
        return nullptr;
    // The handler of "x" reads "y" too (and the other way round): both must
    // hold where the window is now, or moving one edge in would move the
    // window to a stale position on the other axis.
    if (m_windowHandle == m_topLevelWindow)
        if (CError* error = updateActualPosition())
            return CError::add(error, ZYN_HERE, getFullName());
    const int32_t width = rect.width(), height = rect.height();
    // The maximum is taken last, so a window too wide for the work area keeps its left edge
    // visible: work area 0 to 1000, width 1200 and left 50 give min -200, then 0. A width of 300
    // at left 900 gives 700.
    const double x = std::max(work.left, std::min(work.right - width, rect.left));
    const double y = std::max(work.top, std::min(work.bottom - height, rect.top));
    // An axis that already fits is not set, which avoids a needless move.
    if (std::fabs(rect.left - x) > DBL_EPSILON)
        if (CError* error = setAttrReal("x", x, true))
            return CError::add(error, ZYN_HERE, getFullName());
    if (std::fabs(rect.top - y) > DBL_EPSILON)
        if (CError* error = setAttrReal("y", y, true))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onConstrainWindow()
{
    if (CError* error = clampToMonitor())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onUpdateWindowOrigin()
{
    if (CError* error = updateActualPosition())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Normally the new bounds wait for the next pass. With "is-winsize" the pass runs at once, so the
// window has its new size when this returns without error and a size and handle exist.
CError* CWindowRenderer::onUpdateWindowBounds(CAttrMap& event)
{
    if (CError* error = applyWindowBounds(false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (event.findOrInsertCStr("is-winsize")->value.toBool()) {
        // Set again because applyWindowBounds returns before setting it for a child window.
        m_isBoundsPending = true;
        if (CError* error = renderPass())
            return CError::add(error, ZYN_HERE, getFullName());
        // Fetched anew, since the pass may have changed the layout.
        const CViewRect* size = rootSize(m_contentView);
        // Still pending if the pass ended early, and for child windows, which renderPass does not
        // size.
        if (m_isBoundsPending && size && m_windowHandle) {
            m_isBoundsPending = false;
            // A child window only takes the new size; kNoMove makes the zero position irrelevant.
            if (m_isChildWindow)
                CWindowGeometry::setBounds(m_windowHandle, 0, 0, placementPixels(size->width),
                                           placementPixels(size->height),
                                           kPlacementMoveFlags | CWindowGeometry::kNoMove);
            else
                CWindowGeometry::setBounds(m_windowHandle, placementPixels(m_windowX), placementPixels(m_windowY),
                                           placementPixels(size->width), placementPixels(size->height),
                                           kPlacementMoveFlags);
        }
    }
    if (CError* error = clampToMonitor())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Records which popup is open and who opened it. An empty path, or one that leads to no object, is
// stored as an empty name, which clears that half of the record.
CError* CWindowRenderer::onPopupChanged(CAttrMap& event)
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    const CString openerPath = event.findOrInsertCStr("opener")->value.toText();
    const CString popupPath = event.findOrInsertCStr("popup")->value.toText();
    CObject* opener = openerPath.isEmpty() ? nullptr : findObject(openerPath);
    CObject* popup = popupPath.isEmpty() ? nullptr : findObject(popupPath);
    CWindowRenderer* popupRenderer = nullptr;
    if (popup) {
        // The popup names its renderer in "window", and the name is looked up starting from the
        // popup, not from this object.
        const CString& window = popup->getAttrString("window");
        popupRenderer = window.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(popup->findObject(window));
    }
    shared->setPopupWindows(opener ? opener->getFullName() : CString(),
                            popupRenderer ? popupRenderer->getFullName() : CString());
    return nullptr;
}

CError* CWindowRenderer::onActivateWindow()
{
    CWindowSharedData* shared = m_sharedData.get();
    CView* popupRoot = shared ? shared->getPopupRootView() : nullptr;
    CWindowRenderer* popup = shared ? shared->getPopupWindow() : nullptr;
    // A window of the popup's own tree keeps the popup open.
    if (popupRoot && popup && m_contentView && m_contentView->isSameOrBelowName(popupRoot->getFullName()))
        if (CError* error = popup->setAttrInt("popup-deactivated", 0, true))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Only marks the recorded popup and does not close it. When focus moves from the popup to a window
// of its own tree, this sets 1, onActivateWindow puts back 0, and the timer finds nothing to do.
CError* CWindowRenderer::onDeactivateWindow()
{
    CWindowSharedData* shared = m_sharedData.get();
    if (shared && shared->getPopupWindow() == this)
        if (CError* error = setAttrInt("popup-deactivated", 1, true))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Closing is left to the timer so that an activation arriving after the deactivation can still
// take the mark back.
CError* CWindowRenderer::onDeactivateTimer()
{
    if (getAttrBool("popup-deactivated"))
        if (CError* error = runEvent("close-window"))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Closes the recorded popup at once, whatever "popup-deactivated" says. With no popup recorded
// nothing happens.
CError* CWindowRenderer::onPopupClose()
{
    CWindowSharedData* shared = m_sharedData.get();
    if (CWindowRenderer* popup = shared ? shared->getPopupWindow() : nullptr)
        if (CError* error = popup->runEvent("close-window"))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
