#pragma once

#include "Audio/OrvikBufferHolder.h"

#include <cstdint>

namespace zyn {

// A block of one convolution stage: an input block, a spectrum, a partition's
// spectrum or an accumulated product, 2P doubles in a context buffer.
struct ConvolutionNode
{
    explicit ConvolutionNode(COrvikContext* context) : buffer(context) {}

    OrvikBufferHolder buffer;
    // The buffer's address, resolved once: the node holds the buffer for as
    // long as it has one.
    double* data = nullptr;
};

} // namespace zyn
