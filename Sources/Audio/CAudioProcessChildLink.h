#pragma once

#include <cstdint>

namespace zyn {

struct CAudioProcessChild;

// One use of a link inside a container, kept in the list of its destination:
// where it comes from and how many link statements produced it in the last
// evaluation (0: inactive) and the one before.
struct CAudioProcessChildLink
{
    // None: the container's input, with sourcePort its input port.
    CAudioProcessChild* source = nullptr;
    int32_t sourcePort = 0;
    // Not used for uses into the container's output.
    int32_t destinationPort = 0;
    int32_t active = 0;
    int32_t previous = 0;
};

} // namespace zyn
