#pragma once

#include "Audio/CAudioParamStorage.h"

#include <cstdint>

namespace zyn {

class CAudioParam;

// A process's own copy of one bound parameter: the values it reads, the
// shared parameter they follow (none for a private parameter), and whether
// the process reads group 0 or element 0 whatever its own indices are.
class CAudioProcessParam
{
public:
    CAudioProcessParam() = default;
    ~CAudioProcessParam() { storage.clear(); }
    CAudioProcessParam(const CAudioProcessParam&) = delete;
    CAudioProcessParam& operator=(const CAudioProcessParam&) = delete;

    CAudioParamStorage storage;
    CAudioParam* param = nullptr;
    uint8_t isGroup0 = 0;
    uint8_t isElement0 = 0;
};

} // namespace zyn
