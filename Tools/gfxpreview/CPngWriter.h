#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

// Writes 8-bit RGBA pictures as PNG files, compressed with zlib.
class CPngWriter
{
public:
    // rgba holds width x height pixels, red, green, blue, alpha each.
    static std::string encode(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
};

} // namespace zyn
