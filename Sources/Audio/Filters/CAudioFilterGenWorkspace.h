#pragma once

#include "Audio/COrvikContextWorkspace.h"
#include "Audio/Filters/CSplineCurve.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// The spline generator's temporary memory, one per DSP context: the
// generator runs on its instance's audio thread, and after its first design
// of a size it draws and designs without allocating.
class CAudioFilterGenWorkspace : public COrvikContextWorkspace
{
public:
    static constexpr int32_t kKey = 57312;

    // The context's workspace, created on first use; null without a context
    // or when memory for it cannot be had.
    static CAudioFilterGenWorkspace* get(COrvikContext* context);

    // Room for point-count design samples, a fine grid of fineSamples and
    // lists of up to listPoints knots; false when memory is short.
    bool reserve(int32_t pointCount, int32_t fineSamples, int32_t listPoints);

    CSplineCurve& curve() { return m_curve; }
    double* xs() { return m_xs.data(); }
    double* ys() { return m_ys.data(); }
    double* fine() { return m_fine.data(); }
    double* total() { return m_total.data(); }
    double* magnitudes() { return m_magnitudes.data(); }

private:
    CSplineCurve m_curve;
    CArray<double> m_xs, m_ys, m_fine, m_total, m_magnitudes;
};

} // namespace zyn
