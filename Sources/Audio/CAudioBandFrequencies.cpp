#include "Audio/CAudioBandFrequencies.h"

#include "Audio/CAudioRound.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

const double kOctaveFractions[CAudioBandFrequencies::kOctaveFractionCount] = {
    1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0, 1.0, 3.0 / 2.0, 2.0, 5.0 / 2.0,
};

// The octave series is anchored here.
constexpr double kCentre = 1000.0;
// Far above the rounding of a series of a few hundred steps, far below the
// spacing of any two bands.
constexpr double kEndTolerance = 1e-9;

double usableEnd(double value, double fallback)
{
    return std::isfinite(value) && value > 0.0 ? value : fallback;
}

} // namespace

void CAudioBandFrequencies::compute(double count, double a, double b, bool octaves)
{
    a = usableEnd(a, kDefaultLow);
    b = usableEnd(b, kDefaultHigh);
    if (a == b)
        b *= 1.1;
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    m_frequencies.clear();
    if (octaves)
        computeOctaves(CAudioRound::toInt32(count), low, high);
    else
        computeEven(CAudioRound::toInt32(count), low, high);
    computeFits();
}

void CAudioBandFrequencies::computeEven(int32_t count, double low, double high)
{
    if (count < 3) {
        m_ratio = 0.0;
        m_frequencies.add(low);
        return;
    }
    count = std::min(count, kMaxBands);
    m_ratio = std::exp(std::log(high / low) / double(count - 1) + std::log(low)) / low;
    double f = low;
    for (int32_t i = 0; i < count; ++i) {
        m_frequencies.add(f);
        f *= m_ratio;
    }
}

void CAudioBandFrequencies::computeOctaves(int32_t selector, double low, double high)
{
    selector = std::clamp(selector, int32_t(0), kOctaveFractionCount - 1);
    m_ratio = std::exp(std::log(2.0) * kOctaveFractions[selector]);
    // A band the series reaches on a range end only up to rounding (a third
    // of an octave never multiplies out exactly) still belongs to the range.
    const double lowEdge = low * (1.0 - kEndTolerance);
    const double highEdge = high * (1.0 + kEndTolerance);
    // Below the centre, downwards until the range ends; the ends are finite
    // and positive and the ratio above 1, and the band cap bounds a range
    // spanning thousands of octaves.
    for (double k = kCentre / m_ratio; k >= lowEdge && m_frequencies.count() < kMaxBands; k /= m_ratio)
        m_frequencies.add(k);
    std::reverse(m_frequencies.begin(), m_frequencies.end());
    if (high < kCentre)
        return;
    for (double k = kCentre; k <= highEdge && m_frequencies.count() < kMaxBands; k *= m_ratio)
        m_frequencies.add(k);
}

void CAudioBandFrequencies::computeFits()
{
    if (m_frequencies.count() < 2) {
        m_fit1 = 1.0;
        m_fit2 = 1.0;
        return;
    }
    const double d = m_ratio;
    const double l = std::log(d);
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d3 * d;
    const double d5 = d4 * d;
    m_fit1 = 1.46652 * l + l * 13.5476 / (13.643 + d2 - 0.627139 * d / (std::cos(d + 0.0936392) * d - 0.676112));
    m_fit2 = (0.287591 - 3.02098e-6 * d5) * d
             + (0.190897 - 0.0979994 * d2 + 0.0230334 * d3 - 0.00292178 * d4 + 1.67729e-4 * d5);
}

} // namespace zyn
