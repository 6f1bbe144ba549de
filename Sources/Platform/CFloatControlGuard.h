#pragma once

#include <cstdint>

namespace zyn {

// Holds the control word at all exceptions masked and round-to-nearest for
// its scope, and gives the caller its own bits back afterwards. Every entry
// from the host and every window procedure runs under one. When the caller's
// bits are already right, the word is written neither on entry nor on exit.
class CFloatControlGuard
{
public:
    static constexpr uint32_t kValue = 0x0008001F;
    static constexpr uint32_t kMask = 0x0008031F;

    CFloatControlGuard();
    ~CFloatControlGuard();
    CFloatControlGuard(const CFloatControlGuard&) = delete;
    CFloatControlGuard& operator=(const CFloatControlGuard&) = delete;

private:
    uint32_t m_callerWord;
    bool m_changed;
};

} // namespace zyn
