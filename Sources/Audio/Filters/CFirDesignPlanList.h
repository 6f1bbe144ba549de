#pragma once

#include "Audio/Filters/CFirDesignPlan.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

// The process-wide list of design plans, shared by every instance of the
// plug-in in the process. A user holds a plan with a use (CFirDesignPlanRef);
// plans that nobody uses stay for reuse, at most kMaxIdlePlans of them (the
// most recently acquired): building a plan or giving up the last use of one
// frees the idle plans beyond them. All go when the library unloads.
class CFirDesignPlanList
{
public:
    static constexpr int32_t kMaxIdlePlans = 4;

    static CFirDesignPlanList& instance();
    ~CFirDesignPlanList();
    CFirDesignPlanList(const CFirDesignPlanList&) = delete;
    CFirDesignPlanList& operator=(const CFirDesignPlanList&) = delete;

    // The plan of that key with one more use, built when none matches; null
    // when the key is invalid or the plan cannot be built. A second thread
    // asking for any plan waits while one is built.
    CFirDesignPlan* acquire(const CFirDesignPlan::Key& key);
    // Gives a use back. The plan stays listed while it is among the most
    // recent idle plans.
    void release(CFirDesignPlan* plan);

    int32_t planCount();
    int32_t idleCount();

private:
    CFirDesignPlanList() = default;
    // Under the lock: frees the idle plans beyond the most recent ones.
    void evictIdle();

    CCriticalSection m_lock{4000};
    CFirDesignPlan* m_head = nullptr; // most recently acquired first
    uint64_t m_nextSerial = 1;
};

} // namespace zyn
