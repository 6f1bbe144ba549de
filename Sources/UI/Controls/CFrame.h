#pragma once

#include "UI/CView.h"

namespace zyn {

// Elements "ui:frame" and "ui:shadow": a rectangle drawn from eight images
// of the view's image set (four corners once, four edges repeated along the
// sides) around a centre filled with the colour of image 5; without borders
// the whole rectangle is filled with that colour. The flags are read once,
// at init. The pieces are measured once per layout change, when the render
// pass first asks whether the frame has something to draw.
class CFrame : public CView
{
public:
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    bool checkDrawable(int32_t frame) override;
    void draw() override;

    // Piece rectangles from the size of the frame and of its corner images;
    // then the image positions inside them. Subclasses may lay them out
    // otherwise.
    virtual void measureFramePieces();
    virtual void placeFramePieces();

    bool hasBorders() const { return m_hasBorders; }
    bool hasPieces() const { return m_hasPieces; }
    // Column 0..2 (left, middle, right), row 0..2 (top, middle, bottom).
    int32_t pieceSlot(int32_t column, int32_t row) const { return m_pieceSlots[column][row]; }
    void piecePosition(int32_t column, int32_t row, int32_t& x, int32_t& y) const;

    // The image of each piece, counted from the start of the view's range.
    static int32_t pieceImage(int32_t column, int32_t row);

private:
    int32_t m_pieceSlots[3][3] = {};
    int32_t m_pieceX[3][3] = {};
    int32_t m_pieceY[3][3] = {};
    bool m_hasBorders = true;
    bool m_isFixedFrame = false;
    bool m_hasPieces = false;
    bool m_ignoreColorOpacity = false;
    bool m_isLayoutDirty = true;
};

} // namespace zyn
