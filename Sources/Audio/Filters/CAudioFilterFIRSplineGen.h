#pragma once

#include "Audio/Filters/CAudioFilterGen.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

// The element "audio:fltgen-firspline", the equaliser's generator: the band
// gains become a spline curve in decibels over logarithmic frequency, read at
// the design frequencies, and a linear- or minimum-phase FIR is designed from
// it through the shared design plans.
//
// Inputs (by name): "length" (seconds), "minphase" (0.5 or more: minimum
// phase), "minfreq" and "maxfreq" (Hz), "precision" (design frequencies),
// "element-size" (1: a gain per point; 2: frequency and gain), "element-count"
// (points of the first list), optionally "point-count" (positions the first
// list of size-1 points is spread over), "element-count2" and
// "element-count3" (further lists, whose decibels add).
//
// Unworkable inputs give no record: a missing or non-finite input, fewer than
// 2 or more than CFirDesignPlan::kMaxPointCount design frequencies, a
// negative or oversized list, a points block shorter than the lists, or a
// frequency range that is empty once it is kept between a small positive
// floor and Nyquist. Gains of 0 or less count as -200 dB.
class CAudioFilterFIRSplineGen : public CAudioFilterGen
{
public:
    static constexpr int32_t kMaxListPoints = 65536;
    static constexpr double kMinFrequency = 0.01; // Hz
    static constexpr double kMinGain = 1e-10;

    CAudioFilterFIRSplineGen() = default;

    ZYN_MUST_CHECK CError* init() override;

    void generate(CAudioFilterGenOutput& output, double sampleRate, const double* values, int32_t valueCount,
                  const CStringMap<int32_t>& names, COrvikContext* context, const double* points,
                  int32_t pointValueCount) override;

    int32_t splineType() const { return m_splineType; }

private:
    int32_t m_splineType = 0;
};

} // namespace zyn
