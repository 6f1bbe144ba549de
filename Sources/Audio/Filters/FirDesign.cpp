/*
 * Packs a design configuration into a key and wraps the plan acquired for it in a reference, which
 * later gives the use back.
 */
#include "Audio/Filters/FirDesign.h"

#include "Audio/Filters/CFirDesignPlanList.h"

namespace zyn {

CFirDesignPlanRef getFirDesignPlan(double sampleRate, double taps, int32_t pointCount, double minFreq, double maxFreq)
{
    CFirDesignPlan::Key key;
    key.sampleRate = sampleRate;
    key.taps = taps;
    key.pointCount = pointCount;
    key.minFreq = minFreq;
    key.maxFreq = maxFreq;
    return CFirDesignPlanRef(CFirDesignPlanList::instance().acquire(key));
}

} // namespace zyn
