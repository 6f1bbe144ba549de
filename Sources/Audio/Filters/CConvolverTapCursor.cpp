/*
 * Copies the coefficients of a chained filter out of the context's buffers, scaled, in whatever
 * portions the caller asks for. isValid() walks the chain and checks the segments against their
 * buffers; read() repeats none of those checks, so it depends on that answer being true.
 */
#include "Audio/Filters/CConvolverTapCursor.h"

#include "Audio/COrvikContext.h"

namespace zyn {

namespace {

// Segments of one filter; a longer chain is not a filter this system makes.
constexpr int32_t kMaxSegments = 4096;

} // namespace

CConvolverTapCursor::CConvolverTapCursor(COrvikContext* context, const ConvolverSegmentList& segments)
    : m_context(context), m_first(segments.first), m_entry(segments.first),
      m_left(segments.totalTaps > 0 ? segments.totalTaps : 0)
{
}

bool CConvolverTapCursor::isValid() const
{
    int32_t count = 0;
    // The count ends the walk when the links form a loop, which would otherwise never reach null.
    for (const ConvolverSegment* s = m_first; s; s = s->next) {
        if (++count > kMaxSegments)
            return false;
        if (s->taps <= 0)
            continue;
        if (!m_context || !m_context->data(s->ref))
            return false;
        const int64_t available = (int64_t(m_context->capacity(s->ref)) - orvikByteOffsetOf(s->ref)) / 8;
        if (s->taps > available)
            return false;
    }
    return true;
}

int32_t CConvolverTapCursor::read(double* dst, int32_t count, double scale)
{
    int32_t written = 0;
    while (written < count && m_left > 0 && m_entry) {
        const int64_t inEntry = int64_t(m_entry->taps) - m_used;
        if (inEntry <= 0) {
            m_entry = m_entry->next;
            m_used = 0;
            continue;
        }
        // The smallest of three limits wins: with count 100, 30 taps left in the segment and 500
        // in the filter, this pass copies 30 and the next moves on to the following segment.
        int64_t n = count - written;
        n = n < inEntry ? n : inEntry;
        n = n < m_left ? n : m_left;
        const double* src = m_context->data(m_entry->ref) + m_used;
        // The product Orvik_mulc forms, read straight from the unpacked position.
        for (int64_t i = 0; i < n; ++i)
            dst[written + i] = src[i] * scale;
        written += int32_t(n);
        m_used += n;
        m_left -= n;
    }
    return written;
}

} // namespace zyn
