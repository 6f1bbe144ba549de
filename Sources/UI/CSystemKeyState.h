#pragma once

#include "UI/CKeyStateProvider.h"

namespace zyn {

// The keyboard as the platform layer reports it.
class CSystemKeyState : public CKeyStateProvider
{
public:
    bool isKeyDown(uint32_t virtualKey) override;
    int32_t translateKey(uint32_t virtualKey, bool keyUp, char16_t* buffer, int32_t capacity) override;
};

} // namespace zyn
