/*
 * Hands out shared plans by key and counts their users. acquire() looks in the list, builds
 * outside the lock on a miss, and looks again before listing the new plan; release() lowers the
 * count. Each plan from acquire() needs one release(), or it stays in use and evictIdle() passes
 * over it.
 */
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
    uint64_t serial = 0;
    {
        CCriticalSectionLock lock(m_lock);
        if (CFirDesignPlan* plan = useListed(key))
            return plan;
        // The number is taken under the lock, so two builds never share one; a failed or surplus
        // build just leaves a gap.
        serial = m_nextSerial++;
    }
    // Built without the lock: a build is long, and the audio thread of every
    // instance takes the lock for its designs.
    CFirDesignPlan* built = CFirDesignPlan::create(key, serial);
    if (!built)
        return nullptr;
    CFirDesignPlan* evicted = nullptr;
    CFirDesignPlan* plan = nullptr;
    {
        CCriticalSectionLock lock(m_lock);
        // Another thread may have listed the same plan meanwhile: the one
        // listed first serves both.
        plan = useListed(key);
        if (!plan) {
            plan = built;
            built = nullptr;
            plan->m_uses = 1;
            plan->m_next = m_head;
            m_head = plan;
            // The new plan has a use already, so it cannot be evicted here.
            evicted = evictIdle();
        }
    }
    // Null when the new plan was listed; otherwise the surplus copy, which no other thread has
    // seen.
    delete built;
    destroyChain(evicted);
    return plan;
}

void CFirDesignPlanList::release(CFirDesignPlan* plan)
{
    if (!plan)
        return;
    CFirDesignPlan* evicted = nullptr;
    {
        CCriticalSectionLock lock(m_lock);
        if (plan->m_uses > 0 && --plan->m_uses == 0)
            evicted = evictIdle();
    }
    destroyChain(evicted);
}

CFirDesignPlan* CFirDesignPlanList::useListed(const CFirDesignPlan::Key& key)
{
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
    return nullptr;
}

CFirDesignPlan* CFirDesignPlanList::evictIdle()
{
    CFirDesignPlan* evicted = nullptr;
    int32_t idle = 0;
    CFirDesignPlan** link = &m_head;
    while (CFirDesignPlan* plan = *link) {
        // Only unused plans are counted, from the most recently acquired on. With uses of 0, 0, 1,
        // 0, 0, 0 the count reaches 5 at the last plan, which alone is unlinked.
        if (plan->m_uses == 0 && ++idle > kMaxIdlePlans) {
            *link = plan->m_next;
            // The plan has left the list, so its m_next is free to chain the evicted ones.
            plan->m_next = evicted;
            evicted = plan;
        } else {
            link = &plan->m_next;
        }
    }
    return evicted;
}

void CFirDesignPlanList::destroyChain(CFirDesignPlan* plan)
{
    while (plan) {
        CFirDesignPlan* next = plan->m_next;
        delete plan;
        plan = next;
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
