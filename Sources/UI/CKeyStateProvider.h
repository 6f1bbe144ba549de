#pragma once

#include <cstdint>

namespace zyn {

// What the window-message translation reads of the keyboard: the system's in
// the editor (CSystemKeyState), a table in tests.
class CKeyStateProvider
{
public:
    virtual ~CKeyStateProvider() = default;

    // The key is down as the thread's messages have seen it so far.
    virtual bool isKeyDown(uint32_t virtualKey) = 0;
    // The characters of a key with the present keyboard state: the number of
    // units written, 0 for none, below 0 for a dead key. A key going up
    // (keyUp) leaves the dead-key state as it is.
    virtual int32_t translateKey(uint32_t virtualKey, bool keyUp, char16_t* buffer, int32_t capacity) = 0;
};

} // namespace zyn
