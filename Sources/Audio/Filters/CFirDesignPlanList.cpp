#include "Audio/Filters/CFirDesignPlanList.h"

namespace zyn {

CFirDesignPlanList& CFirDesignPlanList::instance()
{
    static CFirDesignPlanList list;
    return list;
}

CFirDesignPlanList::~CFirDesignPlanList()
{
    while (CFirDesignPlan* plan = m_head) {
        m_head = plan->m_next;
        delete plan;
    }
}

CFirDesignPlan* CFirDesignPlanList::acquire(const CFirDesignPlan::Key& key)
{
    if (!key.isValid())
        return nullptr;
    CCriticalSectionLock lock(m_lock);
    CFirDesignPlan* previous = nullptr;
    for (CFirDesignPlan* plan = m_head; plan; previous = plan, plan = plan->m_next) {
        if (!plan->key().sameAs(key))
            continue;
        if (previous) {
            previous->m_next = plan->m_next;
            plan->m_next = m_head;
            m_head = plan;
        }
        ++plan->m_uses;
        return plan;
    }
    CFirDesignPlan* plan = CFirDesignPlan::create(key, m_nextSerial++);
    if (!plan)
        return nullptr;
    plan->m_uses = 1;
    plan->m_next = m_head;
    m_head = plan;
    evictIdle();
    return plan;
}

void CFirDesignPlanList::release(CFirDesignPlan* plan)
{
    if (!plan)
        return;
    CCriticalSectionLock lock(m_lock);
    if (plan->m_uses > 0 && --plan->m_uses == 0)
        evictIdle();
}

void CFirDesignPlanList::evictIdle()
{
    int32_t idle = 0;
    CFirDesignPlan** link = &m_head;
    while (CFirDesignPlan* plan = *link) {
        if (plan->m_uses == 0 && ++idle > kMaxIdlePlans) {
            *link = plan->m_next;
            delete plan;
        } else {
            link = &plan->m_next;
        }
    }
}

int32_t CFirDesignPlanList::planCount()
{
    CCriticalSectionLock lock(m_lock);
    int32_t count = 0;
    for (CFirDesignPlan* plan = m_head; plan; plan = plan->m_next)
        ++count;
    return count;
}

int32_t CFirDesignPlanList::idleCount()
{
    CCriticalSectionLock lock(m_lock);
    int32_t count = 0;
    for (CFirDesignPlan* plan = m_head; plan; plan = plan->m_next)
        count += plan->m_uses == 0 ? 1 : 0;
    return count;
}

} // namespace zyn
