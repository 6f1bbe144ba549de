/*
 * Turns a system message into named events on the renderer of the window it was sent to.
 * uiWindowProc takes the renderer from the window's user data; handleUIWindowMessage gathers a
 * context for translateWindowMessage, then carries out the action it chose and runs the resulting
 * events. Errors travel back up as CError pointers and end in uiWindowProc, which logs them, since
 * the system can't take them. Apart from the focus flag, nothing is kept here between messages.
 */
#include "UI/CWindowProc.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowInput.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowPaint.h"
#include "UI/CSystemKeyState.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/CWindowTranslation.h"

#include <atomic>

namespace zyn {

namespace {

// Shared by the windows of the process and read anew for each message, so a change takes effect
// from the next message on.
std::atomic<bool> g_clickTakesFocus{true};

bool isMouseMessage(uint32_t message)
{
    // The wheel message lies inside this numeric range but is left out: Windows gives its position
    // in screen coordinates, while moves and buttons are relative to the client area.
    return message >= CWindowMessageId::kMouseMove && message <= CWindowMessageId::kXButtonDoubleClick &&
           message != CWindowMessageId::kMouseWheel;
}

// WM_KILLFOCUS names the window taking the focus (none: another
// application's, or no window). The focus going to a helper window of the
// editor (a virtual keyboard, activated by a click on it) keeps the views'
// keyboard focus; going anywhere else, it ends it.
bool focusGoesToHelperWindow(CWindowRenderer& renderer, void* newFocus)
{
    CWindowSharedData* shared = renderer.sharedData().get();
    if (!shared || !newFocus)
        return false;
    // A window that belongs to no renderer of the editor gives null here and so counts as focus
    // going elsewhere.
    CWindowRenderer* receiver = shared->findWindowOfTopLevel(newFocus);
    return receiver && receiver->isHelperWindow();
}

CError* runWindowEvent(CWindowRenderer& renderer, const CWindowEvent& event)
{
    CWindowRenderer* target = &renderer;
    // With no popup open the event is dropped and reported as success.
    if (event.target == CWindowEvent::Target::kPopup) {
        CWindowSharedData* shared = renderer.sharedData().get();
        target = shared ? shared->getPopupWindow() : nullptr;
        if (!target)
            return nullptr;
    }
    if (event.attrCount == 0)
        return target->runEvent(CString(event.name));
    CAttrMap attrs;
    for (int32_t i = 0; i < event.attrCount; ++i)
        attrs.setInt(CString(event.attrs[i].name), event.attrs[i].value);
    return target->runEvent(CString(event.name), attrs);
}

CError* runWindowEvents(CWindowRenderer& renderer, const CWindowTranslation& translation)
{
    // The first failing event stops the rest of the message's events.
    for (int32_t i = 0; i < translation.eventCount; ++i)
        if (CError* error = runWindowEvent(renderer, translation.events[i]))
            return error;
    return nullptr;
}

CError* paintWindow(void* window, uint64_t wparam, CWindowRenderer& renderer, const CWindowTranslation& translation)
{
    // A caller-supplied context is painted into without a paint session.
    CPaintSession session;
    // A nonzero wparam is taken as a ready device context; then beginPaint and endPaint are both
    // skipped, as the session belongs to the caller.
    void* context = wparam ? reinterpret_cast<void*>(uintptr_t(wparam)) : CWindowPaint::beginPaint(window, session);
    if (!context)
        return nullptr;
    int32_t width = 0, height = 0;
    renderer.getRootViewSize(width, height);
    CWindowPaint::setOrigin(context, 0, 0);
    CWindowPaint::intersectClip(context, CScreenRect{0, 0, width, height});
    renderer.setPaintDC(context);
    // The error is held back instead of returned at once, so that on failure too the renderer
    // loses the context and the paint session is ended.
    CError* error = runWindowEvents(renderer, translation);
    renderer.setPaintDC(nullptr);
    if (!wparam)
        CWindowPaint::endPaint(window, session);
    return error;
}

} // namespace

void setClickTakesFocus(bool takesFocus)
{
    g_clickTakesFocus.store(takesFocus);
}

bool clickTakesFocus()
{
    return g_clickTakesFocus.load();
}

CError* handleUIWindowMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam,
                              CWindowRenderer& renderer, int64_t& result)
{
    CWindowMessageContext context;
    context.clickTakesFocus = clickTakesFocus();
    if (isMouseMessage(message)) {
        CScreenRect rect;
        if (CWindowGeometry::getScreenRect(window, rect)) {
            context.windowLeft = rect.left;
            context.windowTop = rect.top;
        }
    }
    // Read before painting starts, because BeginPaint validates the update region and it would
    // then come back empty.
    if (message == CWindowMessageId::kPaint)
        context.hasUpdate = CWindowPaint::getUpdateRect(window, context.update);

    CSystemKeyState keys;
    CWindowTranslation translation;
    translateWindowMessage(message, wparam, lparam, context, keys, translation);

    CError* error = nullptr;
    switch (translation.action) {
    // The one case that writes result; the others leave the caller's 0 in place.
    case CWindowTranslation::Action::kDefault:
        result = CSysWindow::defaultProc(window, message, wparam, lparam);
        return nullptr;
    case CWindowTranslation::Action::kPaint:
        error = paintWindow(window, wparam, renderer, translation);
        break;
    case CWindowTranslation::Action::kFocusLost:
        if (!focusGoesToHelperWindow(renderer, reinterpret_cast<void*>(uintptr_t(wparam))))
            error = runWindowEvents(renderer, translation);
        break;
    case CWindowTranslation::Action::kHandled:
        // Focus moves before the events run, so press handlers already find it here. Setting the
        // focus sends focus messages synchronously, so this function can be re-entered at this
        // point.
        if (translation.setFocusFirst && renderer.windowHandle())
            CWindowInput::setFocus(renderer.windowHandle());
        if (translation.leaveEnded)
            renderer.setTrackingMouseLeave(false);
        // Leave tracking on Windows ends with the leave message, so it is requested once per stay
        // of the pointer; the flag cleared above lets the next entry request it again.
        if (translation.trackLeave && !renderer.isTrackingMouseLeave()) {
            renderer.setTrackingMouseLeave(true);
            CWindowInput::trackMouseLeave(window);
        }
        error = runWindowEvents(renderer, translation);
        break;
    }
    return error ? CError::add(error, ZYN_HERE, renderer.getFullName()) : nullptr;
}

int64_t uiWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // Nothing is erased: the renderer paints every pixel.
    if (message == CWindowMessageId::kEraseBackground)
        return 0;
    CFloatControlGuard guard;
    auto* renderer = static_cast<CWindowRenderer*>(CSysWindow::getUserData(window));
    // Messages sent while the window is being created arrive before createWindow stores the user
    // data, and go to the default procedure.
    if (!renderer)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    int64_t result = 0;
    CError::logAndDelete(handleUIWindowMessage(window, message, wparam, lparam, *renderer, result));
    return result;
}

} // namespace zyn
