/*
 * Passes key events on to the view that holds the key focus of the window's shared data, and moves
 * or clears that focus. A press and a release take one path: the modifiers are recorded, a blocked
 * window drops the key, the key code is translated, and the focused view gets a new event with the
 * translated code. The view need not belong to this window, because the focus is looked up in the
 * shared data.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CKeyCode.h"
#include "UI/CUIClock.h"
#include "UI/KeyboardHook.h"

namespace zyn {

CError* CWindowRenderer::onKeyPress(CAttrMap& event)
{
    if (CError* error = raiseKeyEvent(event, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onKeyRelease(CAttrMap& event)
{
    if (CError* error = raiseKeyEvent(event, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::raiseKeyEvent(CAttrMap& event, bool press)
{
    CWindowSharedData* shared = m_sharedData.get();
    // Comes before the blocked test, so the shared modifier state stays current even when the key
    // is dropped.
    if (shared)
        shared->hidInfo().setModifiersFromKeyEvent(event);
    if (isBlocked())
        return nullptr;
    const bool alt = event.findOrInsertCStr("is-alt")->value.toBool();
    const bool ctrl = event.findOrInsertCStr("is-ctrl")->value.toBool();
    const bool shift = event.findOrInsertCStr("is-shift")->value.toBool();
    const int32_t code = CKeyCode::editingCode(event.findOrInsertCStr("keycode")->value.toInt(), ctrl, shift);
    // Zero means that the key has no editing code; it ends here without an error.
    if (!code)
        return nullptr;
    CView* view = shared ? shared->getKeyFocusView() : nullptr;
    if (!view || view->isDisabledInTree())
        return nullptr;
    CAttrMap data;
    data.setInt("is-alt", alt ? 1 : 0);
    data.setInt("is-ctrl", ctrl ? 1 : 0);
    data.setInt("is-shift", shift ? 1 : 0);
    data.setInt("keycode", code);
    return view->runEvent(press ? "key-press" : "key-release", data);
}

CError* CWindowRenderer::onFocusLost()
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    // A loss up to the guard time keeps the focus: with a guard of 12.5, a loss at 12.4 is ignored
    // and one at 12.6 clears it.
    if (CUIClock::now() > m_focusLostGuardTime)
        if (CError* error = shared->setKeyFocusView(nullptr, nullptr, false))
            return CError::add(error, ZYN_HERE, getFullName());
    if (shared->getPopupRootView() || isKeyboardHookAttached())
        return nullptr;
    if (CError* error = runEvent("mouse-button-reset"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onChangeKeyFocus(CAttrMap& event)
{
    CWindowSharedData* shared = m_sharedData.get();
    if (!shared)
        return nullptr;
    const CString path = event.findOrInsertCStr("key-focus-view")->value.toText();
    auto* view = path.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(path));
    const bool tab = event.findOrInsertCStr("is-tab")->value.toBool();
    if (CError* error = shared->setKeyFocusView(this, view, tab))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
