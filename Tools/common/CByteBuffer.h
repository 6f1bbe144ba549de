#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zyn {

// Growing byte string for the little-endian formats the tools write.
class CByteBuffer
{
public:
    void appendU8(uint8_t value);
    void appendU16(uint16_t value);
    void appendU32(uint32_t value);
    void appendI32(int32_t value) { appendU32(static_cast<uint32_t>(value)); }
    // The eight bytes of an IEEE double, low byte first.
    void appendF64(double value);
    void appendBytes(std::string_view bytes);
    // Overwrites four bytes written earlier (a count known only afterwards).
    void patchU32(size_t offset, uint32_t value);

    size_t size() const { return m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace zyn
