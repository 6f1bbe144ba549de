/*
 * Finds the view that a mouse event belongs to and passes the event on in that view's own
 * coordinates. Events arrive in screen coordinates at one window, but the hit test, the capture,
 * the pressed view and the popup live in the shared data, so the target may be in another window
 * of the editor. Buttons are paired first, then a target is chosen and dispatchButton delivers to
 * it; moves and wheel turns share onMouseMove. After each delivery the hover and hint are brought
 * up to date, because a handler may have changed what lies under the pointer.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Platform/CWindowInput.h"
#include "UI/CUIClock.h"
#include "UI/CViewArea.h"

namespace zyn {

namespace {

// The views and windows of an editor are named, not pointed to: an event
// handler may destroy any of them, so each step looks them up again.
CView* mouseViewNamed(const CObject* from, const CString& name)
{
    // Null for an empty name and for an object that is no view, so callers need a single test
    // after each lookup.
    return name.isEmpty() ? nullptr : dynamic_cast<CView*>(from->findObject(name));
}

CString mouseNameOf(const CObject* object)
{
    // A null object gives an empty name, which mouseViewNamed turns back into null; a missing view
    // thus passes through a save and lookup unchanged.
    return object ? object->getFullName() : CString();
}

// Modifier and button flags keep the type the window procedure gave them.
void copyMouseAttr(CAttrMap& to, CAttrMap& from, const char* name)
{
    to.findOrInsertCStr(name)->value.assignValue(from.findOrInsertCStr(name)->value);
}

bool isSameOrBelow(const CObject* object, const CObject* ancestor)
{
    // Compares by full name, so an object counts as below itself. A null on either side gives
    // false.
    return object && ancestor && object->isSameOrBelowName(ancestor->getFullName());
}

} // namespace

bool CWindowRenderer::isBlocked() const
{
    return getAttrBool("is-blocked") || (m_contentView && m_contentView->getAttrBool("is-blocked"));
}

CWindowRenderer* CWindowRenderer::windowRendererOf(CView* view) const
{
    CView* root = view ? view->rootAsView() : nullptr;
    if (!root)
        return nullptr;
    const CString& path = root->getAttrString("window");
    return path.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(findObject(path));
}

CError* CWindowRenderer::onMouseXbutton(CAttrMap& event)
{
    // The extended buttons are paired and aimed like the others; dispatchButton tells them apart
    // by the "xbutton" value.
    if (CError* error = onMouseButton(event))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onMouseWheel(CAttrMap& event)
{
    // A wheel turn is a move with a nonzero "delta", so it gets the same target and also refreshes
    // hover and hint.
    if (CError* error = onMouseMove(event))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onMouseButton(CAttrMap& event)
{
    if (CError* error = handleMouseButton(event))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Works in three steps: pair the button with the one held, choose the target under the pointer or
// the capture, then follow the rules for a press or for a release. Events run on the way may
// destroy views, so their names are saved beforehand.
CError* CWindowRenderer::handleMouseButton(CAttrMap& event)
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    shared->hidInfo().setFromMouseEvent(event);
    const int32_t button = event.findOrInsertCStr("button")->value.toInt();
    const bool down = event.findOrInsertCStr("is-button-down")->value.toBool();
    if (CError* error = updateActualPosition())
        return error;
    const double x = event.findOrInsertCStr("x")->value.toDouble();
    const double y = event.findOrInsertCStr("y")->value.toDouble();

    // One button at a time: the others are ignored until it is released. A
    // second press of the held button (its release was lost) starts over.
    if (down) {
        // If L is recorded as held and L is pressed again, the record is cleared here and the
        // press goes on as a fresh one. A press of R while L is held ends at the next test.
        if (button == shared->pressedButton()) {
            shared->setPressedButton(CWindowSharedData::kNoButton);
            CWindowInput::releaseCapture();
        }
        if (shared->pressedButton() != CWindowSharedData::kNoButton)
            return nullptr;
        shared->setPressedButton(button);
        // The system capture keeps moves and the release coming to this window when the pointer is
        // dragged outside it.
        if (m_windowHandle)
            CWindowInput::setCapture(m_windowHandle);
    } else {
        if (button != shared->pressedButton()) {
            // A release while no button is held also drops the capture view, so a capture cannot
            // outlive its press.
            if (shared->pressedButton() == CWindowSharedData::kNoButton)
                shared->setCaptureView(nullptr);
            return nullptr;
        }
        shared->setPressedButton(CWindowSharedData::kNoButton);
        CWindowInput::releaseCapture();
    }

    CView* hit = shared->findViewAtPoint(x, y, false);
    CView* capture = shared->getCaptureView();
    CView* pressed = shared->getPressedView();
    const CString openerName = shared->popupOpenerName();
    CObject* opener = openerName.isEmpty() ? nullptr : findObject(openerName);
    CView* popupRoot = shared->getPopupRootView();

    CView* target = nullptr;
    if (capture) {
        // A capture view that does not allow children takes everything. One that does leaves its
        // own children reachable and takes what hits views outside it; with no view under the
        // pointer there is then no target.
        if (!capture->isInterceptingAllowChilds())
            target = capture;
        else if (hit)
            target = isSameOrBelow(hit, capture) ? hit : capture;
        // The release ends the capture, but only after the target has been taken from it.
        if (!down)
            shared->setCaptureView(nullptr);
    } else {
        target = hit;
        while (target && target->isClickThrough())
            target = target->parentAsView();
    }

    if (down) {
        if (!target) {
            // A press that hits no view closes an open popup and does nothing more.
            if (!capture && popupRoot)
                return popupRoot->runEvent("close-window");
            return nullptr;
        }
        // A press outside the popup closes it first and then still goes to its target, provided
        // that the target survived the closing.
        if (popupRoot && opener && !isSameOrBelow(target, popupRoot)) {
            const CString targetName = target->getFullName();
            if (CError* error = popupRoot->runEvent("close-window"))
                return error;
            target = mouseViewNamed(this, targetName);
            if (!target)
                return nullptr;
        }
        return dispatchButton(*shared, target, event, button, true, x, y);
    }

    // A release over a child of the pressed view in the same window belongs
    // to the pressed view: it gets the release, and no cancel before it.
    if (!popupRoot && pressed && target && target != pressed && target->isBelowName(pressed->getFullName()) &&
        target->rootAsView() && pressed->rootAsView() &&
        target->rootAsView()->getAttrString("window") == pressed->rootAsView()->getAttrString("window"))
        target = pressed;
    const CString targetName = mouseNameOf(target);
    const CString pressedName = mouseNameOf(pressed);
    if (pressed) {
        // The view was pressed to open the popup and the button is released inside it: one
        // gesture, so the opener gets no cancel.
        const bool dropDown = pressed == opener && target && popupRoot && isSameOrBelow(target, popupRoot);
        // Only the shared record is cleared; the local pointer is still needed to compare with the
        // target below.
        shared->setPressedView(nullptr);
        if (target != pressed && !dropDown && !pressed->isDisabledInTree()) {
            if (CError* error = pressed->runEvent(button == 'L' ? "mouse-cancel" : "mouse-cancel-r"))
                return error;
            // The cancel may have opened, closed or destroyed anything.
            target = mouseViewNamed(this, targetName);
            pressed = mouseViewNamed(this, pressedName);
            opener = openerName.isEmpty() ? nullptr : findObject(openerName);
            popupRoot = shared->getPopupRootView();
        }
    }
    // The click that opened the popup ends on its opener. Dropping that release keeps the opener
    // from acting on it while the popup is open.
    if (popupRoot && opener && target == opener && !opener->getAttrBool("is-drop-down-behavior-disabled"))
        return nullptr;
    if (!target)
        return nullptr;
    if (popupRoot) {
        // Press on the opener, drag into the popup and release: the view under the pointer gets
        // the release although another view was pressed.
        const bool fromOpener = opener && pressed && isSameOrBelow(pressed, opener) && isSameOrBelow(target, popupRoot);
        if (target != pressed && !fromOpener)
            return nullptr;
        return dispatchButton(*shared, target, event, button, false, x, y);
    }
    // A release needs the view that took the press; with no pressed view this test fails as well,
    // and the release is dropped.
    if (target != pressed)
        return nullptr;
    return dispatchButton(*shared, target, event, button, false, x, y);
}

CError* CWindowRenderer::dispatchButton(CWindowSharedData& shared, CView* target, CAttrMap& event, int32_t button,
                                        bool down, double x, double y)
{
    CWindowRenderer* window = windowRendererOf(target);
    // The window that shows the target decides, not the one that received the event.
    if (!window || window->isBlocked())
        return nullptr;
    CError::logAndDelete(window->updateActualPosition());
    CAttrMap data;
    // From screen to view coordinates: a pointer at 500, a window at 300 and a view at 40 inside
    // it give 160.
    data.findOrInsertCStr("x")->value.setDouble(x - window->actualX() - target->lastTotalRect().x);
    data.findOrInsertCStr("y")->value.setDouble(y - window->actualY() - target->lastTotalRect().y);
    copyMouseAttr(data, event, "is-alt");
    copyMouseAttr(data, event, "is-ctrl");
    copyMouseAttr(data, event, "is-shift");
    if (down) {
        // Recorded before the event runs, so that the later release can be matched, and also for a
        // disabled view, whose events are held back further down.
        shared.setPressedView(target);
        // The middle and extended buttons never move the keyboard focus, and a
        // right press leaves it on a text view.
        if (button == 'L' || (button == 'R' && !target->isTextView())) {
            if (!m_isHelperWindow)
                if (CError* error = shared.setKeyFocusView(this, target, false))
                    return error;
            shared.setMouseDownWindow(getFullName());
        }
        if (target->isIntercepting())
            shared.setCaptureView(target);
        copyMouseAttr(data, event, "is-double-click");
    }
    const char* name = nullptr;
    if (button == 'L')
        name = down ? "mouse-press" : "mouse-release";
    else
        name = down ? "mouse-press-r" : "mouse-release-r";
    // A positive "xbutton" replaces the name chosen above, since those names only tell the left
    // button from all others.
    CAttrValue& xbutton = event.findOrInsertCStr("xbutton")->value;
    if (xbutton.ensureForm(CAttrValue::kInt) && xbutton.toInt() > 0) {
        data.setInt("xbutton", xbutton.toInt());
        copyMouseAttr(data, event, "is-xbutton1");
        copyMouseAttr(data, event, "is-xbutton2");
        name = event.findOrInsertCStr("is-button-down")->value.toBool() ? "mouse-xbutton-press"
                                                                        : "mouse-xbutton-release";
    }
    if (target->isDisabledInTree())
        return nullptr;

    // Both names are taken before the handler runs, since it may destroy the view or its window.
    const CString targetName = target->getFullName();
    const CString windowName = window->getFullName();
    if (CError* error = target->runEvent(name, data))
        return error;
    target = mouseViewNamed(this, targetName);
    if (!target)
        return nullptr;
    // The handler may have moved or resized views; the layout is settled first so that the hit
    // tests below see the new places.
    if (CViewArea* area = target->area())
        if (CError* error = area->updateLayout())
            return error;
    CHIDInfo& hid = shared.hidInfo();
    CView* under = shared.findViewAtPoint(hid.x, hid.y, false);
    if (under != target)
        if (CError* error = shared.updateHoverView(under))
            return error;
    target = mouseViewNamed(this, targetName);
    CView* hinted = shared.findViewAtPoint(hid.x, hid.y, true);
    if (hinted != target) {
        if (CError* error = shared.setHintView(hinted, nullptr))
            return error;
        // With the flag off, onMouseExit does nothing for that window until the next move over one
        // of its views sets it again. The window is looked up by name because the events above may
        // have closed it.
        if (auto* renderer = dynamic_cast<CWindowRenderer*>(findObject(windowName)))
            renderer->m_isMouseInWindow = false;
    }
    return nullptr;
}

CError* CWindowRenderer::onMouseMove(CAttrMap& event)
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    // The move that the program's own pointer move caused.
    if (shared->takeSkipNextMouseMove())
        return nullptr;
    CHIDInfo& hid = shared->hidInfo();
    hid.setFromMouseEvent(event);
    if (CError* error = updateActualPosition())
        return CError::add(error, ZYN_HERE, getFullName());
    const double x = event.findOrInsertCStr("x")->value.toDouble();
    const double y = event.findOrInsertCStr("y")->value.toDouble();

    CView* capture = shared->getCaptureView();
    CView* target = shared->findViewAtPoint(x, y, false);
    CView* hinted = shared->findViewAtPoint(x, y, true);
    // The capture replaces the target unless it allows children and the pointer is over one of
    // them, over the capture view itself or over no view at all.
    if (capture && (!capture->isInterceptingAllowChilds() || (target && !isSameOrBelow(target, capture)))) {
        target = capture;
        // With the cursor hidden, the hint stays with the capturing view and does not follow a
        // pointer the user cannot see.
        if (!hid.cursorShown)
            hinted = capture;
    }
    // No view under the pointer and none that captures it counts as leaving the window.
    if (!target) {
        if (CError* error = onMouseExit())
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    // Moves climb past decorative views, while button events climb past click-through ones, so a
    // press and a move at one point may reach different views.
    while (target->isDecorative()) {
        target = target->parentAsView();
        if (!target)
            return nullptr;
    }
    CWindowRenderer* window = windowRendererOf(target);
    if (window && window->isBlocked())
        return nullptr;
    const CString targetName = target->getFullName();
    const CString hintedName = mouseNameOf(hinted);

    // Outside an open popup and its opener, hover and hint follow the
    // pointer before the view hears of the move.
    CObject* opener = shared->popupOpenerName().isEmpty() ? nullptr : findObject(shared->popupOpenerName());
    CWindowRenderer* popup = shared->getPopupWindow();
    if (popup && popup != window && opener && !isSameOrBelow(target, opener)) {
        if (CError* error = shared->updateHoverView(mouseViewNamed(this, targetName)))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = shared->setHintView(mouseViewNamed(this, hintedName), nullptr))
            return CError::add(error, ZYN_HERE, getFullName());
        target = mouseViewNamed(this, targetName);
        window = target ? windowRendererOf(target) : nullptr;
    }
    if (!window || !target)
        return nullptr;
    // Set on the window of the target, which may differ from the one that received the event;
    // onMouseExit acts only while it is set.
    window->m_isMouseInWindow = true;

    // A disabled view gets no move or wheel event, but the hover and hint updates below still run
    // for it.
    if (!target->isDisabledInTree()) {
        CError::logAndDelete(window->updateActualPosition());
        CAttrMap data;
        data.setInt("button", shared->pressedButton());
        copyMouseAttr(data, event, "is-button-l");
        copyMouseAttr(data, event, "is-button-r");
        copyMouseAttr(data, event, "is-alt");
        copyMouseAttr(data, event, "is-ctrl");
        copyMouseAttr(data, event, "is-shift");
        data.findOrInsertCStr("x")->value.setDouble(x - window->actualX() - target->lastTotalRect().x);
        data.findOrInsertCStr("y")->value.setDouble(y - window->actualY() - target->lastTotalRect().y);
        CAttrValue& delta = event.findOrInsertCStr("delta")->value;
        // Only the direction is passed on: 120 and 240 both become 1, and -120 becomes -1. A value
        // that is no integer counts as 0, which makes the event a plain move.
        const int32_t turn = delta.ensureForm(CAttrValue::kInt) ? delta.toInt() : 0;
        CError* error = nullptr;
        if (turn != 0) {
            data.setInt("delta", turn < 0 ? -1 : 1);
            error = target->runEvent("mouse-wheel", data);
        } else {
            error = target->runEvent("mouse-move", data);
        }
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Looked up again because the handler may have destroyed the view; a lost view clears the
    // hover.
    if (CError* error = shared->updateHoverView(mouseViewNamed(this, targetName)))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = shared->setHintView(mouseViewNamed(this, hintedName), nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onMouseExit()
{
    if (!m_isMouseInWindow || isBlocked())
        return nullptr;
    CWindowSharedData* shared = m_sharedData.get();
    // While a view holds the mouse it keeps the hover, wherever the pointer is.
    if (!shared || shared->getCaptureView())
        return nullptr;
    m_isMouseInWindow = false;
    // The system tells a window that the pointer has left it only after the
    // window the pointer went to has had its move. When that is another
    // window of this editor, the hover is that window's and stays: it hears
    // in its turn when the pointer leaves it.
    const CHIDInfo& hid = shared->hidInfo();
    CView* under = shared->findViewAtPoint(hid.x, hid.y, false);
    const CWindowRenderer* underWindow = under ? windowRendererOf(under) : nullptr;
    // The hover is cleared when no view is under the pointer, or when the one found belongs to
    // this window, which the pointer is reported to have left.
    if (!underWindow || underWindow == this)
        if (CError* error = shared->updateHoverView(nullptr))
            return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = shared->setHintView(nullptr, this))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

int32_t CWindowRenderer::onHostWheel(bool down)
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return 1;
    CHIDInfo& hid = shared->hidInfo();
    // The host's call brings no modifiers or buttons, so they are read from the keyboard state
    // before being copied into the event.
    hid.updateFromKeyState();
    CAttrMap data;
    data.setInt("delta", down ? -1 : 1);
    data.findOrInsertCStr("x")->value.setDouble(hid.x);
    data.findOrInsertCStr("y")->value.setDouble(hid.y);
    data.setInt("is-button-l", hid.leftButton ? 1 : 0);
    data.setInt("is-button-r", hid.rightButton ? 1 : 0);
    data.setInt("is-alt", hid.alt ? 1 : 0);
    data.setInt("is-ctrl", hid.ctrl ? 1 : 0);
    data.setInt("is-shift", hid.shift ? 1 : 0);
    CError::logAndDelete(runEvent("mouse-wheel", data));
    return 1;
}

CError* CWindowRenderer::onResetAutoClick()
{
    const double timeout = m_contentView ? m_contentView->getAttrDouble("auto-click-timeout") : 0.0;
    // Moves the next automatic click a full timeout ahead: with 2 seconds at time 10, it is due at
    // 12.
    m_autoClickDueTime = CUIClock::now() + timeout;
    return nullptr;
}

CError* CWindowRenderer::onAutoClickTimer()
{
    const double timeout = m_contentView ? m_contentView->getAttrDouble("auto-click-timeout") : 0.0;
    const double now = CUIClock::now();
    // A due time below 1 means that none has been set, as at the start. The first tick only begins
    // the wait, so no click comes at once.
    if (m_autoClickDueTime < 1.0) {
        m_autoClickDueTime = now + timeout;
        return nullptr;
    }
    if (m_autoClickDueTime > now)
        return nullptr;
    // Renewed before the view is looked for, so a tick that finds no text view also starts a full
    // new wait.
    m_autoClickDueTime = now + timeout;
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    const CHIDInfo& hid = shared->hidInfo();
    CView* view = shared->findViewAtPoint(hid.x, hid.y, false);
    while (view && view->isClickThrough())
        view = view->parentAsView();
    if (!view || !view->isTextView() || view->isDisabledInTree())
        return nullptr;
    // Other windows of the editor can find the same view through the shared hit test; only the one
    // that shows it may click.
    if (windowRendererOf(view) != this || isBlocked())
        return nullptr;
    CError::logAndDelete(updateActualPosition());
    CAttrMap data;
    data.findOrInsertCStr("x")->value.setDouble(hid.x - m_actualX - view->lastTotalRect().x);
    data.findOrInsertCStr("y")->value.setDouble(hid.y - m_actualY - view->lastTotalRect().y);
    if (CError* error = view->runEvent("auto-click", data))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
