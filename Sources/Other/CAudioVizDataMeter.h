#pragma once

#include "Other/CAudioVizData.h"

namespace zyn {

// A meter reading: two values whose meaning belongs to the producer.
class CAudioVizDataMeter : public CAudioVizData
{
public:
    CAudioVizDataMeter() : CAudioVizData(kMeter) {}

    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;

    double value0 = 0.0;
    double value1 = 0.0;
};

} // namespace zyn
