#pragma once

#include <cstdint>

namespace zyn {

// The shape and origin of a parameter's values, shared by its description,
// its storages and its change records: values made for one layout are never
// mixed into another.
struct CAudioParamLayout
{
    enum DataType : uint32_t { kReal = 0, kString = 1, kRaw = 2 };

    int32_t elementSize = 0;
    uint32_t dataType = kReal;
    bool singleGroup = false;
    bool singleElement = false;
    uint32_t version = 0;

    bool isTyped() const { return dataType != kReal; }
    friend bool operator==(const CAudioParamLayout&, const CAudioParamLayout&) = default;
};

} // namespace zyn
