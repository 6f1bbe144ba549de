#pragma once

#include "Audio/CAudioInterfaceDataProvider.h"

#include <cstdint>

namespace zyn::test {

// The wrapper's side, with fixed answers: the internal channels and groups
// given, two inputs and two outputs at 48 kHz, no side-chain.
class CFixedDataProvider : public CAudioInterfaceDataProvider
{
public:
    explicit CFixedDataProvider(uint32_t internalChannels = 2, uint32_t groups = 2)
        : m_internalChannels(internalChannels), m_groups(groups)
    {
    }

    uint32_t getInternalChannelCount() override { return m_internalChannels; }
    uint32_t getGroupCount() override { return m_groups; }
    uint32_t getInputChannelCount() override { return 2; }
    uint32_t getOutputChannelCount() override { return 2; }
    uint32_t getSidechainChannelCount() override { return 0; }
    double getSampleRate() override { return 48000.0; }
    void beginParamEdit(CAudioParam*, int32_t, int32_t) override {}
    void endParamEdit(CAudioParam*, int32_t, int32_t) override {}
    void importChannelLabels() override {}

private:
    uint32_t m_internalChannels;
    uint32_t m_groups;
};

} // namespace zyn::test
