#pragma once

#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CPosInputStream.h"
#include "Core/CString.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zyn {

// Little-endian records built by hand, field by field.
class CByteBuilder
{
public:
    CByteBuilder& u8(std::initializer_list<uint8_t> values)
    {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    CByteBuilder& u16(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    CByteBuilder& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    CByteBuilder& f64(double v)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
        return *this;
    }
    CByteBuilder& str(const std::string& text)
    {
        u32(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    CByteBuilder& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    CByteBuilder& fill(size_t n, uint8_t value)
    {
        bytes.insert(bytes.end(), n, value);
        return *this;
    }

    Bytes bytes;
};

// Reads bytes like a file: nothing is lent, so readers copy what they keep.
class CCopyingReader : public CPosInputStream
{
public:
    explicit CCopyingReader(const Bytes& bytes) : m_inner(bytes.data(), int32_t(bytes.size())) {}

    const uint8_t* getDataPtr() override { return nullptr; }
    CError* consume(int32_t count) override { return m_inner.consume(count); }
    CError* read(void* buffer, int32_t count) override { return m_inner.read(buffer, count); }
    CError* getPosition(uint64_t& position) override { return m_inner.getPosition(position); }
    CError* setPosition(uint64_t position) override { return m_inner.setPosition(position); }
    CError* getSize(uint64_t& size) override { return m_inner.getSize(size); }

private:
    CMemoryReader m_inner;
};

// What a data set writes.
inline Bytes writtenBytes(CDataSet& set)
{
    CCollectingStream out;
    CError* e = set.writeStream(out);
    EXPECT_EQ(e, nullptr) << takeMessage(e);
    return out.bytes;
}

// Reads bytes into the set, lending them (as an embedded resource) or not
// (as a file); the bytes must outlive the set when lent. The error's message
// line, empty for success.
inline std::string readInto(CDataSet& set, const Bytes& bytes, bool lend)
{
    if (lend) {
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        return takeMessage(set.readStream(reader));
    }
    CCopyingReader reader(bytes);
    return takeMessage(set.readStream(reader));
}

// A refusal's message line begins with the expected text (a count's limit
// and the bytes left may follow); success, expected as "", has none at all.
inline void expectMessageLine(const std::string& message, const std::string& expected)
{
    if (expected.empty()) {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
    }
}

// True when p points into the bytes.
inline bool pointsInto(const void* p, const Bytes& bytes)
{
    const auto* q = static_cast<const uint8_t*>(p);
    return q >= bytes.data() && q < bytes.data() + bytes.size();
}

} // namespace zyn
