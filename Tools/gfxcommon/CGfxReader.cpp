/*
 * Turns a file's bytes into numbers and strings by moving one cursor, m_pos, forward. The other
 * readers all end in bytes(), so its single bounds check covers them, and fields must be asked for
 * in the order they are stored.
 */
#include "CGfxReader.h"

#include "../common/CToolError.h"

#include <cstring>

namespace zyn {

std::string_view CGfxReader::bytes(size_t count)
{
    // Comparing with what remains, not with m_pos + count, keeps a huge count from wrapping.
    if (count > remaining())
        fail("reading " + std::to_string(count) + " bytes runs past the end");
    const std::string_view out = m_bytes.substr(m_pos, count);
    m_pos += count;
    return out;
}

uint16_t CGfxReader::u16()
{
    const std::string_view b = bytes(2);
    return static_cast<uint16_t>(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8));
}

uint32_t CGfxReader::u32()
{
    const std::string_view b = bytes(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
    return value;
}

double CGfxReader::f64()
{
    const uint64_t low = u32();
    const uint64_t bits = low | (static_cast<uint64_t>(u32()) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string CGfxReader::string()
{
    const uint32_t size = u32();
    return std::string(bytes(size));
}

uint32_t CGfxReader::count(size_t minimumRecordSize)
{
    const uint32_t value = u32();
    // Dividing avoids an overflowing product: 100 bytes left and 12-byte records allow a count of
    // at most 8. A minimum of 0 skips the check.
    if (minimumRecordSize && value > remaining() / minimumRecordSize)
        fail("count " + std::to_string(value) + " is larger than the rest of the file can hold");
    return value;
}

void CGfxReader::fail(const std::string& message) const
{
    throw CToolError(m_name, "at byte " + std::to_string(m_pos) + ": " + message);
}

} // namespace zyn
