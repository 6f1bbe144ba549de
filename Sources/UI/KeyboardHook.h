#pragma once

#include <cstdint>

namespace zyn {

// The process's one keyboard diversion: while a view of an editor holds the
// keyboard focus, every keystroke of the user-interface thread goes to that
// editor's window as kHookKeyDownMessage or kHookKeyUpMessage and no further.
// The window that attached last receives the keys.

// Makes window the receiver and installs the hook for the calling thread,
// removing a hook installed before (also for the same window).
void attachKeyboardHook(void* window);
// Removes the hook when window is the receiver; otherwise nothing.
void detachKeyboardHook(void* window);
// A hook is installed.
bool isKeyboardHookAttached();
// The hook procedure. Codes below 0 and codes other than a keystroke taken
// from the queue pass on untouched, so that a key only peeked at does not
// arrive twice.
int64_t keyboardHookProc(int32_t code, uint64_t wparam, int64_t lparam);

} // namespace zyn
