#pragma once

#include "Core/CString.h"

namespace zyn {

// One look of a view: the state text that identifies it (the active state
// names in ascending order joined by blanks), the colour state its drawing
// picks colours by, and the image-set range it draws.
struct CStateAppearance
{
    CString stateText;
    CString colorState;
    CString imageRange;
};

} // namespace zyn
