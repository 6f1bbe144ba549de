#pragma once

#include "Audio/COrvikContextWorkspace.h"
#include "Audio/Filters/CFirDesignScratch.h"
#include "Audio/Filters/CSplineCurve.h"
#include "Core/CArray.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CFirDesignPlan;
class COrvikContext;

// The spline generator's temporary memory, one per DSP context: the
// generator runs on its instance's audio thread, and after its first design
// of a size it draws and designs without allocating. The design scratch is
// the instance's own, so that instances designing with one shared plan on
// their own audio threads at once take nothing from the heap either.
class CAudioFilterGenWorkspace : public COrvikContextWorkspace
{
public:
    static constexpr int32_t kKey = 57312;

    CAudioFilterGenWorkspace();
    ~CAudioFilterGenWorkspace() override;

    // The context's workspace, created on first use; null without a context
    // or when memory for it cannot be had.
    static CAudioFilterGenWorkspace* get(COrvikContext* context);

    // Room for point-count design samples, a fine grid of fineSamples and
    // lists of up to listPoints knots; false when memory is short.
    bool reserve(int32_t pointCount, int32_t fineSamples, int32_t listPoints);
    // A scratch that fits the plan's designs, made anew only when the one
    // held is too small (a longer filter at a higher rate); null when memory
    // for it is short.
    CFirDesignScratch* designScratch(const CFirDesignPlan& plan);

    CSplineCurve& curve() { return m_curve; }
    double* xs() { return m_xs.data(); }
    double* ys() { return m_ys.data(); }
    double* fine() { return m_fine.data(); }
    double* total() { return m_total.data(); }
    double* magnitudes() { return m_magnitudes.data(); }

private:
    CSplineCurve m_curve;
    CArray<double> m_xs, m_ys, m_fine, m_total, m_magnitudes;
    std::unique_ptr<CFirDesignScratch> m_designScratch;
};

} // namespace zyn
