#pragma once

#include <cstdint>

namespace zyn {

// The keyboard and mouse-button state and the translation of virtual keys to
// characters. Key states follow the system: the high bit (0x8000 of a 16-bit
// value, 0x80 of a byte) means down, the low bit toggled (Caps Lock).
class CKeyState
{
public:
    // The state as the calling thread's messages have seen it so far.
    static int16_t keyState(uint32_t virtualKey);
    // The state of the hardware now.
    static int16_t asyncKeyState(uint32_t virtualKey);
    // All 256 keys as the calling thread sees them.
    static bool keyboardState(uint8_t state[256]);

    static bool isDown(int16_t state) { return (uint16_t(state) & 0x8000) != 0; }

    // Translates a virtual key with a keyboard state into UTF-16 units: the
    // unit count; 0 when the key gives no character; below 0 for a dead key
    // (an accent that combines with the next character). With keepState the
    // dead-key state of the keyboard is neither used up nor set, as for the
    // translation of a key that goes up.
    static int32_t toUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t state[256], char16_t* buffer,
                             int32_t capacity, bool keepState);
};

} // namespace zyn
