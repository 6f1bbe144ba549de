#pragma once

#include "Core/MustCheck.h"
#include "UI/Controls/CControlSurfaceEvents.h"

#include <cstdint>

namespace zyn {

// The control surface's painting: the plot area after each layout pass, the
// screen records (point labels, segments, slider bars) rebuilt from the
// layers, the per-frame test and the drawing of the records into the render
// tiles.
class CControlSurfaceVisual : public CControlSurfaceEvents
{
public:
    CControlSurfaceVisual() = default;
    ~CControlSurfaceVisual() override = default;

    // In slider mode a rebuild repaints only the strips of the points whose
    // look changed; anything else repaints the whole surface.
    ZYN_MUST_CHECK CError* updatePointViews() override;
    void invalidatePoint(const CControlSurfacePointRef& ref) override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    bool checkDrawable(int32_t frame) override;
    void draw() override;

    // The number shown beside a point; empty for none.
    CString getPointNumberText(int32_t layer, int32_t point) const;
    // Makes, releases and places one hairline view per slider bar.
    ZYN_MUST_CHECK CError* updateHairlines();

private:
    ZYN_MUST_CHECK CError* updatePointNumbers();
    // The rulers take the plot area's pixel range along their axis.
    void updateRulerRanges();
    void drawSliderTracks();
    void drawSegments();
    void drawPoints();
    void drawMarks();
    CControlSurfacePointLook pointLook(const CControlSurfacePointLabel& label);
    // Across the point's slider axis, every pixel drawn for it and its bar;
    // along it, the whole view.
    CViewRect pointStrip(const CControlSurfacePointLook& look, const CControlSurfaceSliderBar* bar, bool vertical);
    // The looks and bars of the last rebuild, and the repaint from them to
    // the current records.
    void takeShownLooks();

    CPtrArray<CControlSurfacePointLook> m_shownLooks;
    CArray<CControlSurfaceSliderBar> m_shownBars;
    bool m_isShownInSliderMode = false;
};

} // namespace zyn
