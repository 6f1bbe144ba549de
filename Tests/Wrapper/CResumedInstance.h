#pragma once

#include "Tests/Wrapper/CWrapperTestInstance.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zyn::test {

// An instance resumed at 64 bits in the arrangement it offers, with host
// buffers for all its channels; the outputs are spoiled before every block,
// so that an output the instance leaves unwritten shows.
class CResumedInstance
{
public:
    explicit CResumedInstance(int32_t frames, float rate = 48000.0f) : m_frames(frames), m_rate(rate) {}

    bool open()
    {
        wrapper = makeInstance();
        if (!wrapper)
            return false;
        wrapper->setSampleRate(m_rate);
        wrapper->setBlockSize(m_frames);
        wrapper->setProcessPrecision(kVstProcessPrecision64);
        in.assign(size_t(wrapper->getNumInputs()), std::vector<double>(size_t(m_frames), 0.0));
        out.assign(size_t(wrapper->getNumOutputs()), std::vector<double>(size_t(m_frames), 0.0));
        wrapper->resume();
        return true;
    }
    // One block of the inputs as they stand.
    void process()
    {
        std::vector<double*> ins, outs;
        for (auto& channel : in)
            ins.push_back(channel.data());
        for (auto& channel : out) {
            std::fill(channel.begin(), channel.end(), std::numeric_limits<double>::quiet_NaN());
            outs.push_back(channel.data());
        }
        wrapper->processDoubleReplacing(ins.data(), outs.data(), m_frames);
    }

    std::unique_ptr<CTestWrapper> wrapper;
    std::vector<std::vector<double>> in, out;

private:
    int32_t m_frames;
    float m_rate;
};

} // namespace zyn::test
