#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {
namespace {

// The work area of one transform call: none, the caller's from its next
// 32-byte boundary, or allocated for the call with the class's allocation
// pair (released by the destructor). Internal linkage: the drivers of every
// CPU class compile their own copy. The release cannot throw, so the
// destructor needs no terminate handler, which a compiler would otherwise
// emit as a shared helper in the flagged objects.
template <void* (*Allocate)(int32_t), void (*Release)(void*) noexcept>
class CFftWorkArea
{
public:
    CFftWorkArea(const RealFftSpec* spec, uint8_t* callerWork)
    {
        if (spec->workSize <= 0)
            return;
        if (callerWork) {
            m_area = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(callerWork) + 31) & ~uintptr_t(31));
            return;
        }
        m_area = static_cast<uint8_t*>(Allocate(spec->workSize));
        m_owned = true;
        m_failed = m_area == nullptr;
    }
    ~CFftWorkArea()
    {
        if (m_owned)
            Release(m_area);
    }
    CFftWorkArea(const CFftWorkArea&) = delete;
    CFftWorkArea& operator=(const CFftWorkArea&) = delete;

    bool failed() const { return m_failed; }
    uint8_t* get() const { return m_area; }

private:
    uint8_t* m_area = nullptr;
    bool m_owned = false;
    bool m_failed = false;
};

} // namespace
} // namespace zyn
