#pragma once

#include "UI/CPixelRect.h"

#include <cstdint>

namespace zyn {

class CBrush;
class CColor;
class CLinearBitmap;

// The coverage of one stroke, kept per bitmap and reused by every stroke
// into it. Mask coordinates are the bitmap's plus 8 on both axes, so stamps
// may reach 8 pixels beyond the clip. Each row holds its covered span
// [start, end) (start -1 while empty) and one coverage byte per column;
// stamps merge by taking the larger coverage. Positions are fixed point with
// 22 fraction bits.
class CStrokeMask
{
public:
    static constexpr int32_t kFractionBits = 22;
    static constexpr int32_t kMargin = 8;
    // More stamps on one segment than this would lie closer together than
    // any brush can show; only degenerate brush widths ask for them.
    static constexpr int64_t kMaxStampsPerSegment = 65536;

    // widthBits and heightBits: bit lengths of the bitmap's width and height.
    CStrokeMask(int32_t widthBits, int32_t heightBits);
    ~CStrokeMask();
    CStrokeMask(const CStrokeMask&) = delete;
    CStrokeMask& operator=(const CStrokeMask&) = delete;

    // A new buffer only when the bit lengths change.
    void fitBits(int32_t widthBits, int32_t heightBits);

    // Fills the mask with the stroke of the polyline (count points as x, y
    // pairs, moved by dx, dy): every segment clipped to the box of allowed
    // stamp corners, then stamped n = floor(length / (width / 4)) times, a
    // fraction 1/(n + 1) of its length apart from its first point on. Points
    // that are not finite are left out of the polyline.
    void rasterize(const double* points, int32_t count, double dx, double dy, const CBrush& brush,
                   const CPixelRect& clip);
    // Blends the covered pixels of the clip towards ramp entry rampPos of the
    // colour, by coverage x round(32768 x opacity x colour opacity).
    void composite(CLinearBitmap& bitmap, const CPixelRect& clip, const CColor& color, int32_t rampPos,
                   double opacity) const;

    int32_t widthBits() const { return m_widthBits; }
    int32_t heightBits() const { return m_heightBits; }
    int32_t maskWidth() const { return m_maskWidth; }
    int32_t maskHeight() const { return m_maskHeight; }
    const uint8_t* buffer() const { return m_rows; }
    // How many stamps the last stroke placed.
    int64_t stampCount() const { return m_stampCount; }
    // The span of a mask row; false when the row is empty.
    bool span(int32_t row, int32_t& start, int32_t& end) const;
    // The coverage byte of a mask row and column (meaningful inside the span).
    uint8_t coverage(int32_t row, int32_t column) const { return rowAt(row)[8 + column]; }

private:
    uint8_t* rowAt(int32_t row) const { return m_rows + int64_t(row) * m_rowStride; }
    int32_t rowCount() const { return m_maskHeight + 2 * kMargin; }
    static int32_t getInt(const uint8_t* p);
    static void setInt(uint8_t* p, int32_t value);
    void allocate();
    void segment(double x0, double y0, double x1, double y1);
    void stamp(int64_t x, int64_t y);
    void mergeRow(int32_t row, int32_t column, const uint8_t* coverage);

    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
    const uint8_t* m_stamps = nullptr;
    double m_step = 0.0;
    int32_t m_stampSize = 0;
    int32_t m_stampBytes = 0;
    int32_t m_subpixelBits = 0;
    int32_t m_phaseMask = 0;
    int32_t m_phaseShift = 0;
    int32_t m_widthBits = 0;
    int32_t m_maskWidth = 0;
    int32_t m_heightBits = 0;
    int32_t m_maskHeight = 0;
    uint8_t* m_rows = nullptr;
    int32_t m_rowStride = 0;
    int64_t m_stampCount = 0;
};

} // namespace zyn
