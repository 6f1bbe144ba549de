#pragma once

#include "Platform/CScreenRect.h"
#include "UI/CWindowEvent.h"

#include <cstdint>

namespace zyn {

class CKeyStateProvider;

// Private window messages of the editor's windows: keys that the keyboard
// hook diverts to the window that holds the keyboard focus, going down (or
// repeating) and going up; wparam the virtual key, lparam the keystroke flags.
inline constexpr uint32_t kHookKeyDownMessage = 0x1401;
inline constexpr uint32_t kHookKeyUpMessage = 0x1402;

// What the window procedure's glue knows of the window when it translates a
// message.
struct CWindowMessageContext
{
    // The window's top-left corner in screen pixels: client positions of
    // mouse messages are reported relative to the screen.
    int32_t windowLeft = 0;
    int32_t windowTop = 0;
    // A press gives the window the keyboard focus (every host but one).
    bool clickTakesFocus = true;
    // WM_PAINT: the update rectangle in client pixels, when there is one.
    bool hasUpdate = false;
    CScreenRect update;
};

// A message translated: what the glue does around the events, and the events.
struct CWindowTranslation
{
    static constexpr int32_t kMaxEvents = 8;

    enum class Action : int32_t {
        kDefault = 0,   // not the editor's: the default window procedure answers
        kHandled = 1,   // answered 0; the events (if any) run on the renderer
        kPaint = 2,     // begin painting, set origin and clip, run "paint", end painting
        kFocusLost = 3, // "focus-lost" unless the focus goes to a helper window
    };

    Action action = Action::kDefault;
    // SetFocus on the window before the events run.
    bool setFocusFirst = false;
    // Ask for a leave notice unless one is asked for already.
    bool trackLeave = false;
    // The leave notice came: the next move asks again.
    bool leaveEnded = false;
    int32_t eventCount = 0;
    CWindowEvent events[kMaxEvents];

    CWindowEvent& addEvent(const char* name)
    {
        CWindowEvent& event = events[eventCount < kMaxEvents ? eventCount++ : kMaxEvents - 1];
        event = CWindowEvent{};
        event.name = name;
        return event;
    }
};

// Turns a message of an editor window into the renderer's named events with
// integer attributes: activation, closing, focus loss, painting, mouse moves,
// leaves, buttons, double clicks, extended buttons, the wheel and the
// diverted keys. Reads the keyboard only through keys; touches nothing else,
// so that the message and key tables run in every build.
void translateWindowMessage(uint32_t message, uint64_t wparam, int64_t lparam, const CWindowMessageContext& context,
                            CKeyStateProvider& keys, CWindowTranslation& out);

} // namespace zyn
