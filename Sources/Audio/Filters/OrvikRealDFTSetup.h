#pragma once

#include "Audio/OrvikBufferHolder.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// One prepared real transform of 2^order points in context buffers: the
// kernels' description and the work buffer that every transform is given, so
// that no transform allocates. Submit Orvik_rdftf / Orvik_rdfti with
// (data, descriptionRef(), workRef()).
class OrvikRealDFTSetup
{
public:
    OrvikRealDFTSetup() = default;
    OrvikRealDFTSetup(const OrvikRealDFTSetup&) = delete;
    OrvikRealDFTSetup& operator=(const OrvikRealDFTSetup&) = delete;

    // Unscaled in both directions. False, holding nothing, when the order is
    // outside 0 to 28 or the context or the kernels refused.
    bool init(COrvikContext* context, int32_t order);

    int32_t order() const { return m_order; }
    int32_t length() const { return m_length; }
    double inverseLength() const { return m_inverseLength; }
    OrvikBufferRef descriptionRef() const { return m_descriptionRef; }
    OrvikBufferRef workRef() const { return m_work.ref(); }

    // Link of the workspace's pool of free setups.
    OrvikRealDFTSetup* next = nullptr;

private:
    void clear();

    COrvikContext* m_context = nullptr;
    int32_t m_order = -1;
    int32_t m_length = 0;
    double m_inverseLength = 0.0;
    OrvikBufferHolder m_description;
    OrvikBufferHolder m_work;
    // The description inside its block, where the kernels aligned it; it
    // shares the block's use.
    OrvikBufferRef m_descriptionRef = kOrvikNoBuffer;
};

} // namespace zyn
