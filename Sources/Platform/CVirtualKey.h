/*
 * Names keyboard keys and mouse buttons by the numbers Windows gives them, so that code can
 * compare or send a key without the system's headers. The constants are compile-time values with
 * no state behind them. The digits of the numeric pad and the function keys are named by their
 * first member only, and the rest are counted up from it.
 */
#pragma once

#include <cstdint>

namespace zyn {

// Virtual-key codes in the system's own numbering (published values). Letters
// and digits are their upper-case ASCII codes.
class CVirtualKey
{
public:
    static constexpr uint32_t kLButton = 0x01;
    static constexpr uint32_t kRButton = 0x02;
    static constexpr uint32_t kMButton = 0x04;
    static constexpr uint32_t kXButton1 = 0x05;
    static constexpr uint32_t kXButton2 = 0x06;
    static constexpr uint32_t kBack = 0x08;
    static constexpr uint32_t kTab = 0x09;
    static constexpr uint32_t kReturn = 0x0D;
    // Shift, Control and Menu (the Alt key) without regard to side; kLShift to kRMenu tell left
    // from right.
    static constexpr uint32_t kShift = 0x10;
    static constexpr uint32_t kControl = 0x11;
    static constexpr uint32_t kMenu = 0x12;
    static constexpr uint32_t kCapital = 0x14;
    static constexpr uint32_t kEscape = 0x1B;
    static constexpr uint32_t kSpace = 0x20;
    static constexpr uint32_t kPrior = 0x21;
    static constexpr uint32_t kNext = 0x22;
    static constexpr uint32_t kEnd = 0x23;
    static constexpr uint32_t kHome = 0x24;
    static constexpr uint32_t kLeft = 0x25;
    static constexpr uint32_t kUp = 0x26;
    static constexpr uint32_t kRight = 0x27;
    static constexpr uint32_t kDown = 0x28;
    static constexpr uint32_t kInsert = 0x2D;
    static constexpr uint32_t kDelete = 0x2E;
    // The other pad digits follow in order: digit 7 is kNumpad0 + 7, which is 0x67.
    static constexpr uint32_t kNumpad0 = 0x60;
    static constexpr uint32_t kMultiply = 0x6A;
    static constexpr uint32_t kAdd = 0x6B;
    static constexpr uint32_t kSubtract = 0x6D;
    static constexpr uint32_t kDecimal = 0x6E;
    static constexpr uint32_t kDivide = 0x6F;
    // Function key n is kF1 + (n - 1), so F12 is 0x7B.
    static constexpr uint32_t kF1 = 0x70;
    static constexpr uint32_t kLShift = 0xA0;
    static constexpr uint32_t kRShift = 0xA1;
    static constexpr uint32_t kLControl = 0xA2;
    static constexpr uint32_t kRControl = 0xA3;
    static constexpr uint32_t kLMenu = 0xA4;
    static constexpr uint32_t kRMenu = 0xA5;
    // The characters noted from here on are those of a US keyboard; other layouts can put
    // different ones on these codes.
    static constexpr uint32_t kOem1 = 0xBA;      // ;:
    static constexpr uint32_t kOemPlus = 0xBB;   // =+
    static constexpr uint32_t kOemComma = 0xBC;  // ,<
    static constexpr uint32_t kOemMinus = 0xBD;  // -_
    static constexpr uint32_t kOemPeriod = 0xBE; // .>
    static constexpr uint32_t kOem2 = 0xBF;      // /?
    static constexpr uint32_t kOem3 = 0xC0;      // `~
    static constexpr uint32_t kOem4 = 0xDB;      // [{
    static constexpr uint32_t kOem5 = 0xDC;      // \|
    static constexpr uint32_t kOem6 = 0xDD;      // ]}
    static constexpr uint32_t kOem7 = 0xDE;      // '"
};

} // namespace zyn
