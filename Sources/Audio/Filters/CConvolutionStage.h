#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Audio/OrvikOp.h"
#include "Core/MustCheck.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CConvolverTapCursor;
class CError;
class COrvikContext;
class COrvikRealDFTWorkspace;
class OrvikRealDFTSetup;
struct ConvolutionNode;
struct OrvikPrimitiveDesc;

// One stage of a partitioned convolution: its part of the filter cut into
// partitions of P samples, convolved by overlap-save with real transforms of
// 2P points. Each partition's contribution arrives P samples after its input
// block, which is when the planner made it due. The first stage of a
// convolver writes its output, later stages add to it.
//
// Every buffer the stage needs is taken when it is built: a running stage
// allocates nothing. A piece of a call moves its samples itself; each
// partition boundary goes to the context as one prepared batch. The buffers
// the stage holds are resolved when taken, the block's input and output once
// per call.
class CConvolutionStage
{
public:
    explicit CConvolutionStage(COrvikContext* context);
    ~CConvolutionStage();
    CConvolutionStage(const CConvolutionStage&) = delete;
    CConvolutionStage& operator=(const CConvolutionStage&) = delete;

    // Partitions of 2^order samples (order 5 to 14), count of them, filled
    // from the cursor's next taps (zeros once they run out).
    ZYN_MUST_CHECK CError* build(int32_t order, int32_t count, bool first, uint8_t planFlag,
                                 CConvolverTapCursor& cursor);

    // New taps for the partitions the stage has (the cursor's next taps,
    // zeros once they run out), taking no memory; the stage restarts at its
    // next block. False when the stage was never built.
    bool reload(CConvolverTapCursor& cursor);
    // When a restart is pending: the stage continues as if the input had
    // been its first sample forever, and emits that constant's response
    // during its first P samples.
    void prime(OrvikBufferRef input)
    {
        if (m_primeRequest)
            primeNow(input);
    }
    // length samples of input into output (written by the first stage, added
    // to by the others); partition boundaries may fall anywhere in the call.
    // The caller primed the stage and resolved both buffers, holding a use of
    // each: in and out with the bytes that remain of their blocks, which
    // every piece is checked against.
    void process(double* in, int64_t inBytes, double* out, int64_t outBytes, int32_t length);
    // The next prime restarts the stage.
    void requestPrime() { m_primeRequest = true; }

    int32_t order() const { return m_order; }
    int32_t partitionLength() const { return m_partitionLength; }
    int32_t partitionCount() const { return m_partitionCount; }
    bool isFirst() const { return m_first; }

private:
    void primeNow(OrvikBufferRef input);
    // A new node holding 2P doubles; null when the context refuses.
    ConvolutionNode* makeNode();
    OrvikBufferRef nodeRef(const ConvolutionNode* node, int32_t offset = 0) const;
    // Node i of the batch: its descriptor, count and scalar.
    OrvikOp& batchOp(int32_t i, const OrvikPrimitiveDesc& desc, int32_t count, double scalar)
    {
        OrvikOp& op = m_batch[size_t(i)];
        op.descriptor = &desc;
        op.count = count;
        op.scalar = scalar;
        return op;
    }
    // The spectrum partition j is due with at this boundary: the block just
    // completed for 0, the one j blocks before it otherwise.
    ConvolutionNode* spectrumDue(int32_t j) const;
    // The products of partitions j and, for two terms, j - 1 with the
    // spectra they are due with, into the output block's spectrum as batch
    // node i: the first product of a block sets it, later ones add.
    void batchProducts(int32_t i, bool first, int32_t j, int32_t terms);
    // A partition boundary: the block just completed is transformed and the
    // next output block is the sum of every partition's product with the
    // spectrum it is due with. Fills the batch without sending it; returns
    // how many records it holds, never more than the partition count + 3.
    int32_t boundary();
    // A piece whose input or output buffer is short of it: its moves as
    // records, so that the primitives refuse what does not fit.
    void refusePiece(double* in, int64_t inBytes, double* out, int64_t outBytes, int32_t position, int32_t n);
    // The cursor's next taps into the partition's spectrum, added to the DC
    // sum.
    bool loadPartition(ConvolutionNode* partition, CConvolverTapCursor& cursor);

    COrvikContext* m_context;
    uint8_t m_planFlag = 1;
    bool m_primeRequest = false;
    bool m_first = false;
    int32_t m_order = 0;
    int32_t m_partitionLength = 0;
    int32_t m_partitionCount = 0;
    int32_t m_binCount = 0;
    // Samples of the partition before its boundary, in the input and the
    // output alike.
    int32_t m_samplesLeft = 0;

    COrvikRealDFTWorkspace* m_workspace = nullptr;
    OrvikRealDFTSetup* m_setup = nullptr;
    OrvikBufferHolder m_firstValue;
    OrvikBufferHolder m_dcResponse;
    OrvikBufferHolder m_dcSum;
    // The transform's description and work area, resolved at build.
    double* m_description = nullptr;
    int64_t m_descriptionBytes = 0;
    double* m_work = nullptr;
    int64_t m_workBytes = 0;
    // Room for the records of a boundary: a product per partition, the
    // constant's terms after a restart (one per partition without a
    // spectrum since), the carried block, the forward transform and the
    // inverse.
    std::unique_ptr<OrvikOp[]> m_batch;
    double* m_firstValueData = nullptr;

    // The output block is summed from the spectra of the last count input
    // blocks rather than kept as count partial sums: each boundary writes
    // one spectrum and reads the older ones once, and the node of the oldest
    // takes the next input block as soon as its product is in.
    ConvolutionNode* m_inputNode = nullptr;
    ConvolutionNode* m_outputNode = nullptr;
    std::unique_ptr<ConvolutionNode*[]> m_partitions; // in tap order
    // The spectra of the input blocks before the current one, newest at
    // m_newest and older ones before it (circularly); max(count - 1, 1)
    // nodes, of which m_pastSpectra hold spectra since the last restart.
    std::unique_ptr<ConvolutionNode*[]> m_past;
    int32_t m_pastSize = 0;
    int32_t m_newest = 0;
    int32_t m_pastSpectra = 0;
};

} // namespace zyn
