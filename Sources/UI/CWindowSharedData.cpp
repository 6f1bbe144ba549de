/*
 * Keeps the list of open windows of one editor tree and works out from it which windows are
 * blocked, which one holds the keyboard focus and which ones close together. Windows and views are
 * stored as full names and looked up again when needed, so an object that has gone gives null
 * instead of a dangling pointer. Adding and removing a window both end in a new calculation of the
 * blocking, which first drops the entries that no longer resolve. Errors go up to the caller with
 * the place and this object's full name added.
 */
#include "UI/CWindowSharedData.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Platform/CMessageQueue.h"
#include "UI/CView.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowRenderer.h"
#include "UI/KeyboardHook.h"

namespace zyn {

namespace {

// Gives null for an empty name, for a name that finds nothing and for an object that is no window
// renderer, so callers need just one test.
CWindowRenderer* sharedRendererNamed(const CObject* from, const CString& name)
{
    if (name.isEmpty())
        return nullptr;
    return dynamic_cast<CWindowRenderer*>(from->findObject(name));
}

} // namespace

CError* CWindowSharedData::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_closer.init(this, CString(".window-closer"));
    return nullptr;
}

void CWindowSharedData::addOpenWindow(const CString& rendererName)
{
    m_openWindows.add(new CString(rendererName));
}

void CWindowSharedData::removeOpenWindow(const CString& rendererName)
{
    // Runs from the end so that the later of two equal entries goes: with A, B, A the entry at
    // index 2 is removed and the one at index 0 stays.
    for (int32_t i = m_openWindows.count() - 1; i >= 0; --i) {
        if (*m_openWindows[i] == rendererName) {
            m_openWindows.removeAt(i);
            return;
        }
    }
}

CError* CWindowSharedData::addWindow(CWindowRenderer* renderer)
{
    // The entry must be in the list before the update, which looks for modal windows and for
    // windows to block in that list alone.
    addOpenWindow(renderer->getFullName());
    if (CError* error = updateBlockedWindows())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowSharedData::removeWindow(CWindowRenderer* renderer)
{
    // Taken out before the update, so that a modal window that goes no longer counts and the
    // windows it blocked are released.
    removeOpenWindow(renderer->getFullName());
    if (CError* error = updateBlockedWindows())
        return CError::add(error, ZYN_HERE, getFullName());
    // The main window is looked up by name, so the renderer must still be found in the object tree
    // at this point for the comparison to hold.
    if (getMainWindow() != renderer)
        return nullptr;
    m_mainWindowName = CString();
    if (!renderer->isInHost())
        CMessageQueue::postQuit(0);
    return nullptr;
}

CError* CWindowSharedData::updateBlockedWindows()
{
    dropStaleWindows();
    CString modal;
    // There is no break, so a later modal window overwrites an earlier one. With a main window and
    // then the modal dialogs A and B, the name ends as that of B's content view, and A is blocked
    // as well unless it lies below B.
    for (const CString* name : m_openWindows) {
        CWindowRenderer* window = sharedRendererNamed(this, *name);
        CView* view = window ? window->contentView() : nullptr;
        if (view && view->getAttrBool("is-modal-window"))
            modal = view->getFullName();
    }
    // By index and by name: the attribute's handlers and listeners may open
    // or close windows.
    for (int32_t i = 0; i < m_openWindows.count(); ++i) {
        CWindowRenderer* window = sharedRendererNamed(this, *m_openWindows[i]);
        CView* view = window ? window->contentView() : nullptr;
        if (!view)
            continue;
        // Without a modal window this is false for each view, so the same pass also lifts the
        // blocks that a closed modal window left behind.
        const bool blocked = !modal.isEmpty() && !view->isSameOrBelowName(modal);
        if (CError* error = view->setAttrValue("is-blocked", CAttrValue::fromBool(blocked), true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (modal.isEmpty())
        return nullptr;
    // With no renderer given, setHintView falls back on the window that showed the last hint.
    if (CError* error = setHintView(nullptr, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    // If a hover handler led here, the request is just noted, and the hover change already running
    // carries it out afterwards.
    if (CError* error = updateHoverView(nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CWindowRenderer* CWindowSharedData::getMainWindow() const
{
    return sharedRendererNamed(this, m_mainWindowName);
}

CError* CWindowSharedData::openWindow(const CString& opener, const CString& tag, const CString& name,
                                      const CAttrMap& request, const CString& awaited, bool showErrors)
{
    auto* windowOpener = dynamic_cast<CWindowOpener*>(findObject(CString(".window-opener")));
    if (!windowOpener)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowSharedData_openWindow_NoOpener Window opener '%1' not found.",
                           CString(".window-opener"));
    if (CError* error = windowOpener->addRequest(opener, tag, name, request, awaited, showErrors))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CWindowRenderer* CWindowSharedData::getPopupWindow() const
{
    return sharedRendererNamed(this, m_popupWindowName);
}

CView* CWindowSharedData::getPopupRootView() const
{
    CWindowRenderer* popup = getPopupWindow();
    return popup ? popup->contentView() : nullptr;
}

CWindowRenderer* CWindowSharedData::getMouseDownWindow() const
{
    return sharedRendererNamed(this, m_mouseDownWindowName);
}

CView* CWindowSharedData::getKeyFocusView() const
{
    return m_keyFocusViewName.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(m_keyFocusViewName));
}

// The new view's name is stored between the two events: a handler that calls getKeyFocusView gets
// the old view during "blur" and the new one during "focus".
CError* CWindowSharedData::setKeyFocusView(CWindowRenderer* renderer, CView* view, bool isTab)
{
    if (m_isFocusBusy)
        return nullptr;
    m_isFocusBusy = true;
    // Clears the flag on every way out, early returns and errors included. A flag left set would
    // turn all later focus requests into no-ops.
    struct CFocusBusyReset
    {
        bool& busy;
        ~CFocusBusyReset() { busy = false; }
    } reset{m_isFocusBusy};

    CWindowRenderer* oldWindow = sharedRendererNamed(this, m_keyFocusWindowName);
    CView* oldView = getKeyFocusView();
    // Null equals null here too: clearing the focus when no view holds it ends without an event.
    if (view == oldView)
        return nullptr;
    const CString newWindowName = renderer ? renderer->getFullName() : CString();
    // The renderer of the old window may still resolve after it has left the list. It then gets
    // neither "blur" nor the unhooking below.
    bool oldWindowOpen = false;
    for (const CString* name : m_openWindows)
        oldWindowOpen = oldWindowOpen || *name == m_keyFocusWindowName;
    if (oldView && oldWindow && oldWindowOpen) {
        // A disabled view gets no "blur", but its window gives up the keyboard hook all the same.
        if (!oldView->isDisabledInTree())
            if (CError* error = oldView->runEvent("blur"))
                return CError::add(error, ZYN_HERE, getFullName());
        detachKeyboardHook(oldWindow->windowHandle());
    }
    // Emptied first, so that a view that is disabled or cannot take the focus leaves no view
    // focused, rather than the old one.
    m_keyFocusViewName = CString();
    if (view && view->isFocusable() && !view->isDisabledInTree()) {
        m_keyFocusViewName = view->getFullName();
        if (renderer)
            attachKeyboardHook(renderer->windowHandle());
        CAttrMap attrs;
        attrs.findOrInsertCStr("is-tab")->value = CAttrValue::fromBool(isTab);
        if (CError* error = view->runEvent("focus", attrs))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    m_keyFocusWindowName = newWindowName;
    return nullptr;
}

CWindowRenderer* CWindowSharedData::findWindowOfTopLevel(void* topLevelWindow) const
{
    for (const CString* name : m_openWindows) {
        CWindowRenderer* renderer = sharedRendererNamed(this, *name);
        if (renderer && renderer->topLevelWindow() == topLevelWindow)
            return renderer;
    }
    return nullptr;
}

CError* CWindowSharedData::closeWindowTree(CWindowRenderer* renderer)
{
    CWindowCloser* closer = m_closer.getChecked();
    if (!closer)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowSharedData_closeWindowTree_NoCloser Window closer '%1' not found.",
                           m_closer.currentPath());
    dropStaleWindows();
    // The queue is opened under the name of the window's renderer, while its entries are the names
    // of content views.
    const int32_t queueId = closer->addQueue(renderer->getFullName());
    CView* contentView = renderer->contentView();
    // For a main window M with a tool window T and then a modal dialog D opened below it, the two
    // passes queue D, T, M.
    if (CError* error = queueTreeWindows(closer, queueId, contentView, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = queueTreeWindows(closer, queueId, contentView, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = closer->processQueue(queueId))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CWindowSharedData::dropStaleWindows()
{
    // Runs backwards, so that a removal does not shift the entries still to be checked.
    for (int32_t i = m_openWindows.count() - 1; i >= 0; --i) {
        if (sharedRendererNamed(this, *m_openWindows[i]))
            continue;
        // The trace line prints narrow characters, so the name is copied and converted before it
        // is written.
        CString name = *m_openWindows[i];
        name.narrow();
        CTrace::write(getFullName(), "Stale open window '%s' dropped", name.chars());
        m_openWindows.removeAt(i);
    }
}

CError* CWindowSharedData::queueTreeWindows(CWindowCloser* closer, int32_t queueId, CObject* contentView, bool modal)
{
    for (int32_t i = m_openWindows.count() - 1; i >= 0; --i) {
        CWindowRenderer* window = sharedRendererNamed(this, *m_openWindows[i]);
        if (!window)
            continue;
        CView* view = window->contentView();
        // Without a content view on both sides there is no subtree to compare, so such a window is
        // not queued.
        if (!view || !contentView)
            continue;
        // The closing window counts as part of its own tree and is queued too, in the pass that
        // matches its modal flag.
        const bool inTree = view == contentView || view->isBelowName(contentView->getFullName());
        if (inTree && view->getAttrBool("is-modal-window") == modal)
            closer->addToQueue(queueId, view->getFullName());
    }
    return nullptr;
}

void CWindowSharedData::registerHandlers(CClassInfo& info)
{
    // Called explicitly because this static function hides the inherited one, whose handlers would
    // otherwise be left out.
    CObject::registerHandlers(info);
    info.setAttrHandler("is-show-hints", ZYN_ATTR_THUNK(CWindowSharedData, attrIsShowHints));
}

} // namespace zyn
