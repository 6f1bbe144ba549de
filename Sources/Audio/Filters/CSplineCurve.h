#pragma once

#include <cstdint>

namespace zyn {

// Samples a smooth curve through a few control points (x from 0 to 1, y in
// the caller's unit) on an evenly spaced grid: a uniform Catmull-Rom spline
// (or straight lines) evaluated in both coordinates, drawn as a fine polyline
// into the grid, gaps filled, optionally box-averaged down. The equaliser's
// filter generator draws its decibel curve with it, and the editor converts
// a layer's points to freeform samples with it; it depends on nothing else.
//
// set up once (or again when the step count changes), render any number of
// times: render neither allocates nor changes the curve.
class CSplineCurve
{
public:
    CSplineCurve() = default;
    ~CSplineCurve();
    CSplineCurve(const CSplineCurve&) = delete;
    CSplineCurve& operator=(const CSplineCurve&) = delete;

    // Builds the weight table of `steps` rows, row r for t = r / steps (no row
    // for t = 0): Catmull-Rom weights, or straight lines when linear. A table
    // that fits the storage already held is rebuilt in place. False, with an
    // empty table, when memory for it cannot be had; a curve without a table
    // draws each segment as one straight piece.
    bool setup(int32_t steps, double density, bool linear);

    // Samples the curve through the count knots (xs[i], ys[i]) into out, which
    // holds `length` doubles (the fine grid is built in place even when
    // factor is above 1). On return out holds (length - 1) / factor + 1
    // samples, sample k at x = k / (that count - 1). Grid samples that no
    // piece reaches get `fill`; no knot gives zeros, one knot its y. Drawing
    // never leaves the grid, whatever the knots hold.
    void render(const double* xs, const double* ys, int32_t count, double* out, int32_t length, double fill,
                int32_t factor) const;

    // Samples render leaves for a grid of `length` and that factor.
    static int32_t outputCount(int32_t length, int32_t factor);

    int32_t steps() const { return m_steps; }
    double density() const { return m_density; }
    // The four weights of row r (1 .. steps): knot before the segment, its
    // start, its end, the knot after it.
    const double* row(int32_t r) const { return m_weights + 4 * (r - 1); }

private:
    void releaseTable();
    void drawPiece(double* out, int32_t length, double xa, double ya, double xb, double yb) const;
    static void decimate(double* out, int32_t length, int32_t factor);

    int32_t m_steps = 0;
    double m_density = 0.0;
    double* m_weights = m_inline;
    int32_t m_capacityRows = 1;
    double m_inline[4] = {};
};

} // namespace zyn
