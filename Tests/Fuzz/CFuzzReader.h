#pragma once

// Takes values off a fuzz input from the front. A value the input no longer
// holds reads as zeros, so every input is a complete sequence of steps.

#include <cstdint>
#include <cstring>
#include <vector>

namespace zyn::fuzz {

class CFuzzReader
{
public:
    CFuzzReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool isEmpty() const { return m_at >= m_size; }

    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // Little-endian, as the streams write it.
    uint32_t u16()
    {
        const uint32_t low = byte();
        return low | uint32_t(byte()) << 8;
    }

    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | u16() << 16;
    }

    // Any bit pattern, NaNs and infinities included.
    float anyFloat()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to count bytes: fewer when the input ends first.
    std::vector<uint8_t> bytes(size_t count)
    {
        const size_t n = count < m_size - m_at ? count : m_size - m_at;
        std::vector<uint8_t> out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace zyn::fuzz
