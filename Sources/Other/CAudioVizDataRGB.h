/*
 * A visualisation record of type kRGB that adds three doubles, zero until set or read, to the
 * shared header fields.
 */
#pragma once

#include "Other/CAudioVizData.h"

namespace zyn {

// A colour as three components.
class CAudioVizDataRGB : public CAudioVizData
{
public:
    CAudioVizDataRGB() : CAudioVizData(kRGB) {}

    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;

    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

} // namespace zyn
