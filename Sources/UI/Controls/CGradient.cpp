/*
 * Generates a white strip whose opacity rises from the top row to the middle and falls again, and
 * shows it as the picture's image. init creates an empty layer in an image set owned by this
 * object, and layout updates encode pixels into it when the height has changed enough. The layer
 * pointer is reached through that set, so both are replaced together.
 */
#include "UI/Controls/CGradient.h"

#include "Core/Rounding.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zyn {

CGradient::~CGradient()
{
    // The view lets go of the set before it is deleted.
    setImageSet(nullptr);
    delete m_ownImageSet;
}

uint8_t CGradient::rowAlpha(int32_t row, int32_t rows)
{
    // Four rows give half = 2 and alphas 0, 127, 255, 127. Zero rows would divide by zero without
    // the test on half.
    const uint32_t half = uint32_t(rows + 1) / 2;
    const uint32_t step = half == 0 ? 0 : 4294967295u / half;
    const uint32_t k = uint32_t(row);
    const uint32_t distance = std::min(k, 2 * half - k);
    // distance <= half, so the product stays within 32 bits.
    return uint8_t((distance * step) >> 24);
}

CError* CGradient::init()
{
    if (CError* error = CPicture::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_builtHeight = 0;
    auto* image = new CImage();
    m_gradientLayer = new CImageLayer();
    image->addLayer(m_gradientLayer);
    auto* set = new CImageSet();
    set->setImage(0, image);
    setImageSet(set);
    // On a repeated init the old set is deleted only after the new one has taken its place.
    delete m_ownImageSet;
    m_ownImageSet = set;
    invalidate();
    return nullptr;
}

// Accepts the attribute without using it, so it cannot replace the generated strip.
CError* CGradient::attrImageSet(CAttrValue&)
{
    return nullptr;
}

CError* CGradient::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CPicture::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    // A view whose init failed has no strip to build.
    if (!m_gradientLayer)
        return nullptr;
    const double height = std::isfinite(total.height) ? std::clamp(total.height, 0.0, double(kMaxRows)) : 0.0;
    const int32_t rows = int32_t(roundHalfAway(height));
    // The comparison is with the last built height, so small steps add up: 300 to 301 keeps the
    // strip, 302 rebuilds it.
    if (std::abs(rows - m_builtHeight) <= 1)
        return nullptr;
    std::vector<uint8_t> block(size_t(rows) * kStripWidth * 4);
    for (int32_t k = 0; k < rows; ++k) {
        const uint8_t alpha = rowAlpha(k, rows);
        uint8_t* pixel = block.data() + size_t(k) * kStripWidth * 4;
        for (int32_t x = 0; x < kStripWidth; ++x, pixel += 4) {
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = alpha;
        }
    }
    if (CError* error = m_gradientLayer->encode(1.0, 0, block.data(), kStripWidth, rows, 32, 0, 0, 0, 0, 0.0, 2, false))
        return CError::add(error, ZYN_HERE, getFullName());
    // Stored only after a successful encode, so a failed one is tried again at the next update.
    m_builtHeight = rows;
    // The picture aligned an image of the old size (none at the first
    // update): centred and far-side alignments need the new one.
    int32_t x = imageX(), y = imageY();
    getAlignedImageCoords(0, true, alignH(), alignV(), imageSlot(), x, y);
    setImagePos(x, y);
    invalidate();
    return nullptr;
}

} // namespace zyn
