#include "UI/Controls/CPicture.h"

#include "Core/LibraryStartup.h"

namespace zyn {

namespace {

// "center" gives 0, the far side's word 1, anything else -1; compared
// exactly.
int32_t pictureAlignment(const CString& text, const char* farSide)
{
    if (text == CString("center"))
        return 0;
    return text == CString(farSide) ? 1 : -1;
}

} // namespace

void CPicture::cropInsets(double& left, double& top, double& right, double& bottom) const
{
    left = m_cropLeft;
    top = m_cropTop;
    right = m_cropRight;
    bottom = m_cropBottom;
}

CError* CPicture::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_alignH = pictureAlignment(getAttrString("pic-alignment-h"), "right");
    m_alignV = pictureAlignment(getAttrString("pic-alignment-v"), "bottom");
    // Only "0" turns the crop off: an absent crop is one of zero insets.
    m_isCropped = !(getAttrString("crop") == CString("0"));
    m_isTilingX = getAttrBool("is-tiling-x");
    m_isTilingY = getAttrBool("is-tiling-y");
    if (!m_isCropped) {
        m_imageSlot = lastStandardSlot();
        return nullptr;
    }
    CAttrValue crop = CAttrValue::fromString(getAttrString("crop"));
    parseBorder(crop, m_cropLeft, m_cropTop, m_cropRight, m_cropBottom, false, true);
    m_imageSlot = addColorSlot();
    return nullptr;
}

CError* CPicture::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    // The crop is taken from the total rectangle: a picture half scrolled
    // out of view keeps its image where it was.
    if (m_isCropped)
        setColorSlotRect(m_imageSlot, CViewRect{m_cropLeft, m_cropTop, total.width - m_cropLeft - m_cropRight,
                                                total.height - m_cropTop - m_cropBottom});
    getAlignedImageCoords(0, true, m_alignH, m_alignV, m_imageSlot, m_imageX, m_imageY);
    return nullptr;
}

CError* CPicture::updateCompactSize()
{
    double width = 0.0, height = 0.0;
    getImageSize(0, true, width, height);
    const double scale = uiScale();
    if (CError* error = setAttrReal("compact-width", width / scale, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("compact-height", height / scale, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CPicture::draw()
{
    drawImage(0, true, m_imageX, m_imageY, m_imageSlot, 1.0, m_isTilingX, m_isTilingY, false);
}

} // namespace zyn
