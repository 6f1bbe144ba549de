/*
 * Turns a polyline into a mask of brush coverage, then blends one colour into a bitmap through
 * that mask. A stroke takes two calls: rasterize empties every row, clips each segment and places
 * stamps along it, and composite reads the finished rows without changing them. What passes
 * between them is the row buffer, where two integers at the head of each row say which coverage
 * bytes hold data. Because overlapping stamps are merged before any blending, a pixel receives the
 * colour once per composite, however many stamps cover it.
 */
#include "UI/CStrokeMask.h"

#include "Core/CString.h"
#include "Core/Rounding.h"
#include "Other/CBrush.h"
#include "Other/CColor.h"
#include "UI/CLinearBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zyn {

namespace {

// Keeps stamp corners off the box's edges.
constexpr double kBoxInset = 1e-5;
// Clipping moves each end point at most twice per axis; anything beyond
// comes from values that are not numbers.
constexpr int32_t kMaxClipSteps = 16;
constexpr double kOne = double(int64_t(1) << CStrokeMask::kFractionBits);

// A NaN coordinate fails every comparison and sets no bit, so segment has to test its end points
// again after clipping.
int32_t outcode(double x, double y, double left, double top, double right, double bottom)
{
    return (x < left ? 8 : 0) | (x > right ? 4 : 0) | (y < top ? 2 : 0) | (y > bottom ? 1 : 0);
}

// Moves d towards s by w / 2^N, rounding down. With w at most 2^N and both values in 0..255 the
// result stays in range, and for N = 23 the terms still fit 32 bits (255 x 2^23 is 2139095040).
// With N = 8, d = 0, s = 255 and w = 255 the result is 65025 >> 8 = 254, just short of the full
// colour.
template <int N>
inline uint8_t mix(int32_t d, int32_t s, int32_t w)
{
    return uint8_t((d * (1 << N) + (s - d) * w) >> N);
}

} // namespace

CStrokeMask::CStrokeMask(int32_t widthBits, int32_t heightBits) : m_widthBits(widthBits), m_heightBits(heightBits)
{
    allocate();
}

CStrokeMask::~CStrokeMask()
{
    delete[] m_rows;
}

void CStrokeMask::allocate()
{
    delete[] m_rows;
    m_maskWidth = 1 << m_widthBits;
    m_maskHeight = 1 << m_heightBits;
    // 8 header bytes plus 8 margin columns on either side: 10 width bits give 1024 columns and a
    // stride of 1048.
    m_rowStride = m_maskWidth + 24;
    m_rows = new uint8_t[size_t(m_rowStride) * size_t(rowCount())];
    // Only the headers are set; coverage bytes stay uninitialised and mean something only inside a
    // row's span.
    for (int32_t row = 0; row < rowCount(); ++row)
        setInt(rowAt(row), -1);
}

// Stale coverage in a kept buffer does not matter, since rasterize empties every row first.
void CStrokeMask::fitBits(int32_t widthBits, int32_t heightBits)
{
    if (widthBits == m_widthBits && heightBits == m_heightBits)
        return;
    m_widthBits = widthBits;
    m_heightBits = heightBits;
    allocate();
}

// Headers lie in a byte array at any alignment, so they are copied rather than read through an
// integer pointer.
int32_t CStrokeMask::getInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void CStrokeMask::setInt(uint8_t* p, int32_t value)
{
    std::memcpy(p, &value, 4);
}

bool CStrokeMask::span(int32_t row, int32_t& start, int32_t& end) const
{
    start = getInt(rowAt(row));
    end = getInt(rowAt(row) + 4);
    return start != -1;
}

void CStrokeMask::rasterize(const double* points, int32_t count, double dx, double dy, const CBrush& brush,
                            const CPixelRect& clip)
{
    m_step = 0.25 * brush.width();
    m_stamps = brush.stamps();
    m_stampSize = int32_t(brush.stampSize());
    m_stampBytes = m_stampSize * m_stampSize;
    m_subpixelBits = int32_t(brush.subpixelBits());
    m_phaseMask = (1 << m_subpixelBits) - 1;
    m_phaseShift = kFractionBits - m_subpixelBits;
    const double hotSpot = brush.hotSpot();
    // From here on a position is the stamp's top left corner in mask coordinates, not the point
    // itself.
    const double ox = dx + kMargin - hotSpot;
    const double oy = dy + kMargin - hotSpot;
    m_left = clip.x + kBoxInset;
    m_right = (double(clip.x) + clip.width - m_stampSize + 2 * kMargin) - kBoxInset;
    m_top = clip.y + kBoxInset;
    m_bottom = (double(clip.y) + clip.height - m_stampSize + 2 * kMargin) - kBoxInset;

    // Done before the brush is checked, so that a brush that cannot draw leaves an empty mask and
    // not the previous stroke.
    for (int32_t row = 0; row < rowCount(); ++row)
        setInt(rowAt(row), -1);
    m_stampCount = 0;

    // stamp indexes the table without a bounds check, so its length must agree with the bits and
    // size read above.
    const bool drawable = m_stamps && m_stampSize > 0
                          && brush.stampsSize() == CBrush::stampsLength(brush.subpixelBits(), brush.stampSize())
                          && m_step > 0.0 && std::isfinite(m_step) && std::isfinite(ox) && std::isfinite(oy);
    if (!drawable || !points)
        return;
    bool havePrevious = false;
    double px = 0.0;
    double py = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = points[2 * i] + ox;
        const double y = points[2 * i + 1] + oy;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        if (havePrevious)
            segment(px, py, x, y);
        px = x;
        py = y;
        havePrevious = true;
    }
}

void CStrokeMask::segment(double x0, double y0, double x1, double y1)
{
    int32_t c0 = outcode(x0, y0, m_left, m_top, m_right, m_bottom);
    int32_t c1 = outcode(x1, y1, m_left, m_top, m_right, m_bottom);
    for (int32_t steps = 0; c0 | c1; ++steps) {
        // A shared bit means both ends lie beyond the same edge. The step limit also ends the loop
        // when the stamp is too large for the box: left then exceeds right and every x has a bit
        // set.
        if ((c0 & c1) || steps == kMaxClipSteps)
            return;
        const bool first = c0 != 0;
        double& x = first ? x0 : x1;
        double& y = first ? y0 : y1;
        const int32_t code = first ? c0 : c1;
        if (code & 8) {
            // The other end lacks this bit, so for finite ends the divisor is not zero. y must
            // move before x, because the formula needs the old x: with m_left = 10, the segment
            // (6, 0) to (14, 8) gives y = 4, then x = 10.
            y += (m_left - x) * (y1 - y0) / (x1 - x0);
            x = m_left;
        } else if (code & 4) {
            y += (m_right - x) * (y1 - y0) / (x1 - x0);
            x = m_right;
        } else if (code & 2) {
            x += (m_top - y) * (x1 - x0) / (y1 - y0);
            y = m_top;
        } else {
            x += (m_bottom - y) * (x1 - x0) / (y1 - y0);
            y = m_bottom;
        }
        (first ? c0 : c1) = outcode(x, y, m_left, m_top, m_right, m_bottom);
    }
    // Must come before the conversions to integers below, which are undefined for NaN.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;

    const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    const double steps = std::floor(length / m_step);
    // Each segment is measured on its own and no remainder is carried over, so one shorter than a
    // step adds nothing.
    if (!(steps >= 1.0))
        return;
    const int64_t n = steps < double(kMaxStampsPerSegment) ? int64_t(steps) : kMaxStampsPerSegment;
    // With length 10 and a step of 2, n is 5 and the stamps stand at 0, 1.67, 3.33, 5 and 6.67;
    // the end point is left to the next segment's first stamp. Rounding costs at most half a unit
    // per step, under 1/128 pixel over 65536 stamps.
    const int64_t stepX = int64_t(roundHalfAway((x1 - x0) / double(n + 1) * kOne));
    const int64_t stepY = int64_t(roundHalfAway((y1 - y0) / double(n + 1) * kOne));
    int64_t x = int64_t(std::floor(x0 * kOne));
    int64_t y = int64_t(std::floor(y0 * kOne));
    for (int64_t i = 0; i < n; ++i) {
        stamp(x, y);
        x += stepX;
        y += stepY;
    }
}

void CStrokeMask::stamp(int64_t x, int64_t y)
{
    const int64_t column = x >> kFractionBits;
    const int64_t row = y >> kFractionBits;
    // Rounded steps can carry the last stamps of a long segment a hair past
    // the box; such a stamp would leave the mask.
    if (column < 0 || column + m_stampSize > m_maskWidth + 2 * kMargin || row < 0
        || row + m_stampSize > m_maskHeight + 2 * kMargin)
        return;
    // The top fraction bits choose the stamp for the subpixel offset: with 2 subpixel bits, x =
    // 10.75 gives column 10 and phase 3.
    const int32_t phaseX = int32_t(x >> m_phaseShift) & m_phaseMask;
    const int32_t phaseY = int32_t(y >> m_phaseShift) & m_phaseMask;
    const uint8_t* stamp = m_stamps + int64_t((phaseY << m_subpixelBits) + phaseX) * m_stampBytes;
    ++m_stampCount;
    for (int32_t k = 0; k < m_stampSize; ++k)
        mergeRow(int32_t(row) + k, int32_t(column), stamp + k * m_stampSize);
}

// Keeps [start, end) one unbroken run of written bytes, since composite reads all of it. Taking
// the larger value makes the result independent of the order of the stamps.
void CStrokeMask::mergeRow(int32_t row, int32_t c, const uint8_t* coverage)
{
    uint8_t* header = rowAt(row);
    uint8_t* bytes = header + 8;
    const int32_t s = m_stampSize;
    int32_t start = getInt(header);
    int32_t end = getInt(header + 4);
    if (start == -1) {
        std::memcpy(bytes + c, coverage, size_t(s));
        start = c;
        end = c + s;
    } else if (c >= end) {
        // The gap may hold bytes of an earlier stroke, so it is cleared: span [10, 14) and a 4
        // wide stamp at 20 zero columns 14 to 19 and give [10, 24).
        std::memset(bytes + end, 0, size_t(c - end));
        std::memcpy(bytes + c, coverage, size_t(s));
        end = c + s;
    } else if (c >= start) {
        // Span [10, 20) and a 6 wide stamp at 17 share 3 columns; the other 3 bytes are copied and
        // the end becomes 23.
        const int32_t shared = std::min(end, c + s) - c;
        for (int32_t i = 0; i < shared; ++i)
            bytes[c + i] = std::max(bytes[c + i], coverage[i]);
        if (c + s > end) {
            std::memcpy(bytes + end, coverage + shared, size_t(c + s - end));
            end = c + s;
        }
    } else if (c + s <= start) {
        std::memcpy(bytes + c, coverage, size_t(s));
        std::memset(bytes + c + s, 0, size_t(start - (c + s)));
        start = c;
    } else {
        // Every span is at least a stamp wide, so the stamp ends inside it.
        std::memcpy(bytes + c, coverage, size_t(start - c));
        for (int32_t i = start - c; i < s; ++i)
            bytes[c + i] = std::max(bytes[c + i], coverage[i]);
        start = c;
    }
    setInt(header, start);
    setInt(header + 4, end);
}

void CStrokeMask::composite(CLinearBitmap& bitmap, const CPixelRect& clip, const CColor& color, int32_t rampPos,
                            double opacity) const
{
    const int32_t red = color.red(rampPos);
    const int32_t green = color.green(rampPos);
    const int32_t blue = color.blue(rampPos);
    const double product = opacity * color.opacity();
    // A NaN product fails the first comparison and gives 0, so the weight stays within 0..32768.
    const double unit = product >= 0.0 ? (product <= 1.0 ? product : 1.0) : 0.0;
    const int32_t weight = int32_t(roundHalfAway(32768.0 * unit));
    // At full weight c x 32768 / 2^23 equals c / 256, so the short form gives the same bytes. At
    // weight 16384, c = 128 moves a pixel by 2097152 / 2^23, a quarter of the way.
    const bool plain = weight >= 32768;
    for (int32_t y = clip.y; y < clip.y + clip.height; ++y) {
        const int32_t maskRow = y + kMargin;
        int32_t start = 0;
        int32_t end = 0;
        if (maskRow < 0 || maskRow >= rowCount() || !span(maskRow, start, end))
            continue;
        // The span can reach into the margin or past the clip, so it is shifted to bitmap columns
        // and cut.
        const int32_t from = std::max(start - kMargin, clip.x);
        const int32_t to = std::min(end - kMargin, clip.x + clip.width);
        uint8_t* p = from < to ? bitmap.pixel(from, y) : nullptr;
        for (int32_t x = from; x < to; ++x, p += 4) {
            const int32_t c = coverage(maskRow, x + kMargin);
            if (c == 0)
                continue;
            if (plain) {
                // Bytes run blue, green, red; the fourth byte of the pixel is left as it was.
                p[2] = mix<8>(p[2], red, c);
                p[1] = mix<8>(p[1], green, c);
                p[0] = mix<8>(p[0], blue, c);
            } else {
                p[2] = mix<23>(p[2], red, c * weight);
                p[1] = mix<23>(p[1], green, c * weight);
                p[0] = mix<23>(p[0], blue, c * weight);
            }
        }
    }
}

} // namespace zyn
