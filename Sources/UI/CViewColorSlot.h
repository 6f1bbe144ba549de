#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CView;

// Element "ui:view-color-slot": names the palette colour of one colour slot
// of its parent view ("slot-index", "color"). It acts once, at init;
// removing it later leaves the name in the view's colour set.
class CViewColorSlot : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;

    CView* parentView() const { return m_parentView; }

private:
    CView* m_parentView = nullptr;
};

} // namespace zyn
