#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// The centre frequencies of a multiband process's bands, spaced
// geometrically over a frequency range, with two values fitted to the ratio
// between neighbouring bands. Pure arithmetic; the multiband parameter
// filter feeds it from its sources.
class CAudioBandFrequencies
{
public:
    // Ends of the range used when a source is absent, or holds no positive
    // finite frequency.
    static constexpr double kDefaultLow = 20.0;
    static constexpr double kDefaultHigh = 20000.0;
    // Far beyond any band layout the definitions ask for; keeps a stored or
    // automated value from making a list of any size.
    static constexpr int32_t kMaxBands = 1024;
    static constexpr int32_t kOctaveFractionCount = 8;

    // count: the band count, or with `octaves` the index of an octave
    // fraction (1/3, 1/2, 2/3, 3/4, 1, 3/2, 2, 5/2 of an octave, clamped to
    // that table) for a series through 1000 Hz. a, b: the two ends of the
    // range in either order.
    void compute(double count, double a, double b, bool octaves);

    const CArray<double>& frequencies() const { return m_frequencies; }
    // The ratio between neighbouring bands (0 for a single band).
    double ratio() const { return m_ratio; }
    // 1 and 1 for fewer than two bands.
    double fit1() const { return m_fit1; }
    double fit2() const { return m_fit2; }

private:
    void computeEven(int32_t count, double low, double high);
    void computeOctaves(int32_t selector, double low, double high);
    void computeFits();

    CArray<double> m_frequencies;
    double m_ratio = 0.0;
    double m_fit1 = 1.0;
    double m_fit2 = 1.0;
};

} // namespace zyn
