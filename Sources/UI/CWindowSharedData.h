#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CHIDInfo.h"
#include "UI/CLinearBitmap.h"
#include "UI/CWindowCloser.h"

namespace zyn {

class CClassInfo;
class CView;
class CWindowRenderer;

// Element "ui:window-shared-data": the bookkeeping that all windows of one
// editor tree share. Knows the tree's window closer (its child
// "window-closer") and the window renderers that are open, by full name in
// the order they opened.
class CWindowSharedData : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;

    void addOpenWindow(const CString& rendererName);
    // Removes the most recent entry of that name.
    void removeOpenWindow(const CString& rendererName);
    const CPtrArray<CString>& openWindows() const { return m_openWindows; }

    // Closes a window together with every window whose content view lies in
    // its content view's subtree: one close queue for the closer, modal
    // windows first, each group from the latest opened to the earliest.
    ZYN_MUST_CHECK CError* closeWindowTree(CWindowRenderer* renderer);

    CTarget<CWindowCloser*>& closer() { return m_closer; }

    // The editor's main window, recorded by its renderer; null when it has
    // none (any more).
    void setMainWindow(const CString& rendererName) { m_mainWindowName = rendererName; }
    CWindowRenderer* getMainWindow() const;
    // Popup windows are named "popup-1", "popup-2" ... across the editor.
    int32_t nextPopupNumber() { return ++m_popupCounter; }
    // Hands a popup request to the window opener (child "window-opener"):
    // the object named tag is created as child name of the view opener from
    // the request's attributes once no object awaited exists any more.
    ZYN_MUST_CHECK CError* openWindow(const CString& opener, const CString& tag, const CString& name,
                                      const CAttrMap& request, const CString& awaited, bool showErrors);

    // The popup window and the window of the last mouse-button press, by the
    // full names of their renderers; the look-ups resolve them from here and
    // give null for an empty name or one that names no renderer (any more).
    void setPopupWindow(const CString& rendererName) { m_popupWindowName = rendererName; }
    // The popup and the view that opened it, recorded together.
    void setPopupWindows(const CString& openerName, const CString& rendererName)
    {
        m_popupOpenerName = openerName;
        m_popupWindowName = rendererName;
    }
    const CString& popupOpenerName() const { return m_popupOpenerName; }
    // The popup window's root view, null without a popup window.
    CView* getPopupRootView() const;
    void setMouseDownWindow(const CString& rendererName) { m_mouseDownWindowName = rendererName; }
    CWindowRenderer* getPopupWindow() const;
    CWindowRenderer* getMouseDownWindow() const;
    // Moves the keyboard focus to a focusable, enabled view of the renderer's
    // window (null for none): "blur" on the view that had it, the keyboard
    // hook moved to the new window, "focus" with "is-tab" on the new view.
    // A call made while one runs (from "blur" or "focus") does nothing.
    ZYN_MUST_CHECK CError* setKeyFocusView(CWindowRenderer* renderer, CView* view, bool isTab);
    CView* getKeyFocusView() const;

    // The open window whose top-level window is this system window, or null.
    CWindowRenderer* findWindowOfTopLevel(void* topLevelWindow) const;

    // The three layers views draw through: opacity, old state, new state.
    CLinearBitmap& scratchBitmap(int32_t index) { return m_scratch[index]; }

    // The pointer, button and modifier state of this editor's windows.
    CHIDInfo& hidInfo() { return m_hidInfo; }

    // The pointer position in screen pixels.
    double mouseX() const { return m_mouseX; }
    double mouseY() const { return m_mouseY; }
    void setMousePosition(double x, double y)
    {
        m_mouseX = x;
        m_mouseY = y;
    }
    // The topmost view under a screen point across the windows (mode 0
    // normal, 1 hint lookup), or null. Hit testing across windows comes with
    // the window placement; until then no view is found.
    CView* findViewAtPoint(double x, double y, int32_t mode);
    // Makes the view the hovered one. Comes with the hover chain; until then
    // it changes nothing.
    ZYN_MUST_CHECK CError* updateHoverView(CView* view);

    static void registerHandlers(CClassInfo& info);

private:
    // One pass over the open windows, latest first, queueing the content
    // views of the closing tree whose modal flag equals modal.
    ZYN_MUST_CHECK CError* queueTreeWindows(CWindowCloser* closer, int32_t queueId, CObject* contentView, bool modal);

    CTarget<CWindowCloser*> m_closer;
    CString m_mainWindowName;
    int32_t m_popupCounter = 0;
    CPtrArray<CString> m_openWindows;
    CString m_popupWindowName;
    CString m_popupOpenerName;
    CString m_keyFocusViewName;
    CString m_keyFocusWindowName;
    bool m_isFocusBusy = false;
    CString m_mouseDownWindowName;
    CLinearBitmap m_scratch[3];
    CHIDInfo m_hidInfo;
    double m_mouseX = 0.0;
    double m_mouseY = 0.0;
};

} // namespace zyn
