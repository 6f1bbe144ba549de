#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zyn {

// The four little-endian bytes of a u32, for building the tools' inputs.
inline std::string u32(uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

// Bounds-checked little-endian reads over a byte range, for decoding the
// tools' outputs in tests. Reading past the end throws.
class CByteCursor
{
public:
    CByteCursor(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

    uint8_t u8() { return take(1)[0]; }
    uint16_t u16()
    {
        const unsigned char* p = take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t u32()
    {
        const unsigned char* p = take(4);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    double f64()
    {
        const uint64_t low = u32();
        const uint64_t bits = low | (static_cast<uint64_t>(u32()) << 32);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string bytes(size_t count)
    {
        const unsigned char* p = take(count);
        return std::string(reinterpret_cast<const char*>(p), count);
    }
    // A stream string: 32-bit byte count, then the bytes.
    std::string string() { return bytes(u32()); }

private:
    const unsigned char* take(size_t count)
    {
        if (count > remaining())
            throw std::runtime_error("read of " + std::to_string(count) + " bytes at offset " +
                                     std::to_string(m_pos) + " runs past the end (" + std::to_string(m_size) +
                                     " bytes)");
        const unsigned char* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace zyn
