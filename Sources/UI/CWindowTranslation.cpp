/*
 * Translates one window message at a time into an action for the caller and a list of named events
 * with their attributes. Button messages are found in a table and share one routine, the keyboard
 * hook's messages go through another, and a switch deals with the rest. Window position, update
 * rectangle and focus setting come in through the context and key states through the provider, so
 * nothing is remembered here between two messages. What must be remembered, such as the tracking
 * of the pointer leaving the window, is handed back as a flag in the result.
 */
#include "UI/CWindowTranslation.h"

#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "UI/CKeyCode.h"
#include "UI/CKeyStateProvider.h"

namespace zyn {

namespace {

using Msg = CWindowMessageId;

// The mouse buttons of the button messages.
struct CButtonMessage
{
    uint32_t message;
    int32_t button; // 'L', 'R', 'M' or 'X'
    bool down;
    bool doubleClick;
};

// The double-click rows count as presses, because Windows sends that message in place of the
// second button-down. With down set to false, the second press of a double click would be reported
// as a release.
constexpr CButtonMessage kButtonMessages[] = {
    {Msg::kLButtonDown, 'L', true, false}, {Msg::kLButtonUp, 'L', false, false},
    {Msg::kLButtonDoubleClick, 'L', true, true}, {Msg::kRButtonDown, 'R', true, false},
    {Msg::kRButtonUp, 'R', false, false}, {Msg::kRButtonDoubleClick, 'R', true, true},
    {Msg::kMButtonDown, 'M', true, false}, {Msg::kMButtonUp, 'M', false, false},
    {Msg::kMButtonDoubleClick, 'M', true, true}, {Msg::kXButtonDown, 'X', true, false},
    {Msg::kXButtonUp, 'X', false, false}, {Msg::kXButtonDoubleClick, 'X', true, true},
};

const CButtonMessage* findButtonMessage(uint32_t message)
{
    for (const CButtonMessage& row : kButtonMessages)
        if (row.message == message)
            return &row;
    return nullptr;
}

// Reduces the masked bit to 0 or 1: for wparam 12 and flag 8 the mask gives 8 and the result is 1.
int32_t flagOf(uint64_t wparam, uint32_t flag)
{
    return (wparam & flag) ? 1 : 0;
}

// These messages give the position relative to the window, so its origin is added: with windowLeft
// 300 and a message x of 25, the event gets x 325. The wheel message must not come through here,
// or the origin would be added twice.
void addClientPosition(CWindowEvent& event, int64_t lparam, const CWindowMessageContext& context)
{
    event.add("x", context.windowLeft + Msg::pointX(lparam));
    event.add("y", context.windowTop + Msg::pointY(lparam));
}

void addMouseFlags(CWindowEvent& event, uint64_t wparam, CKeyStateProvider& keys)
{
    event.add("is-button-l", flagOf(wparam, Msg::kMouseLeft));
    event.add("is-button-r", flagOf(wparam, Msg::kMouseRight));
    // The flag word of the mouse messages has bits for Ctrl and Shift but none for Alt, so Alt is
    // asked of the key state.
    event.add("is-alt", keys.isKeyDown(CVirtualKey::kMenu) ? 1 : 0);
    event.add("is-ctrl", flagOf(wparam, Msg::kMouseControl));
    event.add("is-shift", flagOf(wparam, Msg::kMouseShift));
}

void translateButton(const CButtonMessage& row, uint64_t wparam, int64_t lparam, const CWindowMessageContext& context,
                     CKeyStateProvider& keys, CWindowTranslation& out)
{
    out.action = CWindowTranslation::Action::kHandled;
    if (row.button != 'X') {
        // A release leaves the focus where it is, and so do the extended buttons, which never
        // reach this line.
        out.setFocusFirst = row.down && context.clickTakesFocus;
        CWindowEvent& event = out.addEvent("mouse-button");
        addClientPosition(event, lparam, context);
        addMouseFlags(event, wparam, keys);
        event.add("button", row.button);
        event.add("is-button-down", row.down ? 1 : 0);
        event.add("is-double-click", row.doubleClick ? 1 : 0);
        return;
    }
    // The extended buttons are numbered the other way round from the
    // system's names; views rely on this numbering.
    CWindowEvent& event = out.addEvent("mouse-xbutton");
    addClientPosition(event, lparam, context);
    event.add("is-ctrl", flagOf(wparam, Msg::kMouseControl));
    event.add("is-shift", flagOf(wparam, Msg::kMouseShift));
    event.add("is-xbutton1", flagOf(wparam, Msg::kMouseX2));
    event.add("is-xbutton2", flagOf(wparam, Msg::kMouseX1));
    // The high word tells which button this message is about, while the flags above tell which
    // ones are held. When the system's first extended button is released, "is-xbutton2" is
    // therefore 0 but "xbutton" is still 2. Any other value adds no "xbutton" attribute.
    const uint32_t which = Msg::highWord(wparam);
    if (which == Msg::kXButton1)
        event.add("xbutton", 2);
    else if (which == Msg::kXButton2)
        event.add("xbutton", 1);
    event.add("button", 'X');
    event.add("is-button-down", row.down ? 1 : 0);
    event.add("is-double-click", row.doubleClick ? 1 : 0);
}

// Gives one event for each character unit that the layout makes of the key, or a single event from
// the key-code table when it makes none. The message counts as handled even if no event results.
void translateKey(bool up, uint64_t wparam, CKeyStateProvider& keys, CWindowTranslation& out)
{
    out.action = CWindowTranslation::Action::kHandled;
    const uint32_t virtualKey = uint32_t(wparam & 0xFFFF);
    char16_t units[8] = {};
    int32_t count = keys.translateKey(virtualKey, up, units, 8);
    if (count < 0)
        return; // an accent waiting for its character
    // Keeps the loop below inside the array, should the provider report more units than it was
    // given room for.
    if (count > 8)
        count = 8;
    int32_t tableCode = 0;
    // Keys without a character, such as the arrow keys, get their code from the table. A result of
    // 0 means the key has none, and no event is sent.
    if (count == 0) {
        tableCode = CKeyCode::fromVirtualKey(virtualKey);
        if (!tableCode)
            return;
    }
    const int32_t alt = keys.isKeyDown(CVirtualKey::kMenu) ? 1 : 0;
    const int32_t ctrl = keys.isKeyDown(CVirtualKey::kControl) ? 1 : 0;
    const int32_t shift = keys.isKeyDown(CVirtualKey::kShift) ? 1 : 0;
    // A layout can produce two units for one key, for example an accent followed by a letter it
    // does not combine with; each becomes an event of its own.
    const int32_t n = tableCode ? 1 : count;
    for (int32_t i = 0; i < n; ++i) {
        int32_t code = tableCode;
        // AltGr is Ctrl and Alt to the system: a printable character typed
        // with both held comes from the layout (an '@', a '{', a Polish
        // letter), not a shortcut, and goes on as typed text; with Ctrl
        // reported every such character would be dropped as no shortcut.
        const bool layoutCharacter = !tableCode && ctrl && alt && units[i] >= 32 && units[i] != 127;
        if (!tableCode) {
            const int32_t unit = units[i];
            switch (unit) {
            case 8: code = CKeyCode::kBackspace; break;
            case 9: code = CKeyCode::kTab; break;
            case 13: code = CKeyCode::kEnter; break;
            case 27: code = CKeyCode::kEscape; break;
            // With Ctrl held the layout turns letters into the control codes 1 to 26, and adding
            // 64 restores the capital letter: Ctrl+C arrives as 3 and becomes 67, which is 'C'.
            // The codes 8, 9 and 13 lie in that range too but are taken by the cases above.
            default: code = (ctrl && unit >= 1 && unit <= 26) ? unit + 64 : unit; break;
            }
        }
        CWindowEvent& event = out.addEvent(up ? "key-release" : "key-press");
        event.add("is-alt", layoutCharacter ? 0 : alt);
        event.add("is-ctrl", layoutCharacter ? 0 : ctrl);
        event.add("is-shift", shift);
        event.add("keycode", code);
    }
}

} // namespace

void translateWindowMessage(uint32_t message, uint64_t wparam, int64_t lparam, const CWindowMessageContext& context,
                            CKeyStateProvider& keys, CWindowTranslation& out)
{
    // Starts from the defaults, so that nothing of an earlier message remains when the caller
    // reuses the object.
    out = CWindowTranslation{};
    if (const CButtonMessage* row = findButtonMessage(message)) {
        translateButton(*row, wparam, lparam, context, keys, out);
        return;
    }
    switch (message) {
    case Msg::kActivate:
        out.action = CWindowTranslation::Action::kHandled;
        // Just the low word holds the activation state; the high word tells whether the window is
        // minimized and must not enter the comparison.
        out.addEvent(Msg::lowWord(wparam) != Msg::kInactive ? "activate-window" : "deactivate-window");
        return;
    case Msg::kActivateApp:
        out.action = CWindowTranslation::Action::kHandled;
        // A zero wparam means that the application is losing activation. The event then goes to
        // the popup window; on gaining activation the message is handled without an event.
        if (!wparam)
            out.addEvent("close-window").target = CWindowEvent::Target::kPopup;
        return;
    case Msg::kClose:
        // Never passed on: the default would destroy the window.
        out.action = CWindowTranslation::Action::kHandled;
        out.addEvent("close-app");
        return;
    case Msg::kKillFocus:
        // An action of its own, so that the caller can tell the loss of the focus from messages
        // that are simply handled.
        out.action = CWindowTranslation::Action::kFocusLost;
        out.addEvent("focus-lost");
        return;
    case Msg::kEraseBackground:
        // Handled without an event, since the content is drawn in answer to "paint".
        out.action = CWindowTranslation::Action::kHandled;
        return;
    case Msg::kPaint: {
        out.action = CWindowTranslation::Action::kHandled;
        // With nothing to redraw the action stays kHandled, so kPaint always comes with a "paint"
        // event and its rectangle.
        if (!context.hasUpdate)
            return;
        out.action = CWindowTranslation::Action::kPaint;
        CWindowEvent& event = out.addEvent("paint");
        event.add("x", context.update.left);
        event.add("y", context.update.top);
        event.add("width", context.update.width());
        event.add("height", context.update.height());
        return;
    }
    case Msg::kMouseMove: {
        out.action = CWindowTranslation::Action::kHandled;
        // Windows reports the pointer leaving just once for each request, so every move asks for
        // it. The leave message sets leaveEnded to say that the request is used up.
        out.trackLeave = true;
        CWindowEvent& event = out.addEvent("mouse-move");
        addClientPosition(event, lparam, context);
        addMouseFlags(event, wparam, keys);
        return;
    }
    case Msg::kMouseLeave:
        out.action = CWindowTranslation::Action::kHandled;
        out.leaveEnded = true;
        out.addEvent("mouse-exit");
        return;
    case Msg::kMouseWheel: {
        out.action = CWindowTranslation::Action::kHandled;
        CWindowEvent& event = out.addEvent("mouse-wheel");
        // One step of the distance's sign, whatever its size; a message that
        // turned the wheel by nothing steps nothing (the renderer takes it
        // as a move).
        const int16_t distance = int16_t(uint16_t(Msg::highWord(wparam)));
        // The high word is read as a signed 16-bit number: 120 gives 1, while 0xFF88 is -120 and
        // gives -1.
        event.add("delta", distance > 0 ? 1 : (distance < 0 ? -1 : 0));
        // The wheel's position is in screen pixels already.
        event.add("x", Msg::pointX(lparam));
        event.add("y", Msg::pointY(lparam));
        addMouseFlags(event, wparam, keys);
        return;
    }
    case kHookKeyDownMessage:
    case kHookKeyUpMessage:
        // Both hook messages take the same path and differ in the flag that selects "key-release"
        // or "key-press".
        translateKey(message == kHookKeyUpMessage, wparam, keys, out);
        return;
    // The result keeps its default action and has no event.
    default:
        return;
    }
}

} // namespace zyn
