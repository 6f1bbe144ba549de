#pragma once

#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioProcessInput.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

struct CAudioBufferNode;
class CAudioBufferQueue;
class CAudioProcessBase;
class COrvikContext;

// One numbered input port of a process: the inputs of the links that end
// here, the channel layout the block preparation built from them, and, on a
// container, the inner consumers this port is forwarded to.
class CAudioProcessPort
{
public:
    static constexpr int32_t kMaxChannels = 32;
    static constexpr int32_t kMaxForwards = 64;
    // Channel keys are source port x kChannelsPerPort + channel number.
    static constexpr int32_t kChannelsPerPort = 16;

    // A channel of the port: `key` holds the channel number (-1 = none),
    // `buffer` the sum of its sources while it has several.
    struct SChannel : CAudioChannelDesc
    {
        int32_t sources = 0;
    };

    // An inner consumer of a container's port, with the input and the epoch
    // this port's blocks are passed into.
    struct SForward
    {
        CAudioProcessBase* consumer;
        int32_t consumerPort;
        CAudioProcessInput* input;
        CAudioBufferQueue* queue;
    };

    CAudioProcessPort(COrvikContext* context, int32_t index);
    // Releases the sums it holds; the inputs go with it.
    ~CAudioProcessPort();
    CAudioProcessPort(const CAudioProcessPort&) = delete;
    CAudioProcessPort& operator=(const CAudioProcessPort&) = delete;

    int32_t indexOfInput(const CAudioProcessInput* input) const;
    void deleteInput(int32_t index);
    int32_t indexOfForward(const CAudioProcessBase* consumer, int32_t consumerPort) const;
    // False when the table is full.
    bool addForward(CAudioProcessBase* consumer, int32_t consumerPort, CAudioProcessInput* input);
    void removeForward(int32_t index);
    // Gives back the port's uses of the sums of channels with several
    // sources.
    void releaseSums();

    int32_t index;
    uint8_t used = 0;
    COrvikContext* context;
    CPtrArray<CAudioProcessInput> inputs;
    CAudioChannelDesc* slots[kMaxChannels] = {};
    SChannel channels[kMaxChannels];
    int32_t channelCount = 0;
    // Channel by channel, the head-entry places of each channel's sources.
    CArray<CAudioBufferNode**> sourceEntries;
    SForward forwards[kMaxForwards] = {};
    int32_t forwardCount = 0;
    int32_t changeCounter = 0;
};

} // namespace zyn
