#pragma once

#include "Core/CObject.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CGlobalSettings.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"

namespace zyn {

class CApplicationData;
class CAttrMap;
class CAttrValue;
class CClassInfo;
class CSectorMap;

// Element "ui:window-renderer": the window object of a window's root view,
// created as a child of that view (its content view). Enters itself in the
// tree's window shared data while it exists. The native window and the
// rendering belong to the window subsystem.
class CWindowRenderer : public CObject
{
public:
    static constexpr const char* kSharedDataPath = "ui.window-shared-data";

    ZYN_MUST_CHECK CError* init() override;
    void detach() override;

    // Creates, titles and shows the system window at the window position
    // (the embedded editor at 0, 0 inside the host's window "ParentWindow"
    // of the tree's root); popups and helpers are owned by the window in
    // which their root view was created.
    ZYN_MUST_CHECK CError* createWindow(double width, double height);
    // Reads the window's screen position back into the window position and
    // "actual-x", "actual-y", "x", "y"; a window that cannot be read keeps
    // the old position.
    ZYN_MUST_CHECK CError* updateActualPosition();
    // False when the other window lies below this one in the Z order; true
    // otherwise, also while this renderer has no window.
    bool isCoveredBy(const CWindowRenderer* other) const;
    // The renderer of the window in which this window's root view was
    // created, or null.
    CWindowRenderer* findParentWindow() const;

    bool isMainWindow() const { return m_isMainWindow; }
    bool isPopupWindow() const { return m_isPopupWindow; }
    bool isChildWindow() const { return m_isChildWindow; }
    // Whether the window belongs to a host's editor: a child of the host's
    // window, or any window of a tree that a host opened.
    bool isInHost() const;
    double windowX() const { return m_windowX; }
    double windowY() const { return m_windowY; }
    void setWindowPosition(double x, double y)
    {
        m_windowX = x;
        m_windowY = y;
    }

    // One frame: "render" to the listeners, the clock, the layout, the
    // views' invalidations into dirty tiles, the dirty tiles redrawn (each
    // restored from its cache of static views where that is valid), a
    // pending move or resize, the redrawn tiles invalidated in the window.
    ZYN_MUST_CHECK CError* renderPass();
    // The host's editor idle: renders the embedded main window when the
    // host drives the refresh.
    void onEditorIdle();
    // Handler of "render-timer": a pass unless the host's idle drives it.
    ZYN_MUST_CHECK virtual CError* onRenderTimer();
    // Handler of "paint": copies every tile under the update rectangle to
    // the paint context.
    ZYN_MUST_CHECK virtual CError* onPaint(CAttrMap& event);
    uint32_t frameNumber() const { return m_frameNumber; }
    // Tiles redrawn since the renderer was made, nested passes included:
    // for diagnostics and the benchmarks.
    uint64_t drawnTileTotal() const { return m_drawnTileTotal; }
    // A move or resize of the window waits for the next pass.
    void setBoundsPending() { m_isBoundsPending = true; }
    // Whether the host's idle calls render the embedded main window
    // ("builtin-refresh"): the global settings say so at every tick; without
    // them the value set here stands (off at first).
    void setBuiltinRefresh(bool on) { m_isBuiltinRefresh = on; }
    bool isBuiltinRefresh();

    // Placement. Handler of "x" and "y": the window goes to them.
    ZYN_MUST_CHECK virtual CError* attrXY(CAttrValue& value);
    // Brings the tile grid, the position and (with move, else in the next
    // pass) the system window in line with the root view.
    ZYN_MUST_CHECK CError* applyWindowBounds(bool move);
    // The window position from the root view's "window-alignment".
    ZYN_MUST_CHECK CError* alignWindow();
    // Keeps the window inside the work area of its monitor.
    ZYN_MUST_CHECK CError* clampToMonitor();
    ZYN_MUST_CHECK virtual CError* onConstrainWindow();
    ZYN_MUST_CHECK virtual CError* onUpdateWindowOrigin();
    // Popups: the recorded popup, activation inside and outside its tree.
    ZYN_MUST_CHECK virtual CError* onPopupChanged(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onActivateWindow();
    ZYN_MUST_CHECK virtual CError* onDeactivateWindow();
    ZYN_MUST_CHECK virtual CError* onDeactivateTimer();
    ZYN_MUST_CHECK virtual CError* onPopupClose();
    // Keys and keyboard focus: the editing shortcuts to the view that holds
    // the focus; the focus moved by a text view, cleared when the window
    // loses the system focus (unless a text view just took it).
    ZYN_MUST_CHECK virtual CError* onKeyPress(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onKeyRelease(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onFocusLost();
    ZYN_MUST_CHECK virtual CError* onChangeKeyFocus(CAttrMap& event);
    // A text view taking the focus sets this UI-clock time, until which a
    // focus loss is ignored.
    void setFocusLostGuardTime(double uiTime) { m_focusLostGuardTime = uiTime; }
    bool isPositionChanged() const { return m_isPositionChanged; }
    void clearPositionChanged() { m_isPositionChanged = false; }
    bool isBoundsPending() const { return m_isBoundsPending; }

    // Mouse input: the target view of a press, move, wheel turn or release
    // (capture, click-through, decorative and intercepting views, the
    // popup), the editor's button and pressed-view state, hover and hint.
    ZYN_MUST_CHECK virtual CError* onMouseButton(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onMouseXbutton(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onMouseMove(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onMouseWheel(CAttrMap& event);
    ZYN_MUST_CHECK virtual CError* onMouseExit();
    // The host's wheel call: a wheel turn at the last known pointer
    // position, down for a negative distance. Always answers 1.
    int32_t onHostWheel(bool down);
    // Auto-click: a text view under the resting pointer is clicked again
    // every "auto-click-timeout" seconds of the root view.
    ZYN_MUST_CHECK virtual CError* onAutoClickTimer();
    ZYN_MUST_CHECK virtual CError* onResetAutoClick();
    bool isMouseInWindow() const { return m_isMouseInWindow; }
    double autoClickDueTime() const { return m_autoClickDueTime; }
    // "is-blocked" of the window (on the renderer or its root view): a modal
    // window elsewhere takes the input.
    bool isBlocked() const;
    double actualX() const { return m_actualX; }
    double actualY() const { return m_actualY; }

    // "mouse-button-reset" and "popup-position-timer" do nothing.
    ZYN_MUST_CHECK virtual CError* onMouseButtonReset();
    ZYN_MUST_CHECK virtual CError* onPopupPositionTimer();
    // Handler of "close-window": closes this window and those it owns.
    ZYN_MUST_CHECK virtual CError* onCloseWindow();
    // "content-ready": the root view's tree exists and is laid out; the
    // window is shown (once), rendered, kept on its monitor and told where
    // the pointer is. "update-window-bounds": the root view has new
    // rectangles.
    ZYN_MUST_CHECK virtual CError* onContentReady();
    ZYN_MUST_CHECK virtual CError* onUpdateWindowBounds(CAttrMap& event);
    // "close-app" (the system's close request): closes a free-standing main
    // window; the editor inside a host is closed by the host alone.
    ZYN_MUST_CHECK virtual CError* onCloseApp();
    // "perform-close-window": every view of the close request agreed.
    ZYN_MUST_CHECK virtual CError* onPerformCloseWindow();
    // "winpos-store-timer": stores a moved window's position.
    ZYN_MUST_CHECK virtual CError* onWinposStoreTimer();

    // First showing: alignment, stored position, tile grid, system window,
    // timers. Later calls only re-apply the bounds.
    ZYN_MUST_CHECK CError* showWindow();
    // Moves the window to its stored offset from its parent window.
    ZYN_MUST_CHECK CError* restoreWindowPosition();
    // The application-data item of this window's position, relative to its
    // parent window; false (no item) for a window without a parent window.
    bool windowPositionItemName(CString& name) const;
    // Destroys the system window, if any; with stopTimers the timers stop
    // driving the renderer too. The renderer stays.
    void destroyWindow(bool stopTimers);
    bool isWindowCreated() const { return m_isWindowCreated; }

    CView* contentView() const { return m_contentView; }

    // The renderer's own system window (null while none exists) and the
    // top-level window that holds it: the host's window for the embedded
    // editor, else the window itself.
    void* windowHandle() const { return m_windowHandle; }
    void* topLevelWindow() const { return m_topLevelWindow; }
    void setWindowHandles(void* window, void* topLevel)
    {
        m_windowHandle = window;
        m_topLevelWindow = topLevel;
    }
    // The root view's "is-helper-window": a virtual keyboard, which leaves the
    // keyboard focus where it is.
    bool isHelperWindow() const { return m_isHelperWindow; }
    // A leave notice has been asked for since the pointer last left.
    bool isTrackingMouseLeave() const { return m_isTrackingMouseLeave; }
    void setTrackingMouseLeave(bool tracking) { m_isTrackingMouseLeave = tracking; }
    // The device context of the paint in progress.
    void* paintDC() const { return m_paintDC; }
    void setPaintDC(void* context) { m_paintDC = context; }
    // The root view's width and height in pixels, rounded.
    void getRootViewSize(int32_t& width, int32_t& height) const;
    CTarget<CWindowSharedData*>& sharedData() { return m_sharedData; }

    static void registerHandlers(CClassInfo& info);

private:
    // The renderer's timers (children "render-timer" and so on) start or stop
    // driving their handlers.
    void listenTimers();
    void unlistenTimers();
    // The store of this window's position items.
    CApplicationData& positionStore() const;
    // Pass steps: the repaint list into dirty tiles; the draw lists; the
    // drawing of the dirty tiles.
    void markRepaintedViews(CSectorMap& grid);
    ZYN_MUST_CHECK CError* raiseKeyEvent(CAttrMap& event, bool press);
    void drawDirtyTiles(CSectorMap& grid);
    // Mouse steps: the button pairing of a press or release, the target of
    // a button event, and the delivery to it.
    ZYN_MUST_CHECK CError* handleMouseButton(CAttrMap& event);
    ZYN_MUST_CHECK CError* dispatchButton(CWindowSharedData& shared, CView* target, CAttrMap& event, int32_t button,
                                          bool down, double x, double y);
    // The renderer of the window that shows the view, or null.
    CWindowRenderer* windowRendererOf(CView* view) const;

    CView* m_contentView = nullptr;
    CTarget<CWindowSharedData*> m_sharedData;
    CTarget<CGlobalSettings*> m_globalSettings;
    bool m_isListed = false;
    void* m_windowHandle = nullptr;
    void* m_topLevelWindow = nullptr;
    void* m_paintDC = nullptr;
    bool m_isHelperWindow = false;
    bool m_isMouseInWindow = false;
    double m_autoClickDueTime = 0.0;
    bool m_isMainWindow = false;
    bool m_isPopupWindow = false;
    bool m_isChildWindow = false;
    bool m_isPluginWindow = false;
    bool m_isPositionChanged = false;
    double m_focusLostGuardTime = 0.0;
    double m_constrainY = 0.0;
    double m_windowOriginX = 0.0;
    double m_windowOriginY = 0.0;
    bool m_isBoundsPending = false;
    bool m_isBuiltinRefresh = false;
    uint32_t m_frameNumber = 0;
    uint64_t m_drawnTileTotal = 0;
    double m_windowX = 0.0;
    double m_windowY = 0.0;
    double m_actualX = 0.0;
    double m_actualY = 0.0;
    bool m_isTrackingMouseLeave = false;
    bool m_isWindowCreated = false;
    CObject* m_autoClickTimer = nullptr;
    CObject* m_deactivateTimer = nullptr;
    CObject* m_renderTimer = nullptr;
    CObject* m_winposStoreTimer = nullptr;
};

} // namespace zyn
