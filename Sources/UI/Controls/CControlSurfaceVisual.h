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

private:
    void drawSliderTracks();
    void drawSegments();
    void drawPoints();
    void drawMarks();
};

} // namespace zyn
