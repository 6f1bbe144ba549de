#pragma once

#include "Audio/CAudioParamLinkedFilter.h"

namespace zyn {

// Sets the centre frequencies of a multiband process's bands from a band
// count (or an octave fraction with "is-iso") and a frequency range, per
// channel group. Sources: the count, then optionally the two ends of the
// range. Destinations: the frequencies, then optionally two values fitted
// to the band ratio and the number of bands.
class CAudioParamFilterMB : public CAudioParamLinkedFilter
{
public:
    int32_t getMinSrcCount() const override { return 1; }
    int32_t getMinDstCount() const override { return 1; }

protected:
    using CAudioParamLinkedFilter::onSourceChange;
    void onSourceChange(SSlot* sources, SSlot* destinations, const CAudioParamChange& change,
                        const CAudioParamChangeContext& context) override;
};

} // namespace zyn
