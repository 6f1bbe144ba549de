/*
 * Moves a picture's image from its place inside the view to one derived from the root view's size.
 * The base class positions the image first, and the layout handler then adds its offsets to that
 * result.
 */
#include "UI/Controls/CGlobalTexture.h"

#include "Core/Rounding.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// Each term is rounded on its own before it moves the whole-pixel position;
// what no bitmap could address is held at its edge.
int32_t roundedLightTerm(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int32_t(roundHalfAway(std::clamp(value, -1e9, 1e9)));
}

} // namespace

CError* CGlobalTexture::init()
{
    if (CError* error = CPicture::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_posX = getAttrDouble("pos-x");
    m_posY = getAttrDouble("pos-y");
    return nullptr;
}

CError* CGlobalTexture::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CPicture::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    double rootWidth = 0.0, rootHeight = 0.0;
    if (CView* root = rootAsView(); root && root->area()) {
        rootWidth = root->area()->totalRect().width;
        rootHeight = root->area()->totalRect().height;
    }
    double width = 0.0, height = 0.0;
    getImageSize(0, true, width, height);
    // Subtracting total.x turns a window position into one inside the view. With a root 800 wide,
    // a fraction of 0.5, an image 200 wide and total.x at 100, the offset is -100 + 325 = 225.
    // Without a root area the root size counts as 0.
    const int32_t x =
        imageX() - roundedLightTerm(total.x) + roundedLightTerm(rootWidth * m_posX - width * 0.5 + total.x * 0.25);
    const int32_t y =
        imageY() - roundedLightTerm(total.y) + roundedLightTerm(rootHeight * m_posY - height * 0.5 + total.y * 0.25);
    setImagePos(x, y);
    return nullptr;
}

} // namespace zyn
