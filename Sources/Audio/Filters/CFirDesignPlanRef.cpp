/*
 * Each held use goes back to the plan list once: a move leaves its source empty, and a reset
 * leaves the reference empty.
 */
#include "Audio/Filters/CFirDesignPlanRef.h"

#include "Audio/Filters/CFirDesignPlanList.h"

namespace zyn {

CFirDesignPlanRef& CFirDesignPlanRef::operator=(CFirDesignPlanRef&& other) noexcept
{
    if (this != &other) {
        reset();
        m_plan = other.m_plan;
        other.m_plan = nullptr;
    }
    return *this;
}

void CFirDesignPlanRef::reset()
{
    if (m_plan)
        CFirDesignPlanList::instance().release(m_plan);
    m_plan = nullptr;
}

} // namespace zyn
