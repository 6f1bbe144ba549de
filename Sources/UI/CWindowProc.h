#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CWindowRenderer;

// The window procedure of the editor's window class: the floating-point
// guard, the renderer from the window's user data (a window without one is
// answered by default), the message through handleUIWindowMessage, its error
// logged.
int64_t uiWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

// The glue around the message translation: reads what the translation needs
// of the window (position, update rectangle, keyboard), does what the
// translation asks around the events (focus on a press, leave tracking,
// painting, the focus-loss rule) and runs the events on the renderer, or on
// the popup window's renderer for "close-window". result is set only for
// messages the default procedure answers; every handled message answers 0.
ZYN_MUST_CHECK CError* handleUIWindowMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam,
                                             CWindowRenderer& renderer, int64_t& result);

// Whether a press gives the editor's window the keyboard focus: true but for
// the one host whose windows lose keys to it. Set by the host wrapper.
void setClickTakesFocus(bool takesFocus);
bool clickTakesFocus();

} // namespace zyn
