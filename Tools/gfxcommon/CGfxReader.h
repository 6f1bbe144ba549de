#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zyn {

// Bounds-checked little-endian reads over a graphics file's bytes. A read
// past the end, or a count larger than what remains, is a CToolError naming
// the file and the offset.
class CGfxReader
{
public:
    CGfxReader(std::string name, std::string_view bytes) : m_name(std::move(name)), m_bytes(bytes) {}

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    const std::string& name() const { return m_name; }

    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    double f64();
    std::string_view bytes(size_t count);
    // A stream string: 32-bit byte count, then the bytes.
    std::string string();
    // A count of records that each take at least minimumRecordSize bytes:
    // refused when the rest of the file cannot hold them.
    uint32_t count(size_t minimumRecordSize);

    [[noreturn]] void fail(const std::string& message) const;

private:
    std::string m_name;
    std::string_view m_bytes;
    size_t m_pos = 0;
};

} // namespace zyn
