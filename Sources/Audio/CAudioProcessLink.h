#pragma once

#include <cstdint>

namespace zyn {

class CAudioProcessBase;
class CAudioProcessInput;

// An outgoing link of a process: where it ends, from which output port, and
// the input made for it in the destination (which identifies it when the
// link goes).
struct CAudioProcessLink
{
    CAudioProcessBase* destination = nullptr;
    int32_t destinationPort = 0;
    int32_t sourcePort = 0;
    CAudioProcessInput* input = nullptr;
};

} // namespace zyn
