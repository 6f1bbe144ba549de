/*
 * Keeps a resizable ring of context buffers, one block long each, and passes the mixing of buffers
 * to the context's primitives. Ring positions start empty and take a buffer at their first
 * ringBuffer call; shrinking the ring or destroying the object releases them. Without a context
 * the ring stays empty and the submit calls do nothing.
 */
#include "Audio/CModUtilDelay.h"

#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

namespace zyn {

CModUtilDelay::CModUtilDelay(COrvikContext* context, int32_t blockLength)
    : m_context(context), m_blockLength(blockLength > 0 ? blockLength : 0)
{
    for (OrvikBufferHolder& holder : m_working)
        holder.set(context, kOrvikNoBuffer);
    if (context)
        m_working[0].allocDoubles(1);
}

CModUtilDelay::~CModUtilDelay()
{
    // m_context needs no null check: without a context setRingSize refuses, so the ring is empty.
    for (OrvikBufferRef ref : m_ring)
        if (ref != kOrvikNoBuffer)
            m_context->release(ref);
    m_working[2].reset();
    m_working[1].reset();
    m_working[0].reset();
}

void CModUtilDelay::submitMulAdd(double gain, OrvikBufferRef dst, OrvikBufferRef a, OrvikBufferRef b, int32_t count)
{
    if (m_context)
        m_context->submit(Orvik_add2mul1c, count, gain, dst, a, b);
}

void CModUtilDelay::submitAdd(OrvikBufferRef dst, OrvikBufferRef src, int32_t count)
{
    if (m_context)
        m_context->submit(Orvik_add2i, count, 0.0, dst, src);
}

bool CModUtilDelay::setRingSize(int32_t positions)
{
    if (!m_context || positions < 0 || positions > COrvikContext::kSlotCount)
        return false;
    // Released before setCount drops the handles: going from 5 positions to 3 gives back those at
    // 3 and 4.
    for (int32_t i = positions; i < m_ring.count(); ++i)
        if (m_ring[i] != kOrvikNoBuffer)
            m_context->release(m_ring[i]);
    const int32_t old = m_ring.count();
    m_ring.setCount(positions);
    for (int32_t i = old; i < positions; ++i)
        m_ring[i] = kOrvikNoBuffer;
    return true;
}

OrvikBufferRef CModUtilDelay::ringAt(int32_t position) const
{
    return position >= 0 && position < m_ring.count() ? m_ring[position] : kOrvikNoBuffer;
}

OrvikBufferRef CModUtilDelay::ringBuffer(int32_t position)
{
    if (position < 0 || position >= m_ring.count() || !m_context)
        return kOrvikNoBuffer;
    // A refused allocation leaves -1 here, so the next call tries again.
    if (m_ring[position] == kOrvikNoBuffer)
        m_ring[position] = m_context->allocDoubles(m_blockLength);
    return m_ring[position];
}

} // namespace zyn
