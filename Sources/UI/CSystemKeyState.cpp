#include "UI/CSystemKeyState.h"

#include "Platform/CKeyState.h"

namespace zyn {

bool CSystemKeyState::isKeyDown(uint32_t virtualKey)
{
    return CKeyState::isDown(CKeyState::keyState(virtualKey));
}

int32_t CSystemKeyState::translateKey(uint32_t virtualKey, bool keyUp, char16_t* buffer, int32_t capacity)
{
    uint8_t state[256] = {};
    if (!CKeyState::keyboardState(state))
        return 0;
    // Scan code 0: the virtual key alone decides. A translation of a key that
    // goes up must not use up or set a pending accent, or the next character
    // typed loses it.
    return CKeyState::toUnicode(virtualKey, 0, state, buffer, capacity, keyUp);
}

} // namespace zyn
