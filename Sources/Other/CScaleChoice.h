#pragma once

#include <cstdint>

namespace zyn {

// Picks, among the scale keys of a brush or an image layer offered in file
// order, the one nearest the user-interface scale: a key replaces the best so
// far only when it lies strictly nearer, so the first of equally near keys
// wins; keys 99999 or more away (and NaN) are never chosen.
class CScaleChoice
{
public:
    static constexpr double kFarthest = 99999.0;

    explicit CScaleChoice(double scale) : m_scale(scale) {}

    void offer(int32_t index, double key);

    // The chosen index, or -1 when no key was chosen.
    int32_t index() const { return m_index; }
    double key() const { return m_key; }

private:
    double m_scale;
    double m_best = kFarthest;
    int32_t m_index = -1;
    double m_key = 0.0;
};

} // namespace zyn
