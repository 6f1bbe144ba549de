/*
 * Keeps one record of pointer, buttons and modifiers, filled from event attributes or from the
 * current key state. These updates overwrite the fields silently; only a pointer move made by the
 * program is announced to the listeners.
 */
#include "UI/CHIDInfo.h"

#include "Core/CAttrMap.h"
#include "Platform/CKeyState.h"
#include "Platform/CVirtualKey.h"
#include "UI/CHIDInfoUpdateHandler.h"

namespace zyn {

namespace {

bool hidAsyncDown(uint32_t virtualKey)
{
    return CKeyState::isDown(CKeyState::asyncKeyState(virtualKey));
}

bool hidBool(CAttrMap& event, const char* name)
{
    // The lookup inserts a missing name, which is why the event map cannot be const.
    return event.findOrInsertCStr(name)->value.toBool();
}

} // namespace

void CHIDInfo::updateFromKeyState()
{
    alt = hidAsyncDown(CVirtualKey::kMenu);
    ctrl = hidAsyncDown(CVirtualKey::kControl);
    leftButton = hidAsyncDown(CVirtualKey::kLButton);
    rightButton = hidAsyncDown(CVirtualKey::kRButton);
    shift = hidAsyncDown(CVirtualKey::kShift);
}

void CHIDInfo::setFromMouseEvent(CAttrMap& event)
{
    x = event.findOrInsertCStr("x")->value.toDouble();
    y = event.findOrInsertCStr("y")->value.toDouble();
    leftButton = hidBool(event, "is-button-l");
    rightButton = hidBool(event, "is-button-r");
    alt = hidBool(event, "is-alt");
    ctrl = hidBool(event, "is-ctrl");
    shift = hidBool(event, "is-shift");
    lastX = x;
    lastY = y;
}

void CHIDInfo::setModifiersFromKeyEvent(CAttrMap& event)
{
    alt = hidBool(event, "is-alt");
    ctrl = hidBool(event, "is-ctrl");
    shift = hidBool(event, "is-shift");
}

void CHIDInfo::setProgramPosition(double newX, double newY)
{
    // Stored before the loop, so that listeners already read the new position.
    x = lastX = newX;
    y = lastY = newY;
    // By index on the live list: a listener that leaves while it is told is
    // never called after it left, and the one that moves into its place is
    // still told.
    for (int32_t i = 0; i < m_listeners.count();) {
        CHIDInfoUpdateHandler* listener = m_listeners[i];
        listener->handleHIDInfoUpdate();
        // Advance only if the listener still holds its place. With A, B, C listed and A removing
        // itself, B moves to index 0, i stays 0 and B is told next.
        if (i < m_listeners.count() && m_listeners[i] == listener)
            ++i;
    }
}

void CHIDInfo::addListener(CHIDInfoUpdateHandler* listener)
{
    for (CHIDInfoUpdateHandler* listed : m_listeners)
        if (listed == listener)
            return;
    m_listeners.add(listener);
}

void CHIDInfo::removeListener(CHIDInfoUpdateHandler* listener)
{
    // Stopping at the first match is enough, because addListener refuses duplicates. An unlisted
    // pointer changes nothing.
    for (int32_t i = 0; i < m_listeners.count(); ++i) {
        if (m_listeners[i] == listener) {
            m_listeners.removeAt(i);
            return;
        }
    }
}

} // namespace zyn
