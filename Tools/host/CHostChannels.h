#pragma once

#include <cstdint>
#include <vector>

namespace zyn {

// The host's side of a process call: one buffer per channel and the array of
// channel pointers the plug-in receives, in float or double.
template <typename T>
class CHostChannels
{
public:
    CHostChannels(int32_t channels, int32_t frames)
        : m_frames(frames > 0 ? frames : 0), m_data(size_t(channels > 0 ? channels : 0) * size_t(m_frames)),
          m_pointers(size_t(channels > 0 ? channels : 0))
    {
        for (size_t i = 0; i < m_pointers.size(); ++i)
            m_pointers[i] = m_data.data() + i * size_t(m_frames);
    }

    int32_t channels() const { return int32_t(m_pointers.size()); }
    int32_t frames() const { return m_frames; }
    // The array handed to the plug-in; null when there are no channels.
    T** pointers() { return m_pointers.empty() ? nullptr : m_pointers.data(); }
    T* channel(int32_t index) { return m_data.data() + size_t(index) * size_t(m_frames); }
    const T* channel(int32_t index) const { return m_data.data() + size_t(index) * size_t(m_frames); }
    // Hands the plug-in no buffer for one channel, as some hosts do.
    void dropChannel(int32_t index) { m_pointers[size_t(index)] = nullptr; }
    void fill(T value)
    {
        for (T& sample : m_data)
            sample = value;
    }

private:
    int32_t m_frames;
    std::vector<T> m_data;
    std::vector<T*> m_pointers;
};

} // namespace zyn
