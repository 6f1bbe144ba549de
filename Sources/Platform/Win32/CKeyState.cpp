#include "Platform/CKeyState.h"

#include <windows.h>

namespace zyn {

namespace {

// Since Windows 10 1607 this flag leaves the keyboard's dead-key state as it
// is; earlier systems ignore it.
constexpr UINT kToUnicodeKeepState = 0x4;

} // namespace

int16_t CKeyState::keyState(uint32_t virtualKey)
{
    return int16_t(GetKeyState(int(virtualKey)));
}

int16_t CKeyState::asyncKeyState(uint32_t virtualKey)
{
    return int16_t(GetAsyncKeyState(int(virtualKey)));
}

bool CKeyState::keyboardState(uint8_t state[256])
{
    return GetKeyboardState(state);
}

int32_t CKeyState::toUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t state[256], char16_t* buffer,
                             int32_t capacity, bool keepState)
{
    if (!state || !buffer || capacity <= 0)
        return 0;
    return ToUnicode(virtualKey, scanCode, state, reinterpret_cast<wchar_t*>(buffer), capacity,
                     keepState ? kToUnicodeKeepState : 0);
}

} // namespace zyn
