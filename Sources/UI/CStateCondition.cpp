/*
 * Rounds a reading and looks it up: with 3 listed, 2.5 holds, and fails when negated.
 */
#include "UI/CStateCondition.h"

#include "Core/Rounding.h"

namespace zyn {

bool CStateCondition::holdsFor(double value) const
{
    const double rounded = roundHalfAway(value);
    bool listed = false;
    for (int32_t listedValue : m_values)
        listed = listed || double(listedValue) == rounded;
    return listed != m_isNegated;
}

} // namespace zyn
