#include "Audio/Filters/CConvolutionStage.h"

#include "Audio/COrvikContext.h"
#include "Audio/Filters/CConvolverTapCursor.h"
#include "Audio/Filters/COrvikRealDFTWorkspace.h"
#include "Audio/Filters/ConvolutionNode.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"
#include "Audio/OrvikPrimitives.h"
#include "Core/CError.h"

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

void CConvolutionStage::NodeList::append(ConvolutionNode* node)
{
    node->next = nullptr;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

ConvolutionNode* CConvolutionStage::NodeList::popHead()
{
    ConvolutionNode* node = head;
    if (node) {
        head = node->next;
        if (!head)
            tail = nullptr;
        node->next = nullptr;
    }
    return node;
}

CConvolutionStage::CConvolutionStage(COrvikContext* context)
    : m_context(context), m_firstValue(context), m_dcResponse(context), m_dcSum(context)
{
}

CConvolutionStage::~CConvolutionStage()
{
    for (ConvolutionNode* node : {m_inputNode, m_spectrumNode, m_outputNode})
        delete node;
    deleteList(m_pool);
    deleteList(m_partitions.head);
    deleteList(m_accumulators.head);
    if (m_workspace && m_setup)
        m_workspace->releaseSetup(m_setup);
}

void CConvolutionStage::deleteList(ConvolutionNode* node)
{
    while (node) {
        ConvolutionNode* next = node->next;
        delete node; // its holder returns the buffer
        node = next;
    }
}

ConvolutionNode* CConvolutionStage::takeNode()
{
    ConvolutionNode* node = m_pool;
    if (node) {
        m_pool = node->next;
    } else {
        node = new (std::nothrow) ConvolutionNode(m_context);
        if (!node)
            return nullptr;
        if (!node->buffer.allocDoubles(2 * int64_t(m_partitionLength))) {
            delete node;
            return nullptr;
        }
        node->data = node->buffer.data();
    }
    node->next = nullptr;
    node->binsWritten = 0;
    return node;
}

void CConvolutionStage::poolNode(ConvolutionNode* node)
{
    if (!node)
        return;
    node->next = m_pool;
    m_pool = node;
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
    m_outputOp = first ? &Orvik_copy : &Orvik_add2i;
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
    m_batch.reset(new (std::nothrow) OrvikOp[size_t(count) + 5]);
    if (!m_batch || !m_context->resolve(m_setup->descriptionRef(), m_description, m_descriptionBytes) ||
        !m_context->resolve(m_setup->workRef(), m_work, m_workBytes))
        return noBuffers();
    m_inputNode = takeNode();
    m_outputNode = takeNode();
    if (!m_inputNode || !m_outputNode)
        return noBuffers();
    m_context->submit(Orvik_fill0, 1, 0.0, m_dcSum.ref());

    for (int32_t i = 0; i < count; ++i) {
        ConvolutionNode* partition = takeNode();
        ConvolutionNode* accumulator = partition ? takeNode() : nullptr;
        if (!accumulator) {
            delete partition;
            return noBuffers();
        }
        m_partitions.append(partition);
        m_accumulators.append(accumulator);
        if (!loadPartition(partition, cursor))
            return noBuffers();
    }
    // The node that circulates through the pool at every boundary, taken
    // now so that no block allocates.
    ConvolutionNode* spare = takeNode();
    if (!spare)
        return noBuffers();
    poolNode(spare);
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
    for (ConvolutionNode* partition = m_partitions.head; ok && partition; partition = partition->next)
        ok = loadPartition(partition, cursor);
    m_primeRequest = true;
    return ok;
}

void CConvolutionStage::prime(OrvikBufferRef input)
{
    if (!m_primeRequest || !m_setup)
        return;
    const int32_t p = m_partitionLength;
    // The DC bin of 2P samples all equal to the first input sample, and the
    // stage's response to that constant.
    m_context->submit(Orvik_mulc, 1, 1.0 / m_setup->inverseLength(), m_firstValue.ref(), input);
    m_context->submit(Orvik_mul2, 1, 0.0, m_dcResponse.ref(), m_firstValue.ref(), m_dcSum.ref());
    m_samplesToTransform = p;
    m_samplesToOutput = p;
    poolNode(m_spectrumNode);
    m_spectrumNode = nullptr;
    m_context->submit(Orvik_filld, p, 0.0, nodeRef(m_inputNode, p), input);
    m_context->submit(Orvik_filld, p, 0.0, m_outputNode->buffer.ref(), m_dcResponse.ref());
    for (ConvolutionNode* node = m_accumulators.head; node; node = node->next)
        node->binsWritten = 0;
    m_dcPrimeRequest = true;
    m_primeRequest = false;
}

OrvikOp& CConvolutionStage::batchOp(int32_t i, const OrvikPrimitiveDesc& desc, int32_t count, double scalar)
{
    OrvikOp& op = m_batch[size_t(i)];
    op.descriptor = &desc;
    op.count = count;
    op.scalar = scalar;
    return op;
}

void CConvolutionStage::process(OrvikBufferRef input, OrvikBufferRef output, int32_t length)
{
    if (!m_setup)
        return;
    // A stage never runs on from a state it was asked to leave.
    if (m_primeRequest)
        prime(input);
    if (length <= 0)
        return;
    double* in = nullptr;
    double* out = nullptr;
    int64_t inBytes = 0, outBytes = 0;
    if (!m_context->resolve(input, in, inBytes) || !m_context->resolve(output, out, outBytes))
        return;
    const int32_t p = m_partitionLength;
    const int64_t nodeBytes = 16 * int64_t(p);
    int32_t done = 0;
    while (length > 0) {
        const int32_t n = length < m_samplesToTransform ? length : m_samplesToTransform;
        const int32_t position = p - m_samplesToTransform;
        const int32_t emitted = p - m_samplesToOutput;
        // A buffer shorter than the block leaves the primitives too few bytes:
        // they refuse, and the refusal is kept.
        // The input block's first half; its second half, the block before,
        // was set when the node became the input block.
        OrvikOp& acquire = batchOp(0, Orvik_copy, n, 0.0);
        acquire.setBuffer(0, m_inputNode->data + position, nodeBytes - 8 * int64_t(position));
        acquire.setBuffer(1, in + done, inBytes - 8 * int64_t(done));
        OrvikOp& emit = batchOp(1, *m_outputOp, n, 0.0);
        emit.setBuffer(0, out + done, outBytes - 8 * int64_t(done));
        emit.setBuffer(1, m_outputNode->data + emitted, nodeBytes - 8 * int64_t(emitted));
        if (n != m_samplesToTransform) {
            m_context->submitPrepared(m_batch.get(), 2);
            m_samplesToTransform -= n;
            m_samplesToOutput -= n;
        } else if (!boundary(2)) {
            m_context->submitPrepared(m_batch.get(), 2);
        }
        length -= n;
        done += n;
    }
}

bool CConvolutionStage::boundary(int32_t prepared)
{
    const int32_t p = m_partitionLength;
    const int64_t nodeBytes = 16 * int64_t(p);
    ConvolutionNode* fresh = takeNode();
    if (!fresh)
        return false; // only without memory: the stage holds its last block
    ConvolutionNode* spectrum = m_inputNode;
    m_inputNode = fresh;
    int32_t k = prepared;
    // The block just completed is the next block's predecessor: copied
    // before the transform overwrites it.
    OrvikOp& carry = batchOp(k++, Orvik_copy, p, 0.0);
    carry.setBuffer(0, fresh->data + p, 8 * int64_t(p));
    carry.setBuffer(1, spectrum->data, 8 * int64_t(p));
    OrvikOp& forward = batchOp(k++, Orvik_rdftf, 2 * p, 0.0);
    forward.setBuffer(0, spectrum->data, nodeBytes);
    forward.setBuffer(1, m_description, m_descriptionBytes);
    forward.setBuffer(2, m_work, m_workBytes);
    ConvolutionNode* partition = m_partitions.head;
    for (ConvolutionNode* acc = m_accumulators.head; acc && partition; acc = acc->next, partition = partition->next) {
        const bool firstProduct = acc->binsWritten < m_binCount;
        acc->binsWritten = m_binCount;
        OrvikOp& product =
            batchOp(k++, firstProduct ? Orvik_convmult : Orvik_convmultadd, packed(m_binCount, m_order), 0.0);
        product.setBuffer(0, acc->data, nodeBytes);
        product.setBuffer(1, spectrum->data, nodeBytes);
        product.setBuffer(2, partition->data, nodeBytes);
    }
    if (m_dcPrimeRequest) {
        // The constant input before the restart, through the later
        // partitions: its spectrum is the DC bin alone. Once after a restart,
        // so plain submissions.
        m_context->submitPrepared(m_batch.get(), k);
        k = 0;
        m_dcPrimeRequest = false;
        int32_t m = 0;
        for (ConvolutionNode* acc = m_accumulators.head; acc; acc = acc->next, ++m) {
            int32_t j = 0;
            for (ConvolutionNode* part = m_partitions.head; part; part = part->next, ++j) {
                if (j > m)
                    m_context->submit(Orvik_mul2addi, 1, 0.0, acc->buffer.ref(), m_firstValue.ref(),
                                      part->buffer.ref());
            }
        }
    }
    poolNode(spectrum);
    m_samplesToTransform = p;

    poolNode(m_outputNode);
    m_outputNode = m_accumulators.popHead();
    m_accumulators.append(takeNode()); // from the pool, which now holds two nodes
    OrvikOp& inverse = batchOp(k++, Orvik_rdfti, 2 * p, 0.0);
    inverse.setBuffer(0, m_outputNode->data, nodeBytes);
    inverse.setBuffer(1, m_description, m_descriptionBytes);
    inverse.setBuffer(2, m_work, m_workBytes);
    m_context->submitPrepared(m_batch.get(), k);
    m_samplesToOutput = p;
    return true;
}

} // namespace zyn
