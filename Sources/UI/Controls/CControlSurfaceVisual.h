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

    ZYN_MUST_CHECK CError* updatePointViews() override;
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
};

} // namespace zyn
