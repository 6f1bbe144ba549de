#pragma once

#include "UI/CView.h"
#include "UI/CViewColorSet.h"

namespace zyn {

// A view that fills its visible area with its colour 0 and counts its draws.
class CFillView : public CView
{
public:
    void draw() override
    {
        ++drawCount;
        paintColorSlot(lastStandardSlot(), colorSet()->getColor(0), 0);
    }
    int drawCount = 0;
};

} // namespace zyn
