#include "Audio/Filters/CConvolutionStage.h"

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CConvolverTapCursor.h"
#include "Audio/Filters/COrvikRealDFTWorkspace.h"
#include "Audio/Filters/ConvolutionNode.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"
#include "Audio/OrvikPrimitives.h"
#include "Core/CError.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace zyn {

namespace {

constexpr int32_t kMinOrder = 5;
constexpr int32_t kMaxOrder = 14;
// Partitions of one stage; far more than any plan of a bounded filter needs.
constexpr int32_t kMaxPartitions = 1 << 16;

int32_t packed(int32_t count, int32_t order)
{
    return count | (order << 24);
}

} // namespace

CConvolutionStage::CConvolutionStage(COrvikContext* context)
    : m_context(context), m_firstValue(context), m_dcResponse(context), m_dcSum(context)
{
}

CConvolutionStage::~CConvolutionStage()
{
    delete m_inputNode; // each holder returns its buffer
    delete m_outputNode;
    for (int32_t i = 0; m_partitions && i < m_partitionCount; ++i)
        delete m_partitions[size_t(i)];
    for (int32_t i = 0; m_past && i < m_pastSize; ++i)
        delete m_past[size_t(i)];
    if (m_workspace && m_setup)
        m_workspace->releaseSetup(m_setup);
}

ConvolutionNode* CConvolutionStage::makeNode()
{
    auto* node = new (std::nothrow) ConvolutionNode(m_context);
    if (!node)
        return nullptr;
    if (!node->buffer.allocDoubles(2 * int64_t(m_partitionLength))) {
        delete node;
        return nullptr;
    }
    node->data = node->buffer.data();
    return node;
}

OrvikBufferRef CConvolutionStage::nodeRef(const ConvolutionNode* node, int32_t offset) const
{
    return orvikAdvance(node->buffer.ref(), offset);
}

CError* CConvolutionStage::build(int32_t order, int32_t count, bool first, uint8_t planFlag,
                                 CConvolverTapCursor& cursor)
{
    if (!m_context || order < kMinOrder || order > kMaxOrder || count < 1 || count > kMaxPartitions || m_order)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CConvolutionStage_build_InvalidStage Invalid convolution stage of %1 partitions "
                           "of order %2.",
                           CString::fromInt(count), CString::fromInt(order));
    m_planFlag = planFlag;
    m_order = order;
    m_partitionLength = int32_t(1) << order;
    m_partitionCount = count;
    m_first = first;
    m_binCount = m_partitionLength + 1;
    const int32_t p = m_partitionLength;
    auto noBuffers = [&]() {
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CConvolutionStage_build_NoBuffers Not enough DSP buffers for a convolution stage "
                           "of %1 partitions of %2 samples.",
                           CString::fromInt(count), CString::fromInt(p));
    };

    m_workspace = COrvikRealDFTWorkspace::get(m_context);
    m_setup = m_workspace ? m_workspace->acquireSetup(order + 1) : nullptr;
    if (!m_setup)
        return noBuffers();
    if (!m_dcSum.allocDoubles(1) || !m_firstValue.allocDoubles(1) || !m_dcResponse.allocDoubles(1))
        return noBuffers();
    m_batch.reset(new (std::nothrow) OrvikOp[size_t(count + 3)]);
    m_partitions.reset(new (std::nothrow) ConvolutionNode*[size_t(count)]());
    m_pastSize = count > 1 ? count - 1 : 1;
    m_past.reset(new (std::nothrow) ConvolutionNode*[size_t(m_pastSize)]());
    int64_t firstValueBytes = 0;
    if (!m_batch || !m_partitions || !m_past ||
        !m_context->resolve(m_setup->descriptionRef(), m_description, m_descriptionBytes) ||
        !m_context->resolve(m_setup->workRef(), m_work, m_workBytes) ||
        !m_context->resolve(m_firstValue.ref(), m_firstValueData, firstValueBytes))
        return noBuffers();
    m_inputNode = makeNode();
    m_outputNode = makeNode();
    if (!m_inputNode || !m_outputNode)
        return noBuffers();
    for (int32_t i = 0; i < m_pastSize; ++i)
        if (!(m_past[size_t(i)] = makeNode()))
            return noBuffers();
    m_context->submit(Orvik_fill0, 1, 0.0, m_dcSum.ref());
    for (int32_t i = 0; i < count; ++i) {
        ConvolutionNode* partition = makeNode();
        m_partitions[size_t(i)] = partition;
        if (!partition || !loadPartition(partition, cursor))
            return noBuffers();
    }
    m_primeRequest = true;
    return nullptr;
}

bool CConvolutionStage::loadPartition(ConvolutionNode* partition, CConvolverTapCursor& cursor)
{
    // Taps are stored divided by the transform length, so that neither
    // transform scales.
    const int32_t p = m_partitionLength;
    const int32_t read = cursor.read(partition->buffer.data(), p, m_setup->inverseLength());
    const OrvikBufferRef ref = partition->buffer.ref();
    bool ok = read == p || m_context->submit(Orvik_fill0, p - read, 0.0, nodeRef(partition, read));
    ok = ok && m_context->submit(Orvik_fill0, p, 0.0, nodeRef(partition, p));
    ok = ok && m_context->submit(Orvik_rdftf, 2 * p, 0.0, ref, m_setup->descriptionRef(), m_setup->workRef());
    return ok && m_context->submit(Orvik_add2i, 1, 0.0, m_dcSum.ref(), ref);
}

bool CConvolutionStage::reload(CConvolverTapCursor& cursor)
{
    if (!m_setup)
        return false;
    bool ok = m_context->submit(Orvik_fill0, 1, 0.0, m_dcSum.ref());
    for (int32_t i = 0; ok && i < m_partitionCount; ++i)
        ok = loadPartition(m_partitions[size_t(i)], cursor);
    m_primeRequest = true;
    return ok;
}

void CConvolutionStage::primeNow(OrvikBufferRef input)
{
    if (!m_setup)
        return;
    const int32_t p = m_partitionLength;
    // The DC bin of 2P samples all equal to the first input sample, and the
    // stage's response to that constant.
    m_context->submit(Orvik_mulc, 1, 1.0 / m_setup->inverseLength(), m_firstValue.ref(), input);
    m_context->submit(Orvik_mul2, 1, 0.0, m_dcResponse.ref(), m_firstValue.ref(), m_dcSum.ref());
    m_samplesLeft = p;
    m_context->submit(Orvik_filld, p, 0.0, nodeRef(m_inputNode, p), input);
    m_context->submit(Orvik_filld, p, 0.0, m_outputNode->buffer.ref(), m_dcResponse.ref());
    m_pastSpectra = 0;
    m_primeRequest = false;
}

void CConvolutionStage::process(double* in, int64_t inBytes, double* out, int64_t outBytes, int32_t length)
{
    // A stage never runs on from a state it was asked to leave: one not
    // primed (or never built) writes nothing.
    if (m_primeRequest || !m_setup)
        return;
    const int32_t p = m_partitionLength;
    int32_t done = 0;
    // Each piece moves its samples at once, so a boundary's records run
    // before the next piece: that piece's input goes into the node whose
    // spectrum the boundary's products read last.
    while (length > 0) {
        const int32_t left = m_samplesLeft;
        const int32_t n = length < left ? length : left;
        // The piece takes and emits the same samples of the partition: the
        // input block's first half (its second half, the block before, was
        // set when the node became the input block), and the output block.
        const int32_t position = p - left;
        const int64_t end = 8 * int64_t(done + n);
        if (end <= inBytes && end <= outBytes) {
            std::memmove(m_inputNode->data + position, in + done, size_t(n) * sizeof(double));
            if (m_first)
                std::memmove(out + done, m_outputNode->data + position, size_t(n) * sizeof(double));
            else
                orvikAddInto(out + done, m_outputNode->data + position, n);
        } else {
            refusePiece(in + done, inBytes - 8 * int64_t(done), out + done, outBytes - 8 * int64_t(done), position, n);
        }
        if (n == left)
            m_context->submitPrepared(m_batch.get(), boundary());
        else
            m_samplesLeft -= n;
        length -= n;
        done += n;
    }
}

void CConvolutionStage::refusePiece(double* in, int64_t inBytes, double* out, int64_t outBytes, int32_t position,
                                    int32_t n)
{
    // A buffer shorter than the block: the piece's moves go to their
    // primitives, which refuse the one whose buffer is short, and the
    // context keeps the refusal.
    const int64_t nodeBytes = 16 * int64_t(m_partitionLength) - 8 * int64_t(position);
    OrvikOp& acquire = batchOp(0, Orvik_copy, n, 0.0);
    acquire.setBuffer(0, m_inputNode->data + position, nodeBytes);
    acquire.setBuffer(1, in, inBytes);
    OrvikOp& emit = batchOp(1, m_first ? Orvik_copy : Orvik_add2i, n, 0.0);
    emit.setBuffer(0, out, outBytes);
    emit.setBuffer(1, m_outputNode->data + position, nodeBytes);
    m_context->submitPrepared(m_batch.get(), 2);
}

ConvolutionNode* CConvolutionStage::spectrumDue(int32_t j) const
{
    if (j == 0)
        return m_inputNode; // transformed in place
    int32_t slot = m_newest - (j - 1);
    return m_past[size_t(slot < 0 ? slot + m_pastSize : slot)];
}

void CConvolutionStage::batchProducts(int32_t i, bool first, int32_t j, int32_t terms)
{
    const int64_t nodeBytes = 16 * int64_t(m_partitionLength);
    const OrvikPrimitiveDesc& desc =
        terms == 2 ? (first ? Orvik_convmult2 : Orvik_convmultadd2) : (first ? Orvik_convmult : Orvik_convmultadd);
    OrvikOp& product = batchOp(i, desc, packed(m_binCount, m_order), 0.0);
    product.setBuffer(0, m_outputNode->data, nodeBytes);
    for (int32_t t = 0; t < terms; ++t) {
        product.setBuffer(1 + 2 * t, spectrumDue(j - t)->data, nodeBytes);
        product.setBuffer(2 + 2 * t, m_partitions[size_t(j - t)]->data, nodeBytes);
    }
}

int32_t CConvolutionStage::boundary()
{
    // The output block is summed from the last partition's product on, each
    // partition with the spectrum of the block it is due with, so that every
    // bin is the same sum in the same order however the blocks fell; two
    // products at a time where nothing comes between them. After a restart
    // the blocks before it were the constant: their spectrum is its DC bin
    // alone, and their terms follow the first product, last partition's
    // first.
    const int32_t p = m_partitionLength;
    const int64_t nodeBytes = 16 * int64_t(p);
    const int32_t count = m_partitionCount;
    const int32_t past = m_pastSpectra;
    int32_t k = 0;
    // The node of the oldest spectrum, once its product is in, or one that
    // holds no spectrum, takes the next input block, whose second half is the
    // block just completed, copied before the transform overwrites it.
    const int32_t freeSlot = m_newest + 1 < m_pastSize ? m_newest + 1 : 0;
    ConvolutionNode* fresh = m_past[size_t(freeSlot)];
    ConvolutionNode* spectrum = m_inputNode;
    bool transformed = false;
    auto transform = [&]() {
        OrvikOp& carry = batchOp(k++, Orvik_copy, p, 0.0);
        carry.setBuffer(0, fresh->data + p, 8 * int64_t(p));
        carry.setBuffer(1, spectrum->data, 8 * int64_t(p));
        OrvikOp& forward = batchOp(k++, Orvik_rdftf, 2 * p, 0.0);
        forward.setBuffer(0, spectrum->data, nodeBytes);
        forward.setBuffer(1, m_description, m_descriptionBytes);
        forward.setBuffer(2, m_work, m_workBytes);
        transformed = true;
    };
    if (past < m_pastSize)
        transform();
    const bool constantTerms = past < count - 1;
    for (int32_t j = past; j >= 0;) {
        const bool first = j == past;
        const bool pair = j >= 1 && !(first && constantTerms) && (j > 1 || transformed);
        batchProducts(k++, first, j, pair ? 2 : 1);
        if (first && constantTerms) {
            for (int32_t c = j + 1; c < count; ++c) {
                OrvikOp& term = batchOp(k++, Orvik_mul2addi, 1, 0.0);
                term.setBuffer(0, m_outputNode->data, nodeBytes);
                term.setBuffer(1, m_firstValueData, 8);
                term.setBuffer(2, m_partitions[size_t(c)]->data, nodeBytes);
            }
        }
        j -= pair ? 2 : 1;
        if (!transformed)
            transform();
    }
    OrvikOp& inverse = batchOp(k++, Orvik_rdfti, 2 * p, 0.0);
    inverse.setBuffer(0, m_outputNode->data, nodeBytes);
    inverse.setBuffer(1, m_description, m_descriptionBytes);
    inverse.setBuffer(2, m_work, m_workBytes);

    m_past[size_t(freeSlot)] = spectrum;
    m_newest = freeSlot;
    m_inputNode = fresh;
    if (m_pastSpectra < count - 1)
        ++m_pastSpectra;
    m_samplesLeft = p;
    return k;
}

} // namespace zyn
