#pragma once

#include "Core/CString.h"

namespace zyn {

// A rectangle in window pixels. Narrower or lower than 1e-5 is empty.
struct CViewRect
{
    static constexpr double kEmptyBelow = 1e-5;
    // Two rectangles whose values all lie this close are the same.
    static constexpr double kSameWithin = 2.220446049250313e-16;

    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool isEmpty() const { return width < kEmptyBelow || height < kEmptyBelow; }
    bool isSameAs(const CViewRect& other) const;
    // "(10.00 20.50; 300.00 x 40.00)".
    CString toText() const;
};

} // namespace zyn
