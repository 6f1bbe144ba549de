/*
 * Connects a root view with its system window. init binds the renderer to its parent view and
 * lists it in the shared window data; createWindow then builds the native window, either inside
 * the host's window or as a popup, and stores this renderer as its user data, from which the
 * window procedure delivers events to the handlers registered at the end. detach undoes both
 * steps. Positions go the other way as well: what the system reports is written back to members
 * and attributes.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CSysWindow.h"
#include "Platform/CThread.h"
#include "Platform/CWindowGeometry.h"
#include "UI/CSectorMap.h"
#include "UI/CViewArea.h"
#include "UI/CWindowClass.h"

#include <cmath>

namespace zyn {

namespace {

// Window coordinates and sizes rounded half away from zero, within the
// system's coordinate range.
int32_t roundToPixels(double value)
{
    // Written as a negated comparison so that a value that is not a number lands here too and
    // never reaches lround. Examples: 10.5 gives 11, -2.5 gives -3, 40000 gives 32767.
    if (!(value > -32768.0))
        return -32768;
    if (value > 32767.0)
        return 32767;
    return int32_t(std::lround(value));
}

} // namespace

CError* CWindowRenderer::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // Read once here; createWindow later chooses the window's kind from the member, so changing
    // the attribute afterwards has no effect there.
    m_isMainWindow = getAttrBool("is-main-window");
    m_isPluginWindow = getAttrBool("is-plugin-vst");
    m_frameNumber = 0;
    m_contentView = dynamic_cast<CView*>(getParent());
    if (!m_contentView)
        return CError::add(nullptr, ZYN_HERE, getFullName(), "@zynstr_CWindow_init_NoRootView Unable to find root view.");
    // The root view finds its window through this.
    if (CError* error = m_contentView->setAttrVerbatim("window", getFullName(), true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (!m_contentView->sectorMap())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindow_init_NoSectorMap Unable to find sector map.");
    // The window, its timers and its events live on the owner's thread; the
    // check comes before the renderer lists itself, so that a failed
    // renderer leaves no open-window entry behind.
    uint32_t ownerThread = 0;
    CObjectEventBridge* bridge = nullptr;
    if (!findThreadOwner(ownerThread, bridge) || ownerThread != CThread::currentId())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindow_init_NoEventBridge Unable to locate a suitable event bridge.");
    m_constrainY = m_contentView->getAttrDouble("constrain-y");
    // The origin and the current position start out equal; updateActualPosition later overwrites
    // only the current one.
    m_windowOriginX = m_windowX = m_contentView->getAttrInt("window-x");
    m_windowOriginY = m_windowY = m_contentView->getAttrInt("window-y");
    m_isHelperWindow = m_contentView->getAttrBool("is-helper-window");
    m_isPopupWindow = m_contentView->getAttrBool("is-popup-window");
    m_sharedData.init(this, CString(kSharedDataPath));
    m_globalSettings.init(this, CString("ui.global-settings"));
    // Without shared data init still succeeds, but the window stays unlisted; onCloseWindow is the
    // place that reports the lack as an error.
    if (CWindowSharedData* shared = m_sharedData.get()) {
        if (m_isMainWindow)
            shared->setMainWindow(getFullName());
        if (m_isPopupWindow) {
            const CString& openerPath = m_contentView->getAttrString("opener");
            // A popup without an opener, or whose opener no longer exists, is announced with an
            // empty opener name.
            CObject* opener = openerPath.isEmpty() ? nullptr : findObject(openerPath);
            shared->setPopupWindows(opener ? opener->getFullName() : CString(), getFullName());
        }
        // Set before the call, so that detach also takes back a listing that failed partway.
        m_isListed = true;
        if (CError* error = shared->addWindow(this))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

void CWindowRenderer::detach()
{
    // The flag is cleared before removeWindow runs, so a second or nested detach does not remove
    // the entry twice. As detach returns nothing, an error is logged and the teardown goes on.
    if (m_isListed) {
        m_isListed = false;
        if (CWindowSharedData* shared = m_sharedData.get())
            if (CError* error = shared->removeWindow(this))
                CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    }
    // The native window goes while the object is still attached, before the base class takes it
    // out of the tree.
    destroyWindow(false);
    CObject::detach();
}

bool CWindowRenderer::isInHost() const
{
    // The wrapper gives every editor tree "ParentWindow", null when the
    // host gave no window: a free-standing window of a host's editor must
    // not end the host's message loop either.
    return m_isChildWindow || (getRoot() && getRoot()->findAttr("ParentWindow"));
}

void CWindowRenderer::getRootViewSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!m_contentView)
        return;
    // Clip sizes for the system: a size beyond its coordinate range, or not
    // a number, must not become an arbitrary integer.
    const auto toPixels = [](double size) {
        // Negative sizes and values that are not a number fail this test and give 0. Otherwise
        // 300.5 gives 301 and 40000 gives 32767.
        if (!(size > 0.0))
            return int32_t(0);
        return size >= 32767.0 ? int32_t(32767) : int32_t(std::lround(size));
    };
    // This is the size from the view's last layout, which can differ from the native window's
    // size; paintWindow clips to it.
    const CViewRect& rect = m_contentView->lastTotalRect();
    width = toPixels(rect.width);
    height = toPixels(rect.height);
}

CError* CWindowRenderer::createWindow(double width, double height)
{
    // A second window would leave the first behind, still pointing here.
    if (m_windowHandle)
        destroyWindow(false);
    CWindowSpec spec;
    spec.className = CWindowClass::instance().getWindowClassName().wchars();
    spec.kind = CWindowSpec::Kind::kPopup;
    const bool taskbar = getAttrBool("is-taskbar");
    m_isChildWindow = false;
    CWindowRenderer* parentRenderer = nullptr;
    // Three cases follow: a main window with a host window becomes its child, a main window
    // without one stands free with no parent, and a window that is not the main one is a popup
    // placed under its parent renderer's top-level window.
    if (m_isMainWindow) {
        // The host's window, set by the wrapper when it opens the editor.
        m_topLevelWindow = getRoot() ? getRoot()->getAttrPtr("ParentWindow") : nullptr;
        if (m_topLevelWindow) {
            m_isChildWindow = true;
            spec.kind = CWindowSpec::Kind::kChild;
            spec.parent = m_topLevelWindow;
        }
    } else {
        m_topLevelWindow = nullptr;
        parentRenderer = findParentWindow();
        // The parent renderer must have created its own window first, as its top-level handle is
        // empty until then.
        if (!parentRenderer || !parentRenderer->topLevelWindow())
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CWindow_createWindow_NoParentWindow Unable to locate parent window.");
        // If the parent is a main window embedded in a host, this is the host's window, not the
        // editor's child window.
        spec.parent = parentRenderer->topLevelWindow();
    }
    // A child window is made a tool window whatever "is-taskbar" says; a free-standing one only
    // when that attribute is off.
    spec.tool = !taskbar || m_isChildWindow;
    // For a child window the stored position, which is in screen coordinates, is not applied; the
    // spec keeps its initial x and y.
    if (!m_isChildWindow) {
        spec.x = roundToPixels(m_windowX);
        spec.y = roundToPixels(m_windowY);
    }
    spec.width = roundToPixels(width);
    spec.height = roundToPixels(height);
    uint32_t code = 0;
    void* window = CSysWindow::create(spec, code);
    if (!window)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindow_createWindow_CreateError Unable to create window (error %1).",
                           CString::fromInt(int32_t(code)));
    // Stored before the steps that can fail, so that after an early return detach or the next
    // createWindow still destroys the window.
    m_windowHandle = window;
    if (CError* error = updateActualPosition())
        return CError::add(error, ZYN_HERE, getFullName());
    // An embedded main window keeps the host's window as its top level; the other kinds become
    // their own.
    if (!m_topLevelWindow)
        m_topLevelWindow = m_windowHandle;
    CString title = getAttrString("title");
    title.widen();
    CSysWindow::setTitle(m_windowHandle, title.wchars());
    // From here on the window's messages reach this renderer.
    CSysWindow::setUserData(m_windowHandle, this);
    // A free-standing main window and popups take activation when shown. An embedded editor and
    // other secondary windows appear without it, so the window in use stays active.
    const bool activate = (m_isMainWindow && !m_isChildWindow) || m_isPopupWindow;
    CWindowGeometry::show(m_windowHandle,
                          activate ? CWindowGeometry::Show::kShow : CWindowGeometry::Show::kShowNoActivate);
    return nullptr;
}

CError* CWindowRenderer::updateActualPosition()
{
    CScreenRect rect;
    // A window that cannot be read keeps the position it had.
    if (!m_windowHandle || !CWindowGeometry::getScreenRect(m_windowHandle, rect))
        return nullptr;
    // The system may place a window elsewhere than asked, so the requested position is replaced by
    // the real one. The members change before the attributes, so that attrXY, the handler of "x"
    // and "y", finds the new values.
    m_windowX = m_actualX = rect.left;
    m_windowY = m_actualY = rect.top;
    // A read-only renderer still gets the new members; only the attributes are left alone.
    if (isReadOnly())
        return nullptr;
    if (CError* error = setAttrReal("actual-x", rect.left, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("actual-y", rect.top, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("x", rect.left, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("y", rect.top, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Compares stacking order, not overlap. The walk starts just below this window's top level:
// meeting the other window there means this one is in front. With A, B, C from front to back, A
// asked about C finds it at the second step and gives false, while C asked about A runs out of
// windows and gives true. A missing window on either side also counts as covered, as do two
// renderers that share one top level.
bool CWindowRenderer::isCoveredBy(const CWindowRenderer* other) const
{
    if (!m_topLevelWindow || !other)
        return true;
    for (void* below = CWindowGeometry::nextBelow(m_topLevelWindow); below; below = CWindowGeometry::nextBelow(below))
        if (below == other->topLevelWindow())
            return false;
    return true;
}

CWindowRenderer* CWindowRenderer::findParentWindow() const
{
    // This window's root view, the view it hangs under, and that view's
    // window root, whose "window" names the renderer.
    if (!m_contentView)
        return nullptr;
    // The search has to start at the content view's parent: the content view's own "window"
    // attribute names this renderer, as init set it.
    auto* outer = dynamic_cast<CView*>(m_contentView->getParent());
    CView* outerRoot = outer ? outer->rootAsView() : nullptr;
    if (!outerRoot)
        return nullptr;
    const CString& path = outerRoot->getAttrString("window");
    if (path.isEmpty())
        return nullptr;
    // Null if the path leads to nothing or to an object of another type; createWindow turns that
    // into its error about the missing parent window.
    return dynamic_cast<CWindowRenderer*>(findObject(path));
}

CError* CWindowRenderer::onMouseButtonReset()
{
    return nullptr;
}

CError* CWindowRenderer::onPopupPositionTimer()
{
    return nullptr;
}

CError* CWindowRenderer::onCloseWindow()
{
    CWindowSharedData* shared = m_sharedData.getChecked();
    if (!shared)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowRenderer_onCloseWindow_NoSharedData Window shared data '%1' not found.",
                           m_sharedData.currentPath());
    // Closing is left to the shared data, which is given this renderer as the root of the tree to
    // close; no native window is destroyed directly here.
    if (CError* error = shared->closeWindowTree(this))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}


void CWindowRenderer::registerHandlers(CClassInfo& info)
{
    // The base class registers first. Below, the data variant of the thunk is used for handlers
    // that read the event's attributes, the plain one for those that need none. The names are
    // matched as text with those sent by the message translation, the window closer and the window
    // opener, so a name changed here must change at its sender too.
    CObject::registerHandlers(info);
    info.setEventHandler("close-window", ZYN_EVENT_THUNK(CWindowRenderer, onCloseWindow));
    info.setEventHandler("paint", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onPaint));
    info.setEventHandler("render-timer", ZYN_EVENT_THUNK(CWindowRenderer, onRenderTimer));
    info.setEventHandler("mouse-button-reset", ZYN_EVENT_THUNK(CWindowRenderer, onMouseButtonReset));
    info.setEventHandler("popup-position-timer", ZYN_EVENT_THUNK(CWindowRenderer, onPopupPositionTimer));
    info.setEventHandler("content-ready", ZYN_EVENT_THUNK(CWindowRenderer, onContentReady));
    info.setEventHandler("close-app", ZYN_EVENT_THUNK(CWindowRenderer, onCloseApp));
    // CWindowCloser runs this on the queue's target after the views asked have agreed, whereas
    // "close-window" above goes straight to the shared data.
    info.setEventHandler("perform-close-window", ZYN_EVENT_THUNK(CWindowRenderer, onPerformCloseWindow));
    info.setEventHandler("winpos-store-timer", ZYN_EVENT_THUNK(CWindowRenderer, onWinposStoreTimer));
    info.setEventHandler("update-window-bounds", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onUpdateWindowBounds));
    info.setEventHandler("update-window-origin", ZYN_EVENT_THUNK(CWindowRenderer, onUpdateWindowOrigin));
    info.setEventHandler("constrain-window", ZYN_EVENT_THUNK(CWindowRenderer, onConstrainWindow));
    // Sent by CWindowOpener to the window of the asking view's root, with the full names of the
    // opener and the new popup.
    info.setEventHandler("popup-changed", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onPopupChanged));
    info.setEventHandler("activate-window", ZYN_EVENT_THUNK(CWindowRenderer, onActivateWindow));
    info.setEventHandler("deactivate-window", ZYN_EVENT_THUNK(CWindowRenderer, onDeactivateWindow));
    info.setEventHandler("deactivate-timer", ZYN_EVENT_THUNK(CWindowRenderer, onDeactivateTimer));
    info.setEventHandler("key-press", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onKeyPress));
    info.setEventHandler("key-release", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onKeyRelease));
    info.setEventHandler("focus-lost", ZYN_EVENT_THUNK(CWindowRenderer, onFocusLost));
    info.setEventHandler("change-key-focus", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onChangeKeyFocus));
    info.setEventHandler("popup-close", ZYN_EVENT_THUNK(CWindowRenderer, onPopupClose));
    info.setEventHandler("mouse-button", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onMouseButton));
    info.setEventHandler("mouse-xbutton", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onMouseXbutton));
    info.setEventHandler("mouse-move", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onMouseMove));
    info.setEventHandler("mouse-wheel", ZYN_EVENT_DATA_THUNK(CWindowRenderer, onMouseWheel));
    info.setEventHandler("mouse-exit", ZYN_EVENT_THUNK(CWindowRenderer, onMouseExit));
    info.setEventHandler("auto-click-timer", ZYN_EVENT_THUNK(CWindowRenderer, onAutoClickTimer));
    info.setEventHandler("reset-auto-click", ZYN_EVENT_THUNK(CWindowRenderer, onResetAutoClick));
    // Both coordinates share one handler, which updateActualPosition can also trigger by writing
    // these attributes.
    info.setAttrHandler("x", ZYN_ATTR_THUNK(CWindowRenderer, attrXY));
    info.setAttrHandler("y", ZYN_ATTR_THUNK(CWindowRenderer, attrXY));
}

} // namespace zyn
