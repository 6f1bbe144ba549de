#include "Audio/Filters/CAudioFilterGenWorkspace.h"

#include "Audio/COrvikContext.h"

#include <new>

namespace zyn {

CAudioFilterGenWorkspace* CAudioFilterGenWorkspace::get(COrvikContext* context)
{
    if (!context)
        return nullptr;
    if (auto* found = context->findWorkspace(kKey))
        return static_cast<CAudioFilterGenWorkspace*>(found);
    auto* workspace = new (std::nothrow) CAudioFilterGenWorkspace();
    if (!workspace)
        return nullptr;
    try {
        context->addWorkspace(kKey, workspace);
    } catch (const std::bad_alloc&) {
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

} // namespace zyn
