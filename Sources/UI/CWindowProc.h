#pragma once

#include "UI/CWindowTranslation.h"

#include <cstdint>

namespace zyn {

class CKeyStateProvider;

// Private window messages of the editor's windows: keys that the keyboard
// hook diverts to the window that holds the keyboard focus, going down (or
// repeating) and going up; wparam the virtual key, lparam the keystroke flags.
inline constexpr uint32_t kHookKeyDownMessage = 0x1401;
inline constexpr uint32_t kHookKeyUpMessage = 0x1402;

// Turns a message of an editor window into the renderer's named events with
// integer attributes: activation, closing, focus loss, painting, mouse moves,
// leaves, buttons, double clicks, extended buttons, the wheel and the
// diverted keys. Reads the keyboard only through keys; touches nothing else,
// so that the message and key tables run in every build.
void translateWindowMessage(uint32_t message, uint64_t wparam, int64_t lparam, const CWindowMessageContext& context,
                            CKeyStateProvider& keys, CWindowTranslation& out);

} // namespace zyn
