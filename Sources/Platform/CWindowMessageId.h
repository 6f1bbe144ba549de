#pragma once

#include <cstdint>

namespace zyn {

// Window message numbers and their parameter bits, in the system's own
// numbering (published values), so that portable code can name the messages
// that both backends deliver.
class CWindowMessageId
{
public:
    static constexpr uint32_t kDestroy = 0x0002;
    static constexpr uint32_t kActivate = 0x0006;
    static constexpr uint32_t kSetFocus = 0x0007;
    static constexpr uint32_t kKillFocus = 0x0008;
    static constexpr uint32_t kPaint = 0x000F;
    static constexpr uint32_t kClose = 0x0010;
    static constexpr uint32_t kQuit = 0x0012;
    static constexpr uint32_t kEraseBackground = 0x0014;
    static constexpr uint32_t kActivateApp = 0x001C;
    static constexpr uint32_t kKeyDown = 0x0100;
    static constexpr uint32_t kKeyUp = 0x0101;
    static constexpr uint32_t kTimer = 0x0113;
    static constexpr uint32_t kMouseMove = 0x0200;
    static constexpr uint32_t kLButtonDown = 0x0201;
    static constexpr uint32_t kLButtonUp = 0x0202;
    static constexpr uint32_t kLButtonDoubleClick = 0x0203;
    static constexpr uint32_t kRButtonDown = 0x0204;
    static constexpr uint32_t kRButtonUp = 0x0205;
    static constexpr uint32_t kRButtonDoubleClick = 0x0206;
    static constexpr uint32_t kMButtonDown = 0x0207;
    static constexpr uint32_t kMButtonUp = 0x0208;
    static constexpr uint32_t kMButtonDoubleClick = 0x0209;
    static constexpr uint32_t kMouseWheel = 0x020A;
    static constexpr uint32_t kXButtonDown = 0x020B;
    static constexpr uint32_t kXButtonUp = 0x020C;
    static constexpr uint32_t kXButtonDoubleClick = 0x020D;
    static constexpr uint32_t kMouseLeave = 0x02A3;
    static constexpr uint32_t kUser = 0x0400;

    // The low word of an activation's wparam when the window loses it.
    static constexpr uint32_t kInactive = 0;
    static constexpr uint32_t kActive = 1;

    // Key and button flags in the wparam of mouse messages.
    static constexpr uint32_t kMouseLeft = 0x0001;
    static constexpr uint32_t kMouseRight = 0x0002;
    static constexpr uint32_t kMouseShift = 0x0004;
    static constexpr uint32_t kMouseControl = 0x0008;
    static constexpr uint32_t kMouseMiddle = 0x0010;
    static constexpr uint32_t kMouseX1 = 0x0020;
    static constexpr uint32_t kMouseX2 = 0x0040;
    // The high word of an extended button message's wparam.
    static constexpr uint32_t kXButton1 = 1;
    static constexpr uint32_t kXButton2 = 2;
    // One notch of the wheel.
    static constexpr int32_t kWheelDelta = 120;

    // Client or screen coordinates packed into an lparam: two signed 16-bit
    // halves, x in the low one.
    static int32_t pointX(int64_t lparam) { return int16_t(uint16_t(uint64_t(lparam) & 0xFFFF)); }
    static int32_t pointY(int64_t lparam) { return int16_t(uint16_t((uint64_t(lparam) >> 16) & 0xFFFF)); }
    static int64_t packPoint(int32_t x, int32_t y)
    {
        return int64_t((uint32_t(uint16_t(int16_t(y))) << 16) | uint32_t(uint16_t(int16_t(x))));
    }
    static uint32_t lowWord(uint64_t wparam) { return uint32_t(wparam & 0xFFFF); }
    static uint32_t highWord(uint64_t wparam) { return uint32_t((wparam >> 16) & 0xFFFF); }
};

} // namespace zyn
