#pragma once

#include "Audio/CAudioParamDataItem.h"
#include "Core/CMemoryBlock.h"
#include "Core/MustCheck.h"

namespace zyn {

// A byte-block value: up to 32 bytes in place, larger blocks on the heap.
class CAudioParamDataItemRaw : public CAudioParamDataItem
{
public:
    CAudioParamDataItemRaw() = default;
    explicit CAudioParamDataItemRaw(const CMemoryBlock& block) : m_block(block) {}

    CAudioParamDataItem* clone() const override { return new CAudioParamDataItemRaw(m_block); }
    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    // The size is checked against what the stream still holds before any
    // room is taken for it.
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;
    int32_t getType() const override { return kRaw; }

    const CMemoryBlock& block() const { return m_block; }
    CMemoryBlock& block() { return m_block; }

private:
    CMemoryBlock m_block;
};

} // namespace zyn
