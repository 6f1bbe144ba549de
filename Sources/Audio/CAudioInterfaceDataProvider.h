#pragma once

#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

class CAudioParam;

// What the interface base reads of the plug-in wrapper: channel counts,
// sample rate, the host's edit brackets and its channel labels. The wrapper
// implements it and hands it over once the instance is built.
class CAudioInterfaceDataProvider : public CCheckedObject
{
public:
    virtual uint32_t getInternalChannelCount() = 0;
    virtual uint32_t getGroupCount() = 0;
    // Sidechain inputs included (the last ones).
    virtual uint32_t getInputChannelCount() = 0;
    virtual uint32_t getOutputChannelCount() = 0;
    virtual uint32_t getSidechainChannelCount() = 0;
    virtual double getSampleRate() = 0;
    // The host's edit of the host parameter standing for that element of
    // that group, when there is one.
    virtual void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
    virtual void endParamEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
    // Copies the host's input channel labels into the channel names, as one
    // undo step, when they differ.
    virtual void importChannelLabels() = 0;
};

} // namespace zyn
