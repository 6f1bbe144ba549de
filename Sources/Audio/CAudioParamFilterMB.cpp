/*
 * Recomputes the whole band table of a channel group on a source change, then writes it and up to
 * three derived values to the destinations present.
 */
#include "Audio/CAudioParamFilterMB.h"

#include "Audio/CAudioBandFrequencies.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamFilterDef.h"

namespace zyn {

void CAudioParamFilterMB::onSourceChange(SSlot* sources, SSlot* destinations, const CAudioParamChange& change,
                                         const CAudioParamChangeContext& context)
{
    // Only the group comes from the change: its values have already reached
    // the source's storage, where the other sources are read as well.
    const int32_t group = change.group == CAudioParamChange::kAllGroups ? 0 : change.group;
    // With two sources only the second end of the range falls back to its default; with one, both
    // do.
    const double a = sourceCount() >= 2 ? sourceValue(sources[1], group) : CAudioBandFrequencies::kDefaultLow;
    const double b = sourceCount() >= 3 ? sourceValue(sources[2], group) : CAudioBandFrequencies::kDefaultHigh;
    const bool octaves = definition() && definition()->getAttrBool("is-iso");
    CAudioBandFrequencies bands;
    bands.compute(sourceValue(sources[0], group), a, b, octaves);

    const int32_t count = bands.frequencies().count();
    // Takes change.group, not the local group: an all-groups change is computed from group 0 but
    // keeps its all-groups mark here.
    writeDestination(destinations[0], change, change.group, 0, count, true, bands.frequencies().data(), context);
    const double extras[] = {bands.fit1(), bands.fit2(), double(count)};
    for (int32_t d = 1; d < destinationCount() && d <= 3; ++d)
        writeDestination(destinations[d], change, change.group, 0, 1, true, &extras[d - 1], context);
}

} // namespace zyn
