#pragma once

#include "Core/CMemoryReader.h"
#include "Tests/Core/CStreamTestSupport.h"

#include <cstring>
#include <string>

namespace zyn {

// Builds byte-exact stream fixtures: little-endian u32, doubles and counted
// strings, in the order they are chained.
class CFixture
{
public:
    CFixture& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    CFixture& f64(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    CFixture& str(const std::string& s)
    {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }

    Bytes bytes;
};

// A reader over bytes that stay alive with it.
class CFixtureReader : public CMemoryReader
{
public:
    explicit CFixtureReader(const Bytes& b) : CMemoryReader(b.data(), int32_t(b.size())) {}
    uint64_t position()
    {
        uint64_t p = 0;
        delete getPosition(p);
        return p;
    }
};

} // namespace zyn
