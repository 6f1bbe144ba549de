#pragma once

#include "Core/CArray.h"

namespace zyn {

class CAttrMap;
class CHIDInfoUpdateHandler;

// The pointer, button and modifier state of one editor's windows, written
// from each mouse and key event before it is dispatched.
class CHIDInfo
{
public:
    double x = 0.0;
    double y = 0.0;
    double lastX = 0.0;
    double lastY = 0.0;
    bool alt = false;
    bool ctrl = false;
    bool cursorShown = true;
    bool leftButton = false;
    bool rightButton = false;
    bool shift = false;
    // The program moved the pointer: the next mouse move is its own echo,
    // not a move of the user's. Kept per editor.
    bool skipNextMove = false;

    // Modifiers and buttons from the hardware's key state now (the host's
    // wheel call carries none); the position stays.
    void updateFromKeyState();
    // Position, buttons and modifiers from a "mouse-button" or "mouse-move"
    // event; the last position becomes the position. Missing attributes are
    // added to the map empty and read as 0 or false.
    void setFromMouseEvent(CAttrMap& event);
    // The modifiers of a "key-press" or "key-release" event.
    void setModifiersFromKeyEvent(CAttrMap& event);

    // A pointer move made by the program: position and last position, then
    // every listener in list order.
    void setProgramPosition(double newX, double newY);

    // Listeners are not owned; one is listed at most once.
    void addListener(CHIDInfoUpdateHandler* listener);
    void removeListener(CHIDInfoUpdateHandler* listener);
    int32_t listenerCount() const { return m_listeners.count(); }

private:
    CArray<CHIDInfoUpdateHandler*> m_listeners;
};

} // namespace zyn
