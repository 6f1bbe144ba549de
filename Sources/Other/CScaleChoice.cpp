/*
 * Keeps a running nearest key: with scale 1.5, keys 1 then 2 leave 1 chosen.
 */
#include "Other/CScaleChoice.h"

#include <cmath>

namespace zyn {

void CScaleChoice::offer(int32_t index, double key)
{
    const double distance = std::fabs(key - m_scale);
    if (distance < m_best) {
        m_best = distance;
        m_index = index;
        m_key = key;
    }
}

} // namespace zyn
