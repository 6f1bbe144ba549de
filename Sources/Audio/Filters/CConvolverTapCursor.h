#pragma once

#include "Audio/Filters/ConvolverSegmentList.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// Reads a segment list's taps in order for the stages being built, each
// stage continuing where the one before stopped. The position is kept as a
// tap count, not as an offset handle: a handle's offset reaches only 65,535
// doubles into a buffer, and long filters have more taps.
class CConvolverTapCursor
{
public:
    CConvolverTapCursor(COrvikContext* context, const ConvolverSegmentList& segments);

    // Whether every segment's taps lie inside its buffer.
    bool isValid() const;
    // Writes up to count taps, each times scale, to dst; the number written,
    // fewer once the filter's taps run out.
    int32_t read(double* dst, int32_t count, double scale);

private:
    COrvikContext* m_context;
    const ConvolverSegment* m_first;
    const ConvolverSegment* m_entry;
    int64_t m_used = 0; // taps of the current segment already read
    int64_t m_left = 0; // taps of the filter still to read
};

} // namespace zyn
