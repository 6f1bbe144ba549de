#pragma once

// The least a block of the equaliser's convolution can cost on this machine:
// for every stage of the plan, per partition of P frames and channel, one
// forward and one inverse real transform of 2P points and one complex
// multiply-add over the bins for each partition, with the dispatched kernels
// (the class the module's start-up chooses) timed at those sizes. Everything
// else a block does (the graph, the wrapper, the host's conversions) is
// above it.

#include <cstdint>
#include <string>

namespace zyn::bench {

struct DesignFloor
{
    double nsPerFrame = 0.0; // all channels together
    int32_t kernelClass = 0;
    std::string layout; // "P x count" per stage, shortest partitions first
};

// The floor of a filter of `taps` taps run with a first block of
// `firstBlock` frames on `channels` channels; nsPerFrame stays 0 when the
// plan or a transform cannot be made.
DesignFloor measureDesignFloor(int32_t firstBlock, int32_t taps, int32_t channels);

} // namespace zyn::bench
