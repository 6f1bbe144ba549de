#pragma once

#include "Core/CApplicationData.h"

namespace zyn {

// The store of this product's own items.
class CLocalData : public CApplicationData
{
public:
    CLocalData();
    // The process-wide store, built on first use.
    static CLocalData& instance();
};

} // namespace zyn
