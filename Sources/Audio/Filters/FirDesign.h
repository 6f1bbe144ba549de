#pragma once

#include "Audio/Filters/CFirDesignPlanRef.h"

#include <cstdint>

namespace zyn {

// FIR design from magnitudes at logarithmically spaced design frequencies.

// The shared plan of that configuration (taps = length in seconds x sample
// rate, unrounded; design frequencies from minFreq to maxFreq in Hz), built
// when none matches; empty when the configuration is invalid (see
// CFirDesignPlan::Key::isValid) or memory is short.
CFirDesignPlanRef getFirDesignPlan(double sampleRate, double taps, int32_t pointCount, double minFreq, double maxFreq);

// Writes the plan's 2h - 1 taps, then trailingZeros zeros, for the linear
// magnitudes at the plan's design frequencies; see CFirDesignPlan::design.
inline bool designFirFromMagnitudes(CFirDesignPlan& plan, const double* magnitudes, double* out, bool minimumPhase,
                                    int32_t trailingZeros)
{
    return plan.design(magnitudes, out, minimumPhase, trailingZeros);
}

} // namespace zyn
