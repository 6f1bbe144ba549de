/*
 * Keeps one block of reusable design memory per context, found again by its key. Callers get the
 * workspace first, then reserve room for the point lists and grids before writing through the
 * array pointers, and ask for a scratch that suits their plan. Failed allocations come back as
 * null or false, not as exceptions.
 */
#include "Audio/Filters/CAudioFilterGenWorkspace.h"

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CFirDesignPlan.h"

#include <algorithm>
#include <new>

namespace zyn {

CAudioFilterGenWorkspace::CAudioFilterGenWorkspace() = default;

CAudioFilterGenWorkspace::~CAudioFilterGenWorkspace() = default;

CAudioFilterGenWorkspace* CAudioFilterGenWorkspace::get(COrvikContext* context)
{
    if (!context)
        return nullptr;
    // The cast is unchecked, so no other workspace type may be registered under this key.
    if (auto* found = context->findWorkspace(kKey))
        return static_cast<CAudioFilterGenWorkspace*>(found);
    auto* workspace = new (std::nothrow) CAudioFilterGenWorkspace();
    if (!workspace)
        return nullptr;
    try {
        context->addWorkspace(kKey, workspace);
    } catch (const std::bad_alloc&) {
        // The context did not take the workspace, so it is still owned here.
        delete workspace;
        return nullptr;
    }
    return workspace;
}

bool CAudioFilterGenWorkspace::reserve(int32_t pointCount, int32_t fineSamples, int32_t listPoints)
{
    try {
        m_xs.setCount(listPoints);
        m_ys.setCount(listPoints);
        m_fine.setCount(fineSamples);
        m_total.setCount(fineSamples);
        m_magnitudes.setCount(pointCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CFirDesignScratch* CAudioFilterGenWorkspace::designScratch(const CFirDesignPlan& plan)
{
    if (m_designScratch && plan.fitsScratch(*m_designScratch))
        return m_designScratch.get();
    int32_t length = plan.transformLength();
    int64_t rows = plan.scratchRowDoubles();
    // Room for what the last one held as well, so that plans taking turns
    // do not make one each time.
    if (m_designScratch) {
        // Each dimension takes its own maximum: a held 4096 by 100 and a plan needing 1024 by 300
        // give 4096 by 300.
        length = std::max(length, m_designScratch->transformLength());
        rows = std::max(rows, m_designScratch->rowDoubles());
    }
    // Replaces the held scratch, so pointers from earlier calls end here. If creation fails
    // nothing is held, and the next call sizes from its plan alone.
    m_designScratch.reset(CFirDesignScratch::create(length, rows));
    return m_designScratch.get();
}

} // namespace zyn
