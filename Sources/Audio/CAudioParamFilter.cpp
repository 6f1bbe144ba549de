/*
 * Hands each source change on to the virtual hook with its own copy of the context, so clearing
 * the undo item leaves the caller's untouched.
 */
#include "Audio/CAudioParamFilter.h"

#include "Audio/CAudioParamChangeContext.h"

namespace zyn {

void CAudioParamFilter::processChange(CAudioParam* changed, const CAudioParamChange& change,
                                      const CAudioParamChangeContext& context)
{
    CAudioParamChangeContext derived = context;
    derived.undoItem = nullptr;
    onSourceChange(changed, change, derived);
}

void CAudioParamFilter::onSourceChange(CAudioParam*, const CAudioParamChange&, const CAudioParamChangeContext&) {}

} // namespace zyn
