#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CHIDInfo.h"
#include "UI/CLinearBitmap.h"
#include "UI/CViewSharedData.h"
#include "UI/CWindowCloser.h"

namespace zyn {

class CAttrValue;
class CClassInfo;
class CView;
class CWindowRenderer;

// Element "ui:window-shared-data": the bookkeeping that all windows of one
// editor tree share. Knows the tree's window closer (its child
// "window-closer") and the window renderers that are open, by full name in
// the order they opened. Answers what views ask of their windows
// (CViewSharedData).
class CWindowSharedData : public CObject, public CViewSharedData
{
public:
    ZYN_MUST_CHECK CError* init() override;

    // A renderer enters the list when it starts and leaves it when it goes;
    // either way the windows that a modal window blocks are worked out
    // again. When the main window goes, it is no longer the main window, and
    // a main window of the program's own (not a host's editor) ends the
    // thread's message loop.
    ZYN_MUST_CHECK CError* addWindow(CWindowRenderer* renderer);
    ZYN_MUST_CHECK CError* removeWindow(CWindowRenderer* renderer);
    // Sets "is-blocked" on the content view of every open window: true while
    // a modal window (the latest whose content view has "is-modal-window")
    // is open and the window is neither that one nor inside it. With a
    // modal window the hint and hover views are cleared, so that no blocked
    // view stays hovered.
    ZYN_MUST_CHECK CError* updateBlockedWindows();
    // The list alone, without the blocking; removes the most recent entry of
    // that name.
    void addOpenWindow(const CString& rendererName);
    void removeOpenWindow(const CString& rendererName);
    const CPtrArray<CString>& openWindows() const override { return m_openWindows; }

    // Closes a window together with every window whose content view lies in
    // its content view's subtree: one close queue for the closer, modal
    // windows first, each group from the latest opened to the earliest.
    ZYN_MUST_CHECK CError* closeWindowTree(CWindowRenderer* renderer);

    CTarget<CWindowCloser*>& closer() { return m_closer; }

    // The editor's main window, recorded by its renderer; null when it has
    // none (any more).
    void setMainWindow(const CString& rendererName) { m_mainWindowName = rendererName; }
    CWindowRenderer* getMainWindow() const;
    const CString& mainWindowName() const { return m_mainWindowName; }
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
    CLinearBitmap& scratchBitmap(int32_t index) override { return m_scratch[index]; }

    // The pointer, button and modifier state of this editor's windows.
    CHIDInfo& hidInfo() override { return m_hidInfo; }

    // The pointer position in screen pixels, as the last mouse event or
    // program move left it.
    double mouseX() const override { return m_hidInfo.x; }
    double mouseY() const override { return m_hidInfo.y; }
    // Moves the system pointer for the program (screen pixels; monitors left
    // of or above the primary one have negative coordinates): the mouse
    // state and its listeners first, then the pointer. With skipMove the
    // mouse move that the system reports for it is ignored, in this editor
    // only.
    void moveMousePointer(double x, double y, bool skipMove) override;
    // Clears the skip flag and says whether it was set.
    bool takeSkipNextMouseMove();
    // Shows or hides the system pointer once per change of the wanted state.
    void showCursor(bool show) override;

    // The topmost view under a screen point across the open windows, or
    // null; wantHint asks the tile grid for views that carry a hint even when
    // they are decorative.
    CView* findViewAtPoint(double x, double y, bool wantHint) override;
    // Makes the view (null for none) the innermost of the hover chain: the
    // views that leave it get "mouse-exit", those that join it
    // "mouse-enter" (innermost first, disabled ones skipped) and the others
    // "mouse-top-exit". A request made by an event handler meanwhile is run
    // afterwards (only the last one).
    ZYN_MUST_CHECK CError* updateHoverView(CView* view) override;
    // The full names of the hover chain, innermost first.
    const CPtrArray<CString>& hoverChain() const { return m_hoverChain; }
    // Shows the view's hint (or its nearest ancestor's) in the status object
    // of its window; null clears the hint of the renderer's window.
    ZYN_MUST_CHECK CError* setHintView(CView* view, CWindowRenderer* renderer);
    // Shows the current hint view's text again after it changed.
    ZYN_MUST_CHECK CError* updateHintView() override;
    CView* getHintView() const;
    ZYN_MUST_CHECK virtual CError* attrIsShowHints(CAttrValue& value);

    // The mouse button held since its press ('L', 'R', 'M', 'X'), or '?'.
    static constexpr int32_t kNoButton = '?';
    int32_t pressedButton() const { return m_pressedButton; }
    void setPressedButton(int32_t button) { m_pressedButton = button; }
    // The view that takes every mouse event while its button is held, and
    // the view that took the last press; null stores an empty name.
    void setCaptureView(CView* view);
    void setPressedView(CView* view) override;
    CView* getCaptureView() const;
    CView* getPressedView() const;
    bool hasCaptureViewName() const { return !m_captureViewName.isEmpty(); }

    static void registerHandlers(CClassInfo& info);

private:
    // One change of the hover chain, while the busy flag is set.
    ZYN_MUST_CHECK CError* changeHoverChain(CView* view);
    // The hint view's text into the status object of the renderer's window.
    ZYN_MUST_CHECK CError* showHint(CWindowRenderer* renderer);
    // One pass over the open windows, latest first, queueing the content
    // views of the closing tree whose modal flag equals modal.
    ZYN_MUST_CHECK CError* queueTreeWindows(CWindowCloser* closer, int32_t queueId, CObject* contentView, bool modal);
    // Drops the open-window entries that name no renderer with a content
    // view (any more), with a trace line each: kept, they would make every
    // later close or blocking update of this editor fail.
    void dropStaleWindows();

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
    CPtrArray<CString> m_hoverChain;
    CString m_pendingHoverViewName;
    bool m_isHoverBusy = false;
    bool m_isHoverPending = false;
    CString m_hintViewName;
    CString m_hintWindowName;
    bool m_isShowHints = true;
    int32_t m_pressedButton = kNoButton;
    CString m_captureViewName;
    CString m_pressedViewName;
};

} // namespace zyn
