#pragma once

#include "Core/CTreeMap.h"

#include <cstdint>

namespace zyn {

// Ordered map keyed by a signed 32-bit integer.
template <typename V>
class CIntMap : public CTreeMap<int32_t, V>
{
};

} // namespace zyn
