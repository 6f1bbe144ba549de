#pragma once

#include "UI/CView.h"

namespace zyn {

// Element "ui:picture": image 0 of the view's image range, aligned inside
// the view or inside an inset "crop" rectangle, optionally repeated along x
// and y. Its compact size is the image's size. Alignment, crop and tiling
// are read once, at init.
class CPicture : public CView
{
public:
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    ZYN_MUST_CHECK CError* updateCompactSize() override;
    void draw() override;

    int32_t imageX() const { return m_imageX; }
    int32_t imageY() const { return m_imageY; }
    int32_t alignH() const { return m_alignH; }
    int32_t alignV() const { return m_alignV; }
    bool isCropped() const { return m_isCropped; }
    // Left, top, right and bottom insets in pixels.
    void cropInsets(double& left, double& top, double& right, double& bottom) const;
    bool isTilingX() const { return m_isTilingX; }
    bool isTilingY() const { return m_isTilingY; }
    int32_t imageSlot() const { return m_imageSlot; }

protected:
    // Where image 0 is drawn, in window pixels.
    void setImagePos(int32_t x, int32_t y)
    {
        m_imageX = x;
        m_imageY = y;
    }

private:
    int32_t m_imageX = 0;
    int32_t m_imageY = 0;
    int32_t m_alignH = -1;
    int32_t m_alignV = -1;
    double m_cropBottom = 0.0;
    double m_cropLeft = 0.0;
    double m_cropRight = 0.0;
    double m_cropTop = 0.0;
    bool m_isCropped = false;
    bool m_isTilingX = false;
    bool m_isTilingY = false;
    int32_t m_imageSlot = 0;
};

} // namespace zyn
