/*
 * Builds a little-endian byte string. The wider appends split their value by shifts down to
 * appendU8, so the result does not depend on the machine's own byte order.
 */
#include "CByteBuffer.h"

#include <cstring>

namespace zyn {

void CByteBuffer::appendU8(uint8_t value)
{
    m_bytes.push_back(static_cast<char>(value));
}

void CByteBuffer::appendU16(uint16_t value)
{
    appendU8(static_cast<uint8_t>(value));
    appendU8(static_cast<uint8_t>(value >> 8));
}

void CByteBuffer::appendU32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        appendU8(static_cast<uint8_t>(value >> shift));
}

void CByteBuffer::appendF64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(static_cast<uint32_t>(bits));
    appendU32(static_cast<uint32_t>(bits >> 32));
}

void CByteBuffer::appendBytes(std::string_view bytes)
{
    m_bytes.append(bytes);
}

void CByteBuffer::patchU32(size_t offset, uint32_t value)
{
    // at() throws std::out_of_range for a byte that is not there yet; patching never lengthens the
    // string.
    for (int i = 0; i < 4; ++i)
        m_bytes.at(offset + static_cast<size_t>(i)) = static_cast<char>(value >> (8 * i));
}

} // namespace zyn
