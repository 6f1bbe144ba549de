#pragma once

#include "Core/CApplicationData.h"

namespace zyn {

// The store of items the vendor's products share.
class CGlobalData : public CApplicationData
{
public:
    CGlobalData();
    // The process-wide store, built on first use.
    static CGlobalData& instance();
};

} // namespace zyn
