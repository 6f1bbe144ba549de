#pragma once

#include <cstdint>
#include <string>

namespace zyn {

// The run-length pixel block of an image layer, built from raw pixels by the
// same rules as the library's layer encoder, so both give the same bytes.
//
// Source pixels are rows of sourceBitsPerPixel / 8 bytes without gaps. With
// 32 bits a pixel is b0, b1, b2, alpha: alpha up to 3 is transparent, above
// 248 opaque, the rest blended. With any other width every pixel is opaque.
// b0 is the ramp position of 2-byte layers; b0, b1, b2 are blue, green, red
// of 4-byte layers; 1-byte layers keep only the alpha.
class CRunLengthEncoder
{
public:
    static constexpr uint32_t kMaxRunLength = 8191;

    // bytesPerPixel is 1, 2 or 4 and rows at most 65535; anything else, or
    // rows of width 0, is a std::invalid_argument.
    static std::string encode(const uint8_t* source, uint32_t sourceWidth, uint32_t rows,
                              uint32_t sourceBitsPerPixel, uint32_t bytesPerPixel);
};

} // namespace zyn
