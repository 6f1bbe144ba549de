#pragma once

#include <cstdint>

namespace zyn {

// The "keycode" of key events: a UTF-16 unit for a typed character, or one
// of these codes for keys that type none and for the editing shortcuts.
class CKeyCode
{
public:
    static constexpr int32_t kEscape = 0x7F01;
    static constexpr int32_t kInsert = 0x7F02;
    static constexpr int32_t kDelete = 0x7F03;
    static constexpr int32_t kBackspace = 0x7F04;
    static constexpr int32_t kTab = 0x7F05;
    static constexpr int32_t kEnter = 0x7F06;
    static constexpr int32_t kHome = 0x7F07;
    static constexpr int32_t kEnd = 0x7F08;
    static constexpr int32_t kPageUp = 0x7F09;
    static constexpr int32_t kPageDown = 0x7F0A;
    static constexpr int32_t kLeft = 0x7F0B;
    static constexpr int32_t kRight = 0x7F0C;
    static constexpr int32_t kUp = 0x7F0D;
    static constexpr int32_t kDown = 0x7F0E;
    static constexpr int32_t kUnused1 = 0x7F0F;
    static constexpr int32_t kUnused2 = 0x7F10;
    static constexpr int32_t kAlt = 0x7F11;
    static constexpr int32_t kCtrl = 0x7F12;
    static constexpr int32_t kShift = 0x7F13;
    static constexpr int32_t kSelectAll = 0x7F14;
    static constexpr int32_t kCut = 0x7F15;
    static constexpr int32_t kCopy = 0x7F16;
    static constexpr int32_t kPaste = 0x7F17;
    static constexpr int32_t kUndo = 0x7F18;
    static constexpr int32_t kRedo = 0x7F19;

    // The code of a virtual key that types no character (Insert, Delete,
    // Home, End, the page and arrow keys, Alt, Ctrl, Shift); 0 for others.
    static int32_t fromVirtualKey(uint32_t virtualKey);
    // What a view receives for a code typed with Ctrl and Shift: with Ctrl
    // only the six editing shortcuts and Ctrl+Insert (copy) survive, Shift
    // turns Insert into paste and undo into redo. 0 when nothing is to be
    // raised (also for the two unused codes).
    static int32_t editingCode(int32_t code, bool ctrl, bool shift);
};

} // namespace zyn
