#pragma once

#include "UI/Controls/CPicture.h"

namespace zyn {

// Element "ui:overlay-global-light": a picture whose image is centred at the
// fraction ("pos-x", "pos-y") of the root view's size, shifted by a quarter
// of the view's own offset in the window, so that the panels of one window
// show one light source with a slight parallax. The fractions are read once,
// at init.
class CGlobalTexture : public CPicture
{
public:
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;

    double posX() const { return m_posX; }
    double posY() const { return m_posY; }

private:
    double m_posX = 0.0;
    double m_posY = 0.0;
};

} // namespace zyn
