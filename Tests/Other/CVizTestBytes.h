#pragma once

// Byte-exact record and payload fixtures: little-endian integers, doubles
// as their IEEE bit patterns, counted UTF-8 strings.

#include "Core/CMemoryReader.h"
#include "Tests/Core/CStreamTestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zyn::test {

class CBytes
{
public:
    CBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    CBytes& i32(int32_t v) { return u32(uint32_t(v)); }
    // The double's bit pattern, written out by the test.
    CBytes& f64bits(uint64_t bits)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
        return *this;
    }
    CBytes& str(const std::string& utf8)
    {
        u32(uint32_t(utf8.size()));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        return *this;
    }
    CBytes& raw(std::initializer_list<uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    CBytes& append(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Frame around a body.
    CBytes& frame(uint32_t type, const Bytes& body)
    {
        u32(type).u32(uint32_t(body.size()));
        return append(body);
    }

    Bytes bytes;
};

// Double bit patterns the fixtures use.
constexpr uint64_t kF64_0 = 0;
constexpr uint64_t kF64_0_25 = 0x3FD0000000000000ull;
constexpr uint64_t kF64_1 = 0x3FF0000000000000ull;
constexpr uint64_t kF64_1_5 = 0x3FF8000000000000ull;
constexpr uint64_t kF64_2 = 0x4000000000000000ull;
constexpr uint64_t kF64_minus2 = 0xC000000000000000ull;
constexpr uint64_t kF64_3 = 0x4008000000000000ull;
constexpr uint64_t kF64_0_5 = 0x3FE0000000000000ull;

// A record header body part: channel, group, aux, time, slot.
inline CBytes header(int32_t channel, int32_t group, uint32_t aux, uint64_t timeBits, int32_t slot)
{
    CBytes b;
    b.i32(channel).i32(group).u32(aux).f64bits(timeBits).i32(slot);
    return b;
}

inline int32_t positionOf(CMemoryReader& in)
{
    uint64_t p = 0;
    CError* e = in.getPosition(p);
    EXPECT_EQ(e, nullptr);
    delete e;
    return int32_t(p);
}

} // namespace zyn::test
