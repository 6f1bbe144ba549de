#pragma once

#include "Core/CObject.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

class CAudioFilterGenOutput;
class COrvikContext;

// Base of the definition elements that compute filters on request. One
// generator object in the shared tree serves every instance and channel, so
// generate keeps nothing in the object and may run on several audio threads
// at once.
class CAudioFilterGen : public CObject
{
public:
    // Appends records to output and adds their latency; a generator that
    // cannot work with the inputs appends nothing. values are the named
    // inputs (names maps a name to its index, below valueCount); points is
    // the block of band values, pointValueCount doubles long (null when 0).
    // The context is the calling instance's.
    virtual void generate(CAudioFilterGenOutput& output, double sampleRate, const double* values, int32_t valueCount,
                          const CStringMap<int32_t>& names, COrvikContext* context, const double* points,
                          int32_t pointValueCount) = 0;

    // The value of the named input when names has it at an index from 0 to
    // count - 1.
    static bool findNamedInput(const char* name, const CStringMap<int32_t>& names, const double* values,
                               int32_t count, double& value);
};

} // namespace zyn
