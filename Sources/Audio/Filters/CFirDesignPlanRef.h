#pragma once

#include "Audio/Filters/CFirDesignPlan.h"

namespace zyn {

// One use of a shared design plan: keeps the plan from eviction while held,
// gives the use back when reset or destroyed. Moves, never copies.
class CFirDesignPlanRef
{
public:
    CFirDesignPlanRef() = default;
    // Takes over a use that CFirDesignPlanList::acquire gave.
    explicit CFirDesignPlanRef(CFirDesignPlan* acquired) : m_plan(acquired) {}
    ~CFirDesignPlanRef() { reset(); }
    CFirDesignPlanRef(CFirDesignPlanRef&& other) noexcept : m_plan(other.m_plan) { other.m_plan = nullptr; }
    CFirDesignPlanRef& operator=(CFirDesignPlanRef&& other) noexcept;
    CFirDesignPlanRef(const CFirDesignPlanRef&) = delete;
    CFirDesignPlanRef& operator=(const CFirDesignPlanRef&) = delete;

    CFirDesignPlan* get() const { return m_plan; }
    CFirDesignPlan* operator->() const { return m_plan; }
    CFirDesignPlan& operator*() const { return *m_plan; }
    explicit operator bool() const { return m_plan != nullptr; }

    void reset();

private:
    CFirDesignPlan* m_plan = nullptr;
};

} // namespace zyn
