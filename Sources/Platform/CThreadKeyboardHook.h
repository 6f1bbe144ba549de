#pragma once

#include <cstdint>

namespace zyn {

// A keyboard hook procedure: hook code, virtual key, keystroke flags (repeat
// count, scan code, bit 30 previous state, bit 31 key up); a non-zero result
// swallows the keystroke. On x64 Windows this is the system's own type.
using CKeyboardHookProc = int64_t (*)(int32_t code, uint64_t wparam, int64_t lparam);

// The keyboard hook of the calling thread: sees every keystroke the thread's
// message loop takes, before any window does.
class CThreadKeyboardHook
{
public:
    // The hook code of a keystroke taken from the queue; codes below 0 must
    // be passed on untouched, other codes (a keystroke only peeked at) must
    // not be acted on.
    static constexpr int32_t kAction = 0;
    static constexpr int32_t kNoRemove = 3;

    // A handle, or null with errorCode set.
    static void* install(CKeyboardHookProc proc, uint32_t& errorCode);
    static bool uninstall(void* hook);
    // Passes a keystroke on to the hooks installed before this one.
    static int64_t callNext(void* hook, int32_t code, uint64_t wparam, int64_t lparam);
};

} // namespace zyn
