/*
 * Gives a view its default answers to pointer, keyboard and focus events. The mouse handlers for
 * cancel, enter, exit, move, press and release go through runBound, which runs the view command of
 * the same name; the others simply succeed, so that a derived view can override them. Enter and
 * exit also switch the state "hover". A command may destroy the view it runs on, so the code asks
 * a run guard before it touches the view again.
 */
#include "UI/CViewBaseCtlEvents.h"

#include "Core/CClassInfo.h"
#include "UI/CViewRunGuard.h"

namespace zyn {

CError* CViewBaseCtlEvents::init()
{
    // The base class has to be initialised before the flags are read from the attributes.
    if (CError* error = CViewBaseState::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isClickThrough = getAttrBool("is-click-through");
    m_isFocusable = getAttrBool("is-focusable");
    m_isIntercepting = getAttrBool("is-intercepting");
    m_isInterceptingAllowChilds = getAttrBool("is-intercepting-allow-childs");
    return nullptr;
}

// Keeps the flag in step when the attribute changes after init. The other three input flags have
// no such handler here and keep what init read.
CError* CViewBaseCtlEvents::attrIsClickThrough(CAttrValue& value)
{
    m_isClickThrough = value.toBool();
    return nullptr;
}

// Runs one view command, with the event's data or with null where the event carries none. A
// failure comes back with this place added to the error.
CError* CViewBaseCtlEvents::runBound(const char* eventName, CAttrMap* attrs)
{
    // Has to exist before the command runs, since it reports afterwards whether the view survived.
    CViewRunGuard guard(*this);
    // The full name is read from the view itself, so a destroyed view is reported with an empty
    // name.
    if (CError* error = runCommand(CString(eventName), attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CViewBaseCtlEvents::onBlur()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onFocus(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onKeyPress(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onKeyRelease(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseCancel()
{
    return runBound("mouse-cancel", nullptr);
}

CError* CViewBaseCtlEvents::onMouseCancelR()
{
    return runBound("mouse-cancel-r", nullptr);
}

CError* CViewBaseCtlEvents::onMouseEnter()
{
    // A command may have destroyed the view: then there is no state to set.
    CViewRunGuard guard(*this);
    // Passed on as it is, because runBound has already added the place and the name.
    if (CError* error = runBound("mouse-enter", nullptr))
        return error;
    if (guard.isViewGone())
        return nullptr;
    // The command runs first, so during "mouse-enter" the state "hover" is not yet set by this
    // event.
    if (CError* error = setState("hover", false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// Mirror of onMouseEnter: the command first, then the state is removed if the view still exists.
// Disabling or enabling a view also runs this event, which clears "hover" without any pointer
// movement.
CError* CViewBaseCtlEvents::onMouseExit()
{
    CViewRunGuard guard(*this);
    if (CError* error = runBound("mouse-exit", nullptr))
        return error;
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = unsetState("hover", false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseTopExit()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseMove(CAttrMap& attrs)
{
    return runBound("mouse-move", &attrs);
}

CError* CViewBaseCtlEvents::onMousePress(CAttrMap& attrs)
{
    return runBound("mouse-press", &attrs);
}

CError* CViewBaseCtlEvents::onMousePressR(CAttrMap& attrs)
{
    return runBound("mouse-press-r", &attrs);
}

CError* CViewBaseCtlEvents::onMouseRelease(CAttrMap& attrs)
{
    return runBound("mouse-release", &attrs);
}

CError* CViewBaseCtlEvents::onMouseReleaseR(CAttrMap& attrs)
{
    return runBound("mouse-release-r", &attrs);
}

CError* CViewBaseCtlEvents::onMouseWheel(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseXbuttonPress(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseXbuttonRelease(CAttrMap&)
{
    return nullptr;
}

// The window is found by name, through the attribute "window" of the root view. Without a root
// view the name stays empty and no lookup is made.
CError* CViewBaseCtlEvents::sendFocusLost()
{
    const CString name = rootView() ? rootView()->getAttrString("window") : CString();
    CObject* window = name.isEmpty() ? nullptr : findObject(name);
    if (!window)
        return nullptr;
    if (CError* error = window->runEvent("focus-lost"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CViewBaseCtlEvents::registerHandlers(CClassInfo& info)
{
    // The handlers of the two base parts are entered first, then those of this class.
    CViewBasePlacement::registerHandlers(info);
    CViewBaseState::registerStateHandlers(info);
    info.setAttrHandler("is-click-through", ZYN_ATTR_THUNK(CViewBaseCtlEvents, attrIsClickThrough));
    // Handlers without a parameter need the plain thunk, those taking a CAttrMap the data thunk;
    // changing a handler's signature means changing its line here too.
    info.setEventHandler("blur", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onBlur));
    info.setEventHandler("focus", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onFocus));
    info.setEventHandler("key-press", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onKeyPress));
    info.setEventHandler("key-release", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onKeyRelease));
    info.setEventHandler("mouse-cancel", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onMouseCancel));
    info.setEventHandler("mouse-cancel-r", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onMouseCancelR));
    info.setEventHandler("mouse-enter", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onMouseEnter));
    info.setEventHandler("mouse-exit", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onMouseExit));
    info.setEventHandler("mouse-top-exit", ZYN_EVENT_THUNK(CViewBaseCtlEvents, onMouseTopExit));
    info.setEventHandler("mouse-move", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseMove));
    info.setEventHandler("mouse-press", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMousePress));
    info.setEventHandler("mouse-press-r", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMousePressR));
    info.setEventHandler("mouse-release", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseRelease));
    info.setEventHandler("mouse-release-r", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseReleaseR));
    info.setEventHandler("mouse-wheel", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseWheel));
    info.setEventHandler("mouse-xbutton-press", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseXbuttonPress));
    info.setEventHandler("mouse-xbutton-release", ZYN_EVENT_DATA_THUNK(CViewBaseCtlEvents, onMouseXbuttonRelease));
}

} // namespace zyn
