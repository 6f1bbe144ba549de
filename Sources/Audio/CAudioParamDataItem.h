#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// One string or raw value of a typed parameter, owned by a data table.
class CAudioParamDataItem : public CCheckedObject
{
public:
    enum Type : int32_t { kString = 1, kRaw = 2 };

    virtual CAudioParamDataItem* clone() const = 0;
    ZYN_MUST_CHECK virtual CError* write(COutputStream& out) const = 0;
    ZYN_MUST_CHECK virtual CError* read(CInputStream& in) = 0;
    virtual int32_t getType() const = 0;
};

} // namespace zyn
