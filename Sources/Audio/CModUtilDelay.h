#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// The delay line with which the process graph aligns inputs of different
// latencies: a ring of context buffers of one block each, mixed by
// primitives. The graph keeps its delay positions in it; the line owns the
// buffers of its ring and its working buffers and gives them back to the
// context when it is destroyed, which must happen while the context lives.
class CModUtilDelay : public CCheckedObject
{
public:
    // A block length of samples per ring position; the first working buffer
    // holds one double from the start (-1 when the context refused it).
    CModUtilDelay(COrvikContext* context, int32_t blockLength);
    ~CModUtilDelay() override;
    CModUtilDelay(const CModUtilDelay&) = delete;
    CModUtilDelay& operator=(const CModUtilDelay&) = delete;

    // dst[i] = a[i] x gain + b[i] for i below count.
    virtual void submitMulAdd(double gain, OrvikBufferRef dst, OrvikBufferRef a, OrvikBufferRef b, int32_t count);
    // dst[i] = dst[i] + src[i] for i below count.
    virtual void submitAdd(OrvikBufferRef dst, OrvikBufferRef src, int32_t count);

    COrvikContext* context() const { return m_context; }
    int32_t blockLength() const { return m_blockLength; }

    // The ring: one buffer handle per position, -1 where a position has none
    // yet. Resizing keeps the first positions; those that disappear give
    // their buffers back. More positions than the context has buffers are
    // refused (false, ring unchanged).
    bool setRingSize(int32_t positions);
    int32_t ringSize() const { return m_ring.count(); }
    OrvikBufferRef ringAt(int32_t position) const;
    // The buffer of a position, taken from the context when it has none yet;
    // -1 for a position outside the ring or when the context refused.
    OrvikBufferRef ringBuffer(int32_t position);

    static constexpr int32_t kWorkingBuffers = 3;
    OrvikBufferHolder& working(int32_t index) { return m_working[index]; }

private:
    COrvikContext* m_context;
    int32_t m_blockLength;
    CArray<OrvikBufferRef> m_ring;
    OrvikBufferHolder m_working[kWorkingBuffers];
};

} // namespace zyn
