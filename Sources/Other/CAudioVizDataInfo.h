#pragma once

#include "Core/CString.h"
#include "Other/CAudioVizData.h"

#include <cstdint>

namespace zyn {

// A text with a number.
class CAudioVizDataInfo : public CAudioVizData
{
public:
    CAudioVizDataInfo() : CAudioVizData(kInfo) {}

    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    // The text read replaces the one held.
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;

    CString text;
    uint32_t value = 0;
};

} // namespace zyn
