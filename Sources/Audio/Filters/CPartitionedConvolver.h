#pragma once

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CConvolutionStage.h"
#include "Audio/Filters/ConvolverSegmentList.h"
#include "Audio/OrvikBufferRef.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class COrvikContext;

// Applies one long FIR filter to one channel with an added delay of exactly
// the first block size B: the filter is cut into stages of growing partition
// length (see CConvolutionPlanner), each convolving its part by overlap-save
// on the DSP context. Planned and built in one step on the context's thread;
// running allocates nothing and takes no lock.
class CPartitionedConvolver
{
public:
    // Filters longer than this are refused.
    static constexpr int32_t kMaxTaps = 1 << 20;

    // The first block size for a latency exponent: 2 to that power, kept to
    // the block sizes the planner knows (32 to 16384), so that exponents
    // below 5 give 32 and above 14 give 16384. The convolver's delay.
    static int32_t firstBlockSize(int32_t exponent);

    // A new convolver with every stage built, or an error (and none): a
    // first block that is not a power of two from 32 to 16384, no context, a
    // segment whose taps lie outside its buffer, more than kMaxTaps taps, or
    // DSP buffers or memory that cannot be had. No taps give a convolver
    // without stages, which outputs silence.
    ZYN_MUST_CHECK static CError* plan(CPartitionedConvolver*& convolver, COrvikContext* context, int32_t firstBlock,
                                       uint8_t planFlag, const ConvolverSegmentList& segments);
    ~CPartitionedConvolver();
    CPartitionedConvolver(const CPartitionedConvolver&) = delete;
    CPartitionedConvolver& operator=(const CPartitionedConvolver&) = delete;

    // One block: every stage primes (when asked to) and then processes, in
    // order, so that output holds the filtered input delayed by latency().
    // Without stages output is silence. Input and output are different
    // buffers: the later stages read the input after the first one wrote.
    void run(OrvikBufferRef input, OrvikBufferRef output, int32_t length);
    // Every stage restarts at the next block as if the input had been
    // constant at that block's first sample before.
    void restart();
    // Another filter of as many taps in the stages this one has (the plan
    // of a tap count and first block never changes), taking no memory; the
    // stages restart at the next block. False, with the convolver to be
    // dropped, for another tap count or taps outside their buffers.
    ZYN_MUST_CHECK bool reload(const ConvolverSegmentList& segments);
    int32_t totalTaps() const { return m_totalTaps; }

    int32_t latency() const { return m_firstBlock; }
    int32_t stageCount() const { return m_stages.count(); }
    CConvolutionStage* stage(int32_t index) const { return m_stages[index]; }

private:
    CPartitionedConvolver(COrvikContext* context, int32_t firstBlock) : m_context(context), m_firstBlock(firstBlock) {}
    void silence(OrvikBufferRef output, int32_t length);

    COrvikContext* m_context;
    int32_t m_firstBlock;
    int32_t m_totalTaps = 0;
    CPtrArray<CConvolutionStage> m_stages; // in plan order, shortest partitions first
};

// Inline into the module's block step, which runs it for every channel and
// block.
inline __attribute__((always_inline)) void CPartitionedConvolver::run(OrvikBufferRef input, OrvikBufferRef output,
                                                                      int32_t length)
{
    if (length <= 0)
        return;
    CConvolutionStage* const* stages = m_stages.data();
    const int32_t count = m_stages.count();
    if (count == 0) {
        silence(output, length);
        return;
    }
    // Once for every stage: each piece is then checked against the bytes
    // left from these addresses.
    double* in = nullptr;
    double* out = nullptr;
    int64_t inBytes = 0, outBytes = 0;
    if (!m_context->resolve(input, in, inBytes) || !m_context->resolve(output, out, outBytes)) {
        for (int32_t i = 0; i < count; ++i)
            stages[i]->prime(input);
        return;
    }
    // A stage primes just before it runs: priming reads the input alone,
    // which no stage writes.
    for (int32_t i = 0; i < count; ++i) {
        stages[i]->prime(input);
        stages[i]->process(in, inBytes, out, outBytes, length);
    }
}

} // namespace zyn
