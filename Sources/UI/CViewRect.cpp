/*
 * Compares two rectangles value by value and writes one out as text.
 */
#include "UI/CViewRect.h"

#include <cmath>

namespace zyn {

bool CViewRect::isSameAs(const CViewRect& other) const
{
    // From 2 upwards neighbouring doubles lie further apart than kSameWithin, so there only equal
    // values pass.
    return std::fabs(x - other.x) <= kSameWithin && std::fabs(y - other.y) <= kSameWithin
           && std::fabs(width - other.width) <= kSameWithin && std::fabs(height - other.height) <= kSameWithin;
}

CString CViewRect::toText() const
{
    CString text("(");
    text.append(CString::fromDouble(x, 2));
    text.append(" ");
    text.append(CString::fromDouble(y, 2));
    text.append("; ");
    text.append(CString::fromDouble(width, 2));
    text.append(" x ");
    text.append(CString::fromDouble(height, 2));
    text.append(")");
    return text;
}

} // namespace zyn
