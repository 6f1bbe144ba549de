/*
 * Draws a curve through knots onto an even grid. setup() tabulates the four knot weights for each
 * step; render() then marks the whole grid as unwritten, walks the segments with a pen that joins
 * one short line to the next, and fills the samples left over. The first piece to reach a sample
 * decides its value, so the order of the knots matters where the curve turns back in x. Averaging
 * down comes last and works in the same array.
 */
#include "Audio/Filters/CSplineCurve.h"

#include <cmath>
#include <new>

namespace zyn {

namespace {

// While the curve is drawn a sample above the limit counts as not yet
// written; every sample starts at the marker.
constexpr double kUnwritten = 10000000.0;
// Curve values must stay at or below this limit, since a larger one is taken for a gap and
// replaced.
constexpr double kWrittenLimit = 100000.0;
// A table beyond this many rows is refused rather than attempted.
constexpr int32_t kMaxSteps = 1 << 20;

// A NaN compares false and so counts as written.
bool isUnwritten(double v)
{
    return v > kWrittenLimit;
}

// Nearest integer, halves away from zero, saturated far outside any grid;
// false for NaN, which names no position.
bool roundIndex(double v, int64_t& index)
{
    if (v != v)
        return false;
    constexpr double kFar = 1e18;
    // Clamped before the conversion, because a double beyond the range of int64_t, about 9.2e18,
    // has no defined result.
    v = v < -kFar ? -kFar : (v > kFar ? kFar : v);
    // Truncation and the exact remainder instead of a library call: the curve
    // rounds a few million positions for every design.
    int64_t whole = int64_t(v);
    // Truncation goes toward zero: 2.5 leaves a rest of 0.5 and becomes 3, -2.5 leaves -0.5 and
    // becomes -3.
    const double rest = v - double(whole);
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    index = whole;
    return true;
}

} // namespace

CSplineCurve::~CSplineCurve()
{
    releaseTable();
}

void CSplineCurve::releaseTable()
{
    // The inline row is part of the object and must not be deleted.
    if (m_weights != m_inline)
        delete[] m_weights;
    m_weights = m_inline;
    m_capacityRows = 1;
}

bool CSplineCurve::setup(int32_t steps, double density, bool linear)
{
    m_density = density;
    // Stays 0 until the weights are complete, so that every early return leaves a curve without a
    // table.
    m_steps = 0;
    if (steps <= 0) {
        releaseTable();
        return true;
    }
    if (steps > kMaxSteps) {
        releaseTable();
        return false;
    }
    if (steps > m_capacityRows) {
        auto* table = new (std::nothrow) double[size_t(steps) * 4];
        if (!table) {
            releaseTable();
            return false;
        }
        releaseTable();
        m_weights = table;
        m_capacityRows = steps;
    } else if (steps <= 1) {
        // One row fits the inline storage, so a larger table is given back.
        releaseTable();
    }
    // Row 0 would be the segment's start, where the pen already stands. The last row has t = 1 and
    // the weights 0, 0, 1, 0, so a segment ends on its knot.
    for (int32_t r = 1; r <= steps; ++r) {
        const double t = double(r) / double(steps);
        double* w = m_weights + 4 * (r - 1);
        if (linear) {
            w[0] = 0.0;
            w[1] = 1.0 - t;
            w[2] = t;
            w[3] = 0.0;
        } else {
            // Halfway, at t = 0.5, the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add
            // up to 1.
            const double t2 = t * t, t3 = t2 * t;
            w[0] = -0.5 * t3 + t2 - 0.5 * t;
            w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
            w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
            w[3] = 0.5 * t3 - 0.5 * t2;
        }
    }
    m_steps = steps;
    return true;
}

int32_t CSplineCurve::outputCount(int32_t length, int32_t factor)
{
    if (length < 1)
        return 0;
    // A length of 9 with factor 4 gives 8 / 4 + 1 = 3 samples.
    return (length - 1) / (factor < 1 ? 1 : factor) + 1;
}

void CSplineCurve::drawPiece(double* out, int32_t length, double xa, double ya, double xb, double yb) const
{
    const double c = double(length - 1);
    const double a = xa * c, b = xb * c;
    int64_t sa = 0, sb = 0;
    if (!roundIndex(a, sa) || !roundIndex(b, sb))
        return;
    // Both ends round to the same sample, so there is no slope to follow and the end's y is taken.
    if (sa == sb) {
        if (sa >= 0 && sa < length && isUnwritten(out[sa]))
            out[sa] = yb;
        return;
    }
    // A piece that runs backwards in x is drawn from its far end.
    const bool forward = sa < sb;
    const int64_t s = forward ? sa : sb, e = forward ? sb : sa;
    const double ps = forward ? a : b, pe = forward ? b : a;
    const double ys = forward ? ya : yb, ye = forward ? yb : ya;
    if (s >= length || e <= 0)
        return;
    // The rounded ends differ here, so pe - ps is not zero.
    const double v = (ye - ys) / (pe - ps);
    // The upper end is left to the piece that starts there: one from 2 to 5 writes samples 2, 3
    // and 4. Limiting both ends to the grid also bounds the loop for far-off knots.
    const int64_t last = e - 1 < length - 1 ? e - 1 : length - 1;
    for (int64_t p = s < 0 ? 0 : s; p <= last; ++p) {
        if (isUnwritten(out[p]))
            out[p] = ys + (double(p) - ps) * v;
    }
}

// Each output is the mean of one box of f samples, and the first and last boxes repeat the edge
// sample for the part outside the grid. With length 9 and factor 4, e is 2: output 0 averages
// samples 0 and 1 plus twice sample 0, and output 1 averages samples 2 to 5.
void CSplineCurve::decimate(double* out, int32_t length, int32_t factor)
{
    const int32_t f = factor;
    const int32_t m = (length - 1) / f;
    if (m == 0) {
        // A grid shorter than one box: its mean.
        double sum = 0.0;
        for (int32_t i = 0; i < length; ++i)
            sum += out[i];
        out[0] = sum / double(length);
        return;
    }
    // In place: output k is written only after every fine sample it or a
    // later output reads has been read.
    const int32_t e = (f + 1) / 2;
    const double firstSample = out[0], lastSample = out[length - 1];
    double sum = double(f - e) * firstSample;
    for (int32_t i = 0; i < e; ++i)
        sum += out[i];
    out[0] = sum / double(f);
    for (int32_t k = 1; k < m; ++k) {
        sum = 0.0;
        for (int32_t i = e + (k - 1) * f; i < e + k * f; ++i)
            sum += out[i];
        out[k] = sum / double(f);
    }
    sum = double(f - e) * lastSample;
    for (int32_t i = length - e; i < length; ++i)
        sum += out[i];
    out[m] = sum / double(f);
}

void CSplineCurve::render(const double* xs, const double* ys, int32_t count, double* out, int32_t length, double fill,
                          int32_t factor) const
{
    if (!out || length < 1)
        return;
    if (factor < 1)
        factor = 1;
    const int32_t produced = outputCount(length, factor);
    if (count <= 0 || !xs || !ys) {
        for (int32_t i = 0; i < produced; ++i)
            out[i] = 0.0;
        return;
    }
    if (count == 1) {
        for (int32_t i = 0; i < produced; ++i)
            out[i] = ys[0];
        return;
    }
    for (int32_t i = 0; i < length; ++i)
        out[i] = kUnwritten;

    // The end knots stand in for missing neighbours: with 3 knots, index -1 gives 0 and index 3
    // gives 2.
    auto knot = [count](int32_t j) { return j < 0 ? 0 : (j >= count ? count - 1 : j); };
    double penX = xs[0], penY = ys[0];
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t k0 = knot(i - 1), k1 = i, k2 = i + 1, k3 = knot(i + 2);
        auto stepTo = [&](int32_t r) {
            const double* w = row(r);
            const double x = w[0] * xs[k0] + w[1] * xs[k1] + w[2] * xs[k2] + w[3] * xs[k3];
            const double y = w[0] * ys[k0] + w[1] * ys[k1] + w[2] * ys[k2] + w[3] * ys[k3];
            drawPiece(out, length, penX, penY, x, y);
            penX = x;
            penY = y;
        };
        if (m_steps < 1) {
            drawPiece(out, length, penX, penY, xs[k2], ys[k2]);
            penX = xs[k2];
            penY = ys[k2];
            continue;
        }
        const double dx = xs[k2] - xs[k1], dy = ys[k2] - ys[k1];
        // The number of lines grows with the straight distance between the knots: dx 0.3, dy 0.4,
        // length 100 and density 0.1 give 0.5 * 100 * 0.1 = 5.
        const double segment = std::sqrt(dx * dx + dy * dy) * double(length) * m_density;
        int64_t subSteps = 1;
        if (!roundIndex(segment, subSteps))
            subSteps = 1;
        if (subSteps <= 1) {
            stepTo(m_steps);
        } else if (subSteps < m_steps) {
            // Spreads the lines over the table: 10 rows and 4 lines give a stride of 2.5 and the
            // rows 3, 5, 8 and 10.
            const double stride = double(m_steps) / double(subSteps);
            double position = 0.0;
            for (int64_t j = 1; j <= subSteps; ++j) {
                position += stride;
                int64_t r = 0;
                roundIndex(position, r);
                stepTo(int32_t(r < 1 ? 1 : (r > m_steps ? m_steps : r)));
            }
        } else {
            for (int32_t r = 1; r <= m_steps; ++r)
                stepTo(r);
        }
    }
    // Pieces leave out their upper end, so the last knot's sample may still be open.
    int64_t lastIndex = 0;
    if (roundIndex(double(length - 1) * xs[count - 1], lastIndex) && lastIndex >= 0 && lastIndex < length &&
        isUnwritten(out[lastIndex]))
        out[lastIndex] = ys[count - 1];
    for (int32_t i = 0; i < length; ++i) {
        if (isUnwritten(out[i]))
            out[i] = fill;
    }
    // Runs after the gaps are filled, so that no marker enters a mean.
    if (factor >= 2)
        decimate(out, length, factor);
}

} // namespace zyn
