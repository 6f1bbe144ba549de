#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zyn {

// Checks a run-length pixel block and expands it to pixels of four bytes,
// b0, b1, b2, alpha, in the encoder's source order (b0 = ramp position of
// 2-byte layers; blue, green, red of 4-byte layers; 1-byte layers give b0 =
// 255, the ramp's end). Transparent pixels are all zero.
class CRunLengthDecoder
{
public:
    // Refuses (std::runtime_error with the reason) a block whose row count is
    // not storedHeight, whose offset table or runs leave the block, whose
    // rows do not add up to storedWidth, or that holds a run of kind 3.
    static std::vector<uint8_t> decode(std::string_view block, uint32_t storedWidth, uint32_t storedHeight,
                                       uint32_t bytesPerPixel);
};

} // namespace zyn
