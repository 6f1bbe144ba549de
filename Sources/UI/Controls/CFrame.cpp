/*
 * Splits a view's rectangle into a three by three grid of colour slots, with border images in the
 * outer slots and the fill colour in the centre. A layout update only marks the grid as stale;
 * checkDrawable then measures the slots and places the images, and draw uses the stored results.
 * With borders, checkDrawable therefore has to run between a layout change and draw. Without
 * borders the grid is skipped and the fill goes into the last standard slot.
 */
#include "UI/Controls/CFrame.h"

#include "UI/CViewArea.h"

#include <algorithm>

namespace zyn {

namespace {

// [column][row]; the centre has no image.
constexpr int32_t kFramePieceImages[3][3] = {{6, 1, 4}, {3, -1, 0}, {7, 2, 5}};
// Image 5 serves twice: as the bottom-right corner and as the source of the fill colour.
constexpr int32_t kFrameFillImage = 5;
// A piece this thin or thinner is empty.
constexpr double kFrameMinPiece = 0.1;

} // namespace

int32_t CFrame::pieceImage(int32_t column, int32_t row)
{
    return kFramePieceImages[column][row];
}

// The centre keeps its initial zeros, because placeFramePieces skips it.
void CFrame::piecePosition(int32_t column, int32_t row, int32_t& x, int32_t& y) const
{
    x = m_pieceX[column][row];
    y = m_pieceY[column][row];
}

CError* CFrame::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_hasBorders = getAttrBool("has-borders");
    m_isFixedFrame = getAttrBool("is-fixed-frame");
    m_ignoreColorOpacity = getAttrBool("is-ignore-color-opacity");
    // A borderless frame adds no slots, so its piece indices stay zero and draw returns before
    // reaching them.
    if (m_hasBorders)
        for (auto& column : m_pieceSlots)
            for (int32_t& slot : column)
                slot = addColorSlot();
    return nullptr;
}

CError* CFrame::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isLayoutDirty = true;
    return nullptr;
}

bool CFrame::checkDrawable(int32_t)
{
    const CColor* fill = nullptr;
    int32_t rampPos = 0;
    getImageColor(kFrameFillImage, true, fill, rampPos);
    if (!m_hasBorders)
        return fill != nullptr;
    if (m_isLayoutDirty) {
        m_isLayoutDirty = false;
        measureFramePieces();
        placeFramePieces();
    }
    return m_hasPieces;
}

void CFrame::measureFramePieces()
{
    m_hasPieces = false;
    // A view whose init failed has no area.
    if (!area())
        return;
    const CViewRect& total = area()->totalRect();
    const CViewRect& clip = area()->clipRect();
    const CViewRect& frame = m_isFixedFrame ? clip : total;
    const double width = frame.width, height = frame.height;
    // The negated comparisons turn away a NaN size as well. m_hasPieces is already false here, so
    // draw paints nothing with the slot rectangles left from an earlier layout.
    if (!(width >= kFrameMinPiece) || !(height >= kFrameMinPiece))
        return;

    double w[8] = {}, h[8] = {};
    for (int32_t image : {4, 5, 6, 7})
        getImageSize(image, true, w[image], h[image]);
    double left = std::max(w[4], w[6]), right = std::max(w[5], w[7]);
    double top = std::max(h[6], h[7]), bottom = std::max(h[4], h[5]);
    // Both sides give up the same amount.
    if (left + right > width) {
        // For a width of 100 with a left side of 60 and a right side of 80, the excess is 20,
        // which leaves 40, 60 and a middle of 0.
        const double excess = (left + right - width) * 0.5;
        left -= excess;
        right -= excess;
    }
    if (top + bottom > height) {
        const double excess = (top + bottom - height) * 0.5;
        top -= excess;
        bottom -= excess;
    }
    const double widths[3] = {left, width - left - right, right};
    const double heights[3] = {top, height - top - bottom, bottom};
    const double xs[3] = {0.0, left, width - right};
    const double ys[3] = {0.0, top, height - bottom};
    for (int32_t column = 0; column < 3; ++column) {
        for (int32_t row = 0; row < 3; ++row) {
            CViewRect piece;
            if (widths[column] > kFrameMinPiece && heights[row] > kFrameMinPiece) {
                piece = CViewRect{xs[column], ys[row], widths[column], heights[row]};
                // The top-left piece alone decides whether a bordered frame counts as drawable.
                if (column == 0 && row == 0)
                    m_hasPieces = true;
            }
            // Laid out over the visible part, the border stays in place while
            // the content scrolls.
            if (m_isFixedFrame) {
                // Pieces are measured from the frame's own corner, so the offset of the visible
                // part is added: with total.y at -50 and clip.y at 0 they move down by 50.
                piece.x += clip.x - total.x;
                piece.y += clip.y - total.y;
            }
            setColorSlotRect(m_pieceSlots[column][row], piece);
        }
    }
}

void CFrame::placeFramePieces()
{
    for (int32_t column = 0; column < 3; ++column) {
        for (int32_t row = 0; row < 3; ++row) {
            if (column == 1 && row == 1)
                continue;
            // The right column and bottom row align to their far side, the rest to the near side,
            // which keeps corner images against the outer edges.
            const int32_t alignH = column == 2 ? 1 : -1;
            const int32_t alignV = row == 2 ? 1 : -1;
            getAlignedImageCoords(kFramePieceImages[column][row], true, alignH, alignV, m_pieceSlots[column][row],
                                  m_pieceX[column][row], m_pieceY[column][row]);
        }
    }
}

void CFrame::draw()
{
    const CColor* fill = nullptr;
    int32_t rampPos = 0;
    getImageColor(kFrameFillImage, true, fill, rampPos);
    if (!m_hasBorders) {
        if (fill)
            paintColorSlot(lastStandardSlot(), fill, rampPos);
        return;
    }
    if (!m_hasPieces)
        return;
    if (fill)
        paintColorSlot(m_pieceSlots[1][1], fill, rampPos);
    for (int32_t column = 0; column < 3; ++column) {
        for (int32_t row = 0; row < 3; ++row) {
            if (column == 1 && row == 1)
                continue;
            // The two flags select repetition: the middle column repeats across, the middle row
            // repeats down, and corners pass false for both.
            drawImage(kFramePieceImages[column][row], true, m_pieceX[column][row], m_pieceY[column][row],
                      m_pieceSlots[column][row], 1.0, column == 1, row == 1, m_ignoreColorOpacity);
        }
    }
}

} // namespace zyn
