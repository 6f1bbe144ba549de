/*
 * Delays a stream by first copying each step of input into a ring of context buffers and then
 * copying, or crossfading, the output from a place further back in that ring. setDelay chooses the
 * distance; run does the work in steps and counts down a running fade, whose end may start a
 * waiting one or resize the ring. An empty handle marks a ring position without a block, and
 * filledBlock supplies one filled with the hold sample. That sample has to be captured before the
 * first run, because the whole ring is filled from it then.
 */
#include "Audio/Processes/CModUtilDelay.h"

#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

#include <algorithm>

namespace zyn {

CModUtilDelay::CModUtilDelay(COrvikContext* context, int32_t blockLength)
    : m_context(context), m_blockLength(std::clamp(blockLength, int32_t(1), kMaxBlockLength))
{
    for (OrvikBufferHolder& holder : m_working)
        holder.set(context, kOrvikNoBuffer);
    if (context)
        m_working[kHold].allocDoubles(1);
    // With delay 0 and blocks of 1024 this gives one position: 256 frames of step room, rounded
    // up. The position has no buffer yet. Without a context the ring stays empty.
    setRingSize(requiredBlocks());
}

CModUtilDelay::~CModUtilDelay()
{
    // Handles enter the ring only when there is a context, so a filled position implies that
    // m_context is not null.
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

int32_t CModUtilDelay::delayFrames(double frames)
{
    return std::clamp(CAudioRound::toInt32(frames), int32_t(0), kMaxDelay);
}

int32_t CModUtilDelay::blocksFor(int64_t frames) const
{
    // Rounds up to whole blocks: with blocks of 1024, 1280 frames give 2303 / 1024 = 2. The lower
    // limit of 1 keeps a block to write into even at delay 0.
    const int64_t blocks = (frames + m_blockLength - 1) / m_blockLength;
    return int32_t(std::clamp<int64_t>(blocks, 1, COrvikContext::kSlotCount));
}

int32_t CModUtilDelay::requiredBlocks() const
{
    // A crossfade reads at both delays, so the longer one sets the size until the fade ends.
    // Fading from 2000 to 100 with blocks of 1024 keeps 3 blocks (2256 frames); afterwards 1 is
    // enough (356 frames).
    const int32_t longest = m_crossfading ? std::max(m_delay, m_previousDelay) : m_delay;
    return blocksFor(int64_t(longest) + kMaxStep);
}

void CModUtilDelay::fitRing()
{
    const int32_t blocks = requiredBlocks();
    if (blocks != m_ring.count())
        setBlockCount(blocks);
}

void CModUtilDelay::setDelay(int32_t frames)
{
    // The ring can hold no more history than the context has buffers for.
    const int64_t fits = int64_t(COrvikContext::kSlotCount) * m_blockLength - kMaxStep;
    const int32_t d = std::clamp(frames, int32_t(0), int32_t(std::min<int64_t>(kMaxDelay, fits)));
    if (m_crossfading) {
        // Asking for the delay already being faded to cancels a waiting request: during a fade to
        // 100, requests for 300 and then 100 leave nothing pending.
        m_pendingDelay = d == m_delay ? -1 : d;
        return;
    }
    if (d == m_delay)
        return;
    // Nothing has been played yet, so there is no old output to fade from.
    if (m_fresh) {
        m_delay = d;
        fitRing();
        return;
    }
    startCrossfade(m_delay, d);
}

void CModUtilDelay::startCrossfade(int32_t from, int32_t to)
{
    m_previousDelay = from;
    m_delay = to;
    m_pendingDelay = -1;
    // The fade runs only if the context exists, the three doubles were granted and the primitive
    // that sets up the curve was accepted; the first failure skips the rest.
    m_crossfading = m_context && m_working[kCrossfadeState].allocDoubles(3)
                    && m_context->submit(Orvik_xfadei, kCrossfadeLength, 0.0, m_working[kCrossfadeState].ref());
    // Without a crossfade state the line jumps to the new delay rather than
    // mixing with an undefined curve.
    m_crossfadeLeft = m_crossfading ? kCrossfadeLength : 0;
    // Comes last because requiredBlocks depends on both delays and on m_crossfading, all set
    // above.
    fitRing();
}

void CModUtilDelay::advanceCrossfade(int32_t frames)
{
    // run never takes a step longer than m_crossfadeLeft, so a difference here means that frames
    // of the fade remain.
    if (frames != m_crossfadeLeft) {
        m_crossfadeLeft -= frames;
        return;
    }
    // Cleared before the ring is fitted, so that the delay just faded out no longer claims blocks.
    m_crossfading = false;
    m_crossfadeLeft = 0;
    // The next fade starts from the delay just reached, which keeps the output continuous. The
    // arguments are copies, so startCrossfade can clear m_pendingDelay while using its value.
    if (m_pendingDelay >= 0)
        startCrossfade(m_delay, m_pendingDelay);
    else
        fitRing();
}

void CModUtilDelay::reset()
{
    // Gives back the blocks but keeps the number of positions; the next run fills them again from
    // the hold sample.
    for (OrvikBufferRef& ref : m_ring) {
        if (ref != kOrvikNoBuffer)
            m_context->release(ref);
        ref = kOrvikNoBuffer;
    }
    m_writeBlock = 0;
    m_writeOffset = 0;
    m_fresh = true;
    // m_delay already holds the target of the interrupted fade, so only a waiting delay has to
    // replace it.
    if (m_crossfading) {
        m_crossfading = false;
        m_crossfadeLeft = 0;
        if (m_pendingDelay >= 0) {
            m_delay = m_pendingDelay;
            m_pendingDelay = -1;
            // The handles are all empty and the line is fresh, so this changes the number of
            // positions without copying or taking a buffer.
            fitRing();
        }
    }
}

void CModUtilDelay::restart()
{
    m_crossfading = false;
    m_crossfadeLeft = 0;
    m_pendingDelay = -1;
    m_delay = 0;
    m_previousDelay = 0;
    m_writeBlock = 0;
    m_writeOffset = 0;
    m_fresh = true;
    // run looks at this flag only while the line is fresh, so the two flags have to be set
    // together.
    m_stale = true;
    // The hold buffer stays: the constructor is where it is allocated, and captureHoldSample
    // writes only into one that exists.
    m_working[kCrossfadeState].reset();
}

void CModUtilDelay::captureHoldSample(OrvikBufferRef src)
{
    if (m_context && m_working[kHold].ref() != kOrvikNoBuffer)
        m_context->submit(Orvik_copy, 1, 0.0, m_working[kHold].ref(), src);
}

void CModUtilDelay::fillWithHold(OrvikBufferRef dst, int32_t count)
{
    // If the hold buffer was refused at construction, unwritten history reads as silence instead.
    const OrvikBufferRef hold = m_working[kHold].ref();
    if (hold != kOrvikNoBuffer)
        m_context->submit(Orvik_filld, count, 0.0, dst, hold);
    else
        m_context->submit(Orvik_fill0, count, 0.0, dst);
}

OrvikBufferRef CModUtilDelay::filledBlock(int32_t position)
{
    OrvikBufferRef& ref = m_ring[position];
    // A refused allocation leaves the position empty, so the next call for it asks the context
    // again.
    if (ref == kOrvikNoBuffer) {
        ref = m_context->allocDoubles(m_blockLength);
        if (ref != kOrvikNoBuffer)
            fillWithHold(ref, m_blockLength);
    }
    return ref;
}

void CModUtilDelay::readPosition(int32_t delay, int32_t& position, int32_t& offset) const
{
    // The ring is treated as one circular line of frames and needs at least one position, as its
    // length is the divisor. With 3 blocks of 1024, write block 0, write offset 100 and delay
    // 1500, the place is 3072 + 100 - 1500 = 1672: position 1, offset 648.
    const int64_t length = int64_t(m_ring.count()) * m_blockLength;
    int64_t p = (length + int64_t(m_writeBlock) * m_blockLength + m_writeOffset - delay) % length;
    if (p < 0)
        p += length;
    position = int32_t(p / m_blockLength);
    offset = int32_t(p % m_blockLength);
}

bool CModUtilDelay::run(OrvikBufferRef src, OrvikBufferRef dst, int32_t count)
{
    if (count < 1 || !m_context)
        return count < 1;
    // The whole ring at the start, as its positions would be filled when
    // first reached: the blocks after it then take no buffer.
    if (m_fresh) {
        // fillRing touches only empty positions, so blocks kept by restart must be overwritten
        // here with the new channel's hold sample.
        if (m_stale)
            for (OrvikBufferRef ref : m_ring)
                if (ref != kOrvikNoBuffer)
                    fillWithHold(ref, m_blockLength);
        m_stale = false;
        fillRing();
    }
    int32_t done = 0;
    bool ok = true;
    while (count > 0) {
        // From here on setDelay crossfades, and a ring that grows in this loop fills its new
        // positions at once.
        m_fresh = false;
        int32_t readBlock = 0;
        int32_t readOffset = 0;
        // Looked up again for each step, because the write position moves and the end of a fade
        // may rebuild the ring.
        readPosition(m_delay, readBlock, readOffset);
        const OrvikBufferRef current = filledBlock(readBlock);
        // A step stays inside one write block and one read block, so each primitive gets a
        // contiguous range. With blocks of 1024, write offset 1000, delay 100 and 512 frames to
        // go, the limits are 256, 24 and 124, and the step is 24.
        int32_t step = std::min({count, kMaxStep, m_blockLength - m_writeOffset, m_blockLength - readOffset});
        OrvikBufferRef previous = kOrvikNoBuffer;
        if (m_crossfading) {
            int32_t previousBlock = 0;
            int32_t previousOffset = 0;
            readPosition(m_previousDelay, previousBlock, previousOffset);
            previous = filledBlock(previousBlock);
            // Stopping at m_crossfadeLeft ends the fade exactly on a step boundary, which
            // advanceCrossfade relies on.
            step = std::min({step, m_blockLength - previousOffset, m_crossfadeLeft});
            previous = orvikAdvance(previous, previousOffset);
        }
        // A block that the history would need but the context could not
        // give: silence is the one output that cannot be mistaken for audio.
        const OrvikBufferRef written = filledBlock(m_writeBlock);
        if (current == kOrvikNoBuffer || written == kOrvikNoBuffer || (m_crossfading && previous == kOrvikNoBuffer)) {
            m_context->submit(Orvik_fill0, count, 0.0, orvikAdvance(dst, done));
            return false;
        }
        const OrvikBufferRef out = orvikAdvance(dst, done);
        // The write goes first, so a delay shorter than the step reads the
        // frames this step has just written.
        ok &= m_context->submit(Orvik_copy, step, 0.0, orvikAdvance(written, m_writeOffset), orvikAdvance(src, done));
        if (m_crossfading)
            ok &= m_context->submit(Orvik_xfade, step, 0.0, out, m_working[kCrossfadeState].ref(),
                                    orvikAdvance(current, readOffset), previous);
        else
            ok &= m_context->submit(Orvik_copy, step, 0.0, out, orvikAdvance(current, readOffset));
        m_writeOffset += step;
        if (m_writeOffset == m_blockLength) {
            m_writeOffset = 0;
            m_writeBlock = (m_writeBlock + 1) % m_ring.count();
        }
        // The ring may be rebuilt when the crossfade ends; the write position
        // must already include this step's frames for it to move the history
        // correctly.
        if (m_crossfading)
            advanceCrossfade(step);
        count -= step;
        done += step;
    }
    return ok;
}

void CModUtilDelay::setBlockCount(int32_t blocks)
{
    blocks = std::clamp(blocks, int32_t(1), COrvikContext::kSlotCount);
    const int32_t old = m_ring.count();
    if (blocks == old || !m_context)
        return;
    CArray<OrvikBufferRef> ring;
    ring.setCount(blocks);
    for (OrvikBufferRef& ref : ring)
        ref = kOrvikNoBuffer;
    const int32_t w = m_writeBlock;
    const int32_t off = m_writeOffset;
    const int32_t tail = m_blockLength - off;
    // The second modulo keeps the index from going negative: one back from position 0 in a ring of
    // 3 is position 2.
    const auto oldAt = [&](int32_t back) { return m_ring[((w - back) % old + old) % old]; };
    const int32_t kept = std::min(blocks, old);
    // The blocks behind the write block wrap to the end of the new ring. Shrinking 3 positions to
    // 2 with write block 1 puts old 1 at 0 and old 0 at 1, and gives old 2 back.
    ring[0] = m_ring[w];
    for (int32_t back = 1; back < kept; ++back)
        ring[blocks - back] = oldAt(back);

    // The write block holds the newest history before the write offset and
    // the oldest after it, so its tail must follow the ring's new length:
    // growing moves the oldest history to the first new block behind the
    // kept ones, and the write block's tail then lies beyond any history;
    // shrinking brings in the tail of the first block given back.
    const OrvikBufferRef writeRef = ring[0];
    if (writeRef != kOrvikNoBuffer) {
        const OrvikBufferRef writeTail = orvikAdvance(writeRef, off);
        if (blocks > old) {
            OrvikBufferRef& moved = ring[blocks - old];
            // If this is refused the position stays empty and later reads as the hold sample: the
            // oldest history is lost, but the line goes on.
            moved = m_context->allocDoubles(m_blockLength);
            if (moved != kOrvikNoBuffer) {
                if (off > 0)
                    fillWithHold(moved, off);
                // Must precede the fill below, which overwrites the frames copied here.
                m_context->submit(Orvik_copy, tail, 0.0, orvikAdvance(moved, off), writeTail);
            }
            fillWithHold(writeTail, tail);
        } else {
            const OrvikBufferRef source = oldAt(blocks);
            if (source != kOrvikNoBuffer)
                m_context->submit(Orvik_copy, tail, 0.0, writeTail, orvikAdvance(source, off));
            else
                fillWithHold(writeTail, tail);
        }
    }
    // Released only after the tail has been copied out of the first of these blocks. When the ring
    // grows, kept equals old and nothing is released.
    for (int32_t back = kept; back < old; ++back)
        if (oldAt(back) != kOrvikNoBuffer)
            m_context->release(oldAt(back));
    m_ring = ring;
    m_writeBlock = 0;
    // A fresh line leaves its empty positions to the first run, since the hold sample may not have
    // been captured yet.
    if (!m_fresh)
        fillRing();
}

void CModUtilDelay::fillRing()
{
    for (int32_t position = 0; position < m_ring.count(); ++position)
        filledBlock(position);
}

// Unlike setBlockCount, this moves no history and leaves the write position as it is.
bool CModUtilDelay::setRingSize(int32_t positions)
{
    if (!m_context || positions < 0 || positions > COrvikContext::kSlotCount)
        return false;
    for (int32_t i = positions; i < m_ring.count(); ++i)
        if (m_ring[i] != kOrvikNoBuffer)
            m_context->release(m_ring[i]);
    const int32_t old = m_ring.count();
    m_ring.setCount(positions);
    // Marked empty explicitly, because any other value would count as a buffer the line owns and
    // has to release.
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
    // Unlike filledBlock, this does not write the hold sample into a newly taken buffer.
    if (m_ring[position] == kOrvikNoBuffer)
        m_ring[position] = m_context->allocDoubles(m_blockLength);
    return m_ring[position];
}

} // namespace zyn
