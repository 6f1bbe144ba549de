#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

// Audio of a WAV file in memory: channels of double samples at a rate.
class CWavSignal
{
public:
    CWavSignal() = default;
    CWavSignal(int32_t channels, int64_t frames, uint32_t sampleRate)
        : m_channels(channels), m_frames(frames), m_sampleRate(sampleRate),
          m_samples(size_t(channels), std::vector<double>(size_t(frames), 0.0))
    {
    }

    int32_t channels() const { return m_channels; }
    int64_t frames() const { return m_frames; }
    uint32_t sampleRate() const { return m_sampleRate; }
    double* channel(int32_t index) { return m_samples[size_t(index)].data(); }
    const double* channel(int32_t index) const { return m_samples[size_t(index)].data(); }

    // How the file stored the samples ("PCM 24-bit", "float 32-bit").
    const std::string& encoding() const { return m_encoding; }
    void setEncoding(const std::string& encoding) { m_encoding = encoding; }

private:
    int32_t m_channels = 0;
    int64_t m_frames = 0;
    uint32_t m_sampleRate = 0;
    std::vector<std::vector<double>> m_samples;
    std::string m_encoding;
};

} // namespace zyn
