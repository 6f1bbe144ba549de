#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// The delay line with which the process graph aligns inputs of different
// latencies. It keeps no samples of its own: its history is a ring of
// context buffers of one block each (all taken at the first run, and when
// the ring grows, so that later blocks take none), and all its work is
// primitives submitted to the context. A change of delay while audio
// flows crossfades over 512 frames; before any audio and after a reset it
// applies at once, and history that was never written reads as the hold
// sample (the first input frame), so a steady signal shows no step.
//
// The line owns the buffers of its ring and its working buffers (the hold
// sample, the crossfade state) and gives them back to the context when it is
// destroyed, which must happen while the context lives.
class CModUtilDelay : public CCheckedObject
{
public:
    static constexpr int32_t kCrossfadeLength = 512;
    // The longest stretch one primitive handles; the ring keeps this much
    // room beyond the delay so that a step never overwrites what it reads.
    static constexpr int32_t kMaxStep = 256;
    // Block lengths whose every position a buffer handle can address.
    static constexpr int32_t kMaxBlockLength = 32768;
    // About 22 s at 48 kHz: far beyond any filter latency, and a bound on
    // the memory one line can claim.
    static constexpr int32_t kMaxDelay = 1 << 20;

    // A block length of samples per ring position (the graph uses 1024),
    // limited to 1 .. kMaxBlockLength. The line starts fresh with delay 0.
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

    // Frames of a delay computed outside in floating point: rounded half away
    // from zero into 0 .. kMaxDelay, NaN giving 0.
    static int32_t delayFrames(double frames);

    // The new delay, limited to 0 .. the longest the line can hold. While a
    // crossfade runs the request waits for it to end (only the last one
    // counts); a fresh line takes it at once; otherwise a crossfade starts.
    void setDelay(int32_t frames);
    // After a sample-rate change: the history is dropped, a running crossfade
    // ends (a waiting delay takes effect) and the line is fresh again.
    void reset();
    // Back to the state of a new line (delay 0, fresh, no crossfade) for
    // another channel, keeping the ring's blocks: their stale history is
    // overwritten with the hold sample at the first run, as a new line's
    // blocks are filled.
    void restart();
    // Delays count frames of src into dst (they may be the same buffer).
    // False when the context refused a buffer; dst then holds silence from
    // the refused step on and the context keeps the failure for its owner.
    bool run(OrvikBufferRef src, OrvikBufferRef dst, int32_t count);
    // Copies the first frame of src into the hold buffer: the owner does this
    // before the first run of a fresh line.
    void captureHoldSample(OrvikBufferRef src);

    int32_t delay() const { return m_delay; }
    int32_t previousDelay() const { return m_previousDelay; }
    // -1 for none.
    int32_t pendingDelay() const { return m_pendingDelay; }
    bool isCrossfading() const { return m_crossfading; }
    int32_t crossfadeFramesLeft() const { return m_crossfadeLeft; }
    bool isFresh() const { return m_fresh; }
    int32_t writeBlock() const { return m_writeBlock; }
    int32_t writeOffset() const { return m_writeOffset; }
    OrvikBufferRef holdBuffer() const { return m_working[kHold].ref(); }

    // The ring rebuilt with `blocks` positions (1 .. the context's buffer
    // count). The write block becomes position 0 with its offset kept, and
    // every delay that still fits reads the same history as before: the most
    // recent blocks stay right behind the write block, growth adds positions
    // beyond the oldest, shrinking gives the oldest back first.
    void setBlockCount(int32_t blocks);
    int32_t blockCount() const { return m_ring.count(); }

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
    static constexpr int32_t kHold = 0;
    static constexpr int32_t kCrossfadeState = 1;

    int32_t blocksFor(int64_t frames) const;
    int32_t requiredBlocks() const;
    void fitRing();
    void startCrossfade(int32_t from, int32_t to);
    void advanceCrossfade(int32_t frames);
    // A ring block at `position`, taken and filled with the hold sample when
    // it has none; -1 when the context refused.
    OrvikBufferRef filledBlock(int32_t position);
    // Every position that has no block gets one.
    void fillRing();
    void fillWithHold(OrvikBufferRef dst, int32_t count);
    // Where the history `delay` frames back from the write position lies:
    // its ring position and offset.
    void readPosition(int32_t delay, int32_t& position, int32_t& offset) const;

    COrvikContext* m_context;
    int32_t m_blockLength;
    CArray<OrvikBufferRef> m_ring;
    OrvikBufferHolder m_working[kWorkingBuffers];

    bool m_fresh = true;
    // The ring's blocks hold another channel's history.
    bool m_stale = false;
    int32_t m_writeBlock = 0;
    int32_t m_writeOffset = 0;
    int32_t m_delay = 0;
    int32_t m_previousDelay = 0;
    int32_t m_pendingDelay = -1;
    bool m_crossfading = false;
    int32_t m_crossfadeLeft = 0;
};

} // namespace zyn
