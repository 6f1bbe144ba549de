#pragma once

#include "Audio/Filters/CFirDesignPlan.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

// The process-wide list of design plans, shared by every instance of the
// plug-in in the process. A user holds a plan with a use (CFirDesignPlanRef);
// plans that nobody uses stay for reuse, at most kMaxIdlePlans of them (the
// most recently acquired): listing a new plan or giving up the last use of
// one frees the idle plans beyond them. All go when the library unloads.
//
// The lock guards the list alone: plans are built and freed outside it, so
// that a thread looking up a plan for a design never waits for another
// thread's build.
class CFirDesignPlanList
{
public:
    static constexpr int32_t kMaxIdlePlans = 4;

    static CFirDesignPlanList& instance();
    ~CFirDesignPlanList();
    CFirDesignPlanList(const CFirDesignPlanList&) = delete;
    CFirDesignPlanList& operator=(const CFirDesignPlanList&) = delete;

    // The plan of that key with one more use, built when none matches; null
    // when the key is invalid or the plan cannot be built. Two threads that
    // ask for a missing plan at once may both build it; the one listed first
    // serves both.
    CFirDesignPlan* acquire(const CFirDesignPlan::Key& key);
    // Gives a use back. The plan stays listed while it is among the most
    // recent idle plans.
    void release(CFirDesignPlan* plan);

    int32_t planCount();
    int32_t idleCount();

private:
    CFirDesignPlanList() = default;
    // Under the lock: the listed plan of that key with one more use, moved
    // to the front; null when none is listed.
    CFirDesignPlan* useListed(const CFirDesignPlan::Key& key);
    // Under the lock: unlinks the idle plans beyond the most recent ones and
    // returns them chained, for destroyChain after the lock is left.
    CFirDesignPlan* evictIdle();
    static void destroyChain(CFirDesignPlan* plan);

    CCriticalSection m_lock{4000};
    CFirDesignPlan* m_head = nullptr; // most recently acquired first
    uint64_t m_nextSerial = 1;
};

} // namespace zyn
