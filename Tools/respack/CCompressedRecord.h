#pragma once

#include <string>
#include <string_view>

namespace zyn {

// The compressed data record: four tag letters, the 32-bit little-endian size
// of the content, the Adler-32 of those four size bytes, then the content as a
// zlib stream at zlib's default level.
class CCompressedRecord
{
public:
    // Throws std::runtime_error when the content is too large for a record or
    // zlib fails.
    static std::string build(std::string_view tag, std::string_view content);
};

} // namespace zyn
