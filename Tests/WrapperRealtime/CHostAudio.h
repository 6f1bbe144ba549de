#pragma once

// A host's audio side: buffers for every channel an instance announces, of
// either sample type, fed with a 1 kHz sine at 48 kHz.

#include "Audio/VST/CAudioWrapperVST.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zyn::test {

class CHostAudio
{
public:
    static constexpr int32_t kMaxFrames = 2048;
    // Well inside every factory program's pass band: whatever program is
    // on, the output carries it far above the level that counts as heard.
    static constexpr double kAmplitude = 0.25;
    static constexpr double kHeard = 1e-3;

    explicit CHostAudio(CAudioWrapperVST& wrapper)
        : m_wrapper(wrapper), m_inputs(size_t(wrapper.getNumInputs())), m_outputs(size_t(wrapper.getNumOutputs()))
    {
        for (CChannel& channel : m_inputs) {
            channel.resize();
            m_inputSingles.push_back(channel.singles.data());
            m_inputDoubles.push_back(channel.doubles.data());
        }
        for (CChannel& channel : m_outputs) {
            channel.resize();
            m_outputSingles.push_back(channel.singles.data());
            m_outputDoubles.push_back(channel.doubles.data());
        }
    }

    // One block of the given length and sample type; the peak of the first
    // two outputs, or -1 when an output sample is not finite.
    double process(int32_t frames, bool doublePrecision)
    {
        const size_t n = size_t(frames);
        for (size_t i = 0; i < n; ++i) {
            const double v = kAmplitude * std::sin(m_phase);
            m_phase = std::fmod(m_phase + 2.0 * kPi * 1000.0 / 48000.0, 2.0 * kPi);
            for (CChannel& channel : m_inputs) {
                channel.singles[i] = float(v);
                channel.doubles[i] = v;
            }
        }
        // What the block leaves unwritten shows as not finite.
        for (CChannel& channel : m_outputs) {
            std::fill_n(channel.singles.begin(), n, NAN);
            std::fill_n(channel.doubles.begin(), n, NAN);
        }
        if (doublePrecision)
            m_wrapper.processDoubleReplacing(m_inputDoubles.data(), m_outputDoubles.data(), frames);
        else
            m_wrapper.processReplacing(m_inputSingles.data(), m_outputSingles.data(), frames);
        m_frames = frames;
        m_doublePrecision = doublePrecision;
        double peak = 0.0;
        for (size_t c = 0; c < m_outputs.size(); ++c) {
            for (size_t i = 0; i < n; ++i) {
                const double v = sample(c, i);
                if (!std::isfinite(v))
                    return -1.0;
                if (c < 2)
                    peak = std::max(peak, std::fabs(v));
            }
        }
        return peak;
    }

    // A sample of the last block, in the sample type it was written in.
    double sample(size_t channel, size_t index) const
    {
        return m_doublePrecision ? m_outputs[channel].doubles[index] : double(m_outputs[channel].singles[index]);
    }
    int32_t frames() const { return m_frames; }

private:
    static constexpr double kPi = 3.14159265358979323846;

    struct CChannel
    {
        void resize()
        {
            singles.assign(kMaxFrames, 0.0f);
            doubles.assign(kMaxFrames, 0.0);
        }
        std::vector<float> singles;
        std::vector<double> doubles;
    };

    CAudioWrapperVST& m_wrapper;
    std::vector<CChannel> m_inputs;
    std::vector<CChannel> m_outputs;
    std::vector<float*> m_inputSingles, m_outputSingles;
    std::vector<double*> m_inputDoubles, m_outputDoubles;
    double m_phase = 0.0;
    int32_t m_frames = 0;
    bool m_doublePrecision = false;
};

} // namespace zyn::test
