#pragma once

#include "Kernels/RealFftSpec.h"
#include "Kernels/VectorUtils_sse2.h"

#include <cstdint>

namespace zyn {

// The work area of one call: none, the caller's from its next 32-byte
// boundary, or allocated for the call (released by the destructor).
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
        m_area = static_cast<uint8_t*>(fftWorkAlloc_sse2(spec->workSize));
        m_owned = true;
        m_failed = m_area == nullptr;
    }
    ~CFftWorkArea()
    {
        if (m_owned)
            fftWorkFree_sse2(m_area);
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

} // namespace zyn
