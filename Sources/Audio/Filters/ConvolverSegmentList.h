#pragma once

#include "Audio/OrvikBufferRef.h"

#include <cstdint>

namespace zyn {

// One piece of a filter handed to the convolver: taps (doubles) in a context
// buffer.
struct ConvolverSegment
{
    OrvikBufferRef ref = kOrvikNoBuffer;
    int32_t taps = 0;
    const ConvolverSegment* next = nullptr;
};

// The filter as its user hands it in: the taps of the segments in list
// order, totalTaps of them in all. The user owns the segments.
struct ConvolverSegmentList
{
    int32_t totalTaps = 0;
    const ConvolverSegment* first = nullptr;
};

} // namespace zyn
