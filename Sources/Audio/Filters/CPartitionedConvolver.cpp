/*
 * Builds, refills and restarts the stages that together convolve one long filter. Planning checks
 * the tap count, has the planner choose the layout, and then builds the stages in that order,
 * handing one tap cursor from stage to stage. Reloading walks the same stages in the same order
 * with a new cursor, so the order of the stages must not change in between.
 */
#include "Audio/Filters/CPartitionedConvolver.h"

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CConvolutionPlanner.h"
#include "Audio/Filters/CConvolverTapCursor.h"
#include "Audio/OrvikPrimitives.h"
#include "Core/CError.h"

#include <memory>
#include <new>

namespace zyn {

int32_t CPartitionedConvolver::firstBlockSize(int32_t exponent)
{
    // Limiting the exponent before the shift also keeps negative or very large values from making
    // the shift undefined.
    constexpr int32_t kLowest = 5, kHighest = 14;
    return int32_t(1) << (exponent < kLowest ? kLowest : (exponent > kHighest ? kHighest : exponent));
}

CPartitionedConvolver::~CPartitionedConvolver()
{
    // The stages go from the last to the first.
    m_stages.clear();
}

CError* CPartitionedConvolver::plan(CPartitionedConvolver*& convolver, COrvikContext* context, int32_t firstBlock,
                                    uint8_t planFlag, const ConvolverSegmentList& segments)
{
    // Cleared first, so that every error return leaves the caller with null.
    convolver = nullptr;
    if (segments.totalTaps > kMaxTaps)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CPartitionedConvolver_plan_TooManyTaps A filter of %1 taps is longer than the "
                           "%2 a convolution takes.",
                           CString::fromInt(segments.totalTaps), CString::fromInt(kMaxTaps));
    auto noMemory = [] {
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CPartitionedConvolver_plan_NoMemory Not enough memory for a convolution.");
    };
    CConvolutionPlanner planner;
    bool planned = false;
    try {
        planned = planner.plan(firstBlock, segments.totalTaps);
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    if (!planned)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CPartitionedConvolver_plan_InvalidLayout Invalid convolution of %1 taps with a "
                           "first block of %2 samples.",
                           CString::fromInt(segments.totalTaps), CString::fromInt(firstBlock));
    CConvolverTapCursor cursor(context, segments);
    if (!context || !cursor.isValid())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CPartitionedConvolver_plan_InvalidSegments The filter's taps are not in valid DSP "
                           "buffers.");
    // Owns the unfinished convolver, so that an error return below destroys it along with the
    // stages added so far.
    std::unique_ptr<CPartitionedConvolver> made(new (std::nothrow) CPartitionedConvolver(context, firstBlock));
    if (!made)
        return noMemory();
    const CArray<CConvolutionPlanner::Stage>& layout = planner.stages();
    try {
        made->m_stages.reserve(layout.count());
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    for (int32_t i = 0; i < layout.count(); ++i) {
        auto* stage = new (std::nothrow) CConvolutionStage(context);
        if (!stage)
            return noMemory();
        // Added before it is built, so that a stage whose build fails already belongs to the
        // convolver.
        made->m_stages.add(stage); // room reserved above
        // Planner levels count from 0 and the stage takes them raised by 5, so level 2 is passed
        // as 7.
        if (CError* error = stage->build(layout[i].level + 5, layout[i].count, i == 0, planFlag, cursor))
            return CError::add(error, ZYN_HERE);
    }
    made->m_totalTaps = segments.totalTaps;
    convolver = made.release();
    return nullptr;
}

bool CPartitionedConvolver::reload(const ConvolverSegmentList& segments)
{
    if (segments.totalTaps != m_totalTaps)
        return false;
    // The new taps are checked before the first stage is touched.
    CConvolverTapCursor cursor(m_context, segments);
    if (!cursor.isValid())
        return false;
    bool ok = true;
    // The call stands left of the &&, so the remaining stages still reload after one has failed,
    // and a single failure makes the result false.
    for (CConvolutionStage* stage : m_stages)
        ok = stage->reload(cursor) && ok;
    return ok;
}

void CPartitionedConvolver::silence(OrvikBufferRef output, int32_t length)
{
    // Whatever the output buffer held before must not reach the host.
    m_context->submit(Orvik_fill0, length, 0.0, output);
}

void CPartitionedConvolver::restart()
{
    // This only records the request; run() primes each stage just before it processes the next
    // block.
    for (CConvolutionStage* stage : m_stages)
        stage->requestPrime();
}

} // namespace zyn
