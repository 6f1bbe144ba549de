/*
 * Prepares a real transform of length 2^order in context buffers. The description and work buffers
 * stay with the setup, and the third serves only during preparation. A failure after clear()
 * leaves the setup without buffers and with order -1.
 */
#include "Audio/Filters/OrvikRealDFTSetup.h"

#include "Audio/COrvikContext.h"
#include "Kernels/KernelDispatch.h"

namespace zyn {

namespace {
constexpr int32_t kHint = 1;
} // namespace

void OrvikRealDFTSetup::clear()
{
    m_description.reset();
    m_work.reset();
    m_descriptionRef = kOrvikNoBuffer;
    m_order = -1;
    m_length = 0;
    m_inverseLength = 0.0;
}

bool OrvikRealDFTSetup::init(COrvikContext* context, int32_t order)
{
    clear();
    m_context = context;
    if (!context || order < 0 || order > kRealFftHighestOrder)
        return false;
    int32_t sizes[3] = {};
    if (realFftGetBufferSizes(order, realFftScaleNone, kHint, &sizes[0], &sizes[1], &sizes[2]) < 0)
        return false;
    OrvikBufferHolder init(context, context->allocBuffer(sizes[1]));
    m_description.set(context, context->allocBuffer(sizes[0]));
    m_work.set(context, context->allocBuffer(sizes[2]));
    if (init.ref() == kOrvikNoBuffer || m_description.ref() == kOrvikNoBuffer || m_work.ref() == kOrvikNoBuffer) {
        clear();
        return false;
    }
    auto* block = reinterpret_cast<uint8_t*>(m_description.data());
    void* spec = nullptr;
    if (realFftInitSpec(&spec, order, realFftScaleNone, kHint, block, reinterpret_cast<uint8_t*>(init.data())) < 0 ||
        !spec) {
        clear();
        return false;
    }
    // The kernel chooses where in the block its description starts. The reference advances in
    // units of 8 bytes, so an offset of 64 becomes 8, and one that is no multiple of 8 is refused.
    const int64_t offset = static_cast<uint8_t*>(spec) - block;
    m_descriptionRef = offset % 8 == 0 ? orvikAdvance(m_description.ref(), offset / 8) : kOrvikNoBuffer;
    if (m_descriptionRef == kOrvikNoBuffer) {
        clear();
        return false;
    }
    m_order = order;
    m_length = int32_t(1) << order;
    // The kernel is asked for no scaling, so the factor is kept here: order 3 gives length 8 and
    // 0.125.
    m_inverseLength = 1.0 / double(m_length);
    return true;
}

} // namespace zyn
