#pragma once

#include "UI/Controls/CControlSurfaceVisual.h"

namespace zyn {

// The element "ui:control-surface": the equaliser's graph on which the
// curve is edited, one class over its model (CControlSurfaceBase), its
// handlers (CControlSurfaceEvents) and its painting (CControlSurfaceVisual).
class CControlSurface : public CControlSurfaceVisual
{
public:
    CControlSurface() = default;
    ~CControlSurface() override = default;
};

} // namespace zyn
